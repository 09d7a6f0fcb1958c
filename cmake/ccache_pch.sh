#!/bin/sh
# Compiler launcher in front of ccache when precompiled headers are on. A precompiled header is some
# hundred megabytes, and ccache would read all of it again for every file compiled with it; so beside
# each one made here goes a checksum, <header>.gch.sum, which ccache reads instead (its
# pch_external_checksum setting). The old checksum goes before the header is made and the new one is
# written only once the header is complete, so no checksum ever stands beside a header it does not match;
# without one ccache reads the header itself.
out=
prev=
for arg in "$@"; do
  [ "$prev" = "-o" ] && out=$arg
  prev=$arg
done
case "$out" in
  *.gch)
    rm -f "$out.sum"
    "$@" || exit $?
    b2sum < "$out" > "$out.sum.tmp" && mv -f "$out.sum.tmp" "$out.sum"
    ;;
  *) exec "$@" ;;
esac
