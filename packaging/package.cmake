# The Debian package, made by `cpack -G DEB` from the install rules; its dependencies are worked out
# from the binaries (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME werant)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Trovix)
set(CPACK_PACKAGE_CONTACT "Trovix <pomoc@trovix.pl>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "asystent biura firmy budowlanej")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Katalog wzorów dokumentów, formularzy i deklaracji podatkowych\n"
    "pobieranych z serwera dokumentów, przeglądarka pobranych dokumentów,\n"
    "formularze e-deklaracji i rejestr samochodów firmy. Dane programu leżą\n"
    "w folderze użytkownika (~/.local/share/werant).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.trovix.pl/werant")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no binary names them: the plugin that draws the SVG icons, Qt's own Polish
# texts, and libcurl, opened by the first transfer.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-translations-l10n, libcurl4")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# The package's own package source (packaging/apt_source.cmake): the maker's APT repository and the
# exported public key its Release files are signed with. Without a key the package adds no source.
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
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/apt_source.cmake)

include(CPack)
