// The vehicle sheet and the vehicle window on a real program folder: what reaches auta.db and selvo.db
// is read back from the files once the program's connections let go of them.
#include "common/error.h"
#include "common/guard.h"
#include "data/fdb.h"
#include "fleet/date_field.h"
#include "fleet/tdauta.h"
#include "fleet/vehicle_identifiers.h"
#include "fleet/vehicle_sheet.h"
#include "support/recorders.h"
#include "support/sqlite_fixture.h"
#include "support/test_main.h"
#include "widgets/db_grid.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace werant;
using namespace werant::fleet;

namespace {

// ROKPR refuses years before 1900, which the refused-save test uses to make a write fail. The
// varchar lengths are the ones the window must turn into maxLength: 10 for NRREJ and 20 for NRSIL.
// Marka is the one column in mixed case, and the list title keeps it that way.
const QString fullTable = QStringLiteral(
    "create table auta (id integer, NRREJ varchar(10), NRREJWEW varchar(10), Marka varchar(30), "
    "PRZEZNACZENIE text, NRSIL varchar(20), NRNAD text, NRINW text, NRDOW text, NRKARTY text, "
    "ROKPR integer check (ROKPR is null or ROKPR >= 1900), DATAREJ date, KOLOR text, DOPMASA integer, "
    "MASAWL integer, LADOWNOSC integer, UDZWIG integer, RODZAJOPP text, RODZOPT text, POJEMNOSC integer, "
    "LICZPAS integer, RODZPAL text, SPALANIE real, UWAGI text, PRZEBIEG integer)");

// These are the columns the fixture tuples fill, in the order of their values; every other column
// of those rows stays null.
const QString vehicleColumns =
    QStringLiteral("id, NRREJ, Marka, ROKPR, NRDOW, POJEMNOSC, NRSIL, PRZEBIEG, DATAREJ, KOLOR, UWAGI");
// The first vehicle has id 7 and has a registration date and a colour but no UWAGI.
const QString firstVehicle =
    QStringLiteral("(7, 'WX 1001', 'Star', 1985, 'DR/1', 6800, 'S-359', 412000, '2001-05-04', 'zielony', null)");
// The second vehicle has id 8, with a null registration date and colour and a non-empty UWAGI, so
// edits can append to it.
const QString secondVehicle =
    QStringLiteral("(8, 'WX 2002', 'Jelcz', 1990, 'DR/2', 11100, 'J-317', 250000, null, null, 'do przeglądu')");
// No registration number: the list names it by its make.
const QString thirdVehicle =
    QStringLiteral("(9, null, 'Żuk', 1979, 'DR/3', 2120, 'Z-1', '210 tys.', '1999-09-09', 'niebieski', '')");

}  // namespace

// Each test builds a fresh program folder in a temporary directory and starts Tfdb, Tdauta and
// VehicleSheet on it. It then drives the sheet and its modal vehicle window, and after
// releaseFiles reads auta.db and selvo.db back through connections of its own.
class VehicleSheetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // The sheet and the window both receive *fdb, so cleanup destroys them before this object.
    std::unique_ptr<data::Tfdb> fdb;
    std::unique_ptr<Tdauta> dauta;
    std::unique_ptr<VehicleSheet> sheet;
    // This counts the calls of the save callback handed to Tdauta, and each call also advances the
    // selvo.db counter. init resets it to 0.
    int advanced = 0;
    // whenShown sets this only when its queued action finds the window visible, so false proves
    // the window never opened.
    bool shown = false;

    QString file(const char* name) const { return dir->filePath(QString::fromUtf8(name)); }

    // A program folder whose auta.db logs every row written, so "nothing written" can be proved.
    void makeFolder(const QStringList& vehicles = {}, const QString& table = fullTable, const QString& counter = "1")
    {
        // trovix.db and deklaracje.db each get the same bare dokumenty table; no test reads them
        // back.
        const QString dokumenty = "create table dokumenty (nazwa text, patch text)";
        test::execSql(file("trovix.db"), {dokumenty});
        test::execSql(file("deklaracje.db"), {dokumenty});
        // selvo.db holds a one-row id counter. The counter text is spliced into SQL, so "null"
        // leaves the counter null, and "7" makes it lag behind the ids 7 and 8 already in auta.
        test::execSql(file("selvo.db"), {"create table id (id integer)", "insert into id values (" + counter + ")"});
        // ac, oc, nw and wineta are created empty beside auta.
        QStringList statements{table, "create table ac (id integer)", "create table oc (id integer)",
                               "create table nw (id integer)", "create table wineta (id integer)"};
        for (const QString& vehicle : vehicles)
            statements.append("insert into auta (" + vehicleColumns + ") values " + vehicle);
        // The log table and the three triggers are created after the fixture inserts, so those
        // inserts are never logged. Afterwards each inserted, updated or deleted auta row adds one
        // entry, in order.
        statements.append("create table log (what text)");
        statements.append("create trigger logi after insert on auta begin insert into log values ('insert'); end");
        statements.append("create trigger logu after update on auta begin insert into log values ('update'); end");
        statements.append("create trigger logd after delete on auta begin insert into log values ('delete'); end");
        test::execSql(file("auta.db"), statements);
    }

    void startUp()
    {
        // The order follows the program's start: connections first, then the startup queries, then
        // the counter, and only then the window and the sheet that use them.
        fdb = std::make_unique<data::Tfdb>(dir->path());
        fdb->connectDocuments("trovix.db");
        fdb->connectOthers();
        fdb->openStartupQueries();
        fdb->seedCounter();
        // The callback advances the counter and counts the call. Tests compare advanced with the
        // number of saves that went through and expect it unchanged after a cancel or a refusal.
        dauta = std::make_unique<Tdauta>(*fdb, [this] {
            fleet::advanceCounter(*fdb);
            ++advanced;
        });
        sheet = std::make_unique<VehicleSheet>(*fdb, *dauta);
        // 1600 pixels leaves room for the seven column widths the list test expects, which sum to
        // 300 + 6 × 200 = 1500.
        sheet->resize(1600, 600);
        sheet->show();
    }

    // The program holds its files exclusively: they are read back only after it let go of them.
    void releaseFiles()
    {
        // This is called once per test, after the last action on the sheet and before any read of
        // the files.
        fdb->aDConnection4.close();
        fdb->adConnection2.close();
    }
    // Rows come back in rowid order, which is the order of insertion and not of id, so a vehicle
    // added with id 1 follows id 7. Values are joined with "|", and a null reads as <null>.
    QStringList vehicles(const QString& columns = "id, NRREJ, ROKPR")
    {
        return test::selectRows(file("auta.db"), "select " + columns + " from auta order by rowid");
    }
    QStringList written() { return test::selectRows(file("auta.db"), "select what from log"); }
    // Every column of every row is returned, the blob and the real included, so a deleted and
    // restored vehicle can be compared with the row it was.
    QStringList exactVehicles() { return test::exactRows(file("auta.db"), "auta"); }
    // This collects the texts given to the error handler installed in init, in place of showing
    // them.
    QStringList errors;
    QStringList counter() { return test::selectRows(file("selvo.db"), "select id from id"); }

    // Runs `action` while the vehicle window is up; a window the action leaves open is cancelled.
    void whenShown(std::function<void(Tdauta&)> action)
    {
        // The flag is reset so that a stale true from an earlier opening cannot pass a test.
        shown = false;
        // A zero timer is needed because clicking the button does not return until the modal
        // window closes, so the action has to run from inside the window's own event loop. Tests
        // that expect no window call processEvents so the timer can fire and find nothing shown.
        QTimer::singleShot(0, this, [this, action] {
            // If the button refused to open the window, the action is skipped and shown stays
            // false.
            if (!dauta || !dauta->isVisible())
                return;
            shown = true;
            // Typing reaches a window only once the system made it the active one.
            QVERIFY(QTest::qWaitForWindowActive(dauta.get()));
            action(*dauta);
            // Rejecting a window the action left open lets the click that opened it return.
            if (dauta->isVisible())
                dauta->reject();
        });
    }

    // A missing control stops the run through qFatal with the control's name, instead of a test
    // going on with a null pointer.
    template <typename T>
    static T* child(QWidget& parent, const char* name)
    {
        T* found = parent.findChild<T*>(QString::fromUtf8(name));
        if (found == nullptr)
            qFatal("no control %s", name);
        return found;
    }
    static QLineEdit* line(QWidget& parent, const char* name) { return child<QLineEdit>(parent, name); }
    static void click(QWidget& parent, const char* name)
    {
        QTest::mouseClick(child<QPushButton>(parent, name), Qt::LeftButton);
    }

    QFrame* undoBar() const { return child<QFrame>(*sheet, "VehicleUndoBar"); }
    QPushButton* undoButton() const { return child<QPushButton>(*sheet, "VehicleUndoButton"); }

    // Three vehicles, the second with columns the list does not show: a blob, a real, a column no field
    // edits and a null where the column has a default, which a row written back without it would take.
    void makeFleet()
    {
        // The replace appends a VIN column with a default and a blob column ZDJECIE after
        // PRZEBIEG.
        makeFolder({firstVehicle, secondVehicle, thirdVehicle},
                   QString(fullTable).replace(", PRZEBIEG integer)",
                                              ", PRZEBIEG integer, VIN text default 'brak', ZDJECIE blob)"));
        // Only vehicle 8 gets the blob, the real 9.5, NRKARTY and a null VIN; the others get a
        // VIN. The log is then emptied, so these updates are not counted as writes.
        test::execSql(file("auta.db"), {"update auta set ZDJECIE = x'89504e4700', SPALANIE = 9.5, NRKARTY = 'K/1', "
                                        "VIN = null where id = 8",
                                        "update auta set VIN = 'SUL0001' where id <> 8", "delete from log"});
    }

    // This reads one grid column as text for every model row. Judging by the titles, column 0 is
    // Marka, 1 is ROKPR, 2 is NRREJ and 6 is PRZEBIEG.
    QStringList listed(int column)
    {
        QStringList texts;
        const QAbstractItemModel* model = sheet->DBGrid6()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts.append(model->index(row, column).data().toString());
        return texts;
    }

private slots:
    // Each test gets a new temporary folder, and errors reported by the program are collected here
    // instead of shown.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        advanced = 0;
        errors.clear();
        setErrorHandler([this](const QString& text) { errors.append(text); });
    }
    // The handler is cleared first. The sheet goes before the window, and both go before fdb,
    // which they reference.
    void cleanup()
    {
        setErrorHandler({});
        sheet.reset();
        dauta.reset();
        fdb.reset();
    }

    // The list must have seven columns with fixed widths, be read-only, select whole rows and let
    // columns be resized. The button captions keep a trailing blank, while the accessible name of
    // "Usuń " drops it.
    void listShowsVehiclesWithTitlesAndWidths()
    {
        makeFolder({firstVehicle, secondVehicle});
        startUp();
        widgets::DbGrid* grid = sheet->DBGrid6();
        QCOMPARE(grid->objectName(), QString("DBGrid6"));
        QStringList titles;
        QList<int> widths;
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            titles.append(grid->model()->headerData(column, Qt::Horizontal).toString());
            widths.append(grid->columnWidth(column));
        }
        // Marka keeps the spelling the table gives it.
        QCOMPARE(titles, (QStringList{"Marka", "ROK PROUKCJI", "NR REJESTRACYJNY", "NR DOWODU", "POJEMNOSC",
                                      "NR SILNIKA", "PRZEBIEG"}));
        QCOMPARE(widths, (QList<int>{300, 200, 200, 200, 200, 200, 200}));
        QCOMPARE(listed(0), (QStringList{"Star", "Jelcz"}));
        QCOMPARE(listed(6), (QStringList{"412000", "250000"}));
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        QVERIFY(grid->horizontalHeader()->isVisible());
        QCOMPARE(child<QPushButton>(*sheet, "AdvGlowButton40")->text(), QString("Dodaj "));
        QCOMPARE(child<QPushButton>(*sheet, "AdvGlowButton42")->text(), QString("Edytuj"));
        QCOMPARE(child<QPushButton>(*sheet, "AdvGlowButton41")->text(), QString("Usuń "));
        QCOMPARE(child<QPushButton>(*sheet, "AdvGlowButton41")->accessibleName(), QString("Usuń"));
    }

    // A list column the table lacks still shows its title, and its cells stay empty instead of
    // stopping the sheet.
    void listColumnMissingFromTableStaysEmpty()
    {
        QString table = fullTable;
        table.replace(", PRZEBIEG integer", "");
        makeFolder({}, table);
        test::execSql(file("auta.db"), {"insert into auta (id, Marka) values (1, 'Star')"});
        startUp();
        QCOMPARE(listed(0), QStringList{"Star"});
        QCOMPARE(listed(6), QStringList{""});
        QCOMPARE(sheet->DBGrid6()->model()->headerData(6, Qt::Horizontal).toString(), QString("PRZEBIEG"));
    }

    // The counter starts at 1, so the two adds get ids 1 and 2 and leave the counter at 3. With
    // the selection on row 0 both times, each new vehicle is inserted at the top of the list,
    // above the previous one. The second window opening empty shows that nothing typed for the
    // first add lingers.
    void twoAddsInARowGetConsecutiveIdentifiers()
    {
        makeFolder({firstVehicle});
        startUp();
        whenShown([](Tdauta& window) {
            QTest::keyClicks(line(window, "NRREJ"), "WE 12345");
            line(window, "MARKA")->setText("Żuk");
            line(window, "ROKPR")->setText("1979");
            QTest::keyClicks(child<DateField>(window, "DATAREJ"), "07.03.2014");
            child<QPlainTextEdit>(window, "UWAGI")->setPlainText("skrzynia\nplandeka");
            click(window, "AdvGlowButton25");
        });
        click(*sheet, "AdvGlowButton40");
        QVERIFY(shown);
        QVERIFY(!dauta->isVisible());
        whenShown([](Tdauta& window) {
            QCOMPARE(line(window, "NRREJ")->text(), QString());  // a new row opens empty
            line(window, "NRREJ")->setText("WE 777");
            click(window, "AdvGlowButton25");
        });
        click(*sheet, "AdvGlowButton40");
        QVERIFY(shown);
        // Each new vehicle stands where the selection was; the file keeps them in the order they were added.
        QCOMPARE(listed(2), (QStringList{"WE 777", "WE 12345", "WX 1001"}));
        QCOMPARE(advanced, 2);
        releaseFiles();
        QCOMPARE(vehicles("id, NRREJ, Marka, ROKPR, DATAREJ, UWAGI, KOLOR"),
                 (QStringList{"7|WX 1001|Star|1985|2001-05-04|<null>|zielony",
                              "1|WE 12345|Żuk|1979|2014-03-07|skrzynia\nplandeka|<null>",
                              "2|WE 777|<null>|<null>|<null>|<null>|<null>"}));
        QCOMPARE(counter(), QStringList{"3"});
    }

    // The counter stayed behind (vehicles were saved but advancing it failed): a new vehicle never takes
    // an identifier a saved one holds, and "Ok" moves the counter past the identifiers in use, so it does
    // not lag behind them.
    void identifierHeldByASavedVehicleIsNotHandedOutAgain_data()
    {
        // The counter starts at 7 while ids 7 and 8 exist. With two adds, the first takes 9,
        // skipping 7 and 8, the second takes 10, and the counter ends at 11. An edit's Ok moves
        // the counter to 9, just past the highest id 8. An edit followed by an add moves it to 9,
        // the add takes 9, and the counter ends at 10.
        QTest::addColumn<QStringList>("actions");  // "add <registration>" or "edit"
        QTest::addColumn<QStringList>("inFile");
        QTest::addColumn<QStringList>("counterAfter");
        QTest::newRow("two adds") << QStringList{"add WE 1", "add WE 2"}
                                  << QStringList{"7|WX 1001", "8|WX 2002", "9|WE 1", "10|WE 2"} << QStringList{"11"};
        QTest::newRow("an edit") << QStringList{"edit"} << QStringList{"7|WX 1001", "8|WX 2002"} << QStringList{"9"};
        QTest::newRow("an edit, then an add")
            << QStringList{"edit", "add WE 1"} << QStringList{"7|WX 1001", "8|WX 2002", "9|WE 1"} << QStringList{"10"};
    }
    void identifierHeldByASavedVehicleIsNotHandedOutAgain()
    {
        QFETCH(QStringList, actions);
        QFETCH(QStringList, inFile);
        QFETCH(QStringList, counterAfter);
        makeFolder({firstVehicle, secondVehicle}, fullTable, "7");
        startUp();
        for (const QString& action : actions) {
            const bool adding = action.startsWith("add ");
            whenShown([action, adding](Tdauta& window) {
                if (adding)
                    line(window, "NRREJ")->setText(action.mid(4));
                click(window, "AdvGlowButton25");
            });
            // Row 0 is selected before each click so that "Edytuj" always has a vehicle to open.
            sheet->DBGrid6()->selectRow(0);
            click(*sheet, adding ? "AdvGlowButton40" : "AdvGlowButton42");
            QVERIFY(shown);
        }
        releaseFiles();
        QCOMPARE(vehicles("id, NRREJ"), inFile);
        QCOMPARE(counter(), counterAfter);
    }

    // "Anuluj" on a new row must leave no pending change, call no save callback and leave the
    // counter at 1 in memory and in the file.
    void addThenCancelChangesNothing()
    {
        makeFolder({firstVehicle});
        startUp();
        whenShown([](Tdauta& window) {
            line(window, "NRREJ")->setText("WE 1");
            click(window, "AdvGlowButton26");
        });
        click(*sheet, "AdvGlowButton40");
        QVERIFY(shown);
        QVERIFY(!dauta->isVisible());
        QCOMPARE(listed(2), QStringList{"WX 1001"});
        QVERIFY(!fdb->adauta.hasPendingChanges());
        QCOMPARE(advanced, 0);
        QCOMPARE(fdb->readCounter(), 1);  // the next add is offered the same identifier
        releaseFiles();
        QCOMPARE(written(), QStringList());
        QCOMPARE(counter(), QStringList{"1"});
    }

    // The fields must show the selected row: NRKARTY null as empty text, and DATAREJ in its shown
    // form. Ok without a change writes no row, yet it still runs the save callback once, so the
    // counter goes from 1 to 2.
    void editShowsRowAndOkWithoutChangeWritesNothing()
    {
        makeFolder({firstVehicle, secondVehicle});
        startUp();
        sheet->DBGrid6()->selectRow(0);
        whenShown([](Tdauta& window) {
            QCOMPARE(line(window, "NRREJ")->text(), QString("WX 1001"));
            QCOMPARE(line(window, "MARKA")->text(), QString("Star"));
            QCOMPARE(line(window, "ROKPR")->text(), QString("1985"));
            QCOMPARE(line(window, "KOLOR")->text(), QString("zielony"));
            QCOMPARE(line(window, "NRKARTY")->text(), QString());
            QCOMPARE(child<DateField>(window, "DATAREJ")->text(), QString("04.05.2001"));
            click(window, "AdvGlowButton25");
        });
        click(*sheet, "AdvGlowButton42");
        QVERIFY(shown);
        QCOMPARE(advanced, 1);
        releaseFiles();
        QCOMPARE(written(), QStringList());
        QCOMPARE(counter(), QStringList{"2"});
    }

    // Twelve typed characters are cut to NRREJ's declared 10, giving "WZ 1234567". A cleared NRDOW
    // is stored as null, not as empty text, and appendPlainText adds a line break before its text.
    // Exactly one update is logged, and untouched columns, including the null DATAREJ, keep their
    // values.
    void editWritesOnlyChangedFieldsWithinDeclaredLengths()
    {
        makeFolder({firstVehicle, secondVehicle});
        startUp();
        sheet->DBGrid6()->selectRow(1);
        whenShown([](Tdauta& window) {
            QCOMPARE(line(window, "NRREJ")->maxLength(), 10);
            QCOMPARE(line(window, "NRSIL")->maxLength(), 20);
            QLineEdit* number = line(window, "NRREJ");
            number->clear();
            QTest::keyClicks(number, "WZ 123456789");
            QCOMPARE(number->text(), QString("WZ 1234567"));
            line(window, "NRDOW")->clear();
            child<QPlainTextEdit>(window, "UWAGI")->appendPlainText("po przeglądzie");
            click(window, "AdvGlowButton25");
        });
        click(*sheet, "AdvGlowButton42");
        QVERIFY(shown);
        QCOMPARE(listed(2), (QStringList{"WX 1001", "WZ 1234567"}));
        releaseFiles();
        QCOMPARE(vehicles("id, NRREJ, NRDOW, UWAGI, Marka, ROKPR, DATAREJ"),
                 (QStringList{"7|WX 1001|DR/1|<null>|Star|1985|2001-05-04",
                              "8|WZ 1234567|<null>|do przeglądu\npo przeglądzie|Jelcz|1990|<null>"}));
        QCOMPARE(written(), QStringList{"update"});
    }

    void emptyOrClosedListAsksToChooseVehicle_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("closed");
        QTest::newRow("edit, empty") << "AdvGlowButton42" << false;
        QTest::newRow("delete, empty") << "AdvGlowButton41" << false;
        QTest::newRow("edit, query closed") << "AdvGlowButton42" << true;
        QTest::newRow("delete, query closed") << "AdvGlowButton41" << true;
    }
    // A closed query counts as an empty list: no window opens, the user is asked to choose a
    // vehicle, and nothing is written.
    void emptyOrClosedListAsksToChooseVehicle()
    {
        QFETCH(QString, button);
        QFETCH(bool, closed);
        makeFolder();
        startUp();
        if (closed)
            fdb->adauta.close();
        test::MessageRecorder messages;
        whenShown([](Tdauta&) {});
        click(*sheet, button.toUtf8().constData());
        // This lets the zero timer fire, so a wrongly opened window would have set shown.
        QCoreApplication::processEvents();
        QVERIFY(!shown);
        QCOMPARE(messages.messages, QStringList{"Wybierz pojazd"});
        QCOMPARE(advanced, 0);
        releaseFiles();
        QCOMPARE(written(), QStringList());
    }

    // "Usuń " removes the selected vehicle from the file at once and shows no message.
    void deleteWritesAtOnceWithoutQuestion()
    {
        makeFolder({firstVehicle, secondVehicle});
        startUp();
        test::MessageRecorder messages;
        sheet->DBGrid6()->selectRow(1);
        click(*sheet, "AdvGlowButton41");
        QCOMPARE(messages.messages, QStringList());
        QCOMPARE(listed(2), QStringList{"WX 1001"});
        releaseFiles();
        QCOMPARE(vehicles(), QStringList{"7|WX 1001|1985"});
    }

    // "Cofnij" puts the vehicle back under its rowid and identifier with every column as it was, and the
    // list shows it where it stood, selected.
    void cofnijPutsTheDeletedVehicleBackAsItWas_data()
    {
        // The notice names the vehicle by its registration number or, lacking one, by its make, as
        // for the third vehicle.
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("notice");
        QTest::newRow("first") << 0 << "Usunięto pojazd WX 1001 —";
        QTest::newRow("middle, with columns the list does not show") << 1 << "Usunięto pojazd WX 2002 —";
        QTest::newRow("last, without registration number") << 2 << "Usunięto pojazd Żuk —";
    }
    // The restored row must match every column of the file before the delete. The log must show
    // one delete and one insert and no update. Plain text keeps a registration or make from being
    // read as rich text.
    void cofnijPutsTheDeletedVehicleBackAsItWas()
    {
        QFETCH(int, position);
        QFETCH(QString, notice);
        makeFleet();
        const QStringList before = exactVehicles();
        startUp();
        const QStringList listedBefore = listed(0);
        QVERIFY(undoBar()->isHidden());
        test::MessageRecorder messages;
        sheet->DBGrid6()->selectRow(position);
        click(*sheet, "AdvGlowButton41");
        QCOMPARE(listed(0).size(), 2);
        QVERIFY(undoBar()->isVisible());
        auto* text = child<QLabel>(*sheet, "VehicleUndoText");
        QCOMPARE(text->text(), notice);
        QCOMPARE(text->textFormat(), Qt::PlainText);
        QCOMPARE(undoButton()->text(), QString("Cofnij"));
        QCOMPARE(undoButton()->accessibleName(), QString("Cofnij"));
        // QTRY_VERIFY waits for the layout to place the bar, which must sit above the list.
        QTRY_VERIFY(undoBar()->geometry().bottom() < sheet->DBGrid6()->geometry().top());
        QTest::mouseClick(undoButton(), Qt::LeftButton);
        QCOMPARE(errors, QStringList());
        QCOMPARE(messages.messages, QStringList());
        QVERIFY(undoBar()->isHidden());
        QCOMPARE(listed(0), listedBefore);
        QCOMPARE(sheet->DBGrid6()->currentIndex().row(), position);
        QCOMPARE(fdb->adauta.currentRow(), position);
        releaseFiles();
        QCOMPARE(exactVehicles(), before);
        QCOMPARE(written(), (QStringList{"delete", "insert"}));
    }

    // The bar offers the vehicle deleted last: a second "Usuń " replaces the offer, and the first stays
    // deleted.
    void twoDeletesThenCofnijRestoresOnlyTheLast()
    {
        // Two deletes at row 0 remove vehicle 7 and then vehicle 8. Cofnij brings back only 8,
        // above the make-only vehicle, and selects it. before.mid(1) drops the rowid-first row,
        // which is vehicle 7.
        makeFleet();
        const QStringList before = exactVehicles();
        startUp();
        sheet->DBGrid6()->selectRow(0);
        click(*sheet, "AdvGlowButton41");
        sheet->DBGrid6()->selectRow(0);
        click(*sheet, "AdvGlowButton41");
        QCOMPARE(child<QLabel>(*sheet, "VehicleUndoText")->text(), QString("Usunięto pojazd WX 2002 —"));
        QTest::mouseClick(undoButton(), Qt::LeftButton);
        QCOMPARE(errors, QStringList());
        QCOMPARE(listed(2), (QStringList{"WX 2002", ""}));
        QCOMPARE(sheet->DBGrid6()->currentIndex().row(), 0);
        releaseFiles();
        QCOMPARE(exactVehicles(), before.mid(1));
    }

    // The offer ends with the next action on the list or the sheet; choosing a row or a Ctrl+Delete
    // that was declined are no actions. Once it ended, the vehicle cannot come back through the bar.
    void barEndsWithTheNextAction_data()
    {
        // Each row names an action taken after a delete and whether the bar must still offer the
        // vehicle afterwards.
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("barStays");
        QTest::newRow("another row chosen") << "select" << true;
        QTest::newRow("Ctrl+Delete declined") << "ctrl+delete cancel" << true;
        QTest::newRow("Dodaj, cancelled") << "add" << false;
        QTest::newRow("Edytuj, cancelled") << "edit" << false;
        QTest::newRow("Ctrl+Delete confirmed") << "ctrl+delete ok" << false;
        QTest::newRow("list filtered") << "filter" << false;
        QTest::newRow("another sheet") << "leave" << false;
        QTest::newRow("Escape in the list") << "escape list" << false;
        QTest::newRow("Escape on Cofnij") << "escape bar" << false;
    }
    // Vehicle 7 is deleted first. The action then runs, and VehicleUndoButtonClick is called
    // directly whether the bar shows or not. When the offer has ended, that call must restore
    // nothing, in the list or in the file.
    void barEndsWithTheNextAction()
    {
        QFETCH(QString, action);
        QFETCH(bool, barStays);
        makeFleet();
        startUp();
        QVERIFY(QTest::qWaitForWindowActive(sheet.get()));
        sheet->DBGrid6()->selectRow(0);
        click(*sheet, "AdvGlowButton41");
        QVERIFY(undoBar()->isVisible());
        widgets::DbGrid* grid = sheet->DBGrid6();
        if (action == "select") {
            grid->selectRow(1);
        } else if (action.startsWith("ctrl+delete")) {
            // The recorder answers the question with the button the row chooses.
            test::MessageRecorder messages(action.endsWith("ok") ? QMessageBox::Ok : QMessageBox::Cancel);
            grid->setFocus();
            grid->selectRow(1);
            QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
            QCOMPARE(messages.messages, QStringList{"Delete record?"});
        } else if (action == "add" || action == "edit") {
            whenShown([](Tdauta& window) { click(window, "AdvGlowButton26"); });
            click(*sheet, action == "add" ? "AdvGlowButton40" : "AdvGlowButton42");
            QVERIFY(shown);
        } else if (action == "filter") {
            // Filtering the query counts as an action on the list even though every remaining
            // vehicle still passes.
            fdb->adauta.filterBy("id > ?", {0});
        } else if (action == "leave") {
            // Hiding and showing the sheet stands for leaving it for another sheet and returning.
            sheet->hide();
            sheet->show();
        } else {
            // Escape, whether pressed in the list or on "Cofnij", must end the offer and leave the
            // focus on the list.
            QWidget* target = action == "escape list" ? static_cast<QWidget*>(grid) : undoButton();
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Escape);
            QCOMPARE(QApplication::focusWidget(), grid);
        }
        QCOMPARE(undoBar()->isVisible(), barStays);
        sheet->VehicleUndoButtonClick();
        QCOMPARE(listed(2).contains("WX 1001"), barStays);
        releaseFiles();
        QCOMPARE(vehicles("id").contains("7"), barStays);
    }

    // Without a mouse: Tab goes from "Usuń " to "Cofnij", whose accessible description reads the bar,
    // and Space there puts the vehicle back and returns to the list.
    void cofnijIsReachedAndUsedFromTheKeyboard()
    {
        // After the delete, Tab from "Usuń " must reach "Cofnij" directly. After the restore, the
        // focus must return to the list with the restored row current.
        makeFleet();
        startUp();
        QVERIFY(QTest::qWaitForWindowActive(sheet.get()));
        sheet->DBGrid6()->selectRow(1);
        auto* remove = child<QPushButton>(*sheet, "AdvGlowButton41");
        remove->setFocus();
        QTest::keyClick(remove, Qt::Key_Space);
        QCOMPARE(listed(2), (QStringList{"WX 1001", ""}));
        QTest::keyClick(remove, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), undoButton());
        QCOMPARE(undoButton()->accessibleDescription(), QString("Usunięto pojazd WX 2002 —"));
        QTest::keyClick(undoButton(), Qt::Key_Space);
        QCOMPARE(errors, QStringList());
        QCOMPARE(listed(2), (QStringList{"WX 1001", "WX 2002", ""}));
        QVERIFY(undoBar()->isHidden());
        QCOMPARE(QApplication::focusWidget(), sheet->DBGrid6());
        QCOMPARE(sheet->DBGrid6()->currentIndex().row(), 1);
    }

    // A vehicle that cannot go back says why through the general handler and is not lost: the file and
    // the list stay as they were, and the bar still offers it once the obstacle is gone.
    void failedCofnijSaysWhyAndLosesNothing_data()
    {
        // Each obstacle is run on the program's own connection, and removal takes it away again.
        // One obstacle is a row that takes id 8; the other is a trigger that aborts any insert.
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("removal");
        QTest::newRow("identifier taken meanwhile") << "insert into auta (id, NRREJ) values (8, 'WZ 9')"
                                                    << "identyfikator 8 ma już inny pojazd"
                                                    << "delete from auta where NRREJ = 'WZ 9'";
        QTest::newRow("file refuses the row")
            << "create trigger refuse before insert on auta begin select raise(abort, 'brak miejsca'); end"
            << "brak miejsca"
            << "drop trigger refuse";
    }
    void failedCofnijSaysWhyAndLosesNothing()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, reason);
        QFETCH(QString, removal);
        makeFleet();
        const QStringList before = exactVehicles();
        startUp();
        sheet->DBGrid6()->selectRow(1);
        click(*sheet, "AdvGlowButton41");
        // The program's connection is used because the program holds auta.db.
        fdb->aDConnection4.exec(obstacle.toUtf8().constData());
        QTest::mouseClick(undoButton(), Qt::LeftButton);
        // One error must be reported: it starts with the vehicle and the reason and names the
        // file. The second try, after removal, must add none.
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith("Nie można przywrócić pojazdu WX 2002: " + reason), qPrintable(errors[0]));
        QVERIFY2(errors[0].contains(file("auta.db")), qPrintable(errors[0]));
        QVERIFY(undoBar()->isVisible());
        QCOMPARE(listed(2), (QStringList{"WX 1001", ""}));
        fdb->aDConnection4.exec(removal.toUtf8().constData());
        QTest::mouseClick(undoButton(), Qt::LeftButton);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(listed(2), (QStringList{"WX 1001", "WX 2002", ""}));
        releaseFiles();
        QCOMPARE(exactVehicles(), before);
    }

    // Ok on "Delete record?" removes the row from the list only. The file loses it with the next
    // save through the vehicle window, and without such a save both vehicles remain.
    void ctrlDeleteAsksAndIsHeldUntilTheNextSave_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("saveAfter");
        QTest::addColumn<QStringList>("listedAfter");
        QTest::addColumn<QStringList>("inFile");
        const QStringList both{"7|WX 1001|1985", "8|WX 2002|1990"};
        QTest::newRow("cancel") << QMessageBox::Cancel << false << QStringList{"WX 1001", "WX 2002"} << both;
        QTest::newRow("ok, program quits without a save") << QMessageBox::Ok << false << QStringList{"WX 1001"} << both;
        QTest::newRow("ok, then a vehicle window saves")
            << QMessageBox::Ok << true << QStringList{"WX 1001"} << QStringList{"7|WX 1001|1985"};
    }
    void ctrlDeleteAsksAndIsHeldUntilTheNextSave()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, saveAfter);
        QFETCH(QStringList, listedAfter);
        QFETCH(QStringList, inFile);
        makeFolder({firstVehicle, secondVehicle});
        startUp();
        test::MessageRecorder messages(answer);
        sheet->DBGrid6()->setFocus();
        sheet->DBGrid6()->selectRow(1);
        QTest::keyClick(sheet->DBGrid6(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(messages.messages, QStringList{"Delete record?"});
        QCOMPARE(listed(2), listedAfter);
        if (saveAfter) {
            sheet->DBGrid6()->selectRow(0);
            whenShown([](Tdauta& window) { click(window, "AdvGlowButton25"); });
            click(*sheet, "AdvGlowButton42");
            QVERIFY(shown);
        }
        releaseFiles();
        QCOMPARE(vehicles(), inFile);
    }

    // The handler is called directly so its Error reaches the test. A null counter must stop the
    // add before the query leaves Browse, with no window, no new list row and nothing written.
    void nullCounterStopsAddBeforeAnyRowStarts()
    {
        makeFolder({firstVehicle}, fullTable, "null");
        startUp();
        whenShown([](Tdauta&) {});
        QVERIFY_THROWS_EXCEPTION(Error, sheet->AdvGlowButton40Click());
        QCoreApplication::processEvents();
        QVERIFY(!shown);
        QCOMPARE(fdb->adauta.state(), data::Query::State::Browse);
        QCOMPARE(listed(2), QStringList{"WX 1001"});
        releaseFiles();
        QCOMPARE(written(), QStringList());
    }

    // Both "Dodaj " and "Edytuj" must refuse at once when auta lacks NRKARTY, naming the column
    // and the file, without opening the window or leaving Browse.
    void missingColumnStopsAddAndEdit()
    {
        QString table = fullTable;
        table.replace("NRKARTY text, ", "");
        makeFolder({firstVehicle}, table);
        startUp();
        // Pointers to member functions let the same checks run on both handlers.
        for (auto handler : {&VehicleSheet::AdvGlowButton40Click, &VehicleSheet::AdvGlowButton42Click}) {
            whenShown([](Tdauta&) {});
            try {
                (sheet.get()->*handler)();
                QFAIL("no error");
            } catch (const Error& error) {
                QVERIFY2(error.message().contains("NRKARTY"), qPrintable(error.message()));
                QVERIFY2(error.message().contains(file("auta.db")), qPrintable(error.message()));
            }
            QCoreApplication::processEvents();
            QVERIFY(!shown);
            QCOMPARE(fdb->adauta.state(), data::Query::State::Browse);
            QCOMPARE(listed(2), QStringList{"WX 1001"});
        }
        QCOMPARE(advanced, 0);
    }

    // A year of 1800 breaks the CHECK on ROKPR. counterAfter is the counter once the window has
    // closed: only a save that went through advances it.
    void refusedSaveKeepsWindowOpenWithTypedText_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("corrected");
        QTest::addColumn<QStringList>("listedAfter");
        QTest::addColumn<QStringList>("inFile");
        QTest::addColumn<QStringList>("counterAfter");
        // A corrected add saves id 1, placed at the selected row 0, and leaves the counter at 2. A
        // cancelled add leaves one vehicle and the counter at 1.
        QTest::newRow("add, corrected") << "AdvGlowButton40" << true << QStringList{"1999", "1985"}
                                        << QStringList{"7|WX 1001|1985", "1|WX 1001|1999"} << QStringList{"2"};
        QTest::newRow("add, cancelled") << "AdvGlowButton40" << false << QStringList{"1985"}
                                        << QStringList{"7|WX 1001|1985"} << QStringList{"1"};
        QTest::newRow("edit, corrected") << "AdvGlowButton42" << true << QStringList{"1999"}
                                         << QStringList{"7|WX 1001|1999"} << QStringList{"2"};
        QTest::newRow("edit, cancelled") << "AdvGlowButton42" << false << QStringList{"1985"}
                                         << QStringList{"7|WX 1001|1985"} << QStringList{"1"};
    }
    // The refused save must keep the window open with 1800 still typed. The corrected or cancelled
    // window must then leave no pending change. The closing edit must save and advance the counter
    // once more, so 2 becomes 3 and 1 becomes 2.
    void refusedSaveKeepsWindowOpenWithTypedText()
    {
        QFETCH(QString, button);
        QFETCH(bool, corrected);
        QFETCH(QStringList, listedAfter);
        QFETCH(QStringList, inFile);
        QFETCH(QStringList, counterAfter);
        makeFolder({firstVehicle});
        startUp();
        QString refusal;
        bool stayedOpen = false;
        QString keptText;
        whenShown([&](Tdauta& window) {
            line(window, "NRREJ")->setText("WX 1001");
            line(window, "ROKPR")->setText("1800");
            try {
                // The handler is called directly so its Error can be caught here.
                window.AdvGlowButton25Click();
            } catch (const Error& error) {
                refusal = error.message();
            }
            stayedOpen = window.isVisible();
            keptText = line(window, "ROKPR")->text();
            if (corrected) {
                line(window, "ROKPR")->setText("1999");
                click(window, "AdvGlowButton25");
            } else {
                click(window, "AdvGlowButton26");
            }
        });
        click(*sheet, button.toUtf8().constData());
        QVERIFY(shown);
        QVERIFY2(refusal.contains("CHECK constraint failed"), qPrintable(refusal));
        QVERIFY(stayedOpen);
        QCOMPARE(keptText, QString("1800"));
        QVERIFY(!dauta->isVisible());
        QCOMPARE(listed(1), listedAfter);
        QVERIFY(!fdb->adauta.hasPendingChanges());
        // Nothing refused is left behind to spoil the next save.
        sheet->DBGrid6()->selectRow(0);
        whenShown([](Tdauta& window) {
            line(window, "KOLOR")->setText("czerwony");
            click(window, "AdvGlowButton25");
        });
        click(*sheet, "AdvGlowButton42");
        QVERIFY(shown);
        releaseFiles();
        QCOMPARE(vehicles(), inFile);
        QCOMPARE(counter(), QStringList{QString::number(counterAfter.first().toInt() + 1)});
    }

    // The trigger refuses to delete only id 8. The refused vehicle stays listed, and deleting id 7
    // afterwards must still reach the file.
    void refusedDeleteKeepsVehicleListedAndLaterSavesWork()
    {
        makeFolder({firstVehicle, secondVehicle});
        test::execSql(file("auta.db"), {"create trigger keep before delete on auta when old.id = 8 "
                                        "begin select raise(abort, 'pojazd ma polisy'); end"});
        startUp();
        sheet->DBGrid6()->selectRow(1);
        try {
            sheet->AdvGlowButton41Click();
            QFAIL("no error");
        } catch (const Error& error) {
            QVERIFY2(error.message().contains("pojazd ma polisy"), qPrintable(error.message()));
        }
        QCOMPARE(listed(2), (QStringList{"WX 1001", "WX 2002"}));
        sheet->DBGrid6()->selectRow(0);
        click(*sheet, "AdvGlowButton41");
        QCOMPARE(listed(2), QStringList{"WX 2002"});
        releaseFiles();
        QCOMPARE(vehicles(), QStringList{"8|WX 2002|1990"});
    }

    // While the window is open, the list already shows an empty row at the selected position 1,
    // selected. With Ok, the row stays there with the new registration and remains selected. With
    // "Anuluj", it goes away and the selection falls on WX 2002. In the file the new vehicle comes
    // last by rowid, with id 1.
    void addPlacesTheNewVehicleAtTheSelectedRow_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QStringList>("listedAfter");
        QTest::addColumn<QStringList>("inFile");
        const QStringList both{"7|WX 1001|1985", "8|WX 2002|1990"};
        QTest::newRow("ok") << true << QStringList{"WX 1001", "WE 5", "WX 2002"}
                            << QStringList{"7|WX 1001|1985", "8|WX 2002|1990", "1|WE 5|<null>"};
        QTest::newRow("anuluj") << false << QStringList{"WX 1001", "WX 2002"} << both;
    }
    void addPlacesTheNewVehicleAtTheSelectedRow()
    {
        QFETCH(bool, confirmed);
        QFETCH(QStringList, listedAfter);
        QFETCH(QStringList, inFile);
        makeFolder({firstVehicle, secondVehicle});
        startUp();
        sheet->DBGrid6()->selectRow(1);
        QStringList listedWhileShown;
        int selectedWhileShown = -1;
        whenShown([&](Tdauta& window) {
            listedWhileShown = listed(2);
            selectedWhileShown = sheet->DBGrid6()->currentIndex().row();
            QTest::keyClicks(line(window, "NRREJ"), "WE 5");
            click(window, confirmed ? "AdvGlowButton25" : "AdvGlowButton26");
        });
        click(*sheet, "AdvGlowButton40");
        QVERIFY(shown);
        QCOMPARE(listedWhileShown, (QStringList{"WX 1001", "", "WX 2002"}));
        QCOMPARE(selectedWhileShown, 1);
        QCOMPARE(listed(2), listedAfter);
        QCOMPARE(listed(2).at(sheet->DBGrid6()->currentIndex().row()),
                 confirmed ? QString("WE 5") : QString("WX 2002"));
        releaseFiles();
        QCOMPARE(vehicles(), inFile);
    }

    // The registration date is typed and shown as dd.MM.yyyy and stored as yyyy-MM-dd; what the field
    // shows is what reaches the file, an empty field included.
    void registrationDateIsStoredAsShown_data()
    {
        QTest::addColumn<QString>("vehicle");
        QTest::addColumn<QString>("keys");  // typed after the field's text is selected; empty: left alone
        QTest::addColumn<bool>("clear");    // the field emptied with the keyboard first
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("shownAfter");
        QTest::addColumn<QString>("stored");
        // Typed digits are normalised on leaving the field: "5.2.2024" shows as 05.02.2024 and is
        // stored as 2024-02-05. Emptying the field stores null, and editing only KOLOR leaves the
        // stored date as it was.
        QTest::newRow("typed into an empty field") << secondVehicle << "15.02.2024" << false << ""
                                                   << "15.02.2024"
                                                   << "8|2024-02-15|<null>";
        QTest::newRow("typed without dots") << secondVehicle << "15022024" << false << ""
                                            << "15.02.2024"
                                            << "8|2024-02-15|<null>";
        QTest::newRow("typed without leading zeros") << secondVehicle << "5.2.2024" << false << ""
                                                     << "05.02.2024"
                                                     << "8|2024-02-05|<null>";
        QTest::newRow("typed over a date") << firstVehicle << "31.12.1999" << true << ""
                                           << "31.12.1999"
                                           << "7|1999-12-31|zielony";
        QTest::newRow("cleared") << firstVehicle << "" << true << ""
                                 << ""
                                 << "7|<null>|zielony";
        QTest::newRow("another field edited") << firstVehicle << "" << false << "czerwony"
                                              << "04.05.2001"
                                              << "7|2001-05-04|czerwony";
    }
    void registrationDateIsStoredAsShown()
    {
        QFETCH(QString, vehicle);
        QFETCH(QString, keys);
        QFETCH(bool, clear);
        QFETCH(QString, colour);
        QFETCH(QString, shownAfter);
        QFETCH(QString, stored);
        makeFolder({vehicle});
        startUp();
        QString shownText;
        whenShown([&](Tdauta& window) {
            auto* date = child<DateField>(window, "DATAREJ");
            date->setFocus();
            if (clear) {
                // Ctrl+A followed by Delete empties the field the way a user would.
                QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(date, Qt::Key_Delete);
            }
            QTest::keyClicks(date, keys);
            if (!colour.isEmpty()) {
                QLineEdit* kolor = line(window, "KOLOR");
                kolor->setFocus();
                QTest::keyClick(kolor, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(kolor, colour);
            }
            // Leaving the field puts the day in its shown form.
            QTest::keyClick(date, Qt::Key_Tab);
            shownText = date->text();
            click(window, "AdvGlowButton25");
        });
        click(*sheet, "AdvGlowButton42");
        QVERIFY(shown);
        QCOMPARE(shownText, shownAfter);
        releaseFiles();
        QCOMPARE(vehicles("id, DATAREJ, KOLOR"), QStringList{stored});
    }

    // The letter typed is dropped, leaving "15.02.20". The Ok that is refused must name the field
    // and the text, keep the window open, bring the focus back from page 2 to the field and select
    // its text. After the refusal the save callback ran only for the later Ok, which writes one
    // update with 2024-02-15.
    void halfTypedDateIsRefusedAndNothingIsWritten()
    {
        makeFolder({firstVehicle});
        startUp();
        QString refusal;
        bool stayedOpen = false;
        whenShown([&](Tdauta& window) {
            auto* date = child<DateField>(window, "DATAREJ");
            date->setFocus();
            QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(date, "15.02.20x");
            QCOMPARE(date->text(), QString("15.02.20"));  // only digits and dots are taken
            window.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(2);
            try {
                window.AdvGlowButton25Click();
            } catch (const Error& error) {
                refusal = error.message();
            }
            stayedOpen = window.isVisible();
            QCOMPARE(QApplication::focusWidget(), date);
            // The refused text is selected, so typing replaces it; End goes on after it.
            QCOMPARE(date->selectedText(), date->text());
            QTest::keyClick(date, Qt::Key_End);
            QTest::keyClicks(date, "24");
            click(window, "AdvGlowButton25");
        });
        click(*sheet, "AdvGlowButton42");
        QVERIFY(shown);
        QVERIFY2(refusal.contains("Data rejestracji") && refusal.contains("15.02.20"), qPrintable(refusal));
        QVERIFY(stayedOpen);
        QCOMPARE(advanced, 1);
        releaseFiles();
        QCOMPARE(vehicles("id, DATAREJ"), QStringList{"7|2024-02-15"});
        QCOMPARE(written(), QStringList{"update"});
    }

    // The second vehicle has no registration date, so the field starts empty and the calendar
    // opens on today. Return picks 30.11.2023, closes the calendar, and the date is stored as
    // 2023-11-30.
    void calendarOpensOnTheDayShownOrTodayAndPicksADay()
    {
        makeFolder({secondVehicle});
        startUp();
        QString blank;
        QDate openedOn;
        QString picked;
        whenShown([&](Tdauta& window) {
            auto* date = child<DateField>(window, "DATAREJ");
            blank = date->text();
            date->showCalendar();
            QCalendarWidget* calendar = date->calendar();
            openedOn = calendar->selectedDate();
            QVERIFY(calendar->isVisible());
            calendar->setSelectedDate(QDate(2023, 11, 30));
            QTest::keyClick(calendar->findChild<QAbstractItemView*>(), Qt::Key_Return);
            picked = date->text();
            QVERIFY(!calendar->isVisible());
            click(window, "AdvGlowButton25");
        });
        click(*sheet, "AdvGlowButton42");
        QVERIFY(shown);
        QCOMPARE(blank, QString());
        QCOMPARE(openedOn, QDate::currentDate());
        QCOMPARE(picked, QString("30.11.2023"));
        releaseFiles();
        QCOMPARE(vehicles("id, DATAREJ"), QStringList{"8|2023-11-30"});
    }

    // The window has no close button or system menu, and it builds its fields only on its first
    // opening. It opens modal on page 0 with the focus on NRREJ. Escape must drop the new row. The
    // next opening returns to the last page, with the focus on DOPMASA.
    void windowReopensOnLastPageAndKeepsTyp()
    {
        makeFolder({firstVehicle});
        startUp();
        QCOMPARE(dauta->windowTitle(), QString("Samochody"));
        QVERIFY(!(dauta->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint)));
        // The fields are made when the window is first opened.
        QVERIFY(dauta->findChild<QTabWidget*>() == nullptr);
        QTabWidget* pages = nullptr;
        QStringList tabs;
        bool modal = false;
        int firstPage = -1;
        QWidget* firstFocus = nullptr;
        whenShown([&](Tdauta& window) {
            pages = child<QTabWidget>(window, "PageControl1");
            for (int page = 0; page < pages->count(); ++page)
                tabs.append(pages->tabText(page));
            modal = QApplication::activeModalWidget() == &window;
            firstPage = pages->currentIndex();
            firstFocus = QApplication::focusWidget();
            pages->setCurrentIndex(1);
            line(window, "TYP")->setText("wywrotka");
            // Escape leaves the window like "Anuluj": the new row does not stay behind.
            QTest::keyClick(&window, Qt::Key_Escape);
        });
        click(*sheet, "AdvGlowButton40");
        QVERIFY(shown);
        QCOMPARE(tabs, (QStringList{"O&gólne", "&Dane techniczne", "&Uwagi"}));
        QVERIFY(modal);
        QCOMPARE(firstPage, 0);
        QCOMPARE(firstFocus, line(*dauta, "NRREJ"));
        QCOMPARE(listed(2), QStringList{"WX 1001"});
        int reopenedPage = -1;
        QString typ;
        QWidget* reopenedFocus = nullptr;
        whenShown([&](Tdauta& window) {
            reopenedPage = pages->currentIndex();
            reopenedFocus = QApplication::focusWidget();
            typ = line(window, "TYP")->text();
            click(window, "AdvGlowButton26");
        });
        click(*sheet, "AdvGlowButton42");
        QVERIFY(shown);
        QCOMPARE(reopenedPage, 1);
        QCOMPARE(reopenedFocus, line(*dauta, "DOPMASA"));
        // fullTable has no TYP column, yet the text typed into TYP during the cancelled add is
        // expected to still be there when the window opens on vehicle 7.
        QCOMPARE(typ, QString("wywrotka"));
    }
};

// A full QApplication is needed because the tests create and drive widgets.
WERANT_TEST_MAIN(VehicleSheetTest, QApplication)
#include "tst_vehicle_sheet.moc"
