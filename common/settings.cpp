/*
 * Finds the key's row in a fixed table and reads its environment variable on every call, so a
 * change to the environment counts from the next lookup.
 */
#include "settings.h"

#include <QByteArray>

namespace werant::settings {

namespace {

struct Entry {
    Key key;
    const char* environment;
    const char* fallback;
};

constexpr Entry entries[] = {
    {Key::DocumentServer, "WERANT_DOCUMENT_SERVER", "http://dokumenty.trovix.pl"},
    {Key::UpdateServer, "WERANT_UPDATE_SERVER", "http://aktualizacje.trovix.pl"},
    {Key::Portal, "WERANT_PORTAL", "http://www.portalbudowlany.trovix.pl"},
};

}  // namespace

QString value(Key key)
{
    for (const Entry& entry : entries) {
        if (entry.key != key)
            continue;
        const QByteArray fromEnvironment = qgetenv(entry.environment);
        // An empty variable counts as unset, so "WERANT_PORTAL=" still gives the compiled-in host.
        return QString::fromUtf8(fromEnvironment.isEmpty() ? QByteArray(entry.fallback) : fromEnvironment);
    }
    return {};
}

}  // namespace werant::settings
