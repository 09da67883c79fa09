// The start-up sequence for every edition on a real program folder, and where it stops when a
// database is missing; a waiting declarations database and an empty counter as start-up meets them;
// the maker's files of an installed program renewed from shipped files of a newer version.
#include "app/application.h"
#include "app/command_line.h"
#include "app/program.h"
#include "app/program_folder.h"
#include "catalogue/catalogue_sheet.h"
#include "data/fdb.h"
#include "support/planted_fifo.h"
#include "support/recorders.h"
#include "support/sqlite_fixture.h"
#include "support/test_main.h"
#include "tools/demo/demo_folder.h"
#include "ui/main/placement.h"
#include "ui/main/ribbon.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLockFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <sys/stat.h>

using namespace werant;

class StartupTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString previousFolder;

    // A complete program folder with every document database and both tree files; the current
    // folder is the program folder, as when the program is started from there.
    void makeProgramFolder()
    {
        dir = std::make_unique<QTemporaryDir>();
        demo::make(dir->path());
        QFile::copy(dir->filePath(QStringLiteral("trovix.db")), dir->filePath(QStringLiteral("przetargi.db")));
        QFile::copy(dir->filePath(QStringLiteral("trovix.db")), dir->filePath(QStringLiteral("rolnik.db")));
        writeFile(QStringLiteral("tree.txt"), "Drzewo pierwsze\r\n");
        writeFile(QStringLiteral("tree2.txt"), "Drzewo drugie\r\n");
        QDir::setCurrent(dir->path());
    }

    void writeFile(const QString& name, const QByteArray& content)
    {
        QFile file(dir->filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    static QStringList visiblePages(ui::Ribbon* ribbon)
    {
        QStringList captions;
        for (ui::RibbonPage* page : ribbon->pages()) {
            if (ribbon->isPageTabVisible(page))
                captions.append(page->caption());
        }
        return captions;
    }

    static QString treeTop(Program& program)
    {
        return program.gl.catalogue()->TreeView2()->model()->index(0, 0).data().toString();
    }

private slots:
    void initTestCase() { previousFolder = QDir::currentPath(); }
    void cleanupTestCase() { QDir::setCurrent(previousFolder); }
    void cleanup() { QDir::setCurrent(previousFolder); }

    void everyEditionStartsWithItsChoices_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("ribbonTitle");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QString>("activePage");
        QTest::addColumn<QString>("eFirma");
        QTest::addColumn<QString>("database");
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QString>("tree");
        // What --help and the package's texts say the edition offers: what its pages show.
        QTest::addColumn<QString>("offers");

        const QStringList form = {"Dokumenty",  "e - deklaracje",      "Flota samochodowa", "Dodatki",
                                  "Ustawienia", "Wyceny i Kosztorysy", "Dodatki",           "Ustawienia"};
        const QString trovix = "trovix.db", first = "Drzewo pierwsze", portal = "Potral budowlany";
        const QString catalogue = "katalog dokumentów i pobrane dokumenty", updates = "sprawdzanie aktualizacji",
                      webAndAddOns = "serwisy internetowe, programy dodatkowe";
        const auto offers = [](const QStringList& features) {
            return "Asystent biura firmy budowlanej: " + features.join(", ") + ".";
        };
        const auto rule = [&](const char* title, QStringList pages, const char* active, const char* database, int sheet,
                              const char* tree, const QStringList& features) {
            QTest::newRow(title) << title << title << pages << active << portal << database << sheet << tree
                                 << offers(features);
        };
        rule("WERANT 2015 - DERAVOV DAVIZURODODO", {"Baza dokumentów", "Ustawienia"}, "Baza dokumentów", "trovix.db", 0,
             "Drzewo pierwsze", {catalogue, updates});
        rule("WERANT 2015 - PRZETARGI", {"Baza dokumentów", "Ustawienia"}, "Baza dokumentów", "przetargi.db", 0,
             "Drzewo drugie", {catalogue, updates});
        rule("WERANT 2015-DEKLARACJE", {"e - deklaracje", "Ustawienia"}, "e - deklaracje", "trovix.db", 0,
             "Drzewo pierwsze", {"e-deklaracje", updates});
        rule("WERANT 2015 - TRANSPORT", {"Flota samochodowa", "Ustawienia"}, "Flota samochodowa", "trovix.db", 7,
             "Drzewo pierwsze", {"rejestr samochodów firmy", updates});
        rule("WERANT 2015 - WYCENY I KOSZTORYSY", {"Wyceny i Kosztorysy", "Ustawienia"}, "Wyceny i Kosztorysy",
             "trovix.db", 8, "Drzewo pierwsze", {webAndAddOns, updates});
        rule("WERANT 2015 - DODATKI", {"Dodatki", "Ustawienia"}, "Dodatki", "trovix.db", 8, "Drzewo pierwsze",
             {webAndAddOns, updates});
        const QString everything =
            offers({catalogue, "e-deklaracje", "rejestr samochodów firmy", webAndAddOns, updates});
        const auto plain = [&](const char* title, const char* database, int sheet, const char* eFirma) {
            QTest::newRow(title) << title << "Trovix ZR" << form << "Dokumenty" << eFirma << database << sheet << first
                                 << everything;
        };
        plain("WERANT 2015 - DEKLARACJE", "trovix.db", 4, "Potral budowlany");
        plain("WERANT 2015", "trovix.db", 8, "Potral budowlany");
        plain("Selvo ZR", "rolnik.db", 0, "E-firma ZR");
        plain("WERANT 2015-PRZETARGI", "trovix.db", 0, "Potral budowlany");
        plain("Trovix ZR", "trovix.db", 0, "Potral budowlany");
        plain("werant 2015 - deravov davizurododo", "trovix.db", 0, "Potral budowlany");
        Q_UNUSED(trovix);
    }
    void everyEditionStartsWithItsChoices()
    {
        QFETCH(QString, title);
        QFETCH(QString, ribbonTitle);
        QFETCH(QStringList, pages);
        QFETCH(QString, activePage);
        QFETCH(QString, eFirma);
        QFETCH(QString, database);
        QFETCH(int, sheet);
        QFETCH(QString, tree);
        QFETCH(QString, offers);
        QCOMPARE(CommandLine::summary(edition::features(title), true), offers);
        makeProgramFolder();
        test::MessageRecorder messages;
        Program program(dir->path(), title);
        program.gl.show();
        QCOMPARE(messages.messages, QStringList());
        QCOMPARE(program.gl.soft, title);
        ui::Ribbon* ribbon = program.gl.AdvToolBarPager1();
        QCOMPARE(ribbon->title(), ribbonTitle);
        QCOMPARE(visiblePages(ribbon), pages);
        QCOMPARE(ribbon->activePage()->caption(), activePage);
        QCOMPARE(program.gl.ribbonButton("AdvPage4", "AdvGlowButton29")->text(), eFirma);
        QCOMPARE(program.gl.ribbonButton("AdvPage8", "AdvGlowButton29")->text(), QStringLiteral("E-Firma"));
        QCOMPARE(program.fdb.adConnection1.database(), dir->filePath(database));
        QCOMPARE(program.gl.currentSheet(), sheet);
        QVERIFY(!program.gl.PageControl1()->tabBar()->isVisible());
        QCOMPARE(treeTop(program), tree);
        QVERIFY(program.fdb.adwin.isOpen());
        QCOMPARE(program.fdb.readCounter(), 4);
    }

    // Every spelling of a title has its own update list and document server folder: the tenders' and
    // the declarations' editions decide differently with and without blanks around the hyphen.
    void everyTitleSpellingChoosesItsUpdateListAndServerFolder_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("updateList");
        QTest::addColumn<QString>("serverFolder");
        const auto row = [](const char* title, const char* list, const char* folder) {
            QTest::newRow(title) << title << list << folder;
        };
        row("WERANT 2015 - DERAVOV DAVIZURODODO", "wreantcentrum.txt", "/trovix/");
        row("WERANT 2015 - PRZETARGI", "selupt.txt", "/przetargi/");
        row("WERANT 2015-PRZETARGI", "wreantprzetargi.txt", "/selvo/");
        row("WERANT 2015-DEKLARACJE", "wreantdeklaracje.txt", "/selvo/");
        row("WERANT 2015 - DEKLARACJE", "selupt.txt", "/selvo/");
        row("WERANT 2015 - TRANSPORT", "wreanttransport.txt", "/selvo/");
        row("WERANT 2015 - WYCENY I KOSZTORYSY", "selupt.txt", "/selvo/");
        row("WERANT 2015 - DODATKI", "selupt.txt", "/selvo/");
        row("WERANT 2015", "wreant.txt", "/selvo/");
        row("Trovix ZR", "troupt.txt", "/trovix/");
        row("Selvo ZR", "selupt.txt", "/selvo/");
        row("werant 2015 - deravov davizurododo", "selupt.txt", "/selvo/");
        QTest::newRow("no title") << ""
                                  << "selupt.txt"
                                  << "/selvo/";
    }
    void everyTitleSpellingChoosesItsUpdateListAndServerFolder()
    {
        QFETCH(QString, title);
        QFETCH(QString, updateList);
        QFETCH(QString, serverFolder);
        QCOMPARE(edition::updateList(title), updateList);
        QCOMPARE(edition::documentBasePath(title), serverFolder);
    }

    // A build without the maker's update key checks for nothing: --help does not offer the check.
    void theUpdateCheckIsOfferedOnlyWhereTheBuildCanCheck()
    {
        const QList<edition::Feature> features =
            edition::features(QStringLiteral("WERANT 2015 - DERAVOV DAVIZURODODO"));
        QCOMPARE(CommandLine::summary(features, false),
                 QStringLiteral("Asystent biura firmy budowlanej: katalog dokumentów i pobrane dokumenty."));
        QVERIFY(CommandLine::summary(features, true).endsWith(QStringLiteral(", sprawdzanie aktualizacji.")));
    }

    void missingTreeFileLeavesTheTreeEmpty()
    {
        makeProgramFolder();
        QFile::remove(dir->filePath("tree2.txt"));
        test::MessageRecorder messages;
        Program program(dir->path(), QStringLiteral("WERANT 2015 - PRZETARGI"));
        program.gl.show();
        QCOMPARE(messages.messages, QStringList());
        QCOMPARE(treeTop(program), QString());
    }

    void aMissingDatabaseStopsStartUpAtItsQuery_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("lastOpen");  // the last start-up query that opened
        QTest::newRow("documents") << "trovix.db"
                                   << "no such table: dokumenty"
                                   << "";
        QTest::newRow("declarations") << "deklaracje.db"
                                      << "no such table: dokumenty"
                                      << "addok";
        QTest::newRow("identifiers") << "selvo.db"
                                     << "no such table: id"
                                     << "adprac";
        QTest::newRow("vehicles") << "auta.db"
                                  << "no such table: auta"
                                  << "adid";
    }
    void aMissingDatabaseStopsStartUpAtItsQuery()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QFETCH(QString, lastOpen);
        makeProgramFolder();
        QFile::remove(dir->filePath(file));
        test::MessageRecorder messages;
        Program program(dir->path(), QStringLiteral("WERANT 2015 - DERAVOV DAVIZURODODO"));
        program.gl.show();
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY2(messages.messages[0].contains(message), qPrintable(messages.messages[0]));
        QVERIFY(messages.messages[0].contains(dir->filePath(file)));
        QVERIFY(QFile::exists(dir->filePath(file)));
        // The steps before the error took effect, the later ones did not.
        QCOMPARE(program.gl.AdvToolBarPager1()->title(), QStringLiteral("WERANT 2015 - DERAVOV DAVIZURODODO"));
        QVERIFY(program.gl.PageControl1()->tabBar()->isVisible());
        QCOMPARE(treeTop(program), QString());
        QVERIFY(program.gl.isVisible());
        const QList<data::Query*> order = {&program.fdb.addok, &program.fdb.addekl, &program.fdb.adprac,
                                           &program.fdb.adid, &program.fdb.adauta};
        bool open = !lastOpen.isEmpty();
        for (data::Query* query : order) {
            QCOMPARE(query->isOpen(), open);
            if (query->name() == lastOpen)
                open = false;
        }
    }

    QStringList declarations(const QString& file)
    {
        return test::selectRows(dir->filePath(file), QStringLiteral("select nazwa from dokumenty order by rowid"));
    }

    void startUpTakesOnlyASoundWaitingDeclarationsDatabase_data()
    {
        QTest::addColumn<bool>("sound");
        QTest::newRow("sound, one declaration more") << true;
        QTest::newRow("5000 random bytes") << false;
    }
    void startUpTakesOnlyASoundWaitingDeclarationsDatabase()
    {
        QFETCH(bool, sound);
        // GIVEN the demo's declarations and a file waiting to replace them
        makeProgramFolder();
        const QStringList old = declarations(QStringLiteral("deklaracje.db"));
        QCOMPARE(old.size(), 19);
        const QString pending = dir->filePath(QStringLiteral("deklaracje.db.NEW"));
        if (sound) {
            QVERIFY(QFile::copy(dir->filePath(QStringLiteral("deklaracje.db")), pending));
            test::execSql(pending, {QStringLiteral("insert into dokumenty values ('CIT-8 (34)', 'CIT\\')")});
        } else {
            QByteArray bytes(5000, Qt::Uninitialized);
            for (char& byte : bytes)
                byte = char(QRandomGenerator::global()->bounded(256));
            writeFile(QStringLiteral("deklaracje.db.NEW"), bytes);
        }
        const QStringList offered = sound ? declarations(QStringLiteral("deklaracje.db.NEW")) : QStringList();

        // WHEN the program starts
        test::MessageRecorder messages;
        Program program(dir->path(), QStringLiteral("WERANT 2015 - DERAVOV DAVIZURODODO"));
        program.gl.show();

        // THEN a sound file replaces the declarations, the old ones kept; a damaged one is named in one
        // message, and the program works on with the old declarations and everything else
        if (sound) {
            QCOMPARE(messages.messages, QStringList());
            QCOMPARE(program.fdb.addekl.recordCount(), 20);
            QCOMPARE(declarations(QStringLiteral("deklaracje.db")), offered);
            QCOMPARE(declarations(QStringLiteral("deklaracje.db.old")), old);
            QVERIFY(!QFile::exists(pending));
        } else {
            QCOMPARE(messages.messages.size(), 1);
            QVERIFY2(messages.messages[0].contains(pending), qPrintable(messages.messages[0]));
            QCOMPARE(program.fdb.addekl.recordCount(), 19);
            QCOMPARE(QFileInfo(pending).size(), 5000);
            QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("deklaracje.db.old"))));
        }
        QCOMPARE(program.fdb.addok.recordCount(), 248);
        QCOMPARE(treeTop(program), QStringLiteral("Drzewo pierwsze"));
        QVERIFY(program.fdb.adwin.isOpen());
        QCOMPARE(program.fdb.readCounter(), 4);
        QVERIFY(!program.gl.PageControl1()->tabBar()->isVisible());
    }

    void startUpSeedsAnEmptyCounter()
    {
        makeProgramFolder();
        test::execSql(dir->filePath(QStringLiteral("selvo.db")), {QStringLiteral("delete from id")});
        test::MessageRecorder messages;
        {
            Program program(dir->path(), QStringLiteral("WERANT 2015 - DERAVOV DAVIZURODODO"));
            program.gl.show();
            QCOMPARE(messages.messages, QStringList());
            QCOMPARE(program.fdb.readCounter(), 1);
        }
        // Written to the file, not only held by the program.
        QCOMPARE(test::selectRows(dir->filePath(QStringLiteral("selvo.db")), QStringLiteral("select id from id")),
                 QStringList{QStringLiteral("1")});
    }

    // A FIFO never ends and blocks whoever opens it for reading: start-up names it and goes on.
    void aTreeFileThatIsAFifoIsNamedAndNotOpened()
    {
        makeProgramFolder();
        const QString tree = QStringLiteral("tree.txt");
        QVERIFY(QFile::remove(dir->filePath(tree)));
        QCOMPARE(::mkfifo(QFile::encodeName(dir->filePath(tree)).constData(), 0600), 0);
        test::MessageRecorder messages;
        Program program(dir->path(), QStringLiteral("WERANT 2015 - DERAVOV DAVIZURODODO"));
        program.gl.show();
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY2(messages.messages[0].contains(tree), qPrintable(messages.messages[0]));
        QCOMPARE(treeTop(program), QString());
        QCOMPARE(program.fdb.addok.recordCount(), 248);
    }

    // The settings file is QSettings' to open: it would wait on a FIFO for ever, read a huge file whole
    // for minutes and write through a link; it waits for the lock beside it for as long as it takes.
    // Such a file is named once; the window starts with its defaults, and the file is left as it is when
    // the program ends.
    void aSettingsFileThatIsNoSmallRegularFileIsNamedAndLeftAsItIs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("suffix");  // what is planted: the settings file, or its lock
        QTest::addColumn<QString>("reason");
        QTest::newRow("a FIFO") << "fifo"
                                << ""
                                << "jest kolejką FIFO";
        QTest::newRow("a link to settings elsewhere") << "link"
                                                      << ""
                                                      << "jest dowiązaniem symbolicznym do %1";
        QTest::newRow("1.5 GB") << "huge"
                                << ""
                                << "ma ponad 1 MiB";
        QTest::newRow("a FIFO at its lock") << "fifo"
                                            << ".lock"
                                            << "jest kolejką FIFO";
        QTest::newRow("its lock held by another program") << "held"
                                                          << ".lock"
                                                          << "zajmuje inny program";
    }
    void aSettingsFileThatIsNoSmallRegularFileIsNamedAndLeftAsItIs()
    {
        QFETCH(QString, kind);
        QFETCH(QString, suffix);
        QFETCH(QString, reason);
        // GIVEN a home folder of this test, whose settings file is one of these
        makeProgramFolder();
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(dir->filePath(QStringLiteral("dom"))));
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", home); });
        const QString settings = ui::Placement::file() + suffix;
        QVERIFY2(settings.startsWith(dir->path()), qPrintable(settings));
        QVERIFY(QDir().mkpath(QFileInfo(settings).absolutePath()));
        const QString elsewhere = dir->filePath(QStringLiteral("inne.ini"));
        const QByteArray saved = "[window]\nmaximized=false\nnormal=@Rect(10 10 300 200)\n";
        std::unique_ptr<test::PlantedFifo> fifo;
        std::unique_ptr<QLockFile> held;
        if (kind == "held") {
            held = std::make_unique<QLockFile>(settings);
            QVERIFY(held->tryLock(0));
        } else if (kind == "fifo") {
            fifo = std::make_unique<test::PlantedFifo>(settings);
            QVERIFY(fifo->made);
        } else if (kind == "link") {
            writeFile(QStringLiteral("inne.ini"), saved);
            QVERIFY(QFile::link(elsewhere, settings));
        } else {
            QFile huge(settings);
            QVERIFY(huge.open(QIODevice::WriteOnly));
            huge.write(saved);
            QVERIFY(huge.resize(1500LL * 1000 * 1000));
        }
        const QFileInfo before(settings);

        // WHEN the program starts and ends
        test::WarningRecorder warnings;
        QElapsedTimer clock;
        clock.start();
        {
            test::MessageRecorder messages;
            Program program(dir->path(), QStringLiteral("WERANT 2015 - DERAVOV DAVIZURODODO"));
            program.gl.showAtStart();
            QVERIFY(program.gl.isMaximized());
            QCOMPARE(messages.messages, QStringList());
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            QCoreApplication::exec();
        }

        // THEN it took no time, said so once, and wrote nothing there
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(warnings.warnings.filter(settings).size(), 1);
        QVERIFY2(warnings.warnings.filter(settings)[0].contains(settings + ' ' + reason.arg(elsewhere)),
                 qPrintable(warnings.warnings.filter(settings)[0]));
        const QFileInfo after(settings);
        QCOMPARE(after.isSymLink(), before.isSymLink());
        QCOMPARE(after.size(), before.size());
        QCOMPARE(after.lastModified(), before.lastModified());
        QCOMPARE(
            QDir(QFileInfo(settings).absolutePath()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
            QStringList{QFileInfo(settings).fileName()});
        if (kind == "link") {
            QFile other(elsewhere);
            QVERIFY(other.open(QIODevice::ReadOnly));
            QCOMPARE(other.readAll(), saved);
        }
    }

    // The files an installed program ships, as the demo folder maker lays them out for a package: the
    // second edition has another catalogue, one declaration more, another tree and a sample fleet.
    static void ship(const QString& shipped, int version, bool secondEdition)
    {
        demo::Options options;
        options.programFolder = shipped;
        options.overwrite = true;
        options.dataVersion = version;
        options.sampleFleet = secondEdition;
        options.documents = secondEdition ? 30 : 0;
        demo::make(options);
        if (!secondEdition)
            return;
        test::execSql(shipped + "/deklaracje.db",
                      {QStringLiteral("insert into dokumenty values ('CIT-8 (34)', 'CIT\\')")});
        QFile tree(shipped + "/tree.txt");
        QVERIFY(tree.open(QIODevice::WriteOnly));
        tree.write("\xEF\xBB\xBFWydanie drugie\r\n");
    }

    // Fills every page of the database at `path` but the first with bytes that are no b-tree page: its
    // header, and so its data version, can still be read.
    static void damageAfterTheFirstPage(const QString& path)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray header = file.read(100);
        const int size = (uchar(header[16]) << 8) | uchar(header[17]);
        const qint64 pageSize = size == 1 ? 65536 : size;
        QVERIFY(file.size() > pageSize);
        QVERIFY(file.seek(pageSize));
        file.write(QByteArray(file.size() - pageSize, '\xA5'));
    }

    static int dataVersion(const QString& path)
    {
        return test::selectRows(path, QStringLiteral("pragma user_version")).value(0).toInt();
    }

    void shippedMakersFilesReplaceOnlyOlderCopies_data()
    {
        QTest::addColumn<int>("version");          // of the files shipped the second time
        QTest::addColumn<QString>("fault");        // in them, or the user's links
        QTest::addColumn<QStringList>("renewed");  // the maker's files of the second edition afterwards
        QTest::addColumn<QString>("problem");      // named in a message or warning; empty: none
        const QStringList all = {"trovix.db", "deklaracje.db", "tree.txt"};
        QTest::newRow("newer") << 2 << "" << all << "";
        QTest::newRow("equal") << 1 << "" << QStringList() << "";
        QTest::newRow("older") << 0 << "" << QStringList() << "";
        QTest::newRow("damaged declarations") << 2 << "damaged declarations" << QStringList{"trovix.db", "tree.txt"}
                                              << "deklaracje.db.NEW jest uszkodzony";
        QTest::newRow("declarations that are no database")
            << 2 << "declarations no database" << QStringList{"trovix.db", "tree.txt"}
            << "deklaracje.db nie został zastąpiony";
        QTest::newRow("damaged catalogue") << 2 << "damaged catalogue" << QStringList{"deklaracje.db", "tree.txt"}
                                           << "trovix.db nie został zastąpiony";
        QTest::newRow("links of the user's in their places") << 2 << "links" << QStringList() << "";
    }
    void shippedMakersFilesReplaceOnlyOlderCopies()
    {
        QFETCH(int, version);
        QFETCH(QString, fault);
        QFETCH(QStringList, renewed);
        QFETCH(QString, problem);
        // GIVEN a user's folder laid out by a first start from files of data version 1, and a vehicle
        // and the counter's next value of the firm's since
        dir = std::make_unique<QTemporaryDir>();
        const QString title = QStringLiteral("WERANT 2015 - DERAVOV DAVIZURODODO");
        const QString shipped = dir->filePath(QStringLiteral("usr/share/werant"));
        const QString user = dir->filePath(QStringLiteral("dom/.local/share/werant"));
        const QString elsewhere = dir->filePath(QStringLiteral("gdzie-indziej"));
        ProgramFolder folder;
        folder.layout = ProgramFolder::Layout::Installed;
        folder.path = user;
        folder.shipped = shipped;
        folder.databases = ProgramFolder::databaseFiles(title);
        folder.makers = ProgramFolder::makersFiles(title);
        ship(shipped, 1, false);
        QVERIFY(folder.take()->acquired());
        QVERIFY(QFileInfo(user + "/Pobrane").isDir());
        QCOMPARE(dataVersion(user + "/trovix.db"), 1);
        test::execSql(user + "/auta.db",
                      {QStringLiteral("insert into auta (id, NRREJ, MARKA) values (1, 'WE 1234A', 'Żuk')")});
        test::execSql(user + "/selvo.db", {QStringLiteral("update id set id = 2")});
        // AND the second edition shipped at `version`, with its fault
        ship(shipped, version, true);
        if (fault == "damaged declarations") {
            damageAfterTheFirstPage(shipped + "/deklaracje.db");
        } else if (fault == "declarations no database") {
            QFile file(shipped + "/deklaracje.db");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(5000, 'Z'));
        } else if (fault == "damaged catalogue") {
            damageAfterTheFirstPage(shipped + "/trovix.db");
        } else if (fault == "links") {
            QVERIFY(QDir().mkpath(elsewhere));
            for (const char* name : {"trovix.db", "deklaracje.db", "tree.txt"}) {
                QVERIFY(QFile::rename(user + '/' + name, elsewhere + '/' + name));
                QVERIFY(QFile::link(elsewhere + '/' + name, user + '/' + name));
            }
        }
        const QString tree = fault == "links" ? elsewhere + "/tree.txt" : user + "/tree.txt";
        QFile firstTree(tree);
        QVERIFY(firstTree.open(QIODevice::ReadOnly));
        const QByteArray firstTreeBytes = firstTree.readAll();

        // WHEN the program starts again, as main() starts it
        test::WarningRecorder warnings;
        test::MessageRecorder messages;
        const std::unique_ptr<ProgramFolderLock> lock = folder.take();
        QVERIFY(lock->acquired());
        QDir::setCurrent(user);
        Program program(user, title, ProgramFolder::Layout::Installed);
        program.gl.show();

        // THEN the maker's files of a newer, sound version are the user's now, checked before they took
        // the old ones' places; the firm's files are the user's as they were
        const bool catalogue = renewed.contains("trovix.db"), declarations = renewed.contains("deklaracje.db");
        QCOMPARE(program.fdb.addok.recordCount(), catalogue ? 30 : 248);
        QCOMPARE(program.fdb.addekl.recordCount(), declarations ? 20 : 19);
        QCOMPARE(treeTop(program),
                 renewed.contains("tree.txt") ? QStringLiteral("Wydanie drugie") : QStringLiteral("Kadry"));
        QCOMPARE(dataVersion(user + "/trovix.db"), catalogue ? 2 : 1);
        QCOMPARE(dataVersion(user + "/deklaracje.db"), declarations ? 2 : 1);
        QCOMPARE(QFileInfo::exists(user + "/deklaracje.db.old"), declarations);
        QCOMPARE(QFileInfo::exists(user + "/deklaracje.db.NEW"), fault == "damaged declarations");
        QFile stamp(user + "/tree.txt.version");
        QVERIFY(stamp.open(QIODevice::ReadOnly));
        QCOMPARE(stamp.readAll(), renewed.contains("tree.txt") ? QByteArray("2\n") : QByteArray("1\n"));
        QCOMPARE(test::selectRows(user + "/auta.db", QStringLiteral("select NRREJ from auta")),
                 QStringList{QStringLiteral("WE 1234A")});
        QCOMPARE(program.fdb.adauta.recordCount(), 1);
        QCOMPARE(test::selectRows(user + "/selvo.db", QStringLiteral("select id from id")),
                 QStringList{QStringLiteral("2")});
        if (fault == "links") {
            for (const char* name : {"trovix.db", "deklaracje.db", "tree.txt"})
                QVERIFY2(QFileInfo(user + '/' + name).isSymLink(), name);
            QCOMPARE(dataVersion(elsewhere + "/trovix.db"), 1);
            QCOMPARE(dataVersion(elsewhere + "/deklaracje.db"), 1);
        }
        QFile treeAfter(tree);
        QVERIFY(treeAfter.open(QIODevice::ReadOnly));
        QCOMPARE(treeAfter.readAll() == firstTreeBytes, !renewed.contains("tree.txt"));
        // No copy is left beside the files it was made for.
        const QRegularExpression copy(QStringLiteral("\\.(db|txt|version|NEW)\\.[A-Za-z0-9]{6}$"));
        QCOMPARE(QDir(user).entryList(QDir::Files | QDir::Hidden).filter(copy), QStringList());
        // A faulty shipped file is named once; otherwise nothing is said.
        const QStringList said = messages.messages + warnings.warnings.filter(QStringLiteral("werant:"));
        if (problem.isEmpty()) {
            QCOMPARE(said, QStringList());
        } else {
            QVERIFY2(!said.filter(problem).isEmpty(), qPrintable(said.join('\n')));
            QVERIFY2(said.filter(QStringLiteral("error:")).size() <= 1, qPrintable(said.join('\n')));
        }
    }

    void aTreeFileWithALevelJumpKeepsWhatWasRead()
    {
        makeProgramFolder();
        // UTF-8 with its byte-order mark; without one the file is read as Windows-1250.
        writeFile(QStringLiteral("tree.txt"), "\xEF\xBB\xBFKadry\r\n\tUmowy\r\n\t\t\tZa głęboko\r\nBudowa\r\n");
        test::MessageRecorder messages;
        Program program(dir->path(), QStringLiteral("WERANT 2015 - DERAVOV DAVIZURODODO"));
        program.gl.show();
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY2(messages.messages[0].contains(QStringLiteral("Za głęboko")), qPrintable(messages.messages[0]));
        QCOMPARE(treeTop(program), QStringLiteral("Kadry"));
        QCOMPARE(program.gl.catalogue()->TreeView2()->model()->rowCount(), 1);
        QCOMPARE(program.fdb.addok.recordCount(), 248);
    }
};

WERANT_TEST_MAIN(StartupTest, werant::Application)
#include "tst_startup.moc"
