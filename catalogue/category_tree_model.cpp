/*
 * Turns the flat node list of a category tree file into a Qt item model. setTree sorts the nodes
 * by parent into three flat arrays (first_, children_, row_), and index, parent, rowCount and
 * flags then answer the view from those arrays in constant time. Each index carries its node
 * number as internalId, so every lookup goes from an index to a node and back without a search.
 */
#include "category_tree_model.h"

#include "common/shown_text.h"

namespace werant::documents {

// Two zero bounds give key 0 (the top level of an empty tree) a child count of 0, so a view asking
// before setTree gets no rows.
CategoryTreeModel::CategoryTreeModel(QObject* parent) : QAbstractItemModel(parent), first_{0, 0} {}

void CategoryTreeModel::setTree(CategoryTreeFile tree)
{
    beginResetModel();
    tree_ = std::move(tree);
    const std::vector<CategoryTreeFile::Node>& nodes = tree_.nodes();
    const size_t count = nodes.size();
    // Top-level nodes are grouped under key `count`, one past every node number, so keys 0..count
    // need count + 2 bounds in first_.
    const auto keyOfNode = [count](const CategoryTreeFile::Node& node) {
        return node.parent < 0 ? count : size_t(node.parent);
    };
    // Counted first, then placed: three flat arrays, whatever the number of nodes.
    first_.assign(count + 2, 0);
    // Counting at key + 1 and then summing makes first_[key] the start of that key's children. For
    // A (top), B (child of A), C (top): counts [0,1,0,0,2] sum to [0,1,1,1,3], so A and C are
    // children_[1..2] and B is children_[0].
    for (const CategoryTreeFile::Node& node : nodes)
        ++first_[keyOfNode(node) + 1];
    for (size_t key = 1; key < first_.size(); ++key)
        first_[key] += first_[key - 1];
    children_.resize(count);
    row_.resize(count);
    // Nodes are placed in file order, so each parent's children keep their file order and row_ is
    // each node's position among them.
    std::vector<int> placed(count + 1, 0);
    for (size_t n = 0; n < count; ++n) {
        const size_t key = keyOfNode(nodes[n]);
        row_[n] = placed[key]++;
        children_[size_t(first_[key] + row_[n])] = int(n);
    }
    endResetModel();
}

int CategoryTreeModel::nodeOf(const QModelIndex& index)
{
    return index.isValid() ? int(index.internalId()) : -1;
}

QModelIndex CategoryTreeModel::indexOf(int node) const
{
    if (node < 0 || size_t(node) >= row_.size())
        return {};
    // The row must be the node's row under its own parent, which row_ holds; a negative node (the
    // parent of a top-level node) gives the invalid root index.
    return createIndex(row_[size_t(node)], 0, quintptr(node));
}

int CategoryTreeModel::keyOf(const QModelIndex& parent) const
{
    return parent.isValid() ? nodeOf(parent) : int(tree_.nodes().size());
}

QModelIndex CategoryTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0 || (parent.isValid() && parent.column() != 0))
        return {};
    const int key = keyOf(parent);
    if (row >= childCount(key))
        return {};
    // children_ holds node numbers, so the new index's internalId is the node, not the row.
    return createIndex(row, 0, quintptr(children_[size_t(first_[size_t(key)] + row)]));
}

QModelIndex CategoryTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    return indexOf(tree_.nodes()[size_t(nodeOf(child))].parent);
}

int CategoryTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return childCount(keyOf(parent));
}

int CategoryTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool CategoryTreeModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant CategoryTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != TextRole))
        return {};
    const QString& text = tree_.nodes()[size_t(nodeOf(index))].text;
    // TextRole returns the whole text; DisplayRole passes it through shownText.
    return role == TextRole ? text : shownText(text);
}

Qt::ItemFlags CategoryTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // ItemNeverHasChildren lets the view draw leaves without an expander and skip asking for their
    // children.
    if (childCount(nodeOf(index)) == 0)
        result |= Qt::ItemNeverHasChildren;
    return result;
}

}  // namespace werant::documents
