// The packed rows of a query: every SQLite value comes back as it was read, beside its neighbours.
#include "data/row_store.h"
#include "support/test_main.h"

#include <sqlite3.h>
#include <QCoreApplication>
#include <QScopeGuard>

#include <limits>

using namespace werant::data;

namespace {

// Reads `select rowid, * from t` after `sql` on a database in memory into `store`.
void readInto(RowStore& store, const QByteArray& sql, quint64 textLimit = std::numeric_limits<quint64>::max(),
              size_t* refusedAt = nullptr)
{
    sqlite3* db = nullptr;
    // Each call opens a fresh database in memory, and the scope guards close it and finalize the
    // statement on every return, including the early returns that QCOMPARE makes when it fails.
    sqlite3_open(":memory:", &db);
    const auto closeDb = qScopeGuard([db] { sqlite3_close(db); });
    QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db, "select rowid, * from t", -1, &statement, nullptr), SQLITE_OK);
    const auto finalize = qScopeGuard([statement] { sqlite3_finalize(statement); });
    // The first column is the rowid, which the store keeps apart, so the store gets one column
    // fewer than the statement.
    store.clear(sqlite3_column_count(statement) - 1);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // append returns false for the row that would pass textLimit; refusedAt then gets the
        // number of rows kept, which is also that row's index.
        if (!store.append(statement, true, textLimit)) {
            if (refusedAt)
                *refusedAt = store.size();
            // Reading stops at the first refused row.
            return;
        }
    }
}

}  // namespace

class RowStoreTest : public QObject {
    Q_OBJECT

private slots:
    // Each value sits between two text cells, so a wrong length or tag shows in its neighbours too.
    void everyValueComesBackAsRead_data()
    {
        QTest::addColumn<QByteArray>("literal");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("null") << QByteArray("null") << QVariant();
        QTest::newRow("zero") << QByteArray("0") << QVariant(qlonglong(0));
        QTest::newRow("negative") << QByteArray("-1") << QVariant(qlonglong(-1));
        QTest::newRow("largest integer") << QByteArray("9223372036854775807")
                                         << QVariant(std::numeric_limits<qlonglong>::max());
        QTest::newRow("smallest integer")
            << QByteArray("-9223372036854775808") << QVariant(std::numeric_limits<qlonglong>::min());
        QTest::newRow("real") << QByteArray("-2.5e-300") << QVariant(-2.5e-300);
        QTest::newRow("empty text") << QByteArray("''") << QVariant(QString(""));
        QTest::newRow("Polish text") << QByteArray("'Świadectwo żółć'") << QVariant(QStringLiteral("Świadectwo żółć"));
        QTest::newRow("text of 30 bytes")
            << QByteArray("'" + QByteArray(30, 'a') + "'") << QVariant(QString(30, QLatin1Char('a')));
        QTest::newRow("text of 31 bytes")
            << QByteArray("'" + QByteArray(31, 'b') + "'") << QVariant(QString(31, QLatin1Char('b')));
        QTest::newRow("text of 70000 bytes")
            << QByteArray("'" + QByteArray(70000, 'c') + "'") << QVariant(QString(70000, QLatin1Char('c')));
        QTest::newRow("blob") << QByteArray("x'00ff00'") << QVariant(QByteArray("\x00\xff\x00", 3));
        QTest::newRow("empty blob") << QByteArray("x''") << QVariant(QByteArray(""));
    }

    void everyValueComesBackAsRead()
    {
        QFETCH(QByteArray, literal);
        QFETCH(QVariant, expected);
        RowStore store;
        // The second row puts the value in the first and last columns, so the ends of a row are
        // checked as well as its middle.
        readInto(store, "create table t (a, b, c); insert into t values ('before', " + literal +
                            ", 'after'); insert into t values (" + literal + ", 'second', " + literal + ")");
        QCOMPARE(store.size(), size_t(2));
        QCOMPARE(store.value(0, 0), QVariant(QStringLiteral("before")));
        QCOMPARE(store.value(0, 1), expected);
        // QVariant equality can hold across different types, so the type is checked on its own;
        // this catches an empty string that came back null, or an integer of another width.
        QCOMPARE(store.value(0, 1).typeId(), expected.typeId());
        QCOMPARE(store.value(0, 2), QVariant(QStringLiteral("after")));
        QCOMPARE(store.value(1, 0), expected);
        QCOMPARE(store.value(1, 1), QVariant(QStringLiteral("second")));
        QCOMPARE(store.value(1, 2), expected);
        // SQLite gives the rowids 1 and 2 in the order the rows were inserted.
        QCOMPARE(store.rowid(0), qint64(1));
        QCOMPARE(store.rowid(1), qint64(2));
        QVERIFY(store.stored(0) && !store.deleted(0) && store.state(0) == RowStore::State::Stored);
    }

    void rowidsOfEveryRangeComeBack_data()
    {
        QTest::addColumn<qint64>("rowid");
        QTest::newRow("negative") << qint64(-5);
        QTest::newRow("largest") << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min();
    }

    void rowidsOfEveryRangeComeBack()
    {
        QFETCH(qint64, rowid);
        RowStore store;
        // The rowid is set explicitly, so the extreme values are stored as given.
        readInto(store, "create table t (a); insert into t (rowid, a) values (" + QByteArray::number(rowid) + ", 'x')");
        QCOMPARE(store.rowid(0), rowid);
        QCOMPARE(store.value(0, 0), QVariant(QStringLiteral("x")));
    }

    // The text limit counts text and blob bytes alone; the row that would pass it is not kept.
    void textLimitRefusesTheRowThatPassesIt_data()
    {
        QTest::addColumn<quint64>("limit");
        QTest::addColumn<int>("kept");
        // Only text and blob bytes count: 'abc' is 3, x'0102' adds 2 for 5, 'dddd' adds 4 for 9,
        // while 7, NULL and 1.5 add nothing; with a limit of 8 the third row would reach 9 and is
        // refused, and with 0 the first row's 3 already passes the limit.
        QTest::newRow("every byte fits") << quint64(9) << 3;
        QTest::newRow("one byte short") << quint64(8) << 2;
        QTest::newRow("nothing") << quint64(0) << 0;
    }

    void textLimitRefusesTheRowThatPassesIt()
    {
        QFETCH(quint64, limit);
        QFETCH(int, kept);
        RowStore store;
        size_t refusedAt = std::numeric_limits<size_t>::max();
        readInto(store, "create table t (a, b); insert into t values ('abc', 7), (x'0102', null), (1.5, 'dddd')", limit,
                 &refusedAt);
        QCOMPARE(int(store.size()), kept);
        // refusedAt changes only when a row is refused, which happens exactly when fewer than
        // three rows are kept.
        QCOMPARE(refusedAt == std::numeric_limits<size_t>::max(), kept == 3);
        QVERIFY(store.textBytes() <= limit);
    }

    // Inserted and changed rows hold values of their own; the packed rows around them keep theirs.
    void insertedAndChangedRowsKeepTheirNeighbours()
    {
        RowStore store;
        readInto(store, "create table t (a, b); insert into t values ('one', 1), ('two', 2), ('three', 3)");
        // The inserted row moves 'two' to index 2 without changing its rowid.
        store.insert(1, std::make_unique<RowStore::Change>(
                            RowStore::Change{0, {QStringLiteral("new"), QVariant()}, {true, false}}));
        QCOMPARE(store.size(), size_t(4));
        QCOMPARE(store.value(1, 0), QVariant(QStringLiteral("new")));
        QVERIFY(!store.stored(1));
        QVERIFY(store.state(1) == RowStore::State::Inserted);
        QCOMPARE(store.value(2, 0), QVariant(QStringLiteral("two")));
        QCOMPARE(store.rowid(2), qint64(2));

        // makeChange hands back a copy of the row's current values and rowid, which the caller
        // edits, and the state is set apart on the next lines.
        RowStore::Change& change = store.makeChange(3);
        QCOMPARE(change.values, QVariantList({QStringLiteral("three"), qlonglong(3)}));
        QCOMPARE(change.rowid, qint64(3));
        change.values[0] = QStringLiteral("trzy");
        store.setState(3, RowStore::State::Modified);
        QCOMPARE(store.value(3, 0), QVariant(QStringLiteral("trzy")));
        QCOMPARE(store.cell(3, 0).type, 0);
        QVERIFY(store.stored(3));
        QVERIFY(store.state(3) == RowStore::State::Modified);

        // Erasing the inserted row takes the indexes back to 0 one, 1 two, 2 trzy.
        store.erase(1);
        store.setDeleted(0, true);
        QCOMPARE(store.size(), size_t(3));
        QVERIFY(store.deleted(0));
        QCOMPARE(store.value(0, 0), QVariant(QStringLiteral("one")));
        QCOMPARE(store.value(1, 1), QVariant(qlonglong(2)));
        QCOMPARE(store.value(2, 0), QVariant(QStringLiteral("trzy")));
        // setRowid changes only the rowid; the row's values stay as they were.
        store.setRowid(1, 42);
        QCOMPARE(store.rowid(1), qint64(42));
        QCOMPARE(store.value(1, 0), QVariant(QStringLiteral("two")));

        // The count of deleted rows follows marks set twice, taken back, erased, copied and cleared.
        store.setDeleted(0, true);
        store.setDeleted(2, true);
        QCOMPARE(store.deletedRows(), size_t(2));
        store.setDeleted(2, false);
        QCOMPARE(store.deletedRows(), size_t(1));
        RowStore copy;
        copy.copyFrom(store);
        QCOMPARE(copy.deletedRows(), size_t(1));
        // Erasing the only deleted row brings the count to zero.
        store.erase(0);
        QCOMPARE(store.deletedRows(), size_t(0));
        copy.clear(2);
        QCOMPARE(copy.deletedRows(), size_t(0));
    }

    // Many rows grow the store past any reservation without losing one.
    void manyRowsGrowTheStore()
    {
        RowStore store;
        // The recursive query counts i from 1 to 20000 and inserts one row for each.
        readInto(store,
                 "create table t (a, b); with recursive n(i) as (select 1 union all select i + 1 from n "
                 "where i < 20000) insert into t select 'row' || i, i from n");
        QCOMPARE(store.size(), size_t(20000));
        // i starts at 1, so index 19999 holds row20000 and index 12345 holds 12346.
        QCOMPARE(store.value(19999, 0), QVariant(QStringLiteral("row20000")));
        QCOMPARE(store.value(12345, 1), QVariant(qlonglong(12346)));
    }
};

WERANT_TEST_MAIN(RowStoreTest, QCoreApplication)
#include "tst_row_store.moc"
