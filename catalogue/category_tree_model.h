// The category tree for a view: a model over the nodes of a category tree file, so that loading a
// large file costs one pass over its nodes and the view makes rows only for what it shows.
#pragma once

#include "catalogue/category_tree_file.h"

#include <QAbstractItemModel>

#include <vector>

namespace werant::documents {

class CategoryTreeModel : public QAbstractItemModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryTreeModel)
public:
    // A node's whole text, where DisplayRole gives the bounded part shown on screen.
    static constexpr int TextRole = Qt::UserRole;

    explicit CategoryTreeModel(QObject* parent = nullptr);

    // Replaces every node with those of `tree`, in one reset: the view drops its expansion and selection.
    void setTree(CategoryTreeFile tree);
    const CategoryTreeFile& tree() const { return tree_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Children of node n are children_[first_[n]] .. children_[first_[n + 1] - 1], in file order; the
    // top-level nodes are listed under n = the number of nodes.
    int childCount(int node) const { return first_[size_t(node) + 1] - first_[size_t(node)]; }
    int keyOf(const QModelIndex& parent) const;
    // An index stands for the node tree().nodes()[internalId()].
    static int nodeOf(const QModelIndex& index);
    QModelIndex indexOf(int node) const;

    CategoryTreeFile tree_;
    std::vector<int> first_;
    std::vector<int> children_;
    std::vector<int> row_;  // each node's row under its parent
};

}  // namespace werant::documents
