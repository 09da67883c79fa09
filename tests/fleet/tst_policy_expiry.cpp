// Policies and vignettes on a real auta.db: how soon each expires, in which order, what the banner
// names, and that reading them writes nothing.
#include "data/connection.h"
#include "data/fdb.h"
#include "fleet/policy_expiry.h"
#include "fleet/policy_sheet.h"
#include "support/sqlite_fixture.h"
#include "support/test_main.h"

#include <QAccessible>
#include <QApplication>
#include <QCryptographicHash>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace werant;
using namespace werant::fleet;

namespace {

// The fixed day every expected status and reminder is computed from. For example, iso(-3) is
// 2026-12-10, which the reminder prints as 10.12.2026, and today plus 14 is 27.12.2026.
const QDate today(2026, 12, 13);

// Gives the day `days` after the fixed today in ISO form. For example, iso(30) is "2027-01-12".
// The stored dates and the expected rows are both built with it, so they agree.
QString iso(int days)
{
    return today.addDays(days).toString(Qt::ISODate);
}

// Returns the SHA-256 of the whole file, or an empty array if the file cannot be opened. The first
// test compares two of these to show that reading left auta.db byte for byte as it was.
QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

}  // namespace

class PolicyExpiryTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;

    // The register file sits in the per-case temporary folder, so each case starts from its own
    // copy.
    QString auta() const { return dir->filePath(QStringLiteral("auta.db")); }

    // The four tables as the firm keeps them: OC names its vehicle by identifier, NW by registration
    // number, AC and the vignettes name none.
    void makeVehicles(const QStringList& changes = {})
    {
        // The dates are picked to hit each boundary of the status. Three days past gives expired,
        // 0 gives due today, and 14 (stored as dd.MM.yyyy) gives due in 14 days. A date 30 days
        // off is still due, 31 days off (with a time suffix) is valid, 200 days off is valid, and
        // a word cannot be read. NW/3 names a registration that auta does not hold, so it keeps
        // its own.
        QStringList sql{
            "create table auta (id integer, NRREJ varchar(10), MARKA varchar(30))",
            "insert into auta values (1, 'WE 4521K', 'Iveco'), (2, 'WE 7310M', 'Crafter')",
            "create table oc (id integer, WAZNADO date, UBEZPIECZYCIEL text, NRPOLISY text, WART numeric)",
            "create table ac (WAZNA date, UBEZP text, NR text, WART numeric)",
            "create table nw (NRREJ text, WAZNA date, UBEZP text, NRPOLISY text, WARTOSC numeric)",
            "create table wineta (WAZNA date, UBEZP text, NRPOLISY text, WARTOSC numeric)",
            "insert into oc values (1, '" + iso(-3) + "', 'TUB', 'OC/1', 1450), (2, '" + iso(0) +
                "', 'TUB', 'OC/2', 900)",
            "insert into ac values ('" + today.addDays(14).toString("dd.MM.yyyy") + "', 'Warta', 'AC/7', 3100)",
            "insert into nw values ('WPI 20CK', '" + iso(30) +
                "', 'PZU', 'NW/3', 200), "
                "('WE 7310M', '" +
                iso(31) + " 00:00:00', 'PZU', 'NW/4', 200)",
            "insert into wineta values ('" + iso(200) +
                "', 'GDDKiA', 'W/CZ/55', 160), ('wkrótce', 'GDDKiA', 'W/X', 50)",
        };
        // The case's changes run after the base script, so they can drop a table or column that
        // was just made.
        test::execSql(auta(), sql + changes);
    }

    // Each call opens a fresh connection on the temporary file and evaluates every policy against
    // the fixed today. The result therefore does not depend on the real date.
    PolicyList read()
    {
        data::Connection connection(QStringLiteral("aDConnection4"));
        connection.setDatabase(auta());
        connection.connect();
        return readPolicies(connection, today);
    }

private slots:
    // A new temporary folder per case. Replacing the old one destroys it, which removes its files.
    void init() { dir = std::make_unique<QTemporaryDir>(); }

    // The expected rows run soonest first, and the unreadable date comes last. OC takes its
    // registration from auta by id, NW keeps the one stored in its row, and AC and Winieta show
    // none.
    void policiesAreListedSoonestFirstWithTheirState()
    {
        makeVehicles();
        // The hash is taken before the read, so the comparison at the end shows the read wrote
        // nothing.
        const QByteArray before = fileHash(auta());
        const PolicyList list = read();
        QStringList rows;
        for (const Policy& policy : list.policies) {
            rows.append(
                QStringList{policy.kind, policy.validUntil, policy.statusText(), policy.number, policy.registration}
                    .join(u'|'));
        }
        QCOMPARE(rows, (QStringList{
                           "OC|" + iso(-3) + "|wygasła 3 dni temu|OC/1|WE 4521K",
                           "OC|" + iso(0) + "|wygasa dziś|OC/2|WE 7310M",
                           "AC|" + today.addDays(14).toString("dd.MM.yyyy") + "|wygasa za 14 dni|AC/7|",
                           "NW|" + iso(30) + "|wygasa za 30 dni|NW/3|WPI 20CK",
                           "NW|" + iso(31) + " 00:00:00|ważna|NW/4|WE 7310M",
                           "Winieta|" + iso(200) + "|ważna|W/CZ/55|",
                           "Winieta|wkrótce|nieczytelna data|W/X|",
                       }));
        // Every table and column is present here, so no kind is reported as skipped.
        QVERIFY(list.skipped.isEmpty());
        // Only the expired OC, today's OC and the AC 14 days off are reminded. NW/3 at 30 days is
        // marked as due in the list but is not in the reminders.
        QCOMPARE(reminders(list), (QStringList{"Polisa OC nr OC/1 (WE 4521K) wygasła 10.12.2026",
                                               "Polisa OC nr OC/2 (WE 7310M) wygasa 13.12.2026",
                                               "Polisa AC nr AC/7 wygasa 27.12.2026"}));
        QCOMPARE(fileHash(auta()), before);
    }

    void storedDatesInTheirCommonForms_data()
    {
        // Each row gives a raw stored value and the day it must be read as. An invalid QDate means
        // the value could not be read.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QDate>("expected");
        const QDate day(2027, 3, 5);
        QTest::newRow("iso") << QVariant("2027-03-05") << day;
        QTest::newRow("iso with time") << QVariant("2027-03-05 13:45:00") << day;
        QTest::newRow("iso with T") << QVariant("2027-03-05T13:45:00") << day;
        QTest::newRow("polish") << QVariant("05.03.2027") << day;
        QTest::newRow("polish without zeros") << QVariant("5.3.2027") << day;
        QTest::newRow("dashes") << QVariant("05-03-2027") << day;
        QTest::newRow("slashes") << QVariant("05/03/2027") << day;
        QTest::newRow("blanks around") << QVariant(" 2027-03-05 ") << day;
        // 30 February does not exist, so the ISO shape alone is not enough for the value to be
        // read.
        QTest::newRow("no such day") << QVariant("2027-02-30") << QDate();
        QTest::newRow("words") << QVariant("do odwołania") << QDate();
        // A null variant, as a NULL column yields, also reads as no date.
        QTest::newRow("null") << QVariant() << QDate();
    }
    void storedDatesInTheirCommonForms()
    {
        QFETCH(QVariant, stored);
        QFETCH(QDate, expected);
        QCOMPARE(readStoredDate(stored), expected);
    }

    // Removing a table or one column leaves out only that kind. Exactly one skipped message is
    // produced, and only its start is compared.
    void missingTableOrColumnLeavesThatKindOutAndSaysWhich_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("skipped");
        QTest::addColumn<QStringList>("kinds");
        // Without ac, the six other rows stay in their soonest-first order.
        QTest::newRow("missing table") << QStringList{"drop table ac"} << "Pominięto AC: nie można czytać tabeli ac"
                                       << QStringList{"OC", "OC", "NW", "NW", "Winieta", "Winieta"};
        QTest::newRow("missing column") << QStringList{"alter table nw drop column WARTOSC"}
                                        << "Pominięto NW: w tabeli nw brakuje kolumn WARTOSC"
                                        << QStringList{"OC", "OC", "AC", "Winieta", "Winieta"};
    }
    void missingTableOrColumnLeavesThatKindOutAndSaysWhich()
    {
        QFETCH(QStringList, changes);
        QFETCH(QString, skipped);
        QFETCH(QStringList, kinds);
        makeVehicles(changes);
        const PolicyList list = read();
        QCOMPARE(list.skipped.size(), 1);
        // On failure, the actual message is printed in place of a bare assertion.
        QVERIFY2(list.skipped.front().startsWith(skipped), qPrintable(list.skipped.front()));
        QStringList listed;
        for (const Policy& policy : list.policies)
            listed.append(policy.kind);
        QCOMPARE(listed, kinds);
    }

    // Grid rows follow the same order as the list. Row 0 is OC/1 (expired), row 3 is NW/3 (due in
    // 30 days), row 4 is NW/4 (valid) and row 6 is the unreadable date. The date column shows ISO
    // dates as dd.MM.yyyy but keeps an unreadable value as stored.
    void sheetMarksRowsAndBannerNamesWhatIsDue()
    {
        makeVehicles();
        // The sheet reads the policies through a Tfdb rooted at the temporary folder that holds
        // auta.db.
        data::Tfdb fdb(dir->path());
        fdb.connectOthers();
        PolicySheet sheet(fdb);
        QStringList told;
        // Keeps the last reminder list the sheet emitted, to compare with the banner text.
        connect(&sheet, &PolicySheet::remindersChanged, this, [&told](const QStringList& lines) { told = lines; });
        sheet.resize(1200, 500);
        // The sheet is shown before refresh because a child widget reports isVisible only while
        // its window is visible. Without show, the banner checks would fail whatever the banner
        // did.
        sheet.show();
        sheet.refresh(today);
        QTableWidget* grid = sheet.PolicyGrid();
        QCOMPARE(grid->rowCount(), 7);
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("wygasła 3 dni temu"));
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("10.12.2026"));
        QCOMPARE(grid->item(6, 1)->text(), QStringLiteral("wkrótce"));
        // The expired row and the due row are both coloured, in different colours. The valid row 4
        // has no brush at all.
        const QColor expired = grid->item(0, 0)->background().color(), due = grid->item(3, 5)->background().color();
        QVERIFY(expired.isValid() && due.isValid() && expired != due);
        QCOMPARE(grid->item(4, 0)->background().style(), Qt::NoBrush);
        // The state is also carried in each cell's accessible description, here for OC/2 due
        // today.
        QCOMPARE(grid->item(1, 4)->data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("wygasa dziś"));
        QVERIFY(sheet.banner()->isVisible());
        QCOMPARE(sheet.banner()->text().split(u'\n'), told);
        QCOMPARE(told.size(), 3);
        // A screen reader gets the reminders as the banner's name.
        QCOMPARE(QAccessible::queryAccessibleInterface(sheet.banner())->text(QAccessible::Name),
                 sheet.banner()->text());
        // No table was missing, so the note about skipped kinds stays hidden.
        QVERIFY(!sheet.skippedNote()->isVisible());

        // Nothing due: the banner goes away.
        sheet.refresh(today.addDays(-400));
        QVERIFY(!sheet.banner()->isVisible());
        QVERIFY(told.isEmpty());
    }
};

WERANT_TEST_MAIN(PolicyExpiryTest, QApplication)
#include "tst_policy_expiry.moc"
