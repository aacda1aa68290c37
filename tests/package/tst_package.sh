#!/usr/bin/env bash
# The package as an office gets it: built, unpacked into a folder of its own
# (as dpkg would install it, without installing it), and its program started
# by a user with a fresh home: it makes that user's database in the user's
# folders, not beside the program, and waits at the login window.
#
#   tst_package.sh BUILD_DIR CPACK
set -euo pipefail
build=$1
cpack=$2
work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

cd "$build"
"$cpack" -G DEB -B "$work/out" > "$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/quellon_*_amd64.deb) || fail "no package made"
# Read whole before it is searched: grep -q stops reading at the first match,
# and pipefail would take the writer's broken pipe for a failure.
info=$(dpkg-deb --info "$deb")
grep -q "Depends:.*libqt6sql6-sqlite" <<<"$info" || fail "the package does not depend on the SQLite driver"
dpkg-deb -x "$deb" "$work/root"
grep -q "Depends:.*fonts-arphic-uming" <<<"$info" || fail "the package does not depend on the fonts reports print with"
for f in opt/quellon/quellon opt/quellon/quellon-copy-database opt/quellon/quellon.installed opt/quellon/help/index.html opt/quellon/readme.txt \
         opt/quellon/Qr/frFyList.frf opt/quellon/Qr/frKhPSdetailTJ.frf \
         usr/bin/quellon usr/share/applications/quellon.desktop usr/share/icons/hicolor/scalable/apps/quellon.svg; do
    [ -e "$work/root/$f" ] || fail "$f missing from the package"
done
grep -q "^Categories=Office;" "$work/root/usr/share/applications/quellon.desktop" || fail "desktop entry without its category"
[ "$(readlink "$work/root/usr/bin/quellon-copy-database")" = /opt/quellon/quellon-copy-database ] || fail "the copying tool's link points elsewhere"
usage=$("$work/root/opt/quellon/quellon-copy-database" --help) || fail "the copying tool does not start"
grep -q "用法" <<<"$usage" || fail "the copying tool's help is not there"

export HOME="$work/home"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
mkdir -p "$HOME"
QT_QPA_PLATFORM=offscreen "$work/root/opt/quellon/quellon" > "$work/run.log" 2>&1 &
pid=$!
data="$HOME/.local/share/quellon/quellon/data/House.db"
for _ in $(seq 1 120); do
    [ -f "$data" ] && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/run.log"; fail "the program ended at start"; }
    sleep 0.5
done
[ -f "$data" ] || { cat "$work/run.log"; fail "no database in the user's folder"; }
# Past the database, the program waits for the operator at the login window.
sleep 3
kill -0 "$pid" 2>/dev/null || { cat "$work/run.log"; fail "the program ended instead of waiting at the login window"; }
[ ! -e "$work/root/opt/quellon/data" ] || fail "a database beside the installed program"
[ ! -e "$work/root/opt/quellon/config.ini" ] || fail "settings beside the installed program"
log="$HOME/.local/share/quellon/quellon/quellon.log"
if [ -f "$log" ] && grep -E "critical|fatal" "$log"; then fail "the log has errors"; fi
echo "PASS: package $(basename "$deb") unpacked and started"
