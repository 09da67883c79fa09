// The edit buffer of a query's current row: which typed values are written when the row is posted.
#include "data/current_row.h"
#include "support/test_main.h"

#include <QCoreApplication>

using namespace werant::data;

using Touches = QList<QPair<int, QVariant>>;

// Exercises CurrentRow's edit buffer: begin() loads the stored values for a row, set() records
// values, and changedColumns() reports one flag per column. end() then returns the buffer to
// browsing.
class CurrentRowTest : public QObject {
    Q_OBJECT

private slots:
    // The row holds ("Umowa", 7, NULL) before each case.
    void onlyRealChangesAreWritten_data()
    {
        // "inserting" picks the state passed to begin(). "touches" are (column, value) pairs
        // applied through set() in order. "changed" is the expected flag for each of the three
        // columns.
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<Touches>("touches");
        QTest::addColumn<QList<bool>>("changed");
        // Named flags so each row reads as editing or inserting rather than a bare bool.
        const bool editing = false;
        const bool inserting = true;
        QTest::newRow("nothing set") << editing << Touches{} << QList<bool>{false, false, false};
        QTest::newRow("same text") << editing << Touches{{0, QStringLiteral("Umowa")}}
                                   << QList<bool>{false, false, false};
        QTest::newRow("other text") << editing << Touches{{0, QStringLiteral("Umowy")}}
                                    << QList<bool>{true, false, false};
        // The stored 7 is a qlonglong, so text "7" counts as a change: values of different types
        // are not treated as equal even when they print alike.
        QTest::newRow("number as text") << editing << Touches{{1, QStringLiteral("7")}}
                                        << QList<bool>{false, true, false};
        // An empty string is not NULL: it counts as a change over column 2, while writing NULL
        // over NULL (next row) does not.
        QTest::newRow("empty text over null")
            << editing << Touches{{2, QString("")}} << QList<bool>{false, false, true};
        QTest::newRow("null over null") << editing << Touches{{2, QVariant()}} << QList<bool>{false, false, false};
        QTest::newRow("null over text") << editing << Touches{{0, QVariant()}} << QList<bool>{true, false, false};
        // Only the last value set matters: "X" followed by "Umowa" ends where it started, so
        // nothing is written.
        QTest::newRow("changed and changed back")
            << editing << Touches{{0, QStringLiteral("X")}, {0, QStringLiteral("Umowa")}}
            << QList<bool>{false, false, false};
        // While inserting, every column that was set counts, even "Umowa" over "Umowa" and NULL
        // over NULL; column 1 was never set and stays false.
        QTest::newRow("new row: every column set counts")
            << inserting << Touches{{0, QStringLiteral("Umowa")}, {2, QVariant()}} << QList<bool>{true, false, true};
        QTest::newRow("new row: nothing set") << inserting << Touches{} << QList<bool>{false, false, false};
    }

    void onlyRealChangesAreWritten()
    {
        QFETCH(bool, inserting);
        QFETCH(Touches, touches);
        QFETCH(QList<bool>, changed);
        // The baseline that changedColumns compares against, read through the lambda below; it
        // matches the row described above.
        const QVariantList stored{QStringLiteral("Umowa"), qlonglong(7), QVariant()};
        CurrentRow current;
        current.begin(inserting ? CurrentRow::State::Inserting : CurrentRow::State::Editing, 3, stored);
        QCOMPARE(current.row(), 3);
        for (const auto& [column, value] : touches)
            current.set(column, value);
        // The callback gives the stored value of a column, so the buffer needs no copy of the
        // original row to decide what changed.
        const std::vector<bool> result = current.changedColumns([&](int column) { return stored.at(column); });
        QCOMPARE(QList<bool>(result.begin(), result.end()), changed);
        // end() must reset the state, the row (to -1) and the buffered values.
        current.end();
        QCOMPARE(current.state(), CurrentRow::State::Browse);
        QCOMPARE(current.row(), -1);
        QVERIFY(current.values().isEmpty());
    }
};

WERANT_TEST_MAIN(CurrentRowTest, QCoreApplication)
#include "tst_current_row.moc"
