// Where a catalogue row's document lives: its folder and copy under the downloads folder and its
// address on the document server. Rows come from a database file, so a row that would place its
// copy outside the downloads folder is refused.
#pragma once

#include <QString>
#include <QUrl>

namespace werant::documents {

struct RetrievalTarget {
    QString localFolder;  // downloads folder + `patch`, with "/" separators
    QString localCopy;    // localFolder + `nazwa`
    QString address;      // server + base path + each folder of localFolder below downloads + "/" + `nazwa`
    QUrl url;             // the address with its path percent-encoded as HTTP needs

    // `downloadsFolder` is the folder copies are kept in ("<program folder>/Pobrane" or its
    // "e-deklaracje"); `server` is scheme and host. Throws when `nazwa` is no plain file name or `patch`
    // would lead out of the downloads folder, by the rule for paths from outside
    // (platform::ConfinedFolder::relativePath; the empty and "." steps of `patch` are dropped).
    static RetrievalTarget form(const QString& downloadsFolder, const QString& server, const QString& basePath,
                                const QString& patch, const QString& nazwa);
};

}  // namespace werant::documents
