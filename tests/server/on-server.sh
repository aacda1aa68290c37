#!/bin/sh
# Runs a test program with its fixture databases on the PostgreSQL server of
# libpq's environment (pg_virtualenv sets it); without one the run is skipped.
if [ -z "$PGHOST" ]; then
  echo "no PostgreSQL server given (PGHOST is unset): skipped"
  exit 77
fi
QUELLON_TEST_ENGINE=postgresql exec "$@"
