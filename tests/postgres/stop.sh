#!/usr/bin/env bash
# Stops the private database server that start.sh started (by its recorded process id) and removes its
# folder and ENV_FILE. Does nothing when there is no ENV_FILE.
# Usage: stop.sh ENV_FILE
set -uo pipefail

env_file=$1
[ -f "$env_file" ] || exit 0
# shellcheck disable=SC1090
. "$env_file"

if [ -n "${POS_PG_PID:-}" ] && [ -r "/proc/$POS_PG_PID/cmdline" ] \
  && tr '\0' ' ' < "/proc/$POS_PG_PID/cmdline" | grep -q "postgres .*${POS_PG_DIR}/data"; then
  # A fast shutdown: open sessions are ended, nothing is kept.
  kill -INT "$POS_PG_PID" 2> /dev/null
  for _ in $(seq 100); do
    kill -0 "$POS_PG_PID" 2> /dev/null || break
    sleep 0.1
  done
  kill -KILL "$POS_PG_PID" 2> /dev/null || true
fi
case "${POS_PG_DIR:-}" in
  /tmp/pos-pg.*) rm -rf "$POS_PG_DIR" ;;
esac
rm -f "$env_file"
