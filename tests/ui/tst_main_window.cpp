// The main window's frame: ribbon pages against sheets, folding, the close button and the splitter.
#include "app/application.h"
#include "app/program.h"
#include "documents/catalogue_sheet.h"
#include "support/recorders.h"
#include "support/test_main.h"
#include "tools/demo/demo_folder.h"
#include "ui/main/ribbon.h"
#include "widgets/db_grid.h"

#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace werant;

class MainWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<test::MessageRecorder> messages;
    std::unique_ptr<Program> program;

    QTabBar* ribbonTabs() const { return program->gl.AdvToolBarPager1()->findChild<QTabBar*>("RibbonTabs"); }

private slots:
    void initTestCase()
    {
        demo::make(dir.path());
        QDir::setCurrent(dir.path());
    }

    void init()
    {
        messages = std::make_unique<test::MessageRecorder>();
        program = std::make_unique<Program>(dir.path(), QStringLiteral("WERANT 2015 - DEKLARACJE"));
        program->gl.resize(1200, 800);
        program->gl.show();
        QVERIFY(QTest::qWaitForWindowExposed(&program->gl));
        QCOMPARE(messages->messages, QStringList());
    }

    void cleanup()
    {
        program.reset();
        messages.reset();
    }

    void ribbonTabChangesButtonsButNotTheSheet()
    {
        QCOMPARE(program->gl.currentSheet(), 4);
        ui::Ribbon* ribbon = program->gl.AdvToolBarPager1();
        QTabBar* tabs = ribbonTabs();
        const int fleet = int(ribbon->pages().indexOf(ribbon->page("AdvPage3")));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(fleet).center());
        QCOMPARE(ribbon->activePage()->objectName(), QStringLiteral("AdvPage3"));
        QVERIFY(program->gl.ribbonButton("AdvPage3", "AdvGlowButton43")->isVisible());
        QVERIFY(!program->gl.ribbonButton("AdvPage1", "AdvToolBarButton12")->isVisible());
        QCOMPARE(program->gl.currentSheet(), 4);
        QTest::mouseClick(program->gl.ribbonButton("AdvPage3", "AdvGlowButton43"), Qt::LeftButton);
        QCOMPARE(program->gl.currentSheet(), 7);
        QCOMPARE(ribbon->activePage()->objectName(), QStringLiteral("AdvPage3"));
    }

    void foldingKeepsSheetAndPage()
    {
        ui::Ribbon* ribbon = program->gl.AdvToolBarPager1();
        auto* fold = ribbon->findChild<QToolButton*>("FoldButton");
        QToolButton* documents = program->gl.ribbonButton("AdvPage1", "AdvToolBarButton11");
        QVERIFY(documents->isVisible());
        QTest::mouseClick(fold, Qt::LeftButton);
        QVERIFY(ribbon->isFolded());
        QVERIFY(!documents->isVisible());
        QCOMPARE(program->gl.currentSheet(), 4);
        QCOMPARE(ribbon->activePage()->objectName(), QStringLiteral("AdvPage1"));
        QTest::mouseClick(fold, Qt::LeftButton);
        QVERIFY(!ribbon->isFolded());
        QVERIFY(documents->isVisible());
        QCOMPARE(program->gl.currentSheet(), 4);
        QCOMPARE(ribbon->activePage()->objectName(), QStringLiteral("AdvPage1"));
    }

    void everyControlIsNamedForScreenReaders()
    {
        for (QToolButton* button : program->gl.AdvToolBarPager1()->findChildren<QToolButton*>()) {
            QVERIFY2(!button->objectName().isEmpty(), qPrintable(button->text()));
            QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->objectName()));
        }
        QCOMPARE(program->gl.ribbonButton("AdvPage2", "AdvToolBarButton10")->accessibleName(), QStringLiteral("CIT"));
    }

    void splitterChangesOnlyTheTreeWidth()
    {
        program->gl.showSheet(0);
        QTreeWidget* tree = program->gl.catalogue()->TreeView2();
        widgets::DbGrid* list = program->gl.catalogue()->DBGrid2();
        auto* splitter = program->gl.catalogue()->findChild<QSplitter*>();
        QVERIFY(splitter != nullptr);
        QTest::qWait(50);
        const int treeBefore = tree->width();
        const int listBefore = list->width();
        const int total = treeBefore + listBefore;
        QWidget* handle = splitter->handle(1);
        const QPoint grab = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, grab);
        QTest::mouseMove(handle, grab + QPoint(120, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grab + QPoint(120, 0));
        QTest::qWait(50);
        QVERIFY2(tree->width() > treeBefore + 60, qPrintable(QString::number(tree->width())));
        QCOMPARE(tree->width() + list->width(), total);
        QCOMPARE(program->gl.currentSheet(), 0);
    }

    void closeButtonClosesTheIdentifierConnectionAndQuits()
    {
        program->gl.showSheet(7);
        QVERIFY(program->fdb.adConnection2.connected());
        auto* close = program->gl.AdvToolBarPager1()->findChild<QToolButton*>("CloseButton");
        QTimer::singleShot(0, close, [close] { QTest::mouseClick(close, Qt::LeftButton); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        bool timedOut = false;
        connect(&watchdog, &QTimer::timeout, [&] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        watchdog.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!timedOut);
        QVERIFY(!program->fdb.adConnection2.connected());
        QVERIFY(program->fdb.adConnection1.connected());
        QCOMPARE(messages->messages, QStringList());
    }
};

WERANT_TEST_MAIN(MainWindowTest, werant::Application)
#include "tst_main_window.moc"
