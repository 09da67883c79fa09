#!/usr/bin/env bash
# The Debian package that scripts/package made from this build (or the one given): it holds the
# program, the companion, the browser engine plugin, the menu entry, the icon, the AppStream data and
# the shipped starting files, and with a repository key (the build's WERANT_APT_KEYRING, or the one
# given) the package source entry, a conffile, with that key. Skipped (77) when no package has been
# built.
#   check_package.sh <build folder> [<package> <key file>]
set -euo pipefail
build="$1"
deb="${2:-$(ls "$build"/werant_*.deb 2>/dev/null | head -1 || true)}"
keyring="${3:-$(sed -n 's/^WERANT_APT_KEYRING:[A-Z]*=//p' "$build/CMakeCache.txt")}"
if [ -z "$deb" ]; then
    echo "no package in $build: run scripts/package $build"
    exit 77
fi
contents=$(dpkg-deb -c "$deb" | awk '{print $1, $NF}')
failures=0
for entry in "-rwxr-xr-x ./usr/bin/werant" \
             "-rwxr-xr-x ./usr/libexec/werant/Roderedezida.exe" \
             "-rw-r--r-- ./usr/lib/werant/werant_browser.so" \
             "-rw-r--r-- ./usr/share/applications/pl.trovix.werant.desktop" \
             "-rw-r--r-- ./usr/share/metainfo/pl.trovix.werant.metainfo.xml" \
             "-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/pl.trovix.werant.svg" \
             "-rw-r--r-- ./usr/share/icons/hicolor/48x48/apps/pl.trovix.werant.png" \
             "-rw-r--r-- ./usr/share/icons/hicolor/256x256/apps/pl.trovix.werant.png" \
             "-rw-r--r-- ./usr/share/werant/trovix.db" \
             "-rw-r--r-- ./usr/share/werant/deklaracje.db" \
             "-rw-r--r-- ./usr/share/werant/selvo.db" \
             "-rw-r--r-- ./usr/share/werant/auta.db" \
             "-rw-r--r-- ./usr/share/werant/tree.txt" \
             "-rw-r--r-- ./usr/share/man/man1/werant.1.gz" \
             "-rw-r--r-- ./usr/share/doc/werant/copyright"; do
    if grep -qxF -- "$entry" <<<"$contents"; then echo "ok: $entry"; else echo "FAIL: missing $entry"; failures=$((failures + 1)); fi
done
# Nothing of the build's own (tests, benchmarks, tools for the maker) goes into the package.
if grep -E 'tst_|bench_|update_signer|werant_demo' <<<"$contents"; then echo "FAIL: build-only files packed"; failures=$((failures + 1)); fi
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6webenginewidgets6 libsqlite3-0 libsodium23 libqt6svg6 qt6-translations-l10n libcurl4; do
    grep -q "$library" <<<"$depends" && echo "ok: depends on $library" || { echo "FAIL: no dependency on $library"; failures=$((failures + 1)); }
done

# The package source: the entry in deb822 form naming the shipped keyring, kept as a conffile; without
# a key, no package source at all.
sources=./etc/apt/sources.list.d/werant.sources
shipped_key=./usr/share/keyrings/werant-archive-keyring.gpg
conffiles=$(dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./conffiles 2>/dev/null || true)
if [ -n "$keyring" ]; then
    for entry in "-rw-r--r-- $sources" "-rw-r--r-- $shipped_key"; do
        if grep -qxF -- "$entry" <<<"$contents"; then echo "ok: $entry"; else echo "FAIL: missing $entry"; failures=$((failures + 1)); fi
    done
    [ "$conffiles" = "/etc/apt/sources.list.d/werant.sources" ] && echo "ok: the entry is a conffile" ||
        { echo "FAIL: conffiles: $conffiles"; failures=$((failures + 1)); }
    dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "$shipped_key" 2>/dev/null | cmp -s - "$keyring" && echo "ok: the shipped key is $keyring" ||
        { echo "FAIL: the shipped key is not $keyring"; failures=$((failures + 1)); }
    entry=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "$sources" 2>/dev/null | grep -v '^#' || true)
    for field in "Types: deb" "Suites: stable" "Components: main" "Signed-By: /usr/share/keyrings/werant-archive-keyring.gpg"; do
        grep -qxF -- "$field" <<<"$entry" && echo "ok: $field" || { echo "FAIL: no \"$field\" in the entry"; failures=$((failures + 1)); }
    done
    grep -qE '^URIs: https?://[^ ]+$' <<<"$entry" && echo "ok: $(grep '^URIs:' <<<"$entry")" ||
        { echo "FAIL: no repository address in the entry"; failures=$((failures + 1)); }
else
    if grep -E '\./etc/|/keyrings/' <<<"$contents" || [ -n "$conffiles" ]; then
        echo "FAIL: a package source without a key"; failures=$((failures + 1))
    else
        echo "ok: no key, no package source"
    fi
fi
echo "$failures failed"
[ "$failures" -eq 0 ]
