#!/usr/bin/env bash
# The package source the main package adds, end to end, without touching the machine's own APT:
# versions 1.0.0 and 1.0.1 packed from this build with a throwaway key (werant, and werant-browser where
# the build has the browser engine), published by scripts/publish-repo and served on loopback; APT, with
# folders and settings of its own in the work folder and the package's own werant.sources (its keyring
# the one in the package), offers 1.0.1 over an installed 1.0.0, the browser package of the same
# version with it, and fetches it. A repository signed with another key, a changed InRelease, a
# changed Release, a changed index and a changed package file are each refused.
set -euo pipefail
build="$1"
work="$2"
root="$(cd "$(dirname "$0")/../.." && pwd)"

rm -rf "$work"
mkdir -p "$work/served"
export GNUPGHOME
GNUPGHOME=$(mktemp -d)  # short: the agent's socket lives there
server=""
finish() {  # ends the loopback server and the key agent this test started
    if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
    gpgconf --homedir "$GNUPGHOME" --kill gpg-agent 2>/dev/null || true
    rm -rf "$GNUPGHOME"
}
trap finish EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

for who in maker other; do
    gpg --batch --quiet --passphrase '' --quick-gen-key "Werant $who <$who@example.invalid>" ed25519 sign never 2>/dev/null
    gpg --batch --export "$who@example.invalid" > "$work/$who.gpg"
done

python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/served" > "$work/server.log" 2>&1 &
server=$!
port=""
for _ in $(seq 1 50); do
    port=$(sed -n 's/^Serving HTTP on 127\.0\.0\.1 port \([0-9]*\).*/\1/p' "$work/server.log")
    [ -n "$port" ] && break
    sleep 0.2
done
[ -n "$port" ] || { echo "FAIL: the loopback server did not start: $(cat "$work/server.log")"; exit 1; }
address="http://127.0.0.1:$port"

# The build's own packing, with the throwaway key and the loopback repository.
pack() {  # pack <version> [cpack options]: prints the main package made; the others lie beside it
    local version="$1"
    shift
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pack-$version" -D CPACK_PACKAGE_VERSION="$version" \
        -D CPACK_WERANT_APT_REPOSITORY="$address/good" "$@" > "$work/pack-$version.log" 2>&1 ||
        { cat "$work/pack-$version.log" >&2; return 1; }
    ls "$work/pack-$version/werant_${version}"_*.deb
}
old=$(pack 1.0.0 -D CPACK_WERANT_APT_KEYRING="$work/maker.gpg")
new=$(pack 1.0.1 -D CPACK_WERANT_APT_KEYRING="$work/maker.gpg")
if contents=$("$(dirname "$0")/check_package.sh" "$build" "$new" "$work/maker.gpg"); then
    pass "the package holds the source entry and the key"
else
    fail "the package's contents: $(grep -v '^ok' <<<"$contents")"
fi

# A key APT cannot read from a .gpg file, or a secret one, is refused when packing.
gpg --batch --armor --export maker@example.invalid > "$work/maker.asc"
gpg --batch --pinentry-mode loopback --passphrase '' --export-secret-keys maker@example.invalid > "$work/secret.gpg"
for key in "$work/maker.asc" "$work/secret.gpg" "$work/missing.gpg"; do
    if pack 9.9.9 -D CPACK_WERANT_APT_KEYRING="$key" >/dev/null 2>&1; then
        fail "packed with the key $(basename "$key")"
    else
        tr -s ' \n' ' ' < "$work/pack-9.9.9.log" | grep -q "WERANT_APT_KEYRING: [^:]*$(basename "$key")" && pass "refused the key $(basename "$key")" ||
            fail "no reason given for the key $(basename "$key"): $(cat "$work/pack-9.9.9.log")"
    fi
done

# The repositories served: the maker's, one signed with another key, and copies of the maker's
# changed after signing.
secret() { gpg --batch --with-colons --list-secret-keys "$1@example.invalid" 2>/dev/null | awk -F: '$1 == "fpr" {print $10; exit}'; }
packages=("$work"/pack-1.0.[01]/*.deb)
"$root/scripts/publish-repo" --key "$(secret maker)" "$work/served/good" "${packages[@]}" >/dev/null
"$root/scripts/publish-repo" --key "$(secret other)" "$work/served/other" "${packages[@]}" >/dev/null
index=dists/stable/main/binary-amd64/Packages
for copy in inrelease release index package; do cp -r "$work/served/good" "$work/served/$copy"; done
sed -i 's/^Label: Werant$/Label: Werant2/' "$work/served/inrelease/dists/stable/InRelease"
rm "$work/served/release/dists/stable/InRelease"
sed -i 's/^Label: Werant$/Label: Werant2/' "$work/served/release/dists/stable/Release"
sed -i 's/^Version: 1\.0\.1$/Version: 1.0.2/' "$work/served/index/$index"
xz -9kf "$work/served/index/$index"
# The same size, one byte other.
python3 -c 'import sys; p = sys.argv[1]; b = bytearray(open(p, "rb").read()); b[-100] ^= 0xff; open(p, "wb").write(b)' \
    "$work/served/package/pool/main/w/werant/$(basename "$new")"

# APT on one repository, with its own folders: the package's entry, its URIs moved to the repository
# and Signed-By to the package's keyring; werant 1.0.0 installed as far as this APT knows.
unpacked="$work/unpacked"
dpkg-deb -x "$new" "$unpacked"
apt_on() {  # apt_on <repository>: sets $apt_output, $apt_status and $policy
    local repository="$1" apt="$work/apt-$1"
    mkdir -p "$apt/etc/sources.list.d" "$apt/etc/trusted.gpg.d" "$apt/etc/apt.conf.d" "$apt/etc/preferences.d" \
        "$apt/state/lists/partial" "$apt/cache/archives/partial" "$apt/download"
    sed -e "s|^URIs: .*|URIs: $address/$repository|" \
        -e "s|^Signed-By: /|Signed-By: $unpacked/|" \
        "$unpacked/etc/apt/sources.list.d/werant.sources" > "$apt/etc/sources.list.d/werant.sources"
    { echo "Package: werant"; echo "Status: install ok installed"; dpkg-deb -f "$old" Version Architecture Maintainer Description; } \
        > "$apt/status"
    cat > "$apt/apt.conf" <<CONF
Dir::Etc "$apt/etc";
Dir::State "$apt/state";
Dir::State::status "$apt/status";
Dir::Cache "$apt/cache";
Dir::Log "$apt/log";
APT::Sandbox::User "root";
Debug::NoLocking "true";
Acquire::Languages "none";
Acquire::Retries "0";
Acquire::http::Proxy "DIRECT";
CONF
    export APT_CONFIG="$apt/apt.conf"
    apt_status=0
    apt_output=$(apt-get update 2>&1) || apt_status=$?
    policy=$(apt-cache policy werant 2>&1 || true)
    browser_policy=$(apt-cache policy werant-browser 2>&1 || true)
}

apt_on good
[ "$apt_status" -eq 0 ] && ! grep -qE '^(W|E):' <<<"$apt_output" && pass "apt-get update on the maker's repository" ||
    fail "apt-get update on the maker's repository: $apt_output"
grep -q "Installed: 1.0.0" <<<"$policy" && grep -q "Candidate: 1.0.1" <<<"$policy" &&
    grep -q "500 $address/good stable/main" <<<"$policy" && pass "1.0.1 is offered over 1.0.0" ||
    fail "apt-cache policy: $policy"
if [ -e "$(dirname "$new")/werant-browser_1.0.1_$(dpkg-deb -f "$new" Architecture).deb" ]; then
    grep -q "Candidate: 1.0.1" <<<"$browser_policy" && pass "werant-browser 1.0.1 is offered with it" ||
        fail "apt-cache policy werant-browser: $browser_policy"
fi
if (cd "$work/apt-good/download" && apt-get download werant >/dev/null 2>&1) &&
    cmp -s "$new" "$work/apt-good/download/$(basename "$new")"; then
    pass "1.0.1 is fetched"
else
    fail "apt-get download werant did not fetch 1.0.1"
fi

# Refused: nothing from the repository becomes a candidate, and APT says why.
while read -r repository reason; do
    apt_on "$repository"
    if [ "$apt_status" -ne 0 ] && grep -qE "$reason" <<<"$apt_output" && grep -q "Candidate: 1.0.0" <<<"$policy" &&
        ! grep -q "$address" <<<"$policy"; then
        pass "$repository: refused ($(grep -oE "$reason" <<<"$apt_output" | head -1))"
    else
        fail "$repository: not refused as it should be (status $apt_status): $apt_output $policy"
    fi
done <<'CASES'
other NO_PUBKEY|not signed
inrelease BADSIG|not signed
release BADSIG|not signed
index Hash Sum mismatch|File has unexpected size
CASES
apt_on package
if [ "$apt_status" -eq 0 ] && grep -q "Candidate: 1.0.1" <<<"$policy" &&
    ! (cd "$work/apt-package/download" && apt-get download werant >"$work/download.log" 2>&1) &&
    grep -q "Hash Sum mismatch" "$work/download.log" && [ ! -e "$work/apt-package/download/$(basename "$new")" ]; then
    pass "package: a changed package file is refused"
else
    fail "package: a changed package file was not refused: $(cat "$work/download.log" 2>/dev/null)"
fi

echo "$failures failed"
[ "$failures" -eq 0 ]
