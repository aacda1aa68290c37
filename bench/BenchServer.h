#pragma once

// The server half of the benchmarks: the 200,000-house office copied onto a
// PostgreSQL server from libpq's environment (PGHOST, PGPORT, PGUSER,
// PGPASSWORD, PGDATABASE), once per run, or reused when a database of that
// name already holds as many houses as the file.

#include <QString>

namespace Quellon {
class Database;
struct ServerAddress;
} // namespace Quellon

namespace QuellonBench {

// Whether libpq's environment names a server and the QPSQL driver is there.
// Without one the server benchmarks are not registered.
bool serverGiven();
// A database of that server; the office's copy is quellon_bench_office.
Quellon::ServerAddress benchServerAddress(const QString &database = QStringLiteral("quellon_bench_office"));
// Makes sure the server holds the office's copy, copying the cached file
// through DatabaseCopier (and analysing it, as autovacuum would soon do)
// when the database is missing or its house count differs from the file's.
// Prints why and returns false on failure.
bool prepareBenchServer();
// A new database made from the office's copy (the server copies its files:
// seconds, not a minute), for benchmarks that write; dropped first if it
// exists. Prints why and returns false on failure.
bool cloneBenchServer(const QString &database);
bool dropServerDatabase(const QString &database);
// Opens db on a database of the server, the office's copy by default.
bool openBenchServer(Quellon::Database &db, const QString &database = QStringLiteral("quellon_bench_office"));

} // namespace QuellonBench
