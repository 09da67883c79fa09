// Files written below a root folder (the downloads folder, the program folder an update replaces files
// in, the folder of backup copies) never land outside the root: not through a relative path from
// outside that climbs out, nor through a link planted inside the root, nor through the root itself
// being a link.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace werant::platform {

class ConfinedFolder {
public:
    // How the empty and "." steps of a relative path are taken: refused (a file's place from an update
    // list or a download), or dropped (the catalogue's folder field, written "Kadry\Umowy\" and at
    // times with a doubled or "." step; empty there is the root itself).
    enum class Steps { Refused, Dropped };

    // The one rule for a relative path that comes from outside: `path` with '/' separators ('\' is
    // one too), or nothing when joining it to a folder could lead elsewhere: it is empty, absolute
    // ("/etc", "\\server"), names a drive or a stream (any ':'), climbs with a ".." step, holds a NUL
    // (the system would end the name there) or is no valid text (a lone surrogate, which the system
    // cannot be given as it is written).
    static std::optional<QString> relativePath(const QString& path, Steps steps = Steps::Refused);

    // Checks, creating nothing, that `relative` (from outside, see relativePath) may be written below
    // `root`: what of it exists already stays inside the root. The root must be a real folder, not a
    // link, when it exists. Every folder on the way that exists must be a folder, or a link whose real
    // path is a folder inside the root's; the last step may be missing, a folder, a regular file or a
    // link (replaced by name, never written through), but no FIFO, socket or device. Throws
    // werant::Error with a Polish reason naming the path.
    static void check(const QString& root, const QString& relative);

    // Makes sure `folder` (the root or a folder below it, by text) exists and really lies below `root`.
    // The root is created when missing (its parents are trusted) and must be a real folder, not a
    // link. Folders below it are created one level at a time, each made and opened inside the one
    // above it without following a link at its name; an existing one may be a link only when its real
    // path stays below the root's. Returns the folder's real path; every folder it created is appended
    // to `created`, outermost first. Throws werant::Error with a Polish reason.
    static QString prepare(const QString& root, const QString& folder, QStringList& created);

    // Removes the folders of `created` again, innermost first, those that are empty.
    static void removeCreated(const QStringList& created);
};

}  // namespace werant::platform
