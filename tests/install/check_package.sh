#!/usr/bin/env bash
# The Debian package that scripts/package made from this build: it holds the program, the companion,
# the browser engine plugin, the menu entry, the icon, the AppStream data and the shipped starting
# files. Skipped (77) when no package has been built.
set -euo pipefail
build="$1"
deb=$(ls "$build"/werant_*.deb 2>/dev/null | head -1 || true)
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
             "-rw-r--r-- ./usr/share/werant/tree.txt.version" \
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
echo "$failures failed"
[ "$failures" -eq 0 ]
