#!/usr/bin/env bash
# A throw-away PostgreSQL 15 cluster for the shared record store's tests and benchmark.
#
#   tests/pg_cluster.sh start DIR    initdb into DIR (anything there before is removed), start
#                                    the server on a Unix socket in DIR/socket, no TCP port
#   tests/pg_cluster.sh stop DIR     stop it (and leave DIR for a look afterwards)
#   tests/pg_cluster.sh pause DIR    stop it, keeping its data, for a test of a server away
#   tests/pg_cluster.sh resume DIR   start it again on the same data
#
# Connect as user kcon (a superuser, trusted on the socket) to postgresql:///postgres?host=
# DIR/socket. Role kcon_pw logs in only with the password "right" (SCRAM), for the tests of a
# wrong one. The server refuses to run as root: run as root, the script runs it as the system
# user kcon-pg, created when missing. Each build tree has its own DIR, so two builds (the GCC
# one and the sanitizer one) run their suites side by side.
#
# A machine where the server cannot run says so and exits 1: the tests that need it then fail,
# never skip.
set -euo pipefail

bindir=/usr/lib/postgresql/15/bin
user=kcon-pg
port=5432

die() {
    echo "pg_cluster: $*" >&2
    exit 1
}

[ $# -eq 2 ] || die "usage: $0 start|stop|pause|resume DIR"
action=$1
dir=$2
case "$dir" in
/*) ;;
*) dir="$PWD/$dir" ;;
esac
data="$dir/data"
socket="$dir/socket"
log="$dir/server.log"

[ -x "$bindir/initdb" ] && [ -x "$bindir/pg_ctl" ] ||
    die "PostgreSQL 15 is not installed ($bindir/initdb is missing): run scripts/setup.sh as root, which installs postgresql-15"

# The socket's path must fit a sockaddr_un (107 bytes with its name .s.PGSQL.5432).
[ ${#socket} -le 90 ] || die "the cluster's directory $dir is too deep for a Unix socket; use a shorter build directory"

# Runs a server program as the user the server accepts.
as_server() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u "$user" -- "$@"
    else
        "$@"
    fi
}

ensure_user() {
    [ "$(id -u)" -eq 0 ] || return 0
    if ! id -u "$user" >/dev/null 2>&1; then
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
            "$user" 2>/dev/null || id -u "$user" >/dev/null 2>&1 ||
            die "cannot create the system user $user that runs the server (the server refuses root)"
    fi
    # The server's user must reach the directory through the build tree.
    local d
    d=$(dirname "$dir")
    while [ "$d" != / ]; do
        if ! runuser -u "$user" -- test -x "$d"; then
            die "the user $user cannot enter $d (make it searchable: chmod o+x)"
        fi
        d=$(dirname "$d")
    done
}

server_running() {
    [ -f "$data/postmaster.pid" ] && as_server "$bindir/pg_ctl" -D "$data" status >/dev/null 2>&1
}

start_server() {
    if ! as_server "$bindir/pg_ctl" -D "$data" -l "$log" -w -t 60 \
        -o "-c listen_addresses='' -c unix_socket_directories='$socket' -p $port -c fsync=off" \
        start >/dev/null; then
        tail -n 20 "$log" >&2 || true
        die "the PostgreSQL server in $dir did not start (log above: $log)"
    fi
}

stop_server() {
    if server_running; then
        as_server "$bindir/pg_ctl" -D "$data" -m fast -w -t 60 stop >/dev/null
    fi
}

case "$action" in
start)
    ensure_user
    # What a killed run left behind goes first.
    [ -d "$data" ] && stop_server || true
    rm -rf "$dir"
    mkdir -p "$socket"
    if [ "$(id -u)" -eq 0 ]; then
        chown -R "$user" "$dir"
    fi
    chmod 0755 "$dir" "$socket"
    pwfile=$(mktemp)
    # Nobody logs in with it: the superuser is trusted on the socket.
    echo unused >"$pwfile"
    [ "$(id -u)" -eq 0 ] && chown "$user" "$pwfile"
    if ! as_server "$bindir/initdb" -D "$data" -U kcon --auth-local=trust --auth-host=reject \
        --pwfile="$pwfile" --no-sync -E UTF8 --locale=C >"$dir/initdb.log" 2>&1; then
        rm -f "$pwfile"
        cat "$dir/initdb.log" >&2
        die "initdb failed in $dir"
    fi
    rm -f "$pwfile"
    # kcon_pw must give its password; everyone else is trusted on the socket.
    {
        echo "local all kcon_pw scram-sha-256"
        cat "$data/pg_hba.conf"
    } >"$data/pg_hba.new"
    mv "$data/pg_hba.new" "$data/pg_hba.conf"
    [ "$(id -u)" -eq 0 ] && chown "$user" "$data/pg_hba.conf"
    start_server
    as_server "$bindir/psql" -X -q -h "$socket" -p $port -U kcon -d postgres \
        -c "CREATE ROLE kcon_pw LOGIN SUPERUSER PASSWORD 'right'" >/dev/null ||
        die "the roles of the cluster in $dir could not be made"
    echo "$socket"
    ;;
stop)
    [ -d "$data" ] || exit 0
    stop_server
    ;;
pause)
    stop_server
    ;;
resume)
    [ -d "$data" ] || die "no cluster in $dir"
    start_server
    ;;
*)
    die "usage: $0 start|stop|pause|resume DIR"
    ;;
esac
