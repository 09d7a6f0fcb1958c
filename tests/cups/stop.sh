#!/usr/bin/env bash
# Stops the private print scheduler that start.sh started (by its recorded process id) and removes its
# folder and ENV_FILE. Does nothing when there is no ENV_FILE.
# Usage: stop.sh ENV_FILE
set -uo pipefail

env_file=$1
[ -f "$env_file" ] || exit 0
# shellcheck disable=SC1090
. "$env_file"

if [ -n "${POS_CUPS_PID:-}" ] && [ -r "/proc/$POS_CUPS_PID/cmdline" ] \
  && tr '\0' ' ' < "/proc/$POS_CUPS_PID/cmdline" | grep -q "cupsd .*${POS_CUPS_DIR}/cupsd.conf"; then
  kill -TERM "$POS_CUPS_PID" 2> /dev/null
  for _ in $(seq 100); do
    kill -0 "$POS_CUPS_PID" 2> /dev/null || break
    sleep 0.1
  done
  kill -KILL "$POS_CUPS_PID" 2> /dev/null || true
fi
case "${POS_CUPS_DIR:-}" in
  /tmp/pos-cups.*) rm -rf "$POS_CUPS_DIR" ;;
esac
rm -f "$env_file"
