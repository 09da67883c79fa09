// Tree items built from a flat, parent-indexed node list away from the view, so that the view takes
// them in one change instead of one per node.
#pragma once

#include <QIcon>
#include <QList>
#include <QStringList>
#include <QTreeWidgetItem>

#include <vector>

namespace werant::widgets {

// `nodes` hold a `parent` index (negative for a top-level node, otherwise an earlier node);
// `textOf(node)` gives a node's text. Returns the top-level items, each owning its children.
template <typename Nodes, typename TextOf>
QList<QTreeWidgetItem*> buildTreeItems(const Nodes& nodes, TextOf textOf, const QIcon& icon = {})
{
    std::vector<QTreeWidgetItem*> items;
    items.reserve(size_t(nodes.size()));
    QList<QTreeWidgetItem*> topLevel;
    for (const auto& node : nodes) {
        auto* item = node.parent < 0 ? new QTreeWidgetItem(QStringList{textOf(node)})
                                     : new QTreeWidgetItem(items[size_t(node.parent)], QStringList{textOf(node)});
        if (!icon.isNull())
            item->setIcon(0, icon);
        items.push_back(item);
        if (node.parent < 0)
            topLevel.append(item);
    }
    return topLevel;
}

}  // namespace werant::widgets
