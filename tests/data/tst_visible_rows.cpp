// The index of a query's visible rows: after each change the list must still name the right rows of
// the store, whether it started as "every row" (kept without a list) or as a filtered list.
#include "data/visible_rows.h"
#include "support/test_main.h"

#include <QCoreApplication>

using namespace werant::data;

namespace {

// No start entries: the first four rows of the store, in order, kept without a list.
VisibleRows made(const QList<int>& start)
{
    VisibleRows visible;
    if (start.isEmpty())
        visible.showFirst(4);
    else
        visible.show(std::vector<int>(start.begin(), start.end()));
    return visible;
}

QList<int> indices(const VisibleRows& visible)
{
    QList<int> result;
    for (int position = 0; position < visible.count(); ++position)
        result.append(visible.storeIndex(position));
    return result;
}

}  // namespace

class VisibleRowsTest : public QObject {
    Q_OBJECT

private slots:
    void changesKeepTheListOnItsRows_data()
    {
        QTest::addColumn<QList<int>>("start");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<QList<int>>("expected");
        const QList<int> all, filtered{0, 2, 5};
        QTest::newRow("insert among all") << all << "insert" << 1 << 1 << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("insert into a filtered list") << filtered << "insert" << 1 << 1 << QList<int>{0, 1, 3, 6};
        QTest::newRow("insert after a filtered list") << filtered << "insert" << 3 << 6 << QList<int>{0, 2, 5, 6};
        QTest::newRow("hide one of all") << all << "hide" << 1 << 0 << QList<int>{0, 2, 3};
        QTest::newRow("hide the last of a filtered list") << filtered << "hide" << 2 << 0 << QList<int>{0, 2};
        QTest::newRow("erase an inserted row") << QList<int>{0, 1, 3, 6} << "erase" << 1 << 0 << filtered;
        QTest::newRow("append to all") << all << "append" << 4 << 6 << QList<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("append to a filtered list") << filtered << "append" << 6 << 8 << QList<int>{0, 2, 5, 6, 7};
    }

    void changesKeepTheListOnItsRows()
    {
        QFETCH(QList<int>, start);
        QFETCH(QString, change);
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(QList<int>, expected);
        VisibleRows visible = made(start);
        if (change == QLatin1String("insert"))
            visible.insert(first, second);
        else if (change == QLatin1String("hide"))
            visible.hide(first);
        else if (change == QLatin1String("erase"))
            visible.erase(first);
        else
            visible.append(size_t(first), size_t(second));
        QCOMPARE(indices(visible), expected);
    }
};

WERANT_TEST_MAIN(VisibleRowsTest, QCoreApplication)
#include "tst_visible_rows.moc"
