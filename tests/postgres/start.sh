#!/usr/bin/env bash
# Starts a private PostgreSQL server for the tests that run on the server backend. It keeps its data
# and its Unix socket in a temporary folder of its own, listens on no TCP address (the socket only),
# and trusts only local connections of its own socket; the system's clusters are never touched.
# initdb and postgres refuse to run as root: as root, the server runs as the user postgres.
#
# Usage: start.sh ENV_FILE   writes ENV_FILE (shell syntax) for the tests and stop.sh:
#   POS_PG_HOST=<socket folder>  POS_PG_PORT=...  POS_PG_USER=...  POS_PG_DIR=...  POS_PG_PID=...
set -euo pipefail

env_file=$1
here=$(cd "$(dirname "$0")" && pwd)
bin=${POS_PG_BIN:-/usr/lib/postgresql/15/bin}
for tool in initdb postgres pg_isready; do
  [ -x "$bin/$tool" ] || { echo "missing $bin/$tool (see scripts/install-deps)" >&2; exit 1; }
done

# A server left over from an interrupted run goes first.
if [ -f "$env_file" ]; then bash "$here/stop.sh" "$env_file" || true; fi

as_owner=()
owner=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  owner=postgres
  as_owner=(setpriv --reuid=postgres --regid="$(id -g postgres)" --init-groups --)
fi

dir=$(mktemp -d /tmp/pos-pg.XXXXXX)
chmod 755 "$dir"
mkdir "$dir/data" "$dir/run"
[ "$(id -u)" -eq 0 ] && chown "$owner" "$dir/data" "$dir/run"
chmod 700 "$dir/data"
# Root reaches the socket anyway; other users of the machine do not.
chmod 711 "$dir/run"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

# The server's user may not be able to enter the folder the tests were started from.
cd "$dir"
"${as_owner[@]}" "$bin/initdb" -D "$dir/data" -U "$owner" --auth=trust --encoding=UTF8 \
  --locale=C.UTF-8 --no-sync > "$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; rm -rf "$dir"; exit 1; }

# Test data only: nothing has to survive a crash, so no flushing to disk, unless POS_PG_DURABLE=1 (the
# benchmarks: a commit waits for the disk, as pos.db's does).
durability=(-c fsync=off -c synchronous_commit=off -c full_page_writes=off)
[ "${POS_PG_DURABLE:-}" = "1" ] && durability=()
setsid "${as_owner[@]}" "$bin/postgres" -D "$dir/data" -k "$dir/run" -p "$port" \
  -c listen_addresses='' "${durability[@]}" \
  -c max_connections=200 -c shared_buffers=128MB < /dev/null > "$dir/server.log" 2>&1 &
pid=$!

fail() {
  echo "$1" >&2
  cat "$dir/server.log" >&2 2> /dev/null || true
  kill "$pid" 2> /dev/null || true
  rm -rf "$dir"
  exit 1
}
for _ in $(seq 200); do
  "$bin/pg_isready" -q -h "$dir/run" -p "$port" && break
  kill -0 "$pid" 2> /dev/null || fail "the server exited at start"
  sleep 0.05
done
"$bin/pg_isready" -q -h "$dir/run" -p "$port" || fail "the server did not answer on $dir/run"
# The postmaster's own process id (the shell above may stand between).
pid=$(head -n 1 "$dir/data/postmaster.pid")

mkdir -p "$(dirname "$env_file")"
cat > "$env_file.tmp" << ENV
POS_PG_HOST=$dir/run
POS_PG_PORT=$port
POS_PG_USER=$owner
POS_PG_DIR=$dir
POS_PG_PID=$pid
ENV
mv "$env_file.tmp" "$env_file"
echo "private database server on $dir/run port $port (pid $pid)"
