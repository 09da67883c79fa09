# The main package's own package source: /etc/apt/sources.list.d/werant.sources names the maker's
# APT repository (scripts/publish-repo) and the keyring its Release files must be signed with,
# /usr/share/keyrings/werant-archive-keyring.gpg, so new versions come with the system's updates.
# Added to the package only, as CPack packs it: CPack runs this file (CPACK_PRE_BUILD_SCRIPTS) after
# the install rules have filled each component's staging folder and before it makes the packages, so
# the files go into the main component's folder alone and the conffiles list to its package alone
# (CPACK_DEBIAN_<COMPONENT>_PACKAGE_CONTROL_EXTRA); `cmake --install` adds no package source to a
# machine. The repository and the key come from the build's WERANT_APT_REPOSITORY and
# WERANT_APT_KEYRING; `cpack -D CPACK_WERANT_APT_KEYRING=<file>` packs with another key. Without a key
# the package has no package source.
cmake_policy(VERSION 3.25)

# Fails unless `repository` is an http or https address and `file` holds a binary OpenPGP public key,
# as `gpg --export KEY` writes it: APT reads no ASCII-armoured key from a .gpg file, and a secret key
# must never be shipped.
function(werant_check_apt_source repository file)
    if(NOT repository MATCHES "^https?://[^ \t\n]+$")
        message(FATAL_ERROR "WERANT_APT_REPOSITORY: not an http or https address: ${repository}")
    endif()
    if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
        message(FATAL_ERROR "WERANT_APT_KEYRING: no key file ${file}")
    endif()
    # The first packet is a public key packet (tag 6), in the old or the new packet format.
    file(READ "${file}" first HEX LIMIT 1)
    if(NOT first MATCHES "^(98|99|9a|9b|c6)$")
        message(FATAL_ERROR "WERANT_APT_KEYRING: ${file} is not a binary OpenPGP public key "
                            "(write one with gpg --export KEY > FILE)")
    endif()
endfunction()

# The build (package.cmake) reads this file for the check alone; CPack, as it packs, for what follows.
if(CMAKE_ROLE STREQUAL "PROJECT" OR NOT CPACK_GENERATOR STREQUAL "DEB"
   OR "${CPACK_WERANT_APT_KEYRING}" STREQUAL "")
    return()
endif()
werant_check_apt_source("${CPACK_WERANT_APT_REPOSITORY}" "${CPACK_WERANT_APT_KEYRING}")

string(TOUPPER "${CPACK_WERANT_APT_COMPONENT}" component)
set(package "${CPACK_DEBIAN_${component}_PACKAGE_NAME}")
set(staging "${CPACK_TEMPORARY_DIRECTORY}/${CPACK_WERANT_APT_COMPONENT}")
if(NOT CPACK_DEB_COMPONENT_INSTALL OR NOT IS_DIRECTORY "${staging}")
    message(FATAL_ERROR "The package source goes into the component ${CPACK_WERANT_APT_COMPONENT}, "
                        "yet CPack staged no such component in ${CPACK_TEMPORARY_DIRECTORY}")
endif()

# Laid out beside the staging folders, then copied into the main one with its permissions.
set(tree "${CPACK_TOPLEVEL_DIRECTORY}/werant-apt-source")
file(REMOVE_RECURSE "${tree}")
file(WRITE "${tree}/root/etc/apt/sources.list.d/werant.sources"
"# Repozytorium pakietów programu Werant, dodane przez pakiet ${package}: nowsze wersje programu
# przychodzą razem z aktualizacjami systemu. Podpisy sprawdza klucz z pliku Signed-By.
Types: deb
URIs: ${CPACK_WERANT_APT_REPOSITORY}
Suites: stable
Components: main
Signed-By: /usr/share/keyrings/werant-archive-keyring.gpg
")
file(MAKE_DIRECTORY "${tree}/root/usr/share/keyrings")
file(COPY_FILE "${CPACK_WERANT_APT_KEYRING}" "${tree}/root/usr/share/keyrings/werant-archive-keyring.gpg")
# Debian leaves package sources to packages named *-apt-source; this one serves the package itself.
file(WRITE "${tree}/root/usr/share/lintian/overrides/${package}"
     "${package}: package-installs-apt-sources [etc/apt/sources.list.d/werant.sources]\n")
file(CHMOD_RECURSE "${tree}/root" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(COPY "${tree}/root/" DESTINATION "${staging}")
# An administrator's change to the entry outlives an upgrade.
file(WRITE "${tree}/conffiles" "/etc/apt/sources.list.d/werant.sources\n")
list(APPEND CPACK_DEBIAN_${component}_PACKAGE_CONTROL_EXTRA "${tree}/conffiles")
