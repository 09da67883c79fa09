// Compiled-in hosts of the maker's servers and of the public web services, in one place.
// The maker's servers can be pointed elsewhere through the environment (tests, demos).
#pragma once

#include <QString>

namespace werant::settings {

enum class Key {
    DocumentServer,  // scheme and host of the document server
    UpdateServer,    // scheme and host of the update server
    Portal,          // scheme and host of the maker's construction portal
};

// The value for `key`: the environment variable named in settings.cpp if it is set and not empty,
// otherwise the compiled-in default.
QString value(Key key);

}  // namespace werant::settings
