/*
 * Loads libcurl at run time with dlopen, binds each function the client uses into a Curl table,
 * and then runs curl's global initialisation. The outcome is worked out once and kept in a
 * function-local static: the table together with an error text. Every later call either returns
 * the same table or throws the same error again.
 */
#include "curl_library.h"

#include "common/error.h"

#include <QString>

#include <dlfcn.h>

#include <utility>

namespace werant::platform {

namespace {

template <class Function>
bool bind(void* library, Function& function, const char* name)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

}  // namespace

const Curl& curl()
{
    static const std::pair<Curl, QString> loaded = [] {
        Curl api{};
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return std::pair(
                api, QStringLiteral("nie można wczytać biblioteki libcurl: %1").arg(QString::fromLocal8Bit(dlerror())));
        // The && chain stops at the first missing symbol, so dlerror still holds that symbol's
        // message when the text below is built.
        const bool bound =
            bind(library, api.global_init, "curl_global_init") && bind(library, api.easy_init, "curl_easy_init") &&
            bind(library, api.easy_setopt, "curl_easy_setopt") && bind(library, api.easy_pause, "curl_easy_pause") &&
            bind(library, api.easy_cleanup, "curl_easy_cleanup") && bind(library, api.multi_init, "curl_multi_init") &&
            bind(library, api.multi_setopt, "curl_multi_setopt") &&
            bind(library, api.multi_add_handle, "curl_multi_add_handle") &&
            bind(library, api.multi_remove_handle, "curl_multi_remove_handle") &&
            bind(library, api.multi_socket_action, "curl_multi_socket_action") &&
            bind(library, api.multi_info_read, "curl_multi_info_read") &&
            bind(library, api.multi_cleanup, "curl_multi_cleanup") &&
            bind(library, api.slist_append, "curl_slist_append") &&
            bind(library, api.slist_free_all, "curl_slist_free_all");
        if (!bound)
            return std::pair(
                api,
                QStringLiteral("biblioteka libcurl jest za stara: brak %1").arg(QString::fromLocal8Bit(dlerror())));
        if (api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            return std::pair(api, QStringLiteral("nie można uruchomić biblioteki libcurl"));
        return std::pair(api, QString());
    }();
    // A failed load is never retried: each call throws the message recorded the first time.
    if (!loaded.second.isEmpty())
        throw Error(loaded.second);
    return loaded.first;
}

}  // namespace werant::platform
