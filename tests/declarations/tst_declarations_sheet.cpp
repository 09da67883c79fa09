// The declarations sheet on a real declarations database: kind filters, the list, retrieval on a
// double-click and the "Pomoc" window.
#include "data/fdb.h"
#include "declarations/declarations_sheet.h"
#include "declarations/tinstr.h"
#include "retrieval/retriever.h"
#include "support/recorders.h"
#include "support/sqlite_fixture.h"
#include "support/test_main.h"
#include "widgets/db_grid.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>

using namespace werant;
using namespace werant::documents;

using Handler = void (DeclarationsSheet::*)();
Q_DECLARE_METATYPE(Handler)

class DeclarationsSheetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<data::Tfdb> fdb;
    std::unique_ptr<Tinstr> instr;
    std::unique_ptr<Retriever> retriever;
    std::unique_ptr<DeclarationsSheet> sheet;
    // Each sheet shown, with the filter the list had at that moment.
    QList<QPair<int, QString>> shownSheets;

    QString file(const char* name) const { return dir->filePath(QString::fromUtf8(name)); }

    QStringList listedNames() const
    {
        QStringList names;
        const QAbstractItemModel* model = sheet->DBGrid4()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names.append(model->index(row, 0).data().toString());
        return names;
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        const QString dokumenty = "create table dokumenty (nazwa text, patch text, opis text)";
        test::execSql(file("trovix.db"), {dokumenty});
        test::execSql(file("deklaracje.db"),
                      {dokumenty,
                       "insert into dokumenty (nazwa, patch) values "
                       "('cit8.pdf', 'CIT\\'), ('cit8-male.pdf', 'cit\\'), ('cit8-2015.pdf', 'CIT-8\\2015\\'),"
                       "('pit37.pdf', 'PIT\\'), ('pity.pdf', 'PITY\\'), ('vat7.pdf', 'VAT\\'),"
                       "('upl1.pdf', 'UPL\\'), ('inne.pdf', 'Inne\\'), ('zus.pdf', 'ZUS\\'),"
                       "('bez.pdf', null), ('plik.pdf', 'kat\\CIT\\')"});
        test::execSql(file("selvo.db"), {"create table id (id integer)"});
        QStringList vehicles;
        for (const char* table : {"auta", "ac", "oc", "nw", "wineta"})
            vehicles.append(QString("create table %1 (id integer)").arg(table));
        test::execSql(file("auta.db"), vehicles);
        fdb = std::make_unique<data::Tfdb>(dir->path());
        fdb->connectDocuments("trovix.db");
        fdb->connectOthers();
        fdb->openStartupQueries();
        instr = std::make_unique<Tinstr>();
        retriever = std::make_unique<Retriever>(
            dir->path(), [] { return QString("Trovix ZR"); }, nullptr);
        shownSheets.clear();
        sheet = std::make_unique<DeclarationsSheet>(*fdb, *retriever, *instr, [this](int number) {
            shownSheets.append({number, fdb->addekl.filtered() ? fdb->addekl.filter() : QString()});
        });
        sheet->resize(800, 600);
        sheet->show();
    }
    void cleanup()
    {
        sheet.reset();
        retriever.reset();
        instr.reset();
        fdb.reset();
    }

    void listShowsNameAndPathAsTheDatabaseNamesThem()
    {
        widgets::DbGrid* grid = sheet->DBGrid4();
        QCOMPARE(grid->objectName(), QString("DBGrid4"));
        QCOMPARE(grid->model()->columnCount(), 2);
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QString("nazwa"));
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QString("patch"));
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QString("CIT\\"));
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(grid->textSize(), 10);
        sheet->setTextSize(10);
        QCOMPARE(grid->textSize(), 10);
        // Before any kind is chosen, every declaration is listed, those of no kind too.
        QCOMPARE(listedNames().size(), 11);
    }

    void kindButtonsShowSheetThenNarrowByPrefix_data()
    {
        QTest::addColumn<Handler>("handler");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("CIT in any case and with a suffix")
            << &DeclarationsSheet::AdvToolBarButton10Click << "upper(patch) like 'CIT%'"
            << QStringList{"cit8.pdf", "cit8-male.pdf", "cit8-2015.pdf"};
        QTest::newRow("PIT takes PITY") << &DeclarationsSheet::AdvToolBarButton9Click << "upper(patch) like 'PIT%'"
                                        << QStringList{"pit37.pdf", "pity.pdf"};
        QTest::newRow("UPL") << &DeclarationsSheet::AdvToolBarButton8Click << "upper(patch) like 'UPL%'"
                             << QStringList{"upl1.pdf"};
        QTest::newRow("UPO has none") << &DeclarationsSheet::AdvToolBarButton7Click << "upper(patch) like 'UPO%'"
                                      << QStringList{};
        QTest::newRow("VAT") << &DeclarationsSheet::AdvToolBarButton6Click << "upper(patch) like 'VAT%'"
                             << QStringList{"vat7.pdf"};
        QTest::newRow("INNE") << &DeclarationsSheet::AdvToolBarButton5Click << "upper(patch) like 'INNE%'"
                              << QStringList{"inne.pdf"};
    }
    void kindButtonsShowSheetThenNarrowByPrefix()
    {
        QFETCH(Handler, handler);
        QFETCH(QString, filter);
        QFETCH(QStringList, names);
        test::MessageRecorder messages;
        (sheet.get()->*handler)();
        // The sheet is shown first, while the list still had no filter.
        QCOMPARE(shownSheets, (QList<QPair<int, QString>>{{4, QString()}}));
        QCOMPARE(fdb->addekl.filter(), filter);
        QVERIFY(fdb->addekl.filtered());
        QCOMPARE(listedNames(), names);
        QCOMPARE(messages.messages, QStringList());
    }

    void newKindReplacesTheOldAndNoKindIsListedAgain()
    {
        sheet->AdvToolBarButton10Click();
        sheet->AdvToolBarButton9Click();
        QCOMPARE(shownSheets.size(), 2);
        QCOMPARE(shownSheets.last(), (QPair<int, QString>{4, "upper(patch) like 'CIT%'"}));
        QCOMPARE(listedNames(), (QStringList{"pit37.pdf", "pity.pdf"}));
        for (Handler handler :
             {&DeclarationsSheet::AdvToolBarButton10Click, &DeclarationsSheet::AdvToolBarButton9Click,
              &DeclarationsSheet::AdvToolBarButton8Click, &DeclarationsSheet::AdvToolBarButton7Click,
              &DeclarationsSheet::AdvToolBarButton6Click, &DeclarationsSheet::AdvToolBarButton5Click}) {
            (sheet.get()->*handler)();
            QVERIFY(!listedNames().contains("zus.pdf"));
            QVERIFY(!listedNames().contains("bez.pdf"));
        }
    }

    void doubleClickOpensLocalCopyOfHighlightedDeclaration()
    {
        test::ShellRecorder shell;
        const QString local = file("Pobrane/e-deklaracje/PITY/pity.pdf");
        QVERIFY(QDir().mkpath(QFileInfo(local).path()));
        QFile copy(local);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write("%PDF");
        copy.close();
        sheet->AdvToolBarButton9Click();
        widgets::DbGrid* grid = sheet->DBGrid4();
        QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
        const QPoint second = grid->visualRect(grid->model()->index(1, 0)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, second);
        QCOMPARE(fdb->addekl.currentRow(), 1);
        QCOMPARE(shell.opened, QList<QUrl>{QUrl::fromLocalFile(local)});
    }

    void kindIconsReadTheirKind()
    {
        QList<QImage> images;
        for (const char* kind : {"CIT", "PIT", "UPL", "UPO", "VAT", "INNE"}) {
            const QIcon icon = DeclarationsSheet::kindIcon(kind);
            QVERIFY(!icon.isNull());
            const QImage image = icon.pixmap(32, 32).toImage();
            QCOMPARE(image.size(), QSize(32, 32));
            images.append(image);
            // Drawn at the size asked for, and greyed where the button is disabled.
            QCOMPARE(icon.pixmap(64, 64).size(), QSize(64, 64));
            QCOMPARE(icon.pixmap(20, 20).size(), QSize(20, 20));
            QVERIFY(icon.pixmap(QSize(32, 32), QIcon::Disabled).toImage() != image);
        }
        // Each kind draws its own letters, so no two pictures are alike.
        for (int a = 0; a < images.size(); ++a) {
            for (int b = a + 1; b < images.size(); ++b)
                QVERIFY2(images[a] != images[b], qPrintable(QString("%1 and %2").arg(a).arg(b)));
        }
    }

    void helpOpensOnFirstTopicWhateverWasLeftOnView()
    {
        instr->show();
        QTest::mouseClick(instr->AdvGlowButton4(), Qt::LeftButton);
        instr->close();
        bool modal = false;
        bool maximised = false;
        QString down;
        QString panel;
        QTimer::singleShot(0, this, [&] {
            modal = QApplication::activeModalWidget() == instr.get();
            maximised = instr->windowState() & Qt::WindowMaximized;
            for (QPushButton* button : {instr->AdvGlowButton3(), instr->AdvGlowButton1(), instr->AdvGlowButton4()})
                down += button->isChecked() ? button->objectName() : QString();
            for (QTextBrowser* shown : {instr->HTMLaplik(), instr->HTMlform(), instr->HTMLwtyczka()})
                panel += shown->isVisible() ? shown->objectName() : QString();
            QTest::mouseClick(instr->findChild<QPushButton*>("AdvGlowButton2"), Qt::LeftButton);
        });
        sheet->AdvToolBarButton13Click();
        QVERIFY(modal);
        QVERIFY(maximised);
        QCOMPARE(down, QString("AdvGlowButton3"));
        QCOMPARE(panel, QString("HTMLaplik"));
        QVERIFY(!instr->isVisible());
    }
};

WERANT_TEST_MAIN(DeclarationsSheetTest, QApplication)
#include "tst_declarations_sheet.moc"
