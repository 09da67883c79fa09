// The main window's frame: ribbon pages against sheets, folding, the close button, the splitter, the
// frameless window's size and place, and Qt's own texts in Polish.
#include "app/application.h"
#include "app/localization.h"
#include "app/program.h"
#include "catalogue/catalogue_sheet.h"
#include "fleet/policy_sheet.h"
#include "support/recorders.h"
#include "support/test_main.h"
#include "tools/demo/demo_folder.h"
#include "ui/main/placement.h"
#include "ui/main/ribbon.h"
#include "widgets/db_grid.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

using namespace werant;

// Each slot gets a fresh Program built on the demo folder in init and destroyed in cleanup, and
// every message the program shows is recorded, so a test can require that nothing was said to the
// user.
class MainWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Created before the program and reset after it in cleanup, so messages raised while the
    // program is built or torn down are recorded too.
    std::unique_ptr<test::MessageRecorder> messages;
    std::unique_ptr<Program> program;

    // Looked up by object name under the ribbon; findChild returns nullptr when no child has that
    // name.
    QTabBar* ribbonTabs() const { return program->gl.AdvToolBarPager1()->findChild<QTabBar*>("RibbonTabs"); }
    QToolButton* titleButton(const char* name) const
    {
        // The frameless window's own title-bar buttons, such as MaximizeButton, looked up by
        // object name under the ribbon.
        return program->gl.AdvToolBarPager1()->findChild<QToolButton*>(QString::fromLatin1(name));
    }

    // The program as a user starts it: where the last run left the window.
    void restart()
    {
        // The old program is destroyed before the new one is built, so two main windows never
        // exist at once.
        program.reset();
        program = std::make_unique<Program>(dir.path(), QStringLiteral("WERANT 2015 - DEKLARACJE"));
        // Unlike init's resize and show, showAtStart leaves the size and place to the program,
        // which is what the placement tests check.
        program->gl.showAtStart();
        QVERIFY(QTest::qWaitForWindowExposed(&program->gl));
    }

private slots:
    void initTestCase()
    {
        // Made once for all slots; the current directory is set to it so relative paths resolve
        // inside the demo folder.
        demo::make(dir.path());
        QDir::setCurrent(dir.path());
    }

    void init()
    {
        messages = std::make_unique<test::MessageRecorder>();
        program = std::make_unique<Program>(dir.path(), QStringLiteral("WERANT 2015 - DEKLARACJE"));
        // A fixed 1200×800 size gives layout checks such as the splitter widths and the ribbon
        // buttons' visibility a known starting point.
        program->gl.resize(1200, 800);
        program->gl.show();
        QVERIFY(QTest::qWaitForWindowExposed(&program->gl));
        // Starting the program must itself raise no message.
        QCOMPARE(messages->messages, QStringList());
    }

    void cleanup()
    {
        program.reset();
        messages.reset();
    }

    // Once started, both fleet sheets name what has expired or expires within two weeks, with no window
    // in the way: the demo has an OC policy five days past, one due in nine days and a vignette in twelve.
    void startUpRemindsOfExpiringPoliciesOnTheFleetSheets()
    {
        // One banner on each fleet sheet; QTRY_VERIFY retries for a while, so a banner that
        // appears after the window is exposed still passes.
        const QList<fleet::PolicyBanner*> banners = program->gl.findChildren<fleet::PolicyBanner*>();
        QCOMPARE(banners.size(), 2);
        for (fleet::PolicyBanner* banner : banners) {
            QTRY_VERIFY(!banner->isHidden());
            // Three lines in this order: the expired OC policy first, then the two that expire
            // soon, each found by its number and plate.
            const QStringList lines = banner->text().split(u'\n');
            QCOMPARE(lines.size(), 3);
            QVERIFY2(lines[0].startsWith(QStringLiteral("Polisa OC nr OC/2025/981 (WPI 20CK) wygasła ")),
                     qPrintable(lines[0]));
            QVERIFY2(lines[1].startsWith(QStringLiteral("Polisa OC nr OC/2026/207 (WE 7310M) wygasa ")),
                     qPrintable(lines[1]));
            QVERIFY2(lines[2].startsWith(QStringLiteral("Winieta nr CZ/2026/5521 (WE 4521K) wygasa ")),
                     qPrintable(lines[2]));
        }
        QCOMPARE(messages->messages, QStringList());
        // AdvGlowButton44 on AdvPage3 opens the policy sheet, where the demo lists six policies.
        QTest::mouseClick(program->gl.ribbonButton("AdvPage3", "AdvGlowButton44"), Qt::LeftButton);
        QCOMPARE(program->gl.currentSheet(), fleet::PolicySheet::sheetNumber);
        QCOMPARE(program->gl.policies()->PolicyGrid()->rowCount(), 6);
    }

    // Once started, the keys are in the first sheet's first control, ready for the arrows, never on the
    // title bar's buttons.
    void theKeysStartInTheSheetShown_data()
    {
        // Each row gives an edition name and the object name of the widget expected to hold the
        // keyboard focus; "Trovix ZR" starts on the documents tree, as the documents edition does.
        QTest::addColumn<QString>("edition");
        QTest::addColumn<QString>("focused");
        QTest::newRow("documents") << "WERANT 2015 - DERAVOV DAVIZURODODO"
                                   << "TreeView2";
        QTest::newRow("declarations") << "WERANT 2015 - DEKLARACJE"
                                      << "DBGrid4";
        QTest::newRow("fleet") << "WERANT 2015 - TRANSPORT"
                               << "DBGrid6";
        QTest::newRow("every page") << "Trovix ZR"
                                    << "TreeView2";
    }
    void theKeysStartInTheSheetShown()
    {
        QFETCH(QString, edition);
        QFETCH(QString, focused);
        // Rebuilt with the row's edition, since init's program always uses the declarations
        // edition.
        program.reset();
        program = std::make_unique<Program>(dir.path(), edition);
        program->gl.showAtStart();
        // QApplication::focusWidget reports a widget only for the active window, so the window
        // must be active, not just exposed.
        QVERIFY(QTest::qWaitForWindowActive(&program->gl));
        // An empty name when nothing holds focus makes a mismatch fail the comparison instead of
        // dereferencing null.
        QCOMPARE(QApplication::focusWidget() != nullptr ? QApplication::focusWidget()->objectName() : QString(),
                 focused);
        QCOMPARE(messages->messages, QStringList());
    }

    void ribbonTabChangesButtonsButNotTheSheet()
    {
        // Sheet 4 is where the declarations edition used by init starts.
        QCOMPARE(program->gl.currentSheet(), 4);
        ui::Ribbon* ribbon = program->gl.AdvToolBarPager1();
        QTabBar* tabs = ribbonTabs();
        // The tab's index is found from the page's position, so the click lands on the right tab
        // whatever pages the edition shows.
        const int fleet = int(ribbon->pages().indexOf(ribbon->page("AdvPage3")));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(fleet).center());
        QCOMPARE(ribbon->activePage()->objectName(), QStringLiteral("AdvPage3"));
        QVERIFY(program->gl.ribbonButton("AdvPage3", "AdvGlowButton43")->isVisible());
        // Switching the ribbon tab only swaps the buttons shown; the sheet changes once a button
        // is pressed, and AdvGlowButton43 leads to sheet 7 while AdvPage3 stays active.
        QVERIFY(!program->gl.ribbonButton("AdvPage1", "AdvToolBarButton12")->isVisible());
        QCOMPARE(program->gl.currentSheet(), 4);
        QTest::mouseClick(program->gl.ribbonButton("AdvPage3", "AdvGlowButton43"), Qt::LeftButton);
        QCOMPARE(program->gl.currentSheet(), 7);
        QCOMPARE(ribbon->activePage()->objectName(), QStringLiteral("AdvPage3"));
    }

    void foldingKeepsSheetAndPage()
    {
        ui::Ribbon* ribbon = program->gl.AdvToolBarPager1();
        // One click folds the ribbon and hides its page buttons, a second unfolds it; neither
        // click changes the sheet or the active page.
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
        // A failure prints the button's text when the object name is missing, and its object name
        // when the accessible name is missing.
        for (QToolButton* button : program->gl.AdvToolBarPager1()->findChildren<QToolButton*>()) {
            QVERIFY2(!button->objectName().isEmpty(), qPrintable(button->text()));
            QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->objectName()));
        }
        QCOMPARE(program->gl.ribbonButton("AdvPage2", "AdvToolBarButton10")->accessibleName(), QStringLiteral("CIT"));
    }

    void splitterChangesOnlyTheTreeWidth()
    {
        // Sheet 0 holds the catalogue, with its category tree and document list in a splitter.
        program->gl.showSheet(0);
        QTreeView* tree = program->gl.catalogue()->TreeView2();
        widgets::DbGrid* list = program->gl.catalogue()->DBGrid2();
        auto* splitter = program->gl.catalogue()->findChild<QSplitter*>();
        QVERIFY(splitter != nullptr);
        // The short wait lets the layout settle before the widths are measured.
        QTest::qWait(50);
        const int treeBefore = tree->width();
        const int listBefore = list->width();
        const int total = treeBefore + listBefore;
        // Handle 1 is the one between the splitter's first and second widgets; the drag moves it
        // 120 pixels to the right.
        QWidget* handle = splitter->handle(1);
        const QPoint grab = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, grab);
        QTest::mouseMove(handle, grab + QPoint(120, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grab + QPoint(120, 0));
        QTest::qWait(50);
        // The tree must gain more than half the drag, and the sum must stay the same, so the list
        // gives up exactly what the tree gains and the sheet does not change.
        QVERIFY2(tree->width() > treeBefore + 60, qPrintable(QString::number(tree->width())));
        QCOMPARE(tree->width() + list->width(), total);
        QCOMPARE(program->gl.currentSheet(), 0);
    }

    void restoreGivesASmallerCentredWindowThatMovesResizesAndIsRemembered()
    {
        // A new account: not even the configuration folder is there yet.
        QVERIFY(QDir(QFileInfo(ui::Placement::file()).absolutePath()).removeRecursively());
        // With no stored placement the window starts maximised over the screen's available area,
        // and the maximise button then offers "Przywróć".
        restart();
        ui::Tgl& gl = program->gl;
        const QRect available = gl.screen()->availableGeometry();
        QVERIFY(gl.isMaximized());
        QCOMPARE(gl.geometry(), available);
        QCOMPARE(titleButton("MaximizeButton")->accessibleName(), QStringLiteral("Przywróć"));

        // The first restore uses ui::restoredGeometry of the available area, which must be smaller
        // in both width and height.
        QTest::mouseClick(titleButton("MaximizeButton"), Qt::LeftButton);
        QVERIFY(!gl.isMaximized());
        QCOMPARE(gl.geometry(), ui::restoredGeometry(available));
        QVERIFY(gl.width() < available.width() && gl.height() < available.height());
        QCOMPARE(titleButton("MaximizeButton")->accessibleName(), QStringLiteral("Maksymalizuj"));

        // Dragged by the title bar, then by the bottom right corner.
        auto* titleBar = gl.AdvToolBarPager1()->findChild<QWidget*>(QStringLiteral("RibbonTitleBar"));
        const QPoint grab(titleBar->width() / 3, titleBar->height() / 2);
        const QPoint before = gl.pos();
        QTest::mousePress(titleBar, Qt::LeftButton, {}, grab);
        QTest::mouseMove(titleBar, grab + QPoint(-40, 25));
        QTest::mouseRelease(titleBar, Qt::LeftButton, {}, grab + QPoint(-40, 25));
        // The window moves by exactly the drag offset, here 40 pixels left and 25 down.
        QCOMPARE(gl.pos(), before + QPoint(-40, 25));
        const QSize size = gl.size();
        // A point two pixels inside the bottom right corner, where dragging resizes the frameless
        // window; it grows by the drag offset of 30 by 20.
        const QPoint corner(gl.width() - 2, gl.height() - 2);
        QTest::mousePress(&gl, Qt::LeftButton, {}, corner);
        QTest::mouseMove(&gl, corner + QPoint(30, 20));
        QTest::mouseRelease(&gl, Qt::LeftButton, {}, corner + QPoint(30, 20));
        QCOMPARE(gl.size(), size + QSize(30, 20));
        // Once moved and resized by hand, maximising and restoring returns to this geometry rather
        // than the computed restoredGeometry.
        const QRect normal = gl.geometry();

        QTest::mouseClick(titleButton("MaximizeButton"), Qt::LeftButton);
        QVERIFY(gl.isMaximized());
        QCOMPARE(gl.geometry(), available);
        QTest::mouseClick(titleButton("MaximizeButton"), Qt::LeftButton);
        QCOMPARE(gl.geometry(), normal);

        // The next run opens where this one ended, restored; then maximised when it ended so.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        // The quit is queued with zero delay, so exec returns after one pass of the event loop.
        QCoreApplication::exec();
        restart();
        QVERIFY(!program->gl.isMaximized());
        QCOMPARE(program->gl.geometry(), normal);
        QTest::mouseClick(titleButton("MaximizeButton"), Qt::LeftButton);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        restart();
        // A run that ended maximised starts maximised, and restoring it still gives the remembered
        // normal geometry.
        QVERIFY(program->gl.isMaximized());
        QTest::mouseClick(titleButton("MaximizeButton"), Qt::LeftButton);
        QCOMPARE(program->gl.geometry(), normal);
        // The placement file lies outside the test's data folder, in the user's configuration.
        QVERIFY2(!ui::Placement::file().startsWith(dir.path()), qPrintable(ui::Placement::file()));
    }

    void windowTitlesAreTheirCaptions()
    {
        // Each window's title is its own caption, not a name derived from the application, and
        // each top-level window has an icon.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        QCOMPARE(program->gl.windowTitle(), QStringLiteral("Trovix ZR"));
        QCOMPARE(program->features.szukdok.windowTitle(), QStringLiteral("Szukaj"));
        QCOMPARE(program->features.dauta.windowTitle(), QStringLiteral("Samochody"));
        for (QWidget* window :
             {static_cast<QWidget*>(&program->gl), static_cast<QWidget*>(&program->features.szukdok),
              static_cast<QWidget*>(&program->features.dauta), static_cast<QWidget*>(&program->features.instr)})
            QVERIFY2(!window->windowIcon().isNull(), qPrintable(window->objectName()));
    }

    void qtOwnTextsArePolishWhateverTheLocale()
    {
        // The default locale is set to US English first, so the checks show that usePolish
        // overrides it.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        usePolish(*qApp);
        QCOMPARE(QLocale().language(), QLocale::Polish);
        QLineEdit field(QStringLiteral("tekst"));
        const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QStringList texts;
        for (QAction* action : menu->actions()) {
            // Only the text before a tab is kept, which drops any shortcut shown after it.
            if (!action->isSeparator())
                texts.append(action->text().section(QLatin1Char('\t'), 0, 0));
        }
        QCOMPARE(texts,
                 (QStringList{"&Cofnij", "&Przywróć", "W&ytnij", "S&kopiuj", "&Wklej", "Usuń", "Zaznacz wszystko"}));
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Anuluj"));
        QCalendarWidget calendar;
        // In QLocale month 5 is May and day 1 is Monday, both checked in Polish.
        QCOMPARE(calendar.locale().standaloneMonthName(5), QStringLiteral("maj"));
        QCOMPARE(calendar.locale().dayName(1, QLocale::ShortFormat), QStringLiteral("pon."));
    }

    void closeButtonClosesTheIdentifierConnectionAndQuits()
    {
        // Showing sheet 7 connects adConnection2, as the next check requires.
        program->gl.showSheet(7);
        QVERIFY(program->fdb.adConnection2.connected());
        auto* close = program->gl.AdvToolBarPager1()->findChild<QToolButton*>("CloseButton");
        // The click is queued so it runs inside the exec below, whose loop the close button must
        // end.
        QTimer::singleShot(0, close, [close] { QTest::mouseClick(close, Qt::LeftButton); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        bool timedOut = false;
        connect(&watchdog, &QTimer::timeout, [&] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        // After 5 seconds the watchdog exits with 1, so a close that never quits fails instead of
        // hanging the run.
        watchdog.start(5000);
        // An exit code of 0 means the program ended its own way, not through the watchdog.
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!timedOut);
        QVERIFY(!program->fdb.adConnection2.connected());
        // Only the connection opened for sheet 7 is closed; adConnection1 stays connected.
        QVERIFY(program->fdb.adConnection1.connected());
        QCOMPARE(messages->messages, QStringList());
    }

    // Ctrl+Q and Ctrl+W end the program the close button's way, from wherever the keyboard focus is.
    void quitKeysCloseAsTheCloseButtonDoes_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<int>("sheet");
        QTest::newRow("Ctrl+Q on the documents") << QKeySequence(Qt::CTRL | Qt::Key_Q) << 0;
        QTest::newRow("Ctrl+W on the vehicles") << QKeySequence(Qt::CTRL | Qt::Key_W) << 7;
    }
    void quitKeysCloseAsTheCloseButtonDoes()
    {
        QFETCH(QKeySequence, key);
        QFETCH(int, sheet);
        program->gl.showSheet(sheet);
        program->gl.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&program->gl));
        QVERIFY(program->fdb.adConnection2.connected());
        QTimer::singleShot(0, &program->gl, [this, key] {
            QWidget* focused = QApplication::focusWidget();
            // The keys go to whichever widget holds focus, or to the window when none does, so the
            // shortcut must work from anywhere in the window.
            QTest::keySequence(focused != nullptr ? focused : &program->gl, key);
        });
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
        QCOMPARE(messages->messages, QStringList());
    }
};

WERANT_TEST_MAIN(MainWindowTest, werant::Application)
#include "tst_main_window.moc"
