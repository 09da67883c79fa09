// The filter of a query: the forms matched in memory give the rows SQLite itself gives for the same
// condition, for rows as read, changed, new and removed.
#include "data/connection.h"
#include "data/row_filter.h"
#include "data/row_store.h"
#include "data/statement.h"
#include "support/sqlite_fixture.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <limits>

using namespace werant;
using namespace werant::data;

namespace {

// The value of column 1 (nazwa) of every row that passes.
QStringList passing(const RowStore& store, const std::vector<bool>& pass)
{
    // Names are gathered in store order, so a row's position counts when the list is compared.
    QStringList names;
    for (size_t row = 0; row < store.size(); ++row) {
        // pass needs at least one entry for each row in the store.
        if (pass[row])
            names.append(store.value(row, 1).toString());
    }
    return names;
}

}  // namespace

// One file of eight rows (text, NULL, a number, a blob, Polish capitals in two cases) is made once
// and shared over a single connection by every test.
class RowFilterTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<Connection> connection;
    // These names are matched against the column names in a filter, and the store's rowid is not
    // one of them.
    const QStringList columns{QStringLiteral("id"), QStringLiteral("nazwa"), QStringLiteral("patch")};

    void read(RowStore& store)
    {
        Statement statement(*connection, "SELECT rowid, * FROM dokumenty");
        // The statement yields rowid plus three columns, but the store is cleared for three
        // because it keeps the rowid apart.
        store.clear(3);
        // With the largest limit, no row is refused for its size, and any refusal fails the test.
        while (statement.step())
            QVERIFY(store.append(statement.get(), true, std::numeric_limits<quint64>::max()));
    }

private slots:
    void initTestCase()
    {
        path = dir.filePath(QStringLiteral("filter.db"));
        // Each doubled backslash in the C++ literal becomes one backslash in SQL, and the integer
        // 12345 is given to a text column.
        test::execSql(path, {QStringLiteral("create table dokumenty (id integer, nazwa text, patch text)"),
                             QString::fromUtf8("insert into dokumenty values (1, 'umowa.doc', 'Umowy\\'), "
                                               "(2, 'zlecenie.doc', 'Kadry\\Umowy zlecenia\\'), "
                                               "(3, 'O''Brien.doc', 'Inne\\'), (4, 'brak', NULL), "
                                               "(5, 'liczba', 12345), (6, 'bajty', x'756d6f7779'), "
                                               "(7, 'ŚWIADECTWO.DOC', 'Kadry\\ŚWIADECTWA\\'), "
                                               "(8, 'świadectwo.doc', 'kadry\\świadectwa\\')")});
        connection = std::make_unique<Connection>(QStringLiteral("c"));
        connection->setDatabase(path);
        connection->connect();
    }

    // The connection is closed before the temporary directory is removed with the test object.
    void cleanupTestCase() { connection.reset(); }

    // Each form the program sets, against SQLite's answer for the same condition over the same file.
    void inMemoryFormsAgreeWithSqlite_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QVariantList>("parameters");
        // someRows guards against a form that agrees with SQLite only because both sides return
        // nothing.
        QTest::addColumn<bool>("someRows");
        QTest::newRow("lower, bound") << "LOWER(patch) like ?" << QVariantList{QStringLiteral("%umowy%")} << true;
        QTest::newRow("lower, Polish capitals")
            << "lower(patch) like ?" << QVariantList{QStringLiteral("%świadectwa%")} << true;
        QTest::newRow("upper, literal") << "upper(patch) like 'KADRY%'" << QVariantList{} << true;
        // The same filter text is also run by SQLite, so PLAIN has to be known to the connection
        // as well.
        QTest::newRow("plain, without marks")
            << "PLAIN(nazwa) like ?" << QVariantList{QStringLiteral("%swiadectwo%")} << true;
        // The doubled quote matches the row O'Brien.doc.
        QTest::newRow("quoted column") << "lower(\"nazwa\") like '%o''b%'" << QVariantList{} << true;
        QTest::newRow("number matched as its text")
            << "lower(patch) like ?" << QVariantList{QStringLiteral("%234%")} << true;
        QTest::newRow("blob matched as its bytes") << "lower(patch) like 'umowy'" << QVariantList{} << true;
        // LIKE with a NULL pattern gives NULL, which WHERE treats as false, so no row passes on
        // either side.
        QTest::newRow("null pattern passes nothing") << "lower(patch) like ?" << QVariantList{QVariant()} << false;
        // Not a like form, so this condition cannot be matched in memory.
        QTest::newRow("any other condition") << "id between 2 and 5" << QVariantList{} << true;
        QTest::newRow("unknown column in a like form")
            << "lower(nazwa || patch) like ?" << QVariantList{QStringLiteral("%umowy%")} << true;
    }

    void inMemoryFormsAgreeWithSqlite()
    {
        QFETCH(QString, filter);
        QFETCH(QVariantList, parameters);
        QFETCH(bool, someRows);
        RowStore store;
        read(store);
        // The table name is passed so that a form that cannot be matched in memory can be handed
        // to SQLite over that table.
        const QStringList ours =
            passing(store, RowFilter(filter, parameters).evaluate(store, columns, *connection, "dokumenty"));
        QStringList sqlite;
        Statement statement(*connection, "SELECT nazwa FROM dokumenty WHERE " + filter.toUtf8());
        // SQLite numbers its parameters from 1.
        for (int mark = 0; mark < parameters.size(); ++mark)
            statement.bind(mark + 1, parameters[mark]);
        while (statement.step())
            sqlite.append(statement.value(0).toString());
        // Both sides must give the same names in the same order.
        QCOMPARE(ours, sqlite);
        QCOMPARE(!ours.isEmpty(), someRows);
    }

    // A changed row passes by its values in memory, a removed one never, through either way of matching.
    void changedAndRemovedRowsCountByWhatTheyHoldNow_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("in memory") << QStringLiteral("lower(patch) like '%umowy%'");
        QTest::newRow("through SQLite") << QStringLiteral("lower(patch) like '%umowy%' and id > 0");
        QTest::newRow("one row at a time, no table") << QString();
    }

    void changedAndRemovedRowsCountByWhatTheyHoldNow()
    {
        QFETCH(QString, filter);
        // An empty filter in the data stands for the case without a table, so the compound
        // condition has to be tested row by row.
        const bool noTable = filter.isEmpty();
        if (noTable)
            filter = QStringLiteral("lower(patch) like '%umowy%' and id > 0");
        RowStore store;
        read(store);
        // The edits are made before the insert, while the row indexes are still as read: 0
        // umowa.doc, 1 zlecenie.doc, 2 O'Brien.doc.
        store.makeChange(2).values[2] = QStringLiteral("UMOWY\\");  // O'Brien.doc
        store.makeChange(0).values[2] = QStringLiteral("Inne\\");   // umowa.doc
        store.setDeleted(1, true);                                  // zlecenie.doc
        // The new row goes in at index 3, ahead of brak, with a rowid of 0 and values in the order
        // id, nazwa, patch.
        store.insert(3, std::make_unique<RowStore::Change>(RowStore::Change{
                            0, {qlonglong(9), QStringLiteral("nowy.doc"), QStringLiteral("Umowy\\")}, {}}));
        const std::vector<bool> pass =
            RowFilter(filter, {})
                .evaluate(store, columns, *connection, noTable ? QString() : QStringLiteral("dokumenty"));
        // umowa.doc no longer matches after its change, zlecenie.doc still holds Umowy but is
        // removed, and bajty passes with the values it had when read.
        QCOMPARE(passing(store, pass),
                 QStringList({QStringLiteral("O'Brien.doc"), QStringLiteral("nowy.doc"), QStringLiteral("bajty")}));
    }

    void refusedConditionGivesSqlitesMessage()
    {
        RowStore store;
        read(store);
        try {
            // The text of this condition does not parse, and the std::exception that comes back
            // carries SQLite's syntax error message.
            RowFilter(QStringLiteral("nie ma takiej kolumny = 1"), {})
                .evaluate(store, columns, *connection, QStringLiteral("dokumenty"));
            QFAIL("no error");
        } catch (const std::exception& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(QLatin1String("syntax error")), error.what());
        }
    }
};

WERANT_TEST_MAIN(RowFilterTest, QCoreApplication)
#include "tst_row_filter.moc"
