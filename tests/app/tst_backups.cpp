// Backup copies of the firm's data: the copy taken at start once a day, the rotation of the copies, a
// restore through the window "Kopie zapasowe", damaged copies refused, `werant --backup` from the real
// program, and links planted in "kopie" never followed.
#include "app/program.h"
#include "app/program_folder.h"
#include "common/error.h"
#include "common/guard.h"
#include "data/connection.h"
#include "fleet/backups.h"
#include "fleet/backups_window.h"
#include "fleet/vehicle_sheet.h"
#include "support/planted_fifo.h"
#include "support/recorders.h"
#include "support/sqlite_fixture.h"
#include "support/test_main.h"
#include "tools/demo/demo_folder.h"
#include "widgets/db_grid.h"

#include <QApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

using namespace werant;
using fleet::Backups;

namespace {

// Creates the parent folders first, so a file can go deep into a fresh folder. QVERIFY only
// returns from this helper; the failure is recorded and the caller goes on.
void write(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray read(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as "<missing>", so comparisons report it instead of
    // matching an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file below `folder` with its content: what a test compares before and after.
QMap<QString, QByteArray> contents(const QString& folder)
{
    QMap<QString, QByteArray> result;
    // Hidden and System widen the listing beyond ordinary visible files. Keys are paths relative
    // to `folder`, so listings of different folders compare.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        result.insert(QDir(folder).relativeFilePath(path), read(path));
    }
    return result;
}

QStringList names(const QList<Backups::Copy>& copies)
{
    QStringList result;
    for (const Backups::Copy& copy : copies)
        result.append(copy.name);
    return result;
}

QDateTime at(const QString& text)
{
    // An unmatched text gives an invalid QDateTime, which the rotation test checks before using
    // it.
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The vehicles' registration numbers in the database at `path`, in their order.
QStringList vehicles(const QString& path)
{
    return test::selectRows(path, QStringLiteral("SELECT NRREJ FROM auta ORDER BY rowid"));
}

}  // namespace

class BackupsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Recreated in init with QMessageBox::Yes, so each question a test raises is answered yes and
    // its text recorded.
    std::unique_ptr<test::MessageRecorder> messages;
    // Filled by the error handler set in initTestCase; cleared in init so each test starts empty.
    QStringList errors;
    // The working folder before the tests, restored after each test and at the end.
    QString previousFolder;

    QString path(const QString& relative) const { return dir->filePath(relative); }

    std::unique_ptr<Program> start()
    {
        auto program = std::make_unique<Program>(dir->path(), QStringLiteral("WERANT 2015 - TRANSPORT"));
        program->gl.show();
        return program;
    }

    // Small databases of the program's shape, for the copies alone.
    void makeSmallDatabases()
    {
        // Each database Backups names is removed first; the QVERIFY requires the demo folder to
        // hold all of them.
        for (const QString& name : Backups::databaseFiles())
            QVERIFY(QFile::remove(path(name)));
        // auta.db gets the tables a copy is checked for and one vehicle; selvo.db gets only its id
        // table.
        test::execSql(path("auta.db"), {"CREATE TABLE auta (id INTEGER, NRREJ TEXT)", "CREATE TABLE ac (id INTEGER)",
                                        "CREATE TABLE oc (id INTEGER)", "CREATE TABLE nw (id INTEGER)",
                                        "CREATE TABLE wineta (id INTEGER)", "INSERT INTO auta VALUES (1, 'WA 1')"});
        test::execSql(path("selvo.db"), {"CREATE TABLE id (id INTEGER)", "INSERT INTO id VALUES (2)"});
    }

    // Opens the window through its ribbon button; `inside` runs while it is shown, then it closes.
    void inBackupsWindow(Program& program, const std::function<void(fleet::BackupsWindow&)>& inside)
    {
        bool ran = false;
        // Queued before the click: the button opens a modal window whose event loop runs this
        // timer. `inside` then runs while the window is up, and closing it lets click() return.
        // With no active modal window the lambda does nothing and `ran` stays false.
        QTimer::singleShot(0, this, [&] {
            auto* window = qobject_cast<fleet::BackupsWindow*>(QApplication::activeModalWidget());
            if (window == nullptr)
                return;
            inside(*window);
            ran = true;
            window->close();
        });
        QToolButton* button = program.gl.ribbonButton(QStringLiteral("AdvPage5"), QStringLiteral("AdvGlowButton57"));
        QVERIFY(button != nullptr);
        QCOMPARE(button->accessibleName(), QStringLiteral("Kopie zapasowe"));
        button->click();
        QVERIFY(ran);
    }

    // Chooses the copy `name` in the window and presses "Przywróć"; the question is answered yes.
    static void restoreFromWindow(fleet::BackupsWindow& window, const QString& name, const QString& shownCount)
    {
        QTreeWidget* list = window.BackupList();
        // Rows show the copy time as dd.MM.yyyy HH:mm:ss, so 2026-01-02_10-00-00 is looked for as
        // 02.01.2026 10:00:00.
        const QString shownTime =
            QDateTime::fromString(name, "yyyy-MM-dd_HH-mm-ss").toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        QTreeWidgetItem* item = nullptr;
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            if (list->topLevelItem(row)->text(0) == shownTime)
                item = list->topLevelItem(row);
        }
        // A missing row fails here, before anything is clicked.
        QVERIFY2(item != nullptr, qPrintable("no row " + shownTime));
        // Column 1 shows the copy's count, such as "3" for the demo data, or "kopia uszkodzona"
        // for a refused copy.
        QCOMPARE(item->text(1), shownCount);
        list->setCurrentItem(item);
        QTest::mouseClick(window.RestoreButton(), Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        previousFolder = QDir::currentPath();
        // Error texts go to `errors` for the whole run, so tests can assert on them.
        setErrorHandler([this](const QString& text) { errors.append(text); });
    }
    void cleanupTestCase()
    {
        setErrorHandler({});
        QDir::setCurrent(previousFolder);
    }
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        // Each test starts from a fresh demo program folder and runs inside it.
        demo::make(dir->path());
        QDir::setCurrent(dir->path());
        messages = std::make_unique<test::MessageRecorder>(QMessageBox::Yes);
        errors.clear();
    }
    void cleanup()
    {
        messages.reset();
        QDir::setCurrent(previousFolder);
    }

    void startTakesACopyOncePerDay_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("taken");
        // Copy folders are named yyyy-MM-dd_HH-mm-ss. A copy from yesterday at 23:59:59 is another
        // day; one from today at 00:00:00 already counts as today.
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        const QString yesterday = QDate::currentDate().addDays(-1).toString("yyyy-MM-dd");
        QTest::newRow("no copy yet") << QStringList{} << 1;
        QTest::newRow("a copy of yesterday") << QStringList{yesterday + "_23-59-59"} << 1;
        QTest::newRow("a copy of today") << QStringList{today + "_00-00-00"} << 0;
    }
    void startTakesACopyOncePerDay()
    {
        QFETCH(QStringList, before);
        QFETCH(int, taken);
        // Empty folders stand for earlier copies; their names are enough for copies() to list
        // them.
        for (const QString& name : before)
            QVERIFY(QDir().mkpath(path("kopie/" + name)));

        // GIVEN the program started, WHEN it starts again the same day, THEN no second copy is taken.
        for (int run = 0; run < 2; ++run) {
            const std::unique_ptr<Program> program = start();
            // Both runs see the same count, so the second start of the day adds nothing.
            QCOMPARE(Backups(dir->path()).copies().size(), before.size() + taken);
        }
        QCOMPARE(errors, QStringList());
        if (taken == 0)
            return;
        // copies() lists newest first, so first() is the copy just taken.
        const Backups::Copy newest = Backups(dir->path()).copies().first();
        QCOMPARE(newest.taken.date(), QDate::currentDate());
        // 3 matches the demo data's vehicles, the count the window also shows for this copy.
        QCOMPARE(Backups::check(newest), 3);
        QCOMPARE(vehicles(newest.path + "/auta.db"), vehicles(path("auta.db")));
        QCOMPARE(test::selectRows(newest.path + "/selvo.db", "SELECT id FROM id"), QStringList{"4"});
        // Written under a temporary name and renamed: nothing else is left in the folder.
        QCOMPARE(QDir(path("kopie")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
                 before.size() + 1);
    }

    void rotationKeepsDailyAndWeeklyCopies_data()
    {
        QTest::addColumn<QStringList>("takenAt");
        QTest::addColumn<QStringList>("kept");
        // everyDay gives the times fed to take(), and copies the folder names expected to remain.
        // Both include both end days.
        const auto everyDay = [](QDate from, QDate to) {
            QStringList days;
            for (QDate day = from; day <= to; day = day.addDays(1))
                days.append(day.toString("yyyy-MM-dd") + " 09:00:00");
            return days;
        };
        const auto copies = [](QDate from, QDate to) {
            QStringList days;
            for (QDate day = from; day <= to; day = day.addDays(1))
                days.append(day.toString("yyyy-MM-dd") + "_09-00-00");
            return days;
        };
        // 1 to 3 December 2026 lie in one ISO week, which keeps its newest copy.
        QTest::newRow("ten days") << everyDay({2026, 12, 1}, {2026, 12, 10}) << copies({2026, 12, 3}, {2026, 12, 10});
        // Six ISO weeks, Monday 26 October to Sunday 6 December: the last is daily, the four before it
        // keep their Sunday, the first goes.
        QTest::newRow("six weeks") << everyDay({2026, 10, 26}, {2026, 12, 6})
                                   << QStringList{"2026-11-08_09-00-00", "2026-11-15_09-00-00", "2026-11-22_09-00-00"} +
                                          copies({2026, 11, 29}, {2026, 12, 6});
        // Of 5 December only the 12:00 copy stays, while all three of 6 December remain. The
        // second copy taken in the same second is named with a "_2" suffix.
        QTest::newRow("several a day") << QStringList{"2026-12-05 09:00:00", "2026-12-05 12:00:00",
                                                      "2026-12-06 09:00:00", "2026-12-06 09:00:00",
                                                      "2026-12-06 15:00:00"}
                                       << QStringList{"2026-12-05_12-00-00", "2026-12-06_09-00-00",
                                                      "2026-12-06_09-00-00_2", "2026-12-06_15-00-00"};
        // Weeks without a copy are not counted: a program unused for months keeps its older copies.
        QTest::newRow("months apart") << QStringList{"2026-01-05 09:00:00", "2026-03-10 09:00:00",
                                                     "2026-06-15 09:00:00", "2026-09-20 09:00:00"} +
                                             everyDay({2026, 10, 1}, {2026, 10, 8}) + QStringList{"2026-12-06 09:00:00"}
                                      << QStringList{"2026-03-10_09-00-00", "2026-06-15_09-00-00",
                                                     "2026-09-20_09-00-00"} +
                                             copies({2026, 10, 2}, {2026, 10, 2}) +
                                             copies({2026, 10, 3}, {2026, 10, 8}) + QStringList{"2026-12-06_09-00-00"};
    }
    void rotationKeepsDailyAndWeeklyCopies()
    {
        QFETCH(QStringList, takenAt);
        QFETCH(QStringList, kept);
        makeSmallDatabases();
        QDateTime now;
        // The clock is injected: `now` is read on each take(), so the loop replays copies at
        // chosen times without waiting.
        Backups backups(dir->path(), {}, [&now] { return now; });
        for (const QString& time : takenAt) {
            now = at(time);
            QVERIFY(now.isValid());
            backups.take();
        }
        QStringList remaining = names(backups.copies());
        // Reversed to oldest first, the order the expected lists are written in.
        std::reverse(remaining.begin(), remaining.end());
        QCOMPARE(remaining, kept);
        for (const Backups::Copy& copy : backups.copies())
            QCOMPARE(Backups::check(copy), 1);
    }

    void restoreThroughTheWindowBringsTheCopyBack()
    {
        std::unique_ptr<Program> program = start();
        // The copy taken at start holds the three demo vehicles; its name finds its row in the
        // window later.
        const QStringList original = vehicles(Backups(dir->path()).copies().first().path + "/auta.db");
        QCOMPARE(original.size(), 3);
        const QString startCopy = Backups(dir->path()).copies().first().name;

        // GIVEN a vehicle deleted and saved since the copy at start.
        data::Query& adauta = program->fdb.adauta;
        // Deleting and saving the first vehicle makes both the files and the grid differ from the
        // copy.
        adauta.first();
        adauta.remove();
        adauta.save();
        widgets::DbGrid* grid = program->gl.vehicles()->DBGrid6();
        QCOMPARE(grid->model()->rowCount(), 2);

        // WHEN the copy at start is restored through the window.
        inBackupsWindow(*program, [&](fleet::BackupsWindow& window) { restoreFromWindow(window, startCopy, "3"); });

        // THEN the vehicle list shows it at once, a copy of the replaced data was taken first, and the
        // files hold the copy's data.
        QCOMPARE(errors, QStringList());
        // The confirmation question and the success notice, in that order.
        QCOMPARE(messages->messages.size(), 2);
        QVERIFY(messages->messages.first().startsWith("Czy przywrócić dane z kopii zapasowej"));
        QVERIFY(messages->messages.last().startsWith("Przywrócono dane z kopii zapasowej"));
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(program->fdb.adauta.recordCount(), 3);
        const QList<Backups::Copy> copies = Backups(dir->path()).copies();
        // Restoring first copied the current data: now there are two copies, the newest holding
        // the 2 remaining vehicles.
        QCOMPARE(copies.size(), 2);
        QCOMPARE(Backups::check(copies.first()), 2);
        // The program is destroyed first, so the file comparison runs with no program open on the
        // folder.
        program.reset();
        QCOMPARE(vehicles(path("auta.db")), original);
        QCOMPARE(test::selectRows(path("selvo.db"), "SELECT id FROM id"), QStringList{"4"});
    }

    void damagedCopyIsRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        // Each row damages one file of an otherwise sound copy and names text the error must
        // contain. "Page 2" comes from the integrity check of the page overwritten below.
        QTest::newRow("not a database") << "auta.db"
                                        << "text"
                                        << "file is not a database";
        QTest::newRow("a table missing") << "auta.db"
                                         << "no wineta"
                                         << "brak tabeli wineta";
        QTest::newRow("counter table missing") << "selvo.db"
                                               << "no id"
                                               << "brak tabeli id";
        QTest::newRow("integrity check fails") << "auta.db"
                                               << "corrupt page"
                                               << "Page 2";
        QTest::newRow("file missing") << "selvo.db"
                                      << "missing"
                                      << "brak pliku";
        QTest::newRow("link in place of the file") << "auta.db"
                                                   << "link"
                                                   << "dowiązaniem symbolicznym";
        QTest::newRow("FIFO in place of the file") << "auta.db"
                                                   << "fifo"
                                                   << "kolejką FIFO";
    }
    void damagedCopyIsRefused()
    {
        QFETCH(QString, file);
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        std::unique_ptr<Program> program = start();
        const QString good = Backups(dir->path()).copies().first().path;
        data::Query& adauta = program->fdb.adauta;
        adauta.first();
        adauta.remove();
        adauta.save();

        // A copy of an older day whose `file` is damaged; the other file is sound.
        const QString damaged = path("kopie/2026-01-02_10-00-00");
        QVERIFY(QDir().mkpath(damaged));
        // Both files start as copies of the good ones; only `file` is then replaced.
        for (const QString& name : Backups::databaseFiles())
            QVERIFY(QFile::copy(good + "/" + name, damaged + "/" + name));
        const QString target = damaged + "/" + file;
        // Removed so each branch plants its damage on a free name; the "missing" row puts nothing
        // back.
        QFile::remove(target);
        std::unique_ptr<test::PlantedFifo> fifo;
        if (damage == "text") {
            write(target, QByteArray("Samochody firmy\n").repeated(400));
        } else if (damage == "no wineta") {
            QVERIFY(QFile::copy(good + "/auta.db", target));
            test::execSql(target, {"DROP TABLE wineta"});
        } else if (damage == "no id") {
            // execSql on the removed path makes a new selvo.db with another table, so the id table
            // is absent.
            test::execSql(target, {"CREATE TABLE licznik (id INTEGER)"});
        } else if (damage == "corrupt page") {
            QVERIFY(QFile::copy(good + "/auta.db", target));
            QFile corrupt(target);
            QVERIFY(corrupt.open(QIODevice::ReadWrite));
            // The page size is read from the good copy. 64 bytes of 0xff at that offset overwrite
            // the start of the second page.
            const qint64 pageSize = test::selectRows(good + "/auta.db", "PRAGMA page_size").first().toLongLong();
            QVERIFY(corrupt.size() >= 2 * pageSize);
            corrupt.seek(pageSize);
            corrupt.write(QByteArray(64, '\xff'));
        } else if (damage == "link") {
            // The link leads to a sound database outside the copy, so only its being a link makes
            // the copy damaged.
            const QString outside = path("elsewhere.db");
            QVERIFY(QFile::copy(good + "/auta.db", outside));
            QVERIFY(QFile::link(outside, target));
        } else if (damage == "fifo") {
            fifo = std::make_unique<test::PlantedFifo>(target);
        }
        // A snapshot of every file under kopie. Unchanged afterwards, it shows the refusal wrote
        // nothing there, not even a copy of the current data.
        const QMap<QString, QByteArray> kept = contents(path("kopie"));

        inBackupsWindow(*program, [&](fleet::BackupsWindow& window) {
            restoreFromWindow(window, "2026-01-02_10-00-00", "kopia uszkodzona");
        });

        // One error, naming the copy, the row's reason and that the program's data was left
        // unchanged.
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains("Kopia zapasowa 2026-01-02_10-00-00 jest uszkodzona") &&
                     errors.first().contains(reason) && errors.first().contains("dane programu zostały bez zmian"),
                 qPrintable(errors.first()));
        QCOMPARE(messages->messages.size(), 1);  // the question; no success
        // The grid still shows the 2 vehicles left after the deletion.
        QCOMPARE(program->gl.vehicles()->DBGrid6()->model()->rowCount(), 2);
        QCOMPARE(contents(path("kopie")), kept);
        program.reset();
        QCOMPARE(vehicles(path("auta.db")).size(), 2);
    }

    void backupCommandWritesACopyWithoutAWindow_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        // `holder` chooses what stands in the way: nothing, a held program-folder lock, a database
        // opened for an exclusive transaction, or a program folder that does not exist.
        QTest::newRow("folder free") << "" << 0 << "";
        QTest::newRow("folder held by a running program") << "lock" << 1 << "Program jest uruchomiony w folderze";
        QTest::newRow("database held under an exclusive lock")
            << "exclusive" << 1 << "Program jest uruchomiony i trzyma plik";
        QTest::newRow("no program folder") << "missing" << 1 << "nie istnieje";
    }
    void backupCommandWritesACopyWithoutAWindow()
    {
        QFETCH(QString, holder);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QString folder = dir->path();
        std::unique_ptr<ProgramFolderLock> lock;
        // Made for every row but connected only in the "exclusive" row.
        data::Connection exclusive(QStringLiteral("other"));
        if (holder == "lock") {
            lock = std::make_unique<ProgramFolderLock>(folder);
            QVERIFY(lock->acquired());
        } else if (holder == "exclusive") {
            exclusive.setDatabase(path("auta.db"));
            exclusive.connect();
            exclusive.exec("BEGIN EXCLUSIVE; COMMIT;");
        } else if (holder == "missing") {
            // A name under the temporary folder that is never created.
            folder = path("nowhere");
        }
        // The target name holds spaces; QProcess's argument list passes it as one argument.
        const QString target = path("kopia z dnia");
        QProcess werant;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A window could not be opened: no display, and a platform that needs one.
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        // The xcb platform with no display cannot open a window, so a zero exit shows --backup
        // needs none.
        environment.insert("QT_QPA_PLATFORM", "xcb");
        werant.setProcessEnvironment(environment);
        werant.start(WERANT_PROGRAM, {"--program-folder", folder, "--backup", target});
        // Waits up to 60 seconds; a hang fails the test instead of blocking it.
        QVERIFY(werant.waitForFinished(60000));
        const QString error = QString::fromLocal8Bit(werant.readAllStandardError());
        QCOMPARE(werant.exitStatus(), QProcess::NormalExit);
        QVERIFY2(werant.exitCode() == exitCode, qPrintable(error));
        if (exitCode == 0) {
            QCOMPARE(error, QString());
            QCOMPARE(vehicles(target + "/auta.db"), vehicles(path("auta.db")));
            QCOMPARE(test::selectRows(target + "/selvo.db", "SELECT id FROM id"), QStringList{"4"});
            // Exactly the two database files, hidden ones included, so nothing temporary is left
            // at the target.
            QCOMPARE(QDir(target).entryList(QDir::Files | QDir::Hidden), (QStringList{"auta.db", "selvo.db"}));
            return;
        }
        // Refusals go to standard error with a "werant: " prefix. Except for the missing folder,
        // they also name the kopie folder.
        QVERIFY2(error.startsWith("werant: ") && error.contains(said), qPrintable(error));
        if (holder != "missing")
            QVERIFY2(error.contains(path("kopie")), qPrintable(error));
        // A refused backup leaves no auta.db at the target.
        QVERIFY(!QFileInfo::exists(target + "/auta.db"));
    }

    void plantedLinksInTheFolderAreNotFollowed_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("plantedAs");
        QTest::addColumn<bool>("taken");
        // Rotation would remove it if it were a copy: an older one of yesterday.
        QTest::newRow("link named as an expired copy") << "link"
                                                       << "kopie/2026-12-05_08-00-00" << true;
        QTest::newRow("link at a temporary name") << "link"
                                                  << "kopie/.nowa-2026-12-06_09-00-00" << true;
        // With kopie itself a link, take() has no folder to write into. It fails with an error
        // about the link.
        QTest::newRow("link in place of the folder") << "link"
                                                     << "kopie" << false;
        QTest::newRow("FIFO at the new copy's name") << "fifo"
                                                     << "kopie/2026-12-06_09-00-00" << true;
    }
    void plantedLinksInTheFolderAreNotFollowed()
    {
        QFETCH(QString, planted);
        QFETCH(QString, plantedAs);
        QFETCH(bool, taken);
        makeSmallDatabases();
        // The first copy is taken on 5 December; the take under test runs on 6 December.
        QDateTime now = at("2026-12-05 09:00:00");
        Backups backups(dir->path(), {}, [&now] { return now; });
        // No first copy is taken when kopie itself is to be the link, so nothing occupies that
        // name when the link is made.
        if (plantedAs != "kopie")
            backups.take();
        const QTemporaryDir outside;
        // An outside folder holding a file and a folder named like the coming copy. It is compared
        // afterwards to show nothing was written, moved or deleted through the link.
        write(outside.filePath("auta.db"), "the firm's other data");
        write(outside.filePath("2026-12-06_09-00-00/auta.db"), "more of it");
        const QMap<QString, QByteArray> before = contents(outside.path());
        std::unique_ptr<test::PlantedFifo> fifo;
        if (planted == "link")
            QVERIFY(QFile::link(outside.path(), path(plantedAs)));
        else
            fifo = std::make_unique<test::PlantedFifo>(path(plantedAs));

        now = at("2026-12-06 09:00:00");
        QString failure;
        // take() may throw Error; its message is kept so each row can check it instead of failing
        // here.
        try {
            backups.take();
        } catch (const Error& error) {
            failure = error.message();
        }
        QCOMPARE(contents(outside.path()), before);
        // Still only the two entries made above: nothing was added outside.
        QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"2026-12-06_09-00-00", "auta.db"}));
        if (!taken) {
            QVERIFY2(failure.contains("dowiązaniem"), qPrintable(failure));
            return;
        }
        QCOMPARE(failure, QString());
        QStringList copies = names(backups.copies());
        // The copy of 5 December and the new one. In the FIFO row the new copy took a name other
        // than the occupied one.
        QCOMPARE(copies.size(), 2);
        QVERIFY(!copies.contains(QFileInfo(plantedAs).fileName()));
        // A link that looked like a copy is still there as it was; one at a temporary name is gone.
        QCOMPARE(QFileInfo(path(plantedAs)).isSymLink(), !plantedAs.contains(".nowa-") && planted == "link");
    }
};

WERANT_TEST_MAIN(BackupsTest, QApplication)

#include "tst_backups.moc"
