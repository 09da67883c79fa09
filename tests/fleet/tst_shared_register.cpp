// One table of the vehicle register's behaviour, run on both homes of the register: the SQLite files of
// the program folder and the firm's register on a PostgreSQL server. The same sheet and window drive
// both; what reached the register is read back past the program.
#include "common/error.h"
#include "common/guard.h"
#include "data/fdb.h"
#include "data/register_schema.h"
#include "data/server_connection.h"
#include "fleet/policy_sheet.h"
#include "fleet/register_link.h"
#include "fleet/register_window.h"
#include "fleet/tdauta.h"
#include "fleet/vehicle_identifiers.h"
#include "fleet/vehicle_sheet.h"
#include "platform/message_box.h"
#include "support/postgres_server.h"
#include "support/recorders.h"
#include "support/sqlite_fixture.h"
#include "support/test_main.h"
#include "widgets/db_grid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace werant;
using namespace werant::fleet;

namespace {

// Where the register lives for a case. Every data-driven test lists its rows once for each home.
enum class Home { File, Server };

// The columns of auta as a program folder made by the program holds them.
const QString vehiclesTable = QStringLiteral(
    "CREATE TABLE auta (id INTEGER, NRREJ VARCHAR(10), NRREJWEW VARCHAR(10), MARKA VARCHAR(30), "
    "PRZEZNACZENIE VARCHAR(40), NRSIL VARCHAR(30), NRNAD VARCHAR(30), NRINW VARCHAR(20), NRDOW VARCHAR(20), "
    "NRKARTY VARCHAR(20), ROKPR VARCHAR(4), DATAREJ DATE, KOLOR VARCHAR(20), DOPMASA VARCHAR(10), "
    "MASAWL VARCHAR(10), LADOWNOSC VARCHAR(10), UDZWIG VARCHAR(10), RODZAJOPP VARCHAR(20), "
    "RODZOPT VARCHAR(20), POJEMNOSC VARCHAR(10), LICZPAS VARCHAR(3), RODZPAL VARCHAR(15), "
    "SPALANIE VARCHAR(10), UWAGI TEXT, PRZEBIEG VARCHAR(10))");

// One user operation per row of shouldBehaveAlikeOnEitherHome, carried out by the switch in that
// test.
enum class Action {
    AddOk,
    AddCancel,
    TwoAdds,
    EditOk,
    EditUnchanged,
    Delete,
    DeleteUndo,
    EditEmpty,
    CtrlDeleteNotSaved
};

// The policy tables as a program folder made by the program holds them.
const QStringList policyTables{
    "CREATE TABLE oc (id INTEGER, WAZNADO DATE, UBEZPIECZYCIEL VARCHAR(40), NRPOLISY VARCHAR(30), WART NUMERIC)",
    "CREATE TABLE ac (id INTEGER, WAZNA DATE, UBEZP VARCHAR(40), NR VARCHAR(30), WART NUMERIC)",
    "CREATE TABLE nw (id INTEGER, WAZNA DATE, UBEZP VARCHAR(40), NRPOLISY VARCHAR(30), WARTOSC NUMERIC)",
    "CREATE TABLE wineta (id INTEGER, WAZNA DATE, UBEZP VARCHAR(40), NRPOLISY VARCHAR(30), WARTOSC NUMERIC)"};

// The change made to the oc query before the policy sheet is refreshed.
enum class PolicyAction { Add, ChangeEnd, Delete, ChangeNotSaved };

// The fixed day the expected policy states are computed from. For example, 2026-12-20 is 7 days
// ahead, which shows as due in 7 days.
const QDate today(2026, 12, 13);

}  // namespace

// These enums are used as QTest data columns, so they must be registered as metatypes for QFETCH
// and QTEST to carry them.
Q_DECLARE_METATYPE(Home)
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(PolicyAction)

class SharedRegisterTest : public QObject {
    Q_OBJECT

    test::PostgresServer server;
    // The temporary program folder. Each case gets a new one in init.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<data::Tfdb> fdb;
    std::unique_ptr<Tdauta> dauta;
    std::unique_ptr<VehicleSheet> sheet;
    // The server database made for the current case. It is set only when given runs for the server
    // home.
    QString uri;
    // Messages passed to the program's error handler during a case. Cases expect it to stay empty
    // unless a refusal is being tested.
    QStringList errors;
    // An object that lives for exactly one case. Timers queued by whenShown are parented to it, so
    // cleanup cancels any that never fired.
    std::unique_ptr<QObject> thisCase;

    QString file(const char* name) const { return dir->filePath(QString::fromUtf8(name)); }

    // GIVEN the register holds `vehicles` ("id, 'NRREJ', 'ROKPR'" each), the counter `counter` and the OC
    // policies `policies` ("id, 'WAZNADO', 'UBEZPIECZYCIEL', 'NRPOLISY', WART" each).
    void given(Home home, const QStringList& vehicles, int counter, const QStringList& policies = {})
    {
        // The two document databases are made in both homes. Only the vehicle and policy tables,
        // and the counter, move to the server.
        const QString dokumenty = QStringLiteral("create table dokumenty (nazwa text, patch text)");
        test::execSql(file("trovix.db"), {dokumenty});
        test::execSql(file("deklaracje.db"), {dokumenty});
        QStringList inserts;
        for (const QString& vehicle : vehicles)
            inserts.append(QStringLiteral("INSERT INTO auta (id, \"NRREJ\", \"ROKPR\") VALUES (%1)").arg(vehicle));
        for (const QString& policy : policies)
            inserts.append(QStringLiteral("INSERT INTO oc (id, \"WAZNADO\", \"UBEZPIECZYCIEL\", \"NRPOLISY\", "
                                          "\"WART\") VALUES (%1)")
                               .arg(policy));
        // On files, the counter is the single row of selvo.db's id table, and auta.db gets the
        // table definitions followed by the rows.
        if (home == Home::File) {
            test::execSql(file("selvo.db"),
                          {"create table id (id integer)", QStringLiteral("insert into id values (%1)").arg(counter)});
            test::execSql(file("auta.db"), QStringList{vehiclesTable} + policyTables + inserts);
            return;
        }
        // On the server, each case gets a fresh database. initRegister makes the tables, and the
        // counter is inserted with a bound parameter.
        uri = server.freshDatabase();
        data::ServerConnection connection(uri);
        connection.connect();
        data::initRegister(connection);
        connection.exec("INSERT INTO id (id) VALUES ($1)", {counter});
        for (const QString& insert : inserts)
            connection.execScript(insert.toUtf8());
    }

    // Links the register only for the server home, so the file home uses the files in the folder.
    // The documents and other databases are linked the same way in both homes before the startup
    // queries open and the counter is seeded.
    void startUp(Home home)
    {
        fdb = std::make_unique<data::Tfdb>(dir->path());
        if (home == Home::Server)
            fdb->connectRegister(uri);
        fdb->connectDocuments("trovix.db");
        fdb->connectOthers();
        fdb->openStartupQueries();
        fdb->seedCounter();
        // The window is handed a callback that advances the counter. The expected rows show it
        // moving on after Ok, whether adding or editing, but not after Anuluj or a delete.
        dauta = std::make_unique<Tdauta>(*fdb, [this] { fleet::advanceCounter(*fdb); });
        sheet = std::make_unique<VehicleSheet>(*fdb, *dauta);
        sheet->resize(1200, 500);
        sheet->show();
    }

    // THEN: the vehicles as "id|NRREJ|ROKPR" in the order they were added, and the counter.
    // The program lets go of its files, which it holds exclusively, so they can be read past it.
    void release()
    {
        // The order is sheet, then window, then Tfdb. The sheet and window were built with
        // references to the Tfdb (and the sheet to the window), so they go first. Every member may
        // already be empty, so calling this twice is harmless.
        sheet.reset();
        dauta.reset();
        fdb.reset();
    }

    // Releases the program before reading the register directly. On files, rowid gives the order
    // the rows were added. On the server, rows are ordered by id, then klucz. NULL cells print as
    // <null>, so an unset ROKPR reads "1|WE 4521K|<null>".
    QStringList vehicles(Home home)
    {
        release();
        if (home == Home::File) {
            return test::selectRows(file("auta.db"), "select id, NRREJ, ROKPR from auta order by rowid");
        }
        data::ServerConnection connection(uri);
        connection.connect();
        const data::ServerResult result =
            connection.exec("SELECT id, \"NRREJ\", \"ROKPR\" FROM auta ORDER BY id, klucz");
        QStringList rows;
        for (int row = 0; row < result.rows(); ++row) {
            QStringList cells;
            for (int column = 0; column < result.columns(); ++column)
                cells.append(result.isNull(row, column) ? QStringLiteral("<null>")
                                                        : result.value(row, column).toString());
            rows.append(cells.join(QLatin1Char('|')));
        }
        return rows;
    }
    // THEN: the OC policies as "id|NRPOLISY|WAZNADO|WART" in the order they were added.
    QStringList policies(Home home)
    {
        release();
        if (home == Home::File)
            return test::selectRows(file("auta.db"), "select id, NRPOLISY, WAZNADO, WART from oc order by rowid");
        data::ServerConnection connection(uri);
        connection.connect();
        const data::ServerResult result =
            connection.exec("SELECT id, \"NRPOLISY\", \"WAZNADO\", \"WART\" FROM oc ORDER BY klucz");
        QStringList rows;
        for (int row = 0; row < result.rows(); ++row) {
            QStringList cells;
            for (int column = 0; column < result.columns(); ++column)
                cells.append(result.value(row, column).toString());
            rows.append(cells.join(QLatin1Char('|')));
        }
        return rows;
    }
    // The rows of the "Polisy i winiety" sheet as "Rodzaj|Ważna do|Stan|Nr polisy|Nr rejestracyjny".
    static QStringList shown(const PolicySheet& sheet)
    {
        // The cells at columns 0, 1, 2, 4 and 6 must each hold an item, since item() gives a null
        // pointer for an empty cell.
        const QTableWidget* grid = sheet.PolicyGrid();
        QStringList rows;
        for (int row = 0; row < grid->rowCount(); ++row) {
            QStringList cells;
            for (int column : {0, 1, 2, 4, 6})
                cells.append(grid->item(row, column)->text());
            rows.append(cells.join(QLatin1Char('|')));
        }
        return rows;
    }

    // On files, every row of the id table is joined with commas, so a duplicated counter would
    // show as "9,9" rather than a single number. On the server, only the first row by klucz is
    // read.
    QString counter(Home home)
    {
        release();
        if (home == Home::File) {
            return test::selectRows(file("selvo.db"), "select id from id").join(QLatin1Char(','));
        }
        data::ServerConnection connection(uri);
        connection.connect();
        return connection.exec("SELECT id FROM id ORDER BY klucz").value(0, 0).toString();
    }

    // Runs `action` once the vehicle window is up; a window it leaves open is cancelled.
    void whenShown(std::function<void(Tdauta&)> action)
    {
        // Tied to this case: an action whose window never opened must not act on the next case's window.
        QTimer::singleShot(0, thisCase.get(), [this, action] {
            if (!dauta || !dauta->isVisible())
                return;
            action(*dauta);
            if (dauta->isVisible())
                dauta->reject();
        });
    }
    // A missing button fails the case, with the object name as the message.
    static void click(QWidget& parent, const char* name)
    {
        QPushButton* button = parent.findChild<QPushButton*>(QString::fromUtf8(name));
        QVERIFY2(button != nullptr, name);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Finds the edit named after its column and sets the text directly, without keystrokes.
    static void type(Tdauta& window, const char* column, const QString& text)
    {
        QLineEdit* line = window.findChild<QLineEdit*>(QString::fromUtf8(column));
        QVERIFY2(line != nullptr, column);
        line->setText(text);
    }

    // The action is queued before the click because the click does not return until the window
    // closes. AdvGlowButton25 is the window's Ok and AdvGlowButton26 is its Anuluj, as the rows
    // using them expect.
    void add(const QString& registration, const char* button)
    {
        whenShown([registration, button](Tdauta& window) {
            type(window, "NRREJ", registration);
            click(window, button);
        });
        click(*sheet, "AdvGlowButton40");
    }
    // A null registration leaves the loaded fields untouched, so only Ok is pressed. The edit
    // opens on the sheet's current vehicle, which the rows expect to be the first.
    void edit(const QString& registration)
    {
        whenShown([registration](Tdauta& window) {
            if (!registration.isNull())
                type(window, "NRREJ", registration);
            click(window, "AdvGlowButton25");
        });
        click(*sheet, "AdvGlowButton42");
    }

private slots:
    // The handler collects error texts instead of showing them, so a case can assert that none
    // occurred or that exactly one did.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        thisCase = std::make_unique<QObject>();
        errors.clear();
        setErrorHandler([this](const QString& text) { errors.append(text); });
    }
    // thisCase goes first so that a timer still pending cannot run against the next case's window.
    // The error handler is cleared, and the program is released so the folder can be removed.
    void cleanup()
    {
        thisCase.reset();
        setErrorHandler({});
        release();
    }

    void shouldBehaveAlikeOnEitherHome_data()
    {
        QTest::addColumn<Home>("home");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("counterBefore");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("counterAfter");
        QTest::addColumn<QStringList>("messages");
        const QStringList two{"7, 'WX 1001', '1985'", "8, 'WX 2002', '1990'"};
        const QStringList twoStored{"7|WX 1001|1985", "8|WX 2002|1990"};
        // Each behaviour is added once per home, named "file: …" or "server: …". row returns the
        // QTestData, so the remaining columns stream onto it.
        for (const auto& [home, name] : {std::pair{Home::File, "file"}, std::pair{Home::Server, "server"}}) {
            const auto row = [&](const char* behaviour) -> QTestData& {
                return QTest::addRow("%s: %s", name, behaviour) << home;
            };
            // From counter 1 with no vehicles, the new vehicle gets id 1 and the counter becomes
            // 2.
            row("add, Ok: the counter's identifier, the counter moves on")
                << Action::AddOk << QStringList() << 1 << QStringList{"1|WE 4521K|<null>"} << "2" << QStringList();
            row("add, Anuluj: nothing written, the counter stays")
                << Action::AddCancel << two << 9 << twoStored << "9" << QStringList();
            row("two adds: consecutive identifiers")
                << Action::TwoAdds << QStringList() << 1 << QStringList{"1|WE 1|<null>", "2|WE 2|<null>"} << "3"
                << QStringList();
            // The counter says 5, but vehicle 5 exists. The new vehicle takes 6 and the counter
            // ends at 7.
            row("add while a saved vehicle holds the counter's value: the next free one")
                << Action::AddOk << QStringList{"5, 'WX 5', null"} << 5
                << QStringList{"5|WX 5|<null>", "6|WE 4521K|<null>"} << "7" << QStringList();
            // The edit writes WE 4521K over the first vehicle's registration and keeps its year.
            row("edit, Ok: the change is written, the counter moves on")
                << Action::EditOk << two << 9 << QStringList{"7|WE 4521K|1985", "8|WX 2002|1990"} << "10"
                << QStringList();
            row("edit without a change, Ok: nothing written, the counter moves on")
                << Action::EditUnchanged << two << 9 << twoStored << "10" << QStringList();
            row("delete: at once, without a question")
                << Action::Delete << two << 9 << QStringList{"8|WX 2002|1990"} << "9" << QStringList();
            row("delete, Cofnij: the vehicle back under its identifier")
                << Action::DeleteUndo << two << 9 << twoStored << "9" << QStringList();
            // With no vehicle to edit, only the message "Wybierz pojazd" appears, and the counter
            // stays at 3.
            row("edit on an empty list") << Action::EditEmpty << QStringList() << 3 << QStringList() << "3"
                                         << QStringList{"Wybierz pojazd"};
            // The grid's question is recorded and answered Ok, yet the register keeps both
            // vehicles.
            row("Ctrl+Delete never saved: the vehicle stays")
                << Action::CtrlDeleteNotSaved << two << 9 << twoStored << "9" << QStringList{"Delete record?"};
        }
    }

    void shouldBehaveAlikeOnEitherHome()
    {
        QFETCH(Home, home);
        QFETCH(Action, action);
        QFETCH(QStringList, before);
        QFETCH(int, counterBefore);
        // Server rows are skipped with the fixture's reason when no server is running, so the file
        // rows still run.
        if (home == Home::Server && !server.running())
            QSKIP(qPrintable(server.skipReason()));
        given(home, before, counterBefore);
        startUp(home);
        // Every message box in the case is recorded and answered Ok.
        test::MessageRecorder messages(QMessageBox::Ok);
        switch (action) {
        case Action::AddOk:
            add(QStringLiteral("WE 4521K"), "AdvGlowButton25");
            break;
        case Action::AddCancel:
            add(QStringLiteral("WE 4521K"), "AdvGlowButton26");
            break;
        case Action::TwoAdds:
            add(QStringLiteral("WE 1"), "AdvGlowButton25");
            add(QStringLiteral("WE 2"), "AdvGlowButton25");
            break;
        case Action::EditOk:
            edit(QStringLiteral("WE 4521K"));
            break;
        case Action::EditUnchanged:
        case Action::EditEmpty:
            edit(QString());
            break;
        case Action::Delete:
            click(*sheet, "AdvGlowButton41");
            break;
        case Action::DeleteUndo:
            // The second vehicle: it comes back at its place in the list, as the current row.
            sheet->DBGrid6()->setCurrentIndex(sheet->DBGrid6()->model()->index(1, 0));
            click(*sheet, "AdvGlowButton41");
            // The delete is immediate, so the list holds one row before Cofnij.
            QCOMPARE(sheet->DBGrid6()->model()->rowCount(), 1);
            click(*sheet, "VehicleUndoButton");
            QCOMPARE(sheet->DBGrid6()->currentIndex().row(), 1);
            break;
        case Action::CtrlDeleteNotSaved:
            QTest::keyClick(sheet->DBGrid6(), Qt::Key_Delete, Qt::ControlModifier);
            break;
        }
        // Errors are checked before the readback, because reading releases the program.
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QTEST(messages.messages, "messages");
        // vehicles() and then counter() both call release. The second call finds every member
        // already empty.
        QTEST(vehicles(home), "after");
        QTEST(counter(home), "counterAfter");
    }

    void shouldKeepPoliciesAlikeOnEitherHome_data()
    {
        QTest::addColumn<Home>("home");
        QTest::addColumn<PolicyAction>("action");
        QTest::addColumn<QStringList>("sheet");
        QTest::addColumn<QStringList>("banner");
        QTest::addColumn<QStringList>("stored");
        // OC/1 ends 7 days after today, so it is due and in the banner. OC/2 ends in June 2027 and
        // is valid.
        const QString oc1 = QStringLiteral("OC|20.12.2026|wygasa za 7 dni|OC/1|WE 4521K");
        const QString oc2 = QStringLiteral("OC|01.06.2027|ważna|OC/2|WX 2002");
        const QString stored1 = QStringLiteral("7|OC/1|2026-12-20|1450"),
                      stored2 = QStringLiteral("8|OC/2|2027-06-01|900");
        for (const auto& [home, name] : {std::pair{Home::File, "file"}, std::pair{Home::Server, "server"}}) {
            const auto row = [&](const char* behaviour) -> QTestData& {
                return QTest::addRow("%s: %s", name, behaviour) << home;
            };
            // The added policy, 3 days expired, heads the sheet and the banner. Its id 7 ties it
            // to WE 4521K. In the register it is stored last, after the two given rows.
            row("a policy added and saved: listed with its vehicle, named in the banner")
                << PolicyAction::Add << QStringList{"OC|10.12.2026|wygasła 3 dni temu|OC/9|WE 4521K", oc1, oc2}
                << QStringList{"Polisa OC nr OC/9 (WE 4521K) wygasła 10.12.2026",
                               "Polisa OC nr OC/1 (WE 4521K) wygasa 20.12.2026"}
                << QStringList{stored1, stored2, "7|OC/9|2026-12-10|300"};
            // Moved to 20.12.2027, OC/1 is now later than OC/2, so it is listed second and leaves
            // the banner.
            row("a policy's end moved on and saved: valid, out of the banner")
                << PolicyAction::ChangeEnd << QStringList{oc2, "OC|20.12.2027|ważna|OC/1|WE 4521K"} << QStringList()
                << QStringList{"7|OC/1|2027-12-20|1450", stored2};
            row("a policy deleted and saved")
                << PolicyAction::Delete << QStringList{oc2} << QStringList() << QStringList{stored2};
            // The unsaved change leaves both the sheet and the register as given, with OC/1 still
            // due.
            row("a change never saved: nothing written")
                << PolicyAction::ChangeNotSaved << QStringList{oc1, oc2}
                << QStringList{"Polisa OC nr OC/1 (WE 4521K) wygasa 20.12.2026"} << QStringList{stored1, stored2};
        }
    }

    void shouldKeepPoliciesAlikeOnEitherHome()
    {
        QFETCH(Home, home);
        QFETCH(PolicyAction, action);
        if (home == Home::Server && !server.running())
            QSKIP(qPrintable(server.skipReason()));
        // GIVEN two vehicles, each with an OC policy
        given(home, {"7, 'WE 4521K', null", "8, 'WX 2002', null"}, 9,
              {"7, '2026-12-20', 'TUB', 'OC/1', 1450", "8, '2027-06-01', 'TUB', 'OC/2', 900"});
        startUp(home);
        // The sheet is built after startUp, on the same Tfdb whose oc query the case changes.
        PolicySheet policySheet(*fdb);
        // WHEN the policy table is changed as the program's held changes change any table
        data::Query& oc = fdb->adoc;
        switch (action) {
        case PolicyAction::Add:
            oc.insert();
            oc.setField("id", 7);
            oc.setField("WAZNADO", "2026-12-10");
            oc.setField("UBEZPIECZYCIEL", "Warta");
            oc.setField("NRPOLISY", "OC/9");
            oc.setField("WART", 300);
            oc.save();
            break;
        case PolicyAction::ChangeEnd:
            oc.first();
            oc.edit();
            oc.setField("WAZNADO", "2027-12-20");
            oc.save();
            break;
        case PolicyAction::Delete:
            oc.first();
            oc.remove();
            oc.save();
            break;
        case PolicyAction::ChangeNotSaved:
            oc.first();
            oc.edit();
            oc.setField("WAZNADO", "2027-12-20");
            // post leaves the change held in the query and revert drops it, so nothing reaches the
            // register.
            oc.post();
            oc.revert();
            break;
        }
        policySheet.refresh(today);
        // THEN the sheet and its banner show what the register holds, and the register holds it
        QTEST(shown(policySheet), "sheet");
        // isHidden is used because this sheet is never shown, and isVisible would be false for an
        // unshown widget whatever the sheet decided. A hidden banner counts as no reminders.
        QTEST(!policySheet.banner()->isHidden() ? policySheet.banner()->text().split(u'\n') : QStringList(), "banner");
        // Every policy table exists in both homes, so the skipped note must be empty.
        QVERIFY2(policySheet.skippedNote()->text().isEmpty(), qPrintable(policySheet.skippedNote()->text()));
        QTEST(policies(home), "stored");
    }

    void shouldShowPoliciesSavedOnAnotherComputer()
    {
        if (!server.running())
            QSKIP(qPrintable(server.skipReason()));
        given(Home::Server, {"7, 'WE 4521K', null"}, 9, {"7, '2026-12-20', 'TUB', 'OC/1', 1450"});
        startUp(Home::Server);
        PolicySheet policySheet(*fdb);
        policySheet.refresh(today);
        QCOMPARE(policySheet.PolicyGrid()->rowCount(), 1);
        data::ServerConnection other(uri);
        other.connect();
        // The wineta row is written by a second connection. QTRY_COMPARE waits for the sheet to
        // pick it up with no refresh call from the test.
        other.execScript(
            "INSERT INTO wineta (\"WAZNA\", \"UBEZP\", \"NRPOLISY\", \"WARTOSC\") "
            "VALUES ('2027-03-01', 'GDDKiA', 'W/55', 160)");
        QTRY_COMPARE(policySheet.PolicyGrid()->rowCount(), 2);
        QCOMPARE(policySheet.PolicyGrid()->item(1, 4)->text(), QString("W/55"));
        // A vehicle renamed elsewhere: its policy names it anew.
        other.execScript("UPDATE auta SET \"NRREJ\" = 'WE 1000A' WHERE id = 7");
        // The sheet joins policies to vehicles by id, so renaming vehicle 7 elsewhere changes the
        // registration shown on its OC row.
        QTRY_COMPARE(policySheet.PolicyGrid()->item(0, 6)->text(), QString("WE 1000A"));
    }

    void shouldReadTheListAgainOnF5KeepingTheSelectedVehicle_data()
    {
        QTest::addColumn<Home>("home");
        QTest::newRow("file") << Home::File;
        QTest::newRow("server") << Home::Server;
    }

    void shouldReadTheListAgainOnF5KeepingTheSelectedVehicle()
    {
        QFETCH(Home, home);
        if (home == Home::Server && !server.running())
            QSKIP(qPrintable(server.skipReason()));
        // GIVEN three vehicles, the third selected
        given(home, {"7, 'WX 1001', '1985'", "8, 'WX 2002', '1990'", "9, 'WX 3003', '1995'"}, 10);
        startUp(home);
        const QAbstractItemModel* list = sheet->DBGrid6()->model();
        // Selects the third vehicle, id 9. The selection must follow that vehicle, not the row
        // number.
        fdb->adauta.setCurrentRow(2);
        // WHEN the register changes past the list, by a tool that tells no one: the first vehicle goes,
        // the selected one is renamed
        const char* change = "DELETE FROM auta WHERE id = 7; UPDATE auta SET \"NRREJ\" = 'WE 3333' WHERE id = 9";
        // On files, the change runs on the program's own connection below the list. On the server,
        // the powiadom trigger is disabled inside one transaction so this change sends no notice,
        // while other connections keep theirs.
        if (home == Home::File) {
            fdb->aDConnection4.exec(change);
        } else {
            data::ServerConnection other(uri);
            other.connect();
            other.execScript(QByteArray("BEGIN; ALTER TABLE auta DISABLE TRIGGER powiadom; ") + change +
                             "; ALTER TABLE auta ENABLE TRIGGER powiadom; COMMIT");
        }
        // After a short wait the list still has three rows, which shows that only F5 will bring
        // the change in.
        QTest::qWait(200);
        QCOMPARE(list->rowCount(), 3);
        // F5 reaches the grid only when its window is active and the grid has focus.
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet.get()));
        sheet->DBGrid6()->setFocus();
        QTest::keyClick(sheet->DBGrid6(), Qt::Key_F5);
        // THEN the list is the register's, and the same vehicle is selected, now on the second row
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(list->index(0, 2).data().toString(), QString("WX 2002"));
        QCOMPARE(fdb->adauta.currentRow(), 1);
        QCOMPARE(fdb->adauta.field("NRREJ").toString(), QString("WE 3333"));
        QCOMPARE(sheet->DBGrid6()->currentIndex().row(), 1);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    }

    void shouldKeepTheAddressAndMoveTheFilesFromTheRegisterWindow()
    {
        if (!server.running())
            QSKIP(qPrintable(server.skipReason()));
        // GIVEN a program folder with two vehicles and a policy, an empty database on the server, and the
        // "Rejestr pojazdów" window of a program on the files
        given(Home::File, {"7, 'WX 1001', '1985'", "8, 'WX 2002', '1990'"}, 9,
              {"7, '2026-12-20', 'TUB', 'OC/1', 1450"});
        const QString target = server.freshDatabase();
        // The Tfdb has no link to the register. The window is given an empty current address and a
        // callback that records each address it saves.
        fdb = std::make_unique<data::Tfdb>(dir->path());
        QStringList saved;
        RegisterWindow window(*fdb, QString(), [&saved](const QString& kept) { saved.append(kept); });
        window.show();
        QCOMPARE(window.findChild<QLabel*>("RegisterState")->text(),
                 QStringLiteral("Rejestr pojazdów: pliki tego komputera"));
        auto* address = window.findChild<QLineEdit*>("RegisterUri");
        QVERIFY(address != nullptr);
        // The recorders answer every message box and pick auta.db in any file dialog, recording
        // what was offered.
        test::MessageRecorder messages;
        test::FileDialogRecorder chosen(file("auta.db"));

        // "Przenieś pojazdy z plików…" without an address: asked for one, no file asked for
        click(window, "RegisterImport");
        QCOMPARE(messages.messages, QStringList{"Wpisz adres rejestru na serwerze."});
        QCOMPARE(chosen.offered, QStringList());

        // WHEN the address is typed and the vehicles moved: the register made, the files copied
        QTest::keyClicks(address, "  " + target + " ");
        click(window, "RegisterImport");
        QCOMPARE(chosen.offered, QStringList{file("auta.db")});
        // The message reports how many rows each table gave. The given policy counts as oc: 1, and
        // the single counter row counts as id: 1.
        QCOMPARE(messages.messages.size(), 2);
        QCOMPARE(messages.messages[1], QStringLiteral("Przeniesiono do rejestru na serwerze: auta: 2, oc: 1, ac: 0, "
                                                      "nw: 0, wineta: 0, id: 1. Pliki zostały, jakie były."));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        // a second time: refused, the register as it was
        click(window, "RegisterImport");
        QCOMPARE(errors.size(), 1);
        QVERIFY2(!errors[0].isEmpty(), "no reason given");
        // "Zapisz" keeps the address without the blanks around it, for the next start
        click(window, "RegisterSave");
        QCOMPARE(saved, QStringList{target});
        QCOMPARE(messages.messages.last(),
                 QStringLiteral("Od następnego uruchomienia pojazdy będą w rejestrze na serwerze."));
        // and an emptied address goes back to the files
        address->clear();
        click(window, "RegisterSave");
        QCOMPARE(saved.last(), QString());
        QCOMPARE(messages.messages.last(),
                 QStringLiteral("Od następnego uruchomienia pojazdy będą w plikach tego komputera."));

        data::ServerConnection check(target);
        check.connect();
        // The server holds both vehicles and the counter 9 taken from selvo.db.
        QCOMPARE(check.exec("SELECT count(*) FROM auta").value(0, 0).toLongLong(), 2);
        QCOMPARE(check.exec("SELECT id FROM id").value(0, 0).toLongLong(), 9);
    }

    void shouldRefuseToOverwriteAVehicleChangedOnAnotherComputer()
    {
        if (!server.running())
            QSKIP(qPrintable(server.skipReason()));
        given(Home::Server, {"7, 'WX 1001', '1985'"}, 9);
        startUp(Home::Server);
        data::ServerConnection other(uri);
        other.connect();
        // The first message box is answered No. The answer is switched to Yes before the second
        // Ok.
        test::MessageRecorder messages(QMessageBox::No);
        bool checked = false;
        whenShown([&](Tdauta& window) {
            type(window, "NRREJ", QStringLiteral("WE 9999"));
            // The other connection changes the vehicle after the window loaded it. It raises
            // wersja and signs komputer, which the conflict message names.
            other.execScript(
                "UPDATE auta SET \"MARKA\" = 'Star 200', wersja = wersja + 1, komputer = 'biuro-2' "
                "WHERE id = 7");
            // "Nie": the window stays with what was typed.
            click(window, "AdvGlowButton25");
            QCOMPARE(messages.messages.size(), 1);
            QVERIFY2(messages.messages[0].startsWith(
                         "Pojazd WX 1001 zmieniono w międzyczasie na innym komputerze (biuro-2, "),
                     qPrintable(messages.messages[0]));
            QVERIFY(window.isVisible());
            QCOMPARE(window.findChild<QLineEdit*>("NRREJ")->text(), QString("WE 9999"));
            // "Tak": the vehicle as the other computer saved it, to be edited again.
            messages.answer = QMessageBox::Yes;
            click(window, "AdvGlowButton25");
            QVERIFY(window.isVisible());
            QCOMPARE(window.findChild<QLineEdit*>("MARKA")->text(), QString("Star 200"));
            // Reloading discards the typed WE 9999 and shows the other computer's MARKA. The typed
            // year 1986 is then saved over that version.
            QCOMPARE(window.findChild<QLineEdit*>("NRREJ")->text(), QString("WX 1001"));
            type(window, "ROKPR", QStringLiteral("1986"));
            click(window, "AdvGlowButton25");
            QVERIFY(!window.isVisible());
            checked = true;
        });
        click(*sheet, "AdvGlowButton42");
        // checked proves the action ran inside the window before the click returned.
        QVERIFY(checked);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QCOMPARE(vehicles(Home::Server), QStringList{"7|WX 1001|1986"});
    }

    // "Cofnij" on the server puts back every column as it was, dates, numbers and lines of notes alike,
    // with a version of its own from this computer.
    void shouldPutBackEveryColumnOnTheServer()
    {
        if (!server.running())
            QSKIP(qPrintable(server.skipReason()));
        given(Home::Server, {}, 9);
        data::ServerConnection other(uri);
        other.connect();
        other.execScript(
            "INSERT INTO auta (id, \"NRREJ\", \"MARKA\", \"DATAREJ\", \"POJEMNOSC\", \"UWAGI\") "
            "VALUES (7, 'WX 1001', 'Iveco Daily', '2016-05-12', '2998', E'linia 1\nlinia 2')");
        // NRSIL is read too, so a column that was NULL must also come back as NULL.
        const QByteArray columns =
            "SELECT id, \"NRREJ\", \"MARKA\", \"DATAREJ\", \"POJEMNOSC\", \"UWAGI\", "
            "\"NRSIL\" FROM auta";
        // Flattens every row into one list. One vehicle gives seven cells, and none gives an empty
        // list.
        const auto read = [&other, &columns] {
            const data::ServerResult result = other.exec(columns);
            QStringList cells;
            for (int row = 0; row < result.rows(); ++row) {
                for (int column = 0; column < result.columns(); ++column)
                    cells.append(result.isNull(row, column) ? QStringLiteral("<null>")
                                                            : result.value(row, column).toString());
            }
            return cells;
        };
        const QStringList before = read();
        QCOMPARE(before.size(), 7);
        startUp(Home::Server);
        click(*sheet, "AdvGlowButton41");
        QCOMPARE(read(), QStringList());
        click(*sheet, "VehicleUndoButton");
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QCOMPARE(read(), before);
        // The restored row is signed with this computer's host name.
        const data::ServerResult version = other.exec("SELECT komputer FROM auta");
        QCOMPARE(version.rows(), 1);
        QCOMPARE(version.value(0, 0).toString(), QSysInfo::machineHostName());
    }

    // "Cofnij" after another computer gave the deleted vehicle's identifier to one of its own, before
    // this one heard of it: refused, the register as it is (the server would number the row anew, and
    // the policies would stay with the other vehicle).
    void shouldRefuseToPutBackAVehicleWhoseIdentifierWasTaken()
    {
        if (!server.running())
            QSKIP(qPrintable(server.skipReason()));
        given(Home::Server, {"7, 'WX 1001', '1985'", "8, 'WX 2002', '1990'"}, 9);
        startUp(Home::Server);
        click(*sheet, "AdvGlowButton41");
        data::ServerConnection other(uri);
        other.connect();
        // Another computer takes id 7 while this program still offers Cofnij for the deleted WX
        // 1001.
        other.execScript("INSERT INTO auta (id, \"NRREJ\") VALUES (7, 'WX 7777')");
        auto* undo = sheet->findChild<QPushButton*>(QStringLiteral("VehicleUndoButton"));
        QVERIFY(undo != nullptr && undo->isVisible());
        undo->click();
        QCOMPARE(errors, QStringList{"Nie można przywrócić pojazdu WX 1001: identyfikator 7 ma już inny pojazd. "
                                     "Rejestr na serwerze został bez zmian."});
        // The offer stands: the bar is there for another try.
        QVERIFY(undo->isVisible());
        // The register keeps the other computer's vehicle under id 7. Vehicle 8 is untouched.
        QCOMPARE(vehicles(Home::Server), (QStringList{"7|WX 7777|<null>", "8|WX 2002|1990"}));
    }

    void shouldShowVehiclesSavedOnAnotherComputer()
    {
        if (!server.running())
            QSKIP(qPrintable(server.skipReason()));
        given(Home::Server, {"7, 'WX 1001', '1985'"}, 9);
        startUp(Home::Server);
        const QAbstractItemModel* list = sheet->DBGrid6()->model();
        QCOMPARE(list->rowCount(), 1);
        data::ServerConnection other(uri);
        other.connect();
        other.execScript("INSERT INTO auta (id, \"NRREJ\") VALUES (8, 'WX 2002')");
        // The insert reaches the list by itself. QTRY_COMPARE waits for the count to reach 2.
        QTRY_COMPARE(list->rowCount(), 2);
        QCOMPARE(list->index(1, 2).data().toString(), QString("WX 2002"));
    }

    void shouldKeepWhatWasTypedWhenTheServerIsLostDuringASave()
    {
        if (!server.running())
            QSKIP(qPrintable(server.skipReason()));
        given(Home::Server, {"7, 'WX 1001', '1985'"}, 9);
        startUp(Home::Server);
        QStringList asked;
        // The message box handler restarts the stopped server and answers Retry, so the save is
        // tried again on a live server. qScopeGuard clears the handler even when a check leaves
        // the case early.
        platform::MessageBox::setHandler([&](const QString& text) {
            asked.append(text);
            // The server comes back before "Ponów".
            server.start();
            return QMessageBox::Retry;
        });
        const auto restore = qScopeGuard([] { platform::MessageBox::setHandler({}); });
        bool closed = false;
        whenShown([&](Tdauta& window) {
            type(window, "NRREJ", QStringLiteral("WE 7"));
            // The server is stopped after the window has loaded the vehicle, so only the save
            // meets the lost connection.
            server.stop();
            click(window, "AdvGlowButton25");
            closed = !window.isVisible();
        });
        click(*sheet, "AdvGlowButton42");
        QVERIFY(server.running());
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].startsWith("Utracono połączenie z serwerem rejestru pojazdów: "), qPrintable(asked[0]));
        QVERIFY(asked[0].contains("Ponów"));
        QVERIFY(closed);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        // The retried save wrote the typed registration, kept the year, and advanced the counter
        // from 9 to 10.
        QCOMPARE(vehicles(Home::Server), QStringList{"7|WE 7|1985"});
        QCOMPARE(counter(Home::Server), QString("10"));
    }

    void shouldAskForAMissingPasswordAndNeverFallBackToTheFiles()
    {
        if (!server.running())
            QSKIP(qPrintable(server.skipReason()));
        given(Home::Server, {}, 1);
        // The same register, but libpq finds no password anywhere.
        const QString withoutPassword =
            QString(uri).replace("passfile=" + server.passwordFile(), QStringLiteral("passfile=/nonexistent"));
        QStringList prompted;
        const fleet::PasswordPrompt prompt = [&](const QString& shown) {
            prompted.append(shown);
            return test::PostgresServer::password();
        };
        fdb = std::make_unique<data::Tfdb>(dir->path());
        fleet::linkRegister(nullptr, *fdb, withoutPassword, prompt);
        QCOMPARE(prompted.size(), 1);
        QVERIFY(fdb->registerServer() != nullptr && fdb->registerServer()->connected());

        // A server that cannot be reached: asked with "Ponów"; giving up stops, and no local file is made.
        auto unreachable = std::make_unique<data::Tfdb>(dir->path());
        test::MessageRecorder messages(QMessageBox::Cancel);
        QVERIFY_THROWS_EXCEPTION(
            Error, fleet::linkRegister(nullptr, *unreachable, QStringLiteral("postgresql://werant@127.0.0.1:1/rejestr"),
                                       prompt));
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY2(messages.messages[0].startsWith("Nie można połączyć się z serwerem rejestru pojazdów: "),
                 qPrintable(messages.messages[0]));
        QVERIFY(messages.messages[0].contains("Ponów"));
        QCOMPARE(unreachable->registerServer(), nullptr);
        // No auta.db or selvo.db appears in the folder, so no local register was made in place of
        // the server.
        QVERIFY(!QFile::exists(file("auta.db")));
        QVERIFY(!QFile::exists(file("selvo.db")));
    }

    void shouldNeverGiveTwoComputersAddingAtOnceTheSameIdentifier()
    {
        if (!server.running())
            QSKIP(qPrintable(server.skipReason()));
        given(Home::Server, {}, 1);
        // Two processes each add 15 vehicles to the same register at once. Each uses its own
        // folder, holding the two document databases, and its own registration prefix.
        constexpr int each = 15;
        std::vector<std::unique_ptr<QProcess>> adders;
        for (const char* prefix : {"A ", "B "}) {
            const QString folder = dir->filePath(QString::fromLatin1(prefix).trimmed());
            QDir().mkpath(folder);
            for (const char* name : {"/trovix.db", "/deklaracje.db"})
                test::execSql(folder + name, {"create table dokumenty (nazwa text, patch text)"});
            auto& adder = adders.emplace_back(std::make_unique<QProcess>());
            // The adders' error output is forwarded to the test's, so a failing adder shows why.
            adder->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            adder->start(REGISTER_ADDER, {folder, uri, QString::number(each), QString::fromLatin1(prefix)});
        }
        for (const auto& adder : adders) {
            // Each adder gets up to 120000 ms, that is 2 minutes, and must exit with code 0.
            QVERIFY(adder->waitForFinished(120000));
            QCOMPARE(adder->exitCode(), 0);
        }
        data::ServerConnection check(uri);
        check.connect();
        const data::ServerResult counts = check.exec("SELECT count(*), count(DISTINCT id), min(id), max(id) FROM auta");
        // Thirty rows with thirty distinct ids means no id was given twice. The smallest id is 1
        // because the counter started at 1.
        QCOMPARE(counts.value(0, 0).toInt(), 2 * each);
        QCOMPARE(counts.value(0, 1).toInt(), 2 * each);
        QCOMPARE(counts.value(0, 2).toInt(), 1);
    }
};

WERANT_TEST_MAIN(SharedRegisterTest, QApplication)
#include "tst_shared_register.moc"
