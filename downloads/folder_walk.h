// The folder tree below a folder, read in one depth-first pass with no widget involved, so the
// downloads browser can draw it once when the pass ends; and the files of one folder. Names are kept
// exactly as the file system gives them, so a name that is not valid text can still be reached.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

namespace werant::documents {

// A name or path exactly as the file system gives it: bytes, which need not be valid text in the file
// system's encoding.
using NativeName = QByteArray;

struct FolderNode {
    QString name;  // as shown: bytes that are not valid text show as U+FFFD
    NativeName nativeName;
    qsizetype parent;  // index of the parent node in the same list; -1 for a folder directly below the root
};

struct FileEntry {
    QString name;  // as shown
    NativeName nativeName;
};

// Every folder below `root`, parents before their children, each folder's sub-folders in the order the
// file system lists them. A name beginning with "." is passed over with everything below it. A folder
// that cannot be listed is there without children. A symbolic link to a folder is there without
// children too: following links could walk a loop for ever. A missing `root` gives no nodes; a `root`
// that is there but cannot be listed throws werant::Error naming it.
QList<FolderNode> walkFolders(const QString& root);

// The files directly in `folder` (links to files too), names beginning with "." left out, sorted by
// their shown names without regard to case. Throws werant::Error naming the folder when it cannot be
// listed.
QList<FileEntry> listFiles(const NativeName& folder);

// Whether `path` is a folder, or a link to one.
bool isFolder(const NativeName& path);
// `path` in the file system's terms, and back for showing; `name` below `folder`.
NativeName nativePath(const QString& path);
QString shownPath(const NativeName& path);
NativeName nativeChild(const NativeName& folder, const NativeName& name);
// A file: address that names exactly the file at `path`, even when its name is not valid text.
QUrl localFileUrl(const NativeName& path);

}  // namespace werant::documents
