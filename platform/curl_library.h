// libcurl, opened when the first transfer starts rather than with the program: with it come a dozen
// more libraries (TLS, Kerberos, LDAP, SSH, ...) that every start would otherwise load and relocate.
// Only the HTTP client (http_client.cpp) calls it, through the functions bound here.
#pragma once

#include <curl/curl.h>

namespace werant::platform {

// libcurl refuses a header line longer than it holds (100 KB) on its own, with "out of memory" before
// version 8.6 and with CURLE_TOO_LARGE, which older headers do not name, since.
constexpr int curlTooLarge = 100;

// The functions of libcurl the client calls.
struct Curl {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_pause) easy_pause;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_setopt) multi_setopt;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_socket_action) multi_socket_action;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_multi_cleanup) multi_cleanup;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
};

// Opened and initialised once; throws, saying why, when the library cannot be used.
const Curl& curl();

}  // namespace werant::platform
