// The folder tree below a folder, read in one depth-first pass with no widget involved, so the
// downloads browser can draw it once when the pass ends.
#pragma once

#include <QList>
#include <QString>

namespace werant::documents {

struct FolderNode {
    QString name;
    qsizetype parent;  // index of the parent node in the same list; -1 for a folder directly below the root
};

// Every folder below `root`, parents before their children, each folder's sub-folders in the order the
// file system lists them. A name beginning with "." is passed over with everything below it. A folder
// that cannot be listed is there without children. A symbolic link to a folder is there without
// children too: following links could walk a loop for ever. A missing `root` gives no nodes.
QList<FolderNode> walkFolders(const QString& root);

}  // namespace werant::documents
