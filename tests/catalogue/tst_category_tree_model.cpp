// The category tree model: the nesting a view sees for each file shape, a 100,000-line file, what each
// node gives a view, and a reload; Qt's model tester watches every model for broken invariants.
#include "catalogue/category_tree_model.h"

#include "support/test_main.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>

using namespace werant::documents;

namespace {

// The tree as a view walks it: siblings by commas, children in brackets, "A(B,C),D".
QString outline(const QAbstractItemModel& model, const QModelIndex& parent = {})
{
    // Recurses into each node that has children. "A\n\tB\n\tC\nD" gives "A(B,C),D", and a node
    // with empty text leaves nothing between two commas, as in "A,,B".
    QStringList parts;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        QString part = index.data().toString();
        if (model.hasChildren(index))
            part += QLatin1Char('(') + outline(model, index) + QLatin1Char(')');
        parts.append(part);
    }
    return parts.join(QLatin1Char(','));
}

// Each node once, depth first, as the model shows it.
QModelIndexList walk(const QAbstractItemModel& model, const QModelIndex& parent = {})
{
    // Each index is added before its children, so the list follows file order and its last entry
    // is the last line of the file.
    QModelIndexList result;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        result.append(model.index(row, 0, parent));
        result.append(walk(model, result.back()));
    }
    return result;
}

CategoryTreeModel* watched(CategoryTreeModel* model)
{
    // The tester is a child of the model and is deleted with it. In QtTest mode, a broken model
    // invariant fails the running test.
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
    return model;
}

}  // namespace

class CategoryTreeModelTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheFileNesting_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");
        // "stopped" says whether parse must have left an error. In that case the outline shows
        // only the nodes before the bad line.
        QTest::addColumn<bool>("stopped");
        QTest::newRow("empty file") << QByteArray() << "" << false;
        QTest::newRow("one line without an end") << QByteArray("A") << "A" << false;
        QTest::newRow("top level only") << QByteArray("A\nB\nC\n") << "A,B,C" << false;
        QTest::newRow("children in file order") << QByteArray("A\n\tB\n\tC\n\tD\n") << "A(B,C,D)" << false;
        QTest::newRow("deeper, then back one level") << QByteArray("A\n\tB\n\t\tC\n\tD\nE\n") << "A(B(C),D),E" << false;
        QTest::newRow("back several levels at once")
            << QByteArray("A\n\tB\n\t\tC\n\t\t\tD\nE\n\tF\n") << "A(B(C(D))),E(F)" << false;
        QTest::newRow("tabs and blanks mixed, each one level")
            << QByteArray("A\r\n B\r\n \tC\r\n\t D\r\n") << "A(B(C,D))" << false;
        // "\t\tA" is forced to depth 0 while "\tB" keeps depth 1, so B becomes A's child and C, at
        // depth 0, is A's sibling.
        QTest::newRow("an indented first line is top level") << QByteArray("\t\tA\n\tB\nC\n") << "A(B),C" << false;
        QTest::newRow("an empty line is a node") << QByteArray("A\n\nB\n") << "A,,B" << false;
        // C's three tabs after B's one are a two-level step. A and B remain, and D, after the bad
        // line, is never read.
        QTest::newRow("skipped level: the nodes before stay") << QByteArray("A\n\tB\n\t\t\tC\nD\n") << "A(B)" << true;
        QTest::newRow("skipped level on the second line") << QByteArray("A\n\t\tB\n") << "A" << true;
        QTest::newRow("Windows-1250 text") << QByteArray(
                                                  "\x8Cwiadectwa\n\t\xA3\xF3"
                                                  "d\x9F\n")
                                           << QStringLiteral("Świadectwa(Łódź)") << false;
    }
    void showsTheFileNesting()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        QFETCH(bool, stopped);
        // A fresh model per row, so the tester that watched attaches sees only this row's loads.
        // Deleting it at the end also removes the tester.
        CategoryTreeModel* model = watched(new CategoryTreeModel(this));
        model->setTree(CategoryTreeFile::parse(file, QStringLiteral("tree.txt")));
        QCOMPARE(outline(*model), expected);
        // Only whether an error exists is checked here. Its exact wording is covered by the file
        // tests.
        QCOMPARE(!model->tree().error().isEmpty(), stopped);
        // Each index leads back to itself through its parent, and the walk meets every node once.
        const QModelIndexList nodes = walk(*model);
        // walk must reach every parsed node, so its count must equal the node count, with no node
        // met twice.
        QCOMPARE(nodes.size(), qsizetype(model->tree().nodes().size()));
        for (const QModelIndex& index : nodes)
            QCOMPARE(model->index(index.row(), 0, index.parent()), index);
        delete model;
    }

    void holdsAHundredThousandLines()
    {
        // 1,000 top-level nodes, each with 9 children of 10 children each: 100,000 lines.
        QByteArray file;
        // Each top node brings 1 + 9 × (1 + 10) = 100 lines, and 1,000 of them give 100,000.
        for (int top = 0; top < 1000; ++top) {
            file += "Dzia\xB3 " + QByteArray::number(top) + "\r\n";
            for (int child = 0; child < 9; ++child) {
                file += "\tGrupa " + QByteArray::number(child) + "\r\n";
                for (int leaf = 0; leaf < 10; ++leaf)
                    file += "\t\tRok " + QByteArray::number(2000 + leaf) + "\r\n";
            }
        }
        CategoryTreeModel model;
        // The file has no mark, so it is decoded as Windows-1250, and the top-level names are
        // checked as decoded text below.
        model.setTree(CategoryTreeFile::parse(file));
        QCOMPARE(model.tree().nodes().size(), size_t(100000));
        QCOMPARE(model.rowCount(), 1000);
        // Row 999 is the last of 1,000 top nodes. Its last group is row 8 of 9, and that group's
        // last leaf is row 9 of 10, named 2000 + 9.
        const QModelIndex lastTop = model.index(999, 0);
        QCOMPARE(lastTop.data().toString(), QStringLiteral("Dział 999"));
        QCOMPARE(model.rowCount(lastTop), 9);
        const QModelIndex lastGroup = model.index(8, 0, lastTop);
        QCOMPARE(lastGroup.data().toString(), QStringLiteral("Grupa 8"));
        QCOMPARE(model.rowCount(lastGroup), 10);
        const QModelIndex lastLeaf = model.index(9, 0, lastGroup);
        QCOMPARE(lastLeaf.data().toString(), QStringLiteral("Rok 2009"));
        QCOMPARE(model.rowCount(lastLeaf), 0);
        QCOMPARE(lastLeaf.parent().parent(), lastTop);
        // One row past the end, at either level, must give an invalid index rather than a node.
        QVERIFY(!model.index(1000, 0).isValid());
        QVERIFY(!model.index(10, 0, lastGroup).isValid());
        const QModelIndexList nodes = walk(model);
        QCOMPARE(nodes.size(), 100000);
        // Depth-first order ends at the last leaf of the last group of the last top node.
        QCOMPARE(nodes.back(), lastLeaf);
    }

    void givesViewsTheTextOnlyAndNoEditing()
    {
        CategoryTreeModel model;
        model.setTree(CategoryTreeFile::parse("Kadry \n\tUmowy\n"));
        const QModelIndex kadry = model.index(0, 0);
        const QModelIndex umowy = model.index(0, 0, kadry);
        // The text after the indent, trailing blanks and all.
        QCOMPARE(kadry.data(Qt::DisplayRole).toString(), QStringLiteral("Kadry "));
        QCOMPARE(umowy.data(Qt::DisplayRole).toString(), QStringLiteral("Umowy"));
        // Only DisplayRole carries data. Each of these other roles must return an invalid
        // QVariant.
        for (int role : {int(Qt::EditRole), int(Qt::DecorationRole), int(Qt::ToolTipRole), int(Qt::CheckStateRole)})
            QVERIFY2(!kadry.data(role).isValid(), qPrintable(QString::number(role)));
        QCOMPARE(model.flags(kadry), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // Only the leaf gets ItemNeverHasChildren. Kadry has a child and lacks it.
        QCOMPARE(model.flags(umowy), Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren);
        // Editing is refused, so the model always shows what the file says.
        QVERIFY(!model.setData(kadry, QStringLiteral("Inne")));
        QCOMPARE(model.columnCount(), 1);
        // The model has a single column, so column 1 gives an invalid index.
        QVERIFY(!model.index(0, 1).isValid());
        QVERIFY(!model.parent(kadry).isValid());
        QVERIFY(!model.parent(QModelIndex()).isValid());
    }

    void reloadReplacesEveryNodeInOneReset()
    {
        CategoryTreeModel* model = watched(new CategoryTreeModel(this));
        model->setTree(CategoryTreeFile::parse("A\n\tB\n\t\tC\nD\n\tE\n"));
        int resets = 0;
        // Connected after the first load, so only the reloads below are counted.
        connect(model, &QAbstractItemModel::modelReset, this, [&] { ++resets; });
        model->setTree(CategoryTreeFile::parse("X\nY\n\tZ\n"));
        // A reload is one reset, with no separate row removals and insertions for the view to
        // follow.
        QCOMPARE(resets, 1);
        QCOMPARE(outline(*model), QStringLiteral("X,Y(Z)"));
        // A default CategoryTreeFile has no nodes. Setting it empties the model with a reset of
        // its own.
        model->setTree(CategoryTreeFile());
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(resets, 2);
        delete model;
    }
};

WERANT_TEST_MAIN(CategoryTreeModelTest, QCoreApplication)
#include "tst_category_tree_model.moc"
