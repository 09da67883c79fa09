// The "Rejestr pojazdów" setting: the libpq URI of the firm's register on a PostgreSQL server, kept in
// werant.ini beside the window's placement; none means the vehicles live in the program folder's files.
// A password is never kept: a URI that holds one is refused.
#pragma once

#include <QString>

namespace werant::ui {

struct RegisterSetting {
    // The URI kept; empty when none is, or when the settings file is not a regular file the program may
    // read (named in a warning).
    static QString load();
    // Keeps `uri` (empty: back to the local files). Throws for a URI that libpq cannot read or that holds
    // a password, and when the settings file cannot be written.
    static void save(const QString& uri);
};

}  // namespace werant::ui
