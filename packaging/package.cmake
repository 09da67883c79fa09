# The Debian packages, made by `cpack -G DEB` from the install rules, one per install component:
# `werant` (component main: the program and everything else) and `werant-browser` (component browser:
# the browser engine plugin with Qt WebEngine behind it). Their dependencies on libraries are worked
# out from the binaries (dpkg-shlibdeps). What the edition offers decides the main package's
# description and whether it recommends the browser: packaging/edition_texts.cmake writes those at
# build time into a file CPack reads when it packs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME werant)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Trovix)
set(CPACK_PACKAGE_CONTACT "Trovix <${WERANT_BUG_ADDRESS}>")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/packaging/edition.cpack.cmake)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.trovix.pl/werant")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_MAIN_PACKAGE_NAME werant)
# Loaded at run time, so no binary names them: the plugin that draws the SVG icons, Qt's own Polish
# texts, and libcurl, opened by the first transfer.
set(CPACK_DEBIAN_MAIN_PACKAGE_DEPENDS "libqt6svg6, qt6-translations-l10n, libcurl4")

set(CPACK_DEBIAN_BROWSER_PACKAGE_NAME werant-browser)
# The same version of werant, whatever version CPack packs (cpack -D CPACK_PACKAGE_VERSION=...).
set(CPACK_COMPONENT_BROWSER_DEPENDS main)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_BROWSER_PACKAGE_RECOMMENDS "")
string(CONCAT CPACK_DEBIAN_BROWSER_DESCRIPTION
    "wbudowana przeglądarka programu Werant\n"
    "Silnik przeglądarki (Qt WebEngine), w którym program werant pokazuje\n"
    "serwisy internetowe i portal budowlany na arkuszu przeglądarki. Bez tego\n"
    "pakietu program otwiera strony w przeglądarce systemowej.")

# The main package's own package source (packaging/apt_source.cmake): the maker's APT repository and
# the exported public key its Release files are signed with. Without a key the package adds no source.
set(WERANT_APT_REPOSITORY "http://aktualizacje.trovix.pl/debian" CACHE STRING
    "The maker's APT repository that the package adds as a package source")
set(WERANT_APT_KEYRING "" CACHE FILEPATH
    "The repository's public key, binary OpenPGP as gpg --export writes it; empty: no package source")
include(${CMAKE_CURRENT_LIST_DIR}/apt_source.cmake)
if(NOT WERANT_APT_KEYRING STREQUAL "")
    werant_check_apt_source("${WERANT_APT_REPOSITORY}" "${WERANT_APT_KEYRING}")
endif()
set(CPACK_WERANT_APT_REPOSITORY "${WERANT_APT_REPOSITORY}")
set(CPACK_WERANT_APT_KEYRING "${WERANT_APT_KEYRING}")
set(CPACK_WERANT_APT_COMPONENT ${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME})
list(APPEND CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/apt_source.cmake)

include(CPack)
