#!/usr/bin/env bash
# Runs one database program through torvex -b and compares its standard output and standard error
# with the *.out and *.err beside it (no *.err: nothing on standard error). The program's @DRIVER@, @DATABASE@,
# @HOST@ and @USER@ are filled in by the mode:
#   file   a SQLite database file in a temporary folder
#   pgsql  a PostgreSQL server started here on a Unix socket in the temporary folder, as an
#          unprivileged user when run as root; skipped (77) where the server binaries are missing
#   stubs  torvex with sqlgate_stubs in place of sqlgate
# Usage: run_db_program.sh <mode> <torvex> <libsqlgate_stubs.so> <program.ovs>
set -u
MODE=$1
TORVEX=$2
STUBS=$3
PROGRAM=$4
EXPECTED=${PROGRAM%.ovs}.out
EXPECTED_ERR=${PROGRAM%.ovs}.err
[ -f "$EXPECTED" ] || { echo "missing expected output $EXPECTED"; exit 1; }

WORK=$(mktemp -d)
PGDATA=
PGROOT=
RUNAS=()
cleanup() {
    if [ -n "$PGDATA" ]; then "${RUNAS[@]}" "$PGBIN/pg_ctl" -D "$PGDATA" -m fast -w stop >/dev/null 2>&1; fi
    [ -n "$PGROOT" ] && rm -rf "$PGROOT"
    rm -rf "$WORK"
}
trap cleanup EXIT
unset ORVEXHOME25 ORVEX25_CFG
export TEMP=$WORK TMPDIR=$WORK

DRIVER=QSQLITE DATABASE=$WORK/data.db HOST= USER=
case "$MODE" in
file) ;;
stubs)
    export LD_PRELOAD=$STUBS
    export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
    ;;
pgsql)
    PGBIN=
    for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
        [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ] && { PGBIN=$d; break; }
    done
    if [ -z "$PGBIN" ] && command -v initdb >/dev/null && command -v pg_ctl >/dev/null; then
        PGBIN=$(dirname "$(command -v initdb)")
    fi
    if [ -z "$PGBIN" ]; then echo "skipped: the PostgreSQL server binaries (initdb, pg_ctl) are not installed"; exit 77; fi
    # The server refuses to run as root: run it as nobody, in a folder that nobody owns under
    # /tmp (a private TMPDIR may not let another user through; the socket path stays short).
    PGROOT=$WORK/pg
    if [ "$(id -u)" -eq 0 ]; then
        id nobody >/dev/null 2>&1 || { echo "no unprivileged user 'nobody' to run the server as"; exit 1; }
        PGROOT=$(mktemp -d /tmp/orvex-pg.XXXXXX)
        chown nobody: "$PGROOT"
        RUNAS=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups --)
    else
        mkdir "$PGROOT"
    fi
    PGDATA=$PGROOT/data
    if ! "${RUNAS[@]}" "$PGBIN/initdb" -D "$PGDATA" -U orvex --auth=trust -E UTF8 --locale=C -N \
            >"$WORK/initdb.log" 2>&1; then
        PGDATA=; echo "initdb failed"; cat "$WORK/initdb.log"; exit 1
    fi
    if ! "${RUNAS[@]}" "$PGBIN/pg_ctl" -D "$PGDATA" -l "$PGROOT/server.log" -w -t 60 \
            -o "-k $PGROOT -c listen_addresses='' -p 5432" start >/dev/null; then
        echo "the server did not start"; cat "$PGROOT/server.log"; exit 1
    fi
    DRIVER=QPSQL DATABASE=postgres HOST=$PGROOT USER=orvex
    ;;
*) echo "unknown mode $MODE"; exit 1 ;;
esac

sed -e "s|@DRIVER@|$DRIVER|g" -e "s|@DATABASE@|$DATABASE|g" -e "s|@HOST@|$HOST|g" -e "s|@USER@|$USER|g" \
    "$PROGRAM" >"$WORK/$(basename "$PROGRAM")"
cd "$WORK"
"$TORVEX" -nb -nj -b "$WORK/$(basename "$PROGRAM")" >"$WORK/out" 2>"$WORK/err" </dev/null
status=$?
if [ "$status" -ne 0 ]; then
    echo "torvex exited $status"; cat "$WORK/err"; exit 1
fi
if ! cmp -s "$WORK/out" "$EXPECTED"; then
    diff "$EXPECTED" "$WORK/out"; cat "$WORK/err"; exit 1
fi
# Without a *.err beside it the program must write nothing to standard error.
[ -f "$EXPECTED_ERR" ] || EXPECTED_ERR=/dev/null
sed ${PGROOT:+-e "s|$PGROOT/||g"} -e "s|$WORK/||g" "$WORK/err" >"$WORK/err.rel"
if ! cmp -s "$WORK/err.rel" "$EXPECTED_ERR"; then
    diff "$EXPECTED_ERR" "$WORK/err.rel"; exit 1
fi
