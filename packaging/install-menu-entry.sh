#!/bin/sh
# Adds Ulvio POS to this user's application menu, started from the folder this script is in.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
sed -e "s|^Exec=.*|Exec=\"$here/ulvio-pos\"|" -e "s|^Icon=.*|Icon=$here/ulvio-pos.png|" \
    -e "/^Terminal=/a Path=$here" "$here/ulvio-pos.desktop" > "$apps/ulvio-pos.desktop"
echo "Added $apps/ulvio-pos.desktop"
