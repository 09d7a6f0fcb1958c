#!/usr/bin/env bash
# The portable package of this build tree's program: built by scripts/package, unpacked into a fresh
# folder, every library of the program and its plugins found inside the folder or among the base
# system's (packaging/base-libs.txt), and the program started there offscreen up to its login dialog,
# with its database made in that folder and its plugins taken from it.
#   test_package.sh BUILD_DIR
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD_DIR=$(cd "$1" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

POS_PACKAGE_SKIP_BUILD=1 BUILD_DIR="$BUILD_DIR" OUT_DIR="$WORK/out" bash "$ROOT/scripts/package"
archives=("$WORK"/out/ulvio-pos-*-linux-x86_64.tar.gz)
[ ${#archives[@]} -eq 1 ] && [ -f "${archives[0]}" ] || fail "no single package archive in $WORK/out"

mkdir "$WORK/fresh"
tar -xzf "${archives[0]}" -C "$WORK/fresh"
dirs=("$WORK"/fresh/*)
[ ${#dirs[@]} -eq 1 ] && [ -d "${dirs[0]}" ] || fail "the archive does not hold one folder"
APP=${dirs[0]}
for f in ulvio-pos qt.conf ulvio-pos.desktop ulvio-pos.png README.txt install-menu-entry.sh \
  plugins/platforms/libqxcb.so plugins/platforms/libqoffscreen.so plugins/printsupport/libcupsprintersupport.so; do
  [ -e "$APP/$f" ] || fail "$f is missing from the package"
done

declare -A BASE=()
while read -r soname; do
  case "$soname" in '' | '#'*) continue ;; esac
  BASE["$soname"]=1
done < "$ROOT/packaging/base-libs.txt"

# Each object on its own, so a plugin's libraries are checked as it loads them.
checked=0
while IFS= read -r -d '' object; do
  out=$(env -u LD_LIBRARY_PATH ldd "$object" 2>&1) || fail "ldd $object: $out"
  if grep -q "not found" <<< "$out"; then fail "$object: $(grep 'not found' <<< "$out" | head -3)"; fi
  while read -r soname arrow path _; do
    [ "$arrow" = "=>" ] || continue
    case "$path" in "$APP"/*) continue ;; esac
    [ -n "${BASE[$soname]:-}" ] || fail "$object takes $soname from $path, outside the folder and the base system"
  done <<< "$out"
  checked=$((checked + 1))
done < <(find "$APP" -type f \( -name ulvio-pos -o -name '*.so' -o -name '*.so.*' \) -print0)
echo "ldd: $checked objects resolve inside the folder or to the base system"

# Started from another working directory with nothing of Qt's in the environment: the folder is the
# application folder, the offscreen plugin comes from the folder's plugins, and every library the
# dynamic loader starts (LD_DEBUG=libs) is the folder's or the base system's.
log="$WORK/start.log"
(cd "$WORK" && env -i HOME="$WORK" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen QT_DEBUG_PLUGINS=1 \
  LD_DEBUG=libs POS_EXIT_AT_LOGIN=1 timeout 60 "$APP/ulvio-pos" > "$log" 2>&1) ||
  fail "the program failed: $(grep -v 'LD_DEBUG\|^ *[0-9]*:' "$log" | tail -20)"
loaded=0
while read -r path; do
  loaded=$((loaded + 1))
  case "$path" in "$APP"/*) continue ;; esac
  [ -n "${BASE[$(basename "$path")]:-}" ] || fail "the program loaded $path, outside the folder and the base system"
done < <(sed -n 's/^ *[0-9]*:[[:space:]]*calling init: //p' "$log" | sort -u)
[ "$loaded" -gt 20 ] || fail "the loader's trace shows only $loaded libraries"
echo "run: $loaded libraries loaded, each from the folder or the base system"
grep -q "^login dialog shown$" "$log" || fail "the login dialog was not shown: $(tail -20 "$log")"
[ -f "$APP/pos.db" ] || fail "pos.db was not made in the package's folder"
grep -q "$APP/plugins/platforms/libqoffscreen.so" "$log" || fail "the offscreen plugin was not the folder's"
if grep -E "Loaded library|loaded library" "$log" | grep -v "$APP/" | grep -q .; then
  fail "a plugin was loaded from outside the folder: $(grep -iE 'loaded library' "$log" | grep -v "$APP/" | head -3)"
fi
echo "the unpacked program started to its login dialog in $APP"

# The menu entry names the unpacked folder's program and icon.
XDG_DATA_HOME="$WORK/share" sh "$APP/install-menu-entry.sh" > /dev/null
entry="$WORK/share/applications/ulvio-pos.desktop"
grep -qx "Exec=\"$APP/ulvio-pos\"" "$entry" || fail "the menu entry does not start $APP/ulvio-pos: $(cat "$entry")"
grep -qx "Icon=$APP/ulvio-pos.png" "$entry" || fail "the menu entry's icon is not the folder's"
grep -qx "Path=$APP" "$entry" || fail "the menu entry does not start in the folder"
echo "menu entry: $entry"
