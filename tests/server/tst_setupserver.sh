#!/usr/bin/env bash
# scripts/setup-server on a throwaway PostgreSQL cluster (in a temporary
# folder, also as root, so that runs beside each other do not meet): the role
# can log in with its password (quote and percent sign included) and owns the
# database, pg_trgm is there, and a second run changes nothing but the
# password.
#
#   tst_setupserver.sh SOURCE_DIR      (exit 77: no throwaway cluster here)
set -euo pipefail
source_dir=$1
# A server the test run was given (scripts/test starts one) serves; without
# one the test starts its own.
if [ -z "${PGHOST:-}" ]; then
    command -v pg_virtualenv > /dev/null || { echo "SKIP: no server given and pg_virtualenv not installed"; exit 77; }
    exec pg_virtualenv -t "$0" "$@"
fi
fail() { echo "FAIL: $*"; exit 1; }
setup="$source_dir/scripts/setup-server"
first="o'ne%1"
said=$(QUELLON_DB_PASSWORD="$first" "$setup" --database "agency office" --user agent_1)
port=$(psql -X -tA -d postgres -c "show port")
echo "$said" | grep -q "端口 $port、" || fail "the port the server uses ($port) is not named: $said"
ask() { PGUSER=agent_1 PGPASSWORD="$1" PGDATABASE="agency office" psql -X -tA -c "$2"; }
[ "$(ask "$first" "select current_user || '|' || (select pg_get_userbyid(datdba) from pg_database where datname = current_database())")" = "agent_1|agent_1" ] \
    || fail "the role does not own its database"
[ "$(ask "$first" "select count(*) from pg_extension where extname = 'pg_trgm'")" = 1 ] || fail "pg_trgm missing"
second='tw"o'
QUELLON_DB_PASSWORD="$second" "$setup" --database "agency office" --user agent_1 > /dev/null
[ "$(ask "$second" "select 1")" = 1 ] || fail "the second run did not set the new password"
if ask "$first" "select 1" > /dev/null 2>&1; then fail "the old password still works"; fi
"$setup" --print --database x --user y | grep -q "CREATE DATABASE" || fail "--print prints no statements"
echo "PASS: setup-server"
