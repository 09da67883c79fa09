/*
 * Cleans the XDG base-folder variables before Qt reads them: any value or list entry that does not
 * begin with "/" is dropped, and a variable with nothing left is unset.
 */
#include "environment.h"

#include <QByteArray>
#include <QList>

namespace werant {

namespace {

bool absolute(const QByteArray& path)
{
    return path.startsWith('/');
}

}  // namespace

void ignoreRelativeXdgFolders()
{
    for (const char* name :
         {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        if (qEnvironmentVariableIsSet(name) && !absolute(qgetenv(name)))
            qunsetenv(name);
    }
    for (const char* name : {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) {
        if (!qEnvironmentVariableIsSet(name))
            continue;
        // For example, XDG_DATA_DIRS=/usr/share:data:/opt becomes /usr/share:/opt. The variable is
        // rewritten only when an entry was dropped.
        const QList<QByteArray> entries = qgetenv(name).split(':');
        QList<QByteArray> kept;
        for (const QByteArray& entry : entries) {
            if (absolute(entry))
                kept.append(entry);
        }
        if (kept.isEmpty())
            qunsetenv(name);
        else if (kept.size() != entries.size())
            qputenv(name, kept.join(':'));
    }
}

}  // namespace werant
