#!/usr/bin/env bash
# The Debian packages that scripts/package made from this build (or the main package given, with the
# browser package beside it). The main package holds the program, the menu entry, the icon, the
# AppStream data, the manual pages and the shipped starting files, and no companion updater; with a
# repository key (the build's WERANT_APT_KEYRING, or the one given) also the package source entry, a
# conffile, with that key. The browser engine plugin is in werant-browser alone, which the main package
# recommends only in the editions that open web pages. The texts describe the edition built; the
# binaries carry Debian's hardening. Skipped (77) when no package has been built.
#   check_package.sh <build folder> [<main package> <key file>]
set -euo pipefail
build="$1"
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
deb="${2:-$(ls "$build"/werant_*.deb 2>/dev/null | head -1 || true)}"
keyring="${3:-$(cached WERANT_APT_KEYRING)}"
if [ -z "$deb" ]; then
    echo "no package in $build: run scripts/package $build"
    exit 77
fi
edition=$(cached WERANT_EDITION)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

contents=$(dpkg-deb -c "$deb" | awk '{print $1, $NF}')
for entry in "-rwxr-xr-x ./usr/bin/werant" \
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
             "-rw-r--r-- ./usr/share/man/pl/man1/werant.1.gz" \
             "-rw-r--r-- ./usr/share/doc/werant/copyright"; do
    if grep -qxF -- "$entry" <<<"$contents"; then pass "$entry"; else fail "missing $entry"; fi
done
# Nothing of the build's own (tests, benchmarks, tools for the maker), no companion updater (the
# installed program never starts it) and no browser engine go into the main package.
if grep -E 'tst_|bench_|update_signer|werant_demo|edition_features' <<<"$contents"; then fail "build-only files packed"; fi
if grep -i 'roderedezida' <<<"$contents"; then fail "the companion updater is packed"; fi
if grep 'werant_browser' <<<"$contents"; then fail "the browser engine is in the main package"; fi
# No maintainer scripts: the package holds no shared library for others, so nothing calls ldconfig.
dpkg-deb -e "$deb" "$stage/control"
for script in preinst postinst prerm postrm triggers; do
    [ -e "$stage/control/$script" ] && fail "the main package has a $script: $(cat "$stage/control/$script")"
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libsqlite3-0 libsodium23 libqt6svg6 qt6-translations-l10n libcurl4; do
    grep -q "$library" <<<"$depends" && pass "depends on $library" || fail "no dependency on $library"
done
grep -q webengine <<<"$depends" && fail "the main package depends on Qt WebEngine: $depends"

# Which pages the edition shows decides what its texts name and whether the browser is recommended.
case "$edition" in
    "WERANT 2015 - DERAVOV DAVIZURODODO" | "WERANT 2015 - PRZETARGI") offers="catalogue" ;;
    "WERANT 2015-DEKLARACJE") offers="declarations" ;;
    "WERANT 2015 - TRANSPORT") offers="vehicles" ;;
    "WERANT 2015 - WYCENY I KOSZTORYSY" | "WERANT 2015 - DODATKI") offers="web" ;;
    *) offers="catalogue declarations vehicles web" ;;
esac
[ -n "$(cached WERANT_UPDATE_PUBLIC_KEY)" ] && offers="$offers updates"
dpkg-deb -x "$deb" "$stage/main"
desktop="$stage/main/usr/share/applications/pl.trovix.werant.desktop"
metainfo="$stage/main/usr/share/metainfo/pl.trovix.werant.metainfo.xml"
description=$(dpkg-deb -f "$deb" Description)
comment=$(sed -n 's/^Comment=//p' "$desktop")
comment_pl=$(sed -n 's/^Comment\[pl\]=//p' "$desktop")
help=$(env -u DISPLAY "$build/app/werant" --help 2>&1 || true)
names() {  # names <feature> <where> <word> <text>: the text names the feature exactly where the edition shows it
    if grep -qw "$1" <<<"$offers"; then
        grep -qiF -- "$3" <<<"$4" && pass "$2 names $1" || fail "$2 does not name $1"
    else
        grep -qiF -- "$3" <<<"$4" && fail "$2 names $1, which $edition does not show"
    fi
    return 0
}
# feature | menu entry | Polish menu entry and --help | AppStream | package description
for row in "catalogue|document catalogue|katalog dokumentów|Catalogue of document templates|Katalog wzorów" \
           "declarations|e-declarations|e-deklaracje|E-declaration forms|Formularze e-deklaracji" \
           "vehicles|vehicle register|rejestr samochodów|vehicle register|Rejestr samochodów" \
           "web|web services|serwisy internetowe|web services|serwisy internetowe" \
           "updates|update check|sprawdzanie aktualizacji|newer version|nowsza wersja"; do
    IFS='|' read -r feature english polish appstream described <<<"$row"
    names "$feature" "menu entry" "$english" "$comment"
    names "$feature" "Polish menu entry" "$polish" "$comment_pl"
    names "$feature" "--help" "$polish" "$help"
    names "$feature" "AppStream" "$appstream" "$(cat "$metainfo")"
    names "$feature" "package description" "$described" "$description"
done
for key in "Name[pl]" "GenericName[pl]" "Comment[pl]" "Keywords[pl]"; do
    grep -qF "$key=" "$desktop" && pass "menu entry has $key" || fail "menu entry has no $key"
done
grep -q 'xml:lang="pl"' "$metainfo" && pass "AppStream data in Polish" || fail "no Polish AppStream texts"
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -q xdg-utils <<<"$recommends" && pass "recommends xdg-utils" || fail "does not recommend xdg-utils"
if [ "$(cached WERANT_WEBENGINE)" = ON ] && grep -qw web <<<"$offers"; then
    grep -q werant-browser <<<"$recommends" && pass "recommends werant-browser" || fail "does not recommend werant-browser"
else
    grep -q werant-browser <<<"$recommends" && fail "recommends werant-browser, yet $edition opens no web page"
fi

# The Polish manual: environment, files and where to report bugs (the package's contact).
manual=$(zcat "$stage/main/usr/share/man/pl/man1/werant.1.gz")
contact=$(dpkg-deb -f "$deb" Maintainer | sed 's/.*<\(.*\)>.*/\1/')
for part in ".SH ŚRODOWISKO" ".SH PLIKI" ".SH ZGŁASZANIE BŁĘDÓW" "XDG_DATA_HOME" "XDG_CONFIG_HOME" "XDG_STATE_HOME" \
            "QT_QPA_PLATFORM" "werant.ini" "werant.log" "werant.lock" "$contact" "$edition" \
            "/usr/lib/$multiarch/werant/werant_browser.so"; do
    grep -qF -- "$part" <<<"$manual" && pass "Polish manual: $part" || fail "Polish manual lacks $part"
done
grep -qF ".SH REPORTING BUGS" <<<"$(zcat "$stage/main/usr/share/man/man1/werant.1.gz")" && pass "English manual" ||
    fail "English manual lacks REPORTING BUGS"

# Debian's hardening: position independent, read-only relocations bound at start, fortified
# functions and the stack protector. The plugin's few functions call nothing that a fortified or
# protected variant would replace: only its linking is checked.
hardened() {  # hardened <file> [linking]
    local name header segments dynamic symbols
    name=$(basename "$1")
    header=$(readelf -h "$1")
    segments=$(readelf -lW "$1")
    dynamic=$(readelf -dW "$1")
    symbols=$(readelf --dyn-syms -W "$1")
    grep -q 'Type: *DYN' <<<"$header" && pass "$name is position independent" || fail "$name is not PIE"
    grep -q GNU_RELRO <<<"$segments" && pass "$name has RELRO" || fail "$name has no GNU_RELRO"
    grep -qE 'BIND_NOW|FLAGS.*\bNOW\b' <<<"$dynamic" && pass "$name binds now" || fail "$name lacks BIND_NOW"
    [ "${2:-}" = linking ] && return 0
    grep -qE ' __[a-z_]+_chk@' <<<"$symbols" && pass "$name uses fortified functions" ||
        fail "$name uses no fortified function"
    grep -q ' __stack_chk_fail@' <<<"$symbols" && pass "$name has the stack protector" ||
        fail "$name has no stack protector"
}
hardened "$stage/main/usr/bin/werant"

# The package source: the entry in deb822 form naming the shipped keyring, kept as a conffile, in the
# main package alone (the browser package's files and control files are checked whole below); without
# a key, no package source at all.
sources=./etc/apt/sources.list.d/werant.sources
shipped_key=./usr/share/keyrings/werant-archive-keyring.gpg
conffiles=$(cat "$stage/control/conffiles" 2>/dev/null || true)
if [ -n "$keyring" ]; then
    for entry in "-rw-r--r-- $sources" "-rw-r--r-- $shipped_key" "-rw-r--r-- ./usr/share/lintian/overrides/werant"; do
        if grep -qxF -- "$entry" <<<"$contents"; then pass "$entry"; else fail "missing $entry"; fi
    done
    [ "$conffiles" = "/etc/apt/sources.list.d/werant.sources" ] && pass "the entry is a conffile" ||
        fail "conffiles: $conffiles"
    cmp -s "$stage/main/$shipped_key" "$keyring" && pass "the shipped key is $keyring" ||
        fail "the shipped key is not $keyring"
    entry=$(grep -v '^#' "$stage/main/$sources" 2>/dev/null || true)
    for field in "Types: deb" "Suites: stable" "Components: main" "Signed-By: /usr/share/keyrings/werant-archive-keyring.gpg"; do
        grep -qxF -- "$field" <<<"$entry" && pass "$field" || fail "no \"$field\" in the entry"
    done
    grep -qE '^URIs: https?://[^ ]+$' <<<"$entry" && pass "$(grep '^URIs:' <<<"$entry")" ||
        fail "no repository address in the entry"
elif grep -E '\./etc/|/keyrings/|/lintian/' <<<"$contents" || [ -n "$conffiles" ]; then
    fail "a package source without a key"
else
    pass "no key, no package source"
fi

# The browser package: the plugin where the program looks for it, and nothing of the main package.
browser=$(ls "$(dirname "$deb")"/werant-browser_*.deb 2>/dev/null | head -1 || true)
if [ "$(cached WERANT_WEBENGINE)" = ON ]; then
    if [ -z "$browser" ]; then
        fail "no werant-browser package"
    else
        files=$(dpkg-deb -c "$browser" | awk '$1 !~ /^d/ {print $NF}' | sort)
        expected=$(printf '%s\n' "./usr/lib/$multiarch/werant/werant_browser.so" \
            ./usr/share/doc/werant-browser/changelog.gz ./usr/share/doc/werant-browser/copyright | sort)
        [ "$files" = "$expected" ] && pass "werant-browser holds the plugin alone" ||
            fail "werant-browser holds: $files"
        browser_depends=$(dpkg-deb -f "$browser" Depends)
        grep -qF "werant (= $(dpkg-deb -f "$deb" Version))" <<<"$browser_depends" &&
            pass "werant-browser depends on this werant" || fail "werant-browser does not depend on werant (= version)"
        grep -q libqt6webenginewidgets6 <<<"$browser_depends" &&
            pass "werant-browser depends on Qt WebEngine" || fail "werant-browser does not depend on Qt WebEngine"
        dpkg-deb -e "$browser" "$stage/browser-control"
        grep -qvxE 'control|md5sums' <<<"$(ls "$stage/browser-control")" && fail "werant-browser has maintainer scripts"
        dpkg-deb -x "$browser" "$stage/browser"
        hardened "$stage/browser/usr/lib/$multiarch/werant/werant_browser.so" linking
        # The installed program looks for the plugin where the browser package puts it, from its own folder.
        grep -qxF "../lib/$multiarch/werant/werant_browser.so" <<<"$(strings -e l "$stage/main/usr/bin/werant")" &&
            pass "the program looks for the plugin in /usr/lib/$multiarch/werant" ||
            fail "the program does not look for the plugin in /usr/lib/$multiarch/werant"
    fi
fi
echo "$failures failed"
[ "$failures" -eq 0 ]
