#!/usr/bin/env bash
# Faults for the tests of tills on a server: stops, starts again, pauses and resumes a private server that
# start.sh started (its data, socket folder and port are kept, so tills reconnect to the same address).
#
# Usage: control.sh ENV_FILE stop     a fast shutdown (open sessions are ended), waits until it is gone
#        control.sh ENV_FILE start    the stopped server again, waits until it answers
#        control.sh ENV_FILE pause    every process of the server stopped (SIGSTOP): it answers nothing
#        control.sh ENV_FILE resume   the paused server goes on (SIGCONT)
set -euo pipefail

env_file=$1
action=$2
# shellcheck disable=SC1090
. "$env_file"
bin=${POS_PG_BIN:-/usr/lib/postgresql/15/bin}
case "${POS_PG_DIR:-}" in
  /tmp/pos-pg.*) ;;
  *) echo "control.sh: $env_file names no private server" >&2; exit 1 ;;
esac

is_ours() {
  [ -r "/proc/$POS_PG_PID/cmdline" ] && tr '\0' ' ' < "/proc/$POS_PG_PID/cmdline" | grep -q "postgres .*${POS_PG_DIR}/data"
}

case "$action" in
  stop)
    is_ours || exit 0
    kill -INT "$POS_PG_PID"
    for _ in $(seq 100); do
      kill -0 "$POS_PG_PID" 2> /dev/null || exit 0
      sleep 0.1
    done
    echo "control.sh: the server did not stop" >&2
    exit 1
    ;;
  start)
    is_ours && exit 0
    as_owner=()
    if [ "$(id -u)" -eq 0 ]; then
      as_owner=(setpriv --reuid=postgres --regid="$(id -g postgres)" --init-groups --)
    fi
    cd "$POS_PG_DIR"
    setsid "${as_owner[@]}" "$bin/postgres" -D "$POS_PG_DIR/data" -k "$POS_PG_HOST" -p "$POS_PG_PORT" \
      -c listen_addresses='' -c fsync=off -c synchronous_commit=off -c full_page_writes=off \
      -c max_connections=200 -c shared_buffers=128MB < /dev/null >> "$POS_PG_DIR/server.log" 2>&1 &
    for _ in $(seq 200); do
      "$bin/pg_isready" -q -h "$POS_PG_HOST" -p "$POS_PG_PORT" && break
      sleep 0.05
    done
    "$bin/pg_isready" -q -h "$POS_PG_HOST" -p "$POS_PG_PORT" || { echo "control.sh: no answer" >&2; exit 1; }
    pid=$(head -n 1 "$POS_PG_DIR/data/postmaster.pid")
    sed -i "s/^POS_PG_PID=.*/POS_PG_PID=$pid/" "$env_file"
    ;;
  pause | resume)
    is_ours || { echo "control.sh: the server is not running" >&2; exit 1; }
    signal=STOP
    [ "$action" = resume ] && signal=CONT
    # The postmaster first, so that it starts no new process meanwhile; then every child it has (each
    # leads a process group of its own).
    kill "-$signal" "$POS_PG_PID"
    for child in $(pgrep -P "$POS_PG_PID"); do
      kill "-$signal" "$child" 2> /dev/null || true
    done
    ;;
  *)
    echo "usage: control.sh ENV_FILE stop|start|pause|resume" >&2
    exit 2
    ;;
esac
