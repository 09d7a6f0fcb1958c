#!/usr/bin/env bash
# Starts a private print scheduler for the tests and sets up its two queues:
#   Office_A4     an A4 office printer
#   Receipt_80mm  an 80 mm receipt roll
# Each queue writes its jobs, as the PDF the program sent, to CAPTURE/<queue>.pdf (one file, rewritten
# per job). The scheduler listens on a free port of 127.0.0.1 and keeps everything in a folder of its
# own; the system's scheduler and its configuration are never touched. No default printer is set.
# Run as root, the scheduler runs its jobs as user lp, as an installed one does; run as any other user,
# it runs them, and everything else, as that user.
#
# Usage: start.sh ENV_FILE   writes ENV_FILE (shell syntax) for the tests and stop.sh:
#   POS_CUPS_SERVER=127.0.0.1:PORT  POS_CUPS_DIR=...  POS_CUPS_CAPTURE=...  POS_CUPS_PID=...
set -euo pipefail

env_file=$1
here=$(cd "$(dirname "$0")" && pwd)

if [ "$(id -u)" -eq 0 ]; then
  run_user=lp run_group=lp system_group=lpadmin
else
  run_user=$(id -un) run_group=$(id -gn) system_group=$(id -gn)
fi
# cupsd and lpadmin live in sbin, which the search path of a user who is not root often leaves out.
PATH=$PATH:/usr/sbin:/sbin
for tool in cupsd lpadmin lpstat python3; do
  command -v "$tool" > /dev/null || { echo "missing $tool (see scripts/install-deps)" >&2; exit 1; }
done

# A scheduler left over from an interrupted run goes first.
if [ -f "$env_file" ]; then bash "$here/stop.sh" "$env_file" || true; fi
# The file for the tests must be writable before a scheduler is started that nothing could stop.
mkdir -p "$(dirname "$env_file")"
[ -w "$(dirname "$env_file")" ] || { echo "cannot write $env_file" >&2; exit 1; }

# Under /tmp rather than the build tree: the job filters run as lp (as root) and must reach the spool
# files, whatever the permissions of the folders above the build tree are.
dir=$(mktemp -d /tmp/pos-cups.XXXXXX)
chmod 755 "$dir"
mkdir -p "$dir/etc" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/out"
chgrp "$run_group" "$dir/etc" "$dir/spool" "$dir/spool/tmp" "$dir/cache" "$dir/state"
chmod 755 "$dir/etc" "$dir/state" "$dir/log" "$dir/out"
chmod 710 "$dir/spool"
chmod 1770 "$dir/spool/tmp"
chmod 770 "$dir/cache"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

cat > "$dir/cupsd.conf" << CONF
LogLevel warn
MaxLogSize 0
Listen 127.0.0.1:$port
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
DefaultAuthType None
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF

cat > "$dir/cups-files.conf" << CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ServerKeychain $dir/etc/ssl
ServerBin /usr/lib/cups
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
User $run_user
Group $run_group
SystemGroup $system_group
FileDevice Yes
CONF

setsid cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" < /dev/null > "$dir/log/cupsd.out" 2>&1 &
pid=$!

export CUPS_SERVER=127.0.0.1:$port
unset PRINTER LPDEST

fail() {
  echo "$1" >&2
  cat "$dir/log/cupsd.out" "$dir/log/error_log" 2> /dev/null >&2 || true
  kill "$pid" 2> /dev/null || true
  rm -rf "$dir"
  exit 1
}

for _ in $(seq 100); do
  if lpstat -r 2> /dev/null | grep -q "is running"; then break; fi
  kill -0 "$pid" 2> /dev/null || fail "cupsd exited at start"
  sleep 0.1
done
lpstat -r 2> /dev/null | grep -q "is running" || fail "cupsd did not answer on port $port"

add_queue() { # name ppd
  lpadmin -p "$1" -E -v "file:$dir/out/$1.pdf" -P "$here/$2" 2> "$dir/log/lpadmin.err" \
    || fail "lpadmin could not add $1: $(cat "$dir/log/lpadmin.err")"
}
add_queue Office_A4 office_a4.ppd
add_queue Receipt_80mm receipt_80mm.ppd

for q in Office_A4 Receipt_80mm; do
  lpstat -p "$q" 2> /dev/null | grep -q "enabled" || fail "queue $q is not enabled"
done

cat > "$env_file.tmp" << ENV || fail "could not write $env_file"
POS_CUPS_SERVER=127.0.0.1:$port
POS_CUPS_DIR=$dir
POS_CUPS_CAPTURE=$dir/out
POS_CUPS_PID=$pid
ENV
mv "$env_file.tmp" "$env_file" || fail "could not write $env_file"
echo "private print scheduler on 127.0.0.1:$port (pid $pid, folder $dir)"
lpstat -v
