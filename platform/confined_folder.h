// Folders for files written below a root folder (the downloads folder, the update's staging folder)
// that can never lead a write outside the root: not through a link planted inside it, nor through the
// root itself being a link.
#pragma once

#include <QString>
#include <QStringList>

namespace werant::platform {

class ConfinedFolder {
public:
    // Makes sure `folder` (the root or a folder below it, by text) exists and really lies below `root`.
    // The root is created when missing (its parents are trusted) and must be a real folder, not a
    // link. Folders below it are created one by one without following links; an existing one may be a
    // link only when its real path stays below the root's. Returns the folder's real path; every folder
    // it created is appended to `created`, outermost first. Throws werant::Error with a Polish reason.
    static QString prepare(const QString& root, const QString& folder, QStringList& created);

    // Removes the folders of `created` again, innermost first, as long as they are empty.
    static void removeCreated(const QStringList& created);
};

}  // namespace werant::platform
