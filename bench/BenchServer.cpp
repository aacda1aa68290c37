/*
 * Gets the office onto a PostgreSQL server and opens databases there for the benchmarks.
 * prepareBenchServer counts houses in the cached SQLite file and in the server's office database,
 * and copies only when the two counts differ. In that case it drops and recreates the database,
 * copies the file through DatabaseCopier and runs ANALYZE. The outcome is kept in a function-local
 * static, so later calls in the same process return it without asking the server. cloneBenchServer
 * and openBenchServer rely on that preparation, and every CREATE or DROP goes through one admin
 * connection that is looked up by name and stays open.
 */
#include "BenchServer.h"

#include "BenchSupport.h"
#include "Database.h"
#include "DatabaseCopier.h"
#include "ServerAddress.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

namespace QuellonBench {

namespace {

// Spliced unquoted into CREATE, DROP and TEMPLATE statements, so it must stay a bare lower-case
// identifier.
const QString OfficeDatabase = QStringLiteral("quellon_bench_office");
const QString AdminConnection = QStringLiteral("bench-server-admin");

// Statements on the environment's own database, where databases are made
// and dropped. Database names come from this program only.
bool adminExec(const QString &sql)
{
    // The connection is registered once per process and reused. database(name, false) does not
    // open it, so it is opened here only when it is not open yet, and a failed open is reported on
    // each call.
    if (!QSqlDatabase::contains(AdminConnection))
        QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), AdminConnection);
    QSqlDatabase admin = QSqlDatabase::database(AdminConnection, false);
    if (!admin.isOpen() && !admin.open()) {
        std::fprintf(stderr, "server: %s\n", qPrintable(admin.lastError().text()));
        return false;
    }
    QSqlQuery q(admin);
    if (q.exec(sql))
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

// Houses in a database of the server, -1 when it is missing or not ours.
qint64 serverHouses(const QString &database)
{
    // Stays -1 when the open or the query fails, for instance when the database does not exist yet
    // or has no House table. -1 never equals the file's positive count, so that case leads to a
    // copy.
    qint64 count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-server-count"));
        db.setDatabaseName(database);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select count(*) from House")) && q.next())
                count = q.value(0).toLongLong();
        }
        db.close();
    }
    // Runs after the block so that no QSqlDatabase or QSqlQuery still refers to the connection.
    // The fixed name can then be added again on the next call.
    QSqlDatabase::removeDatabase(QStringLiteral("bench-server-count"));
    return count;
}

// The same count as serverHouses, but on the SQLite file opened read-only, so counting never
// writes to it.
qint64 fileHouses(const QString &file)
{
    qint64 count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-file-count"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select count(*) from House")) && q.next())
                count = q.value(0).toLongLong();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-file-count"));
    return count;
}

// Fills the office database that was just created empty. It returns true only when the copy is
// Done and ANALYZE then succeeds.
bool copyOffice(const QString &file)
{
    bool ok = false;
    {
        QSqlDatabase source = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-copy-source"));
        source.setDatabaseName(file);
        source.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlDatabase target = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-copy-target"));
        target.setDatabaseName(OfficeDatabase);
        if (source.open() && target.open()) {
            Quellon::DatabaseCopier copier;
            const auto start = Stopwatch::now();
            ok = copier.copy(source, target) == Quellon::DatabaseCopier::Result::Done;
            if (!ok)
                std::fprintf(stderr, "copy failed: %s\n", qPrintable(copier.errorText()));
            QSqlQuery analyse(target);
            // The && skips ANALYZE after a failed copy. The time and row count are printed in
            // either case.
            ok = ok && analyse.exec(QStringLiteral("ANALYZE"));
            std::printf("The office was copied onto the server in %.1f s (%lld rows).\n", secondsSince(start),
                        copier.rowsCopied());
        } else {
            std::fprintf(stderr, "cannot open: %s %s\n", qPrintable(source.lastError().text()),
                         qPrintable(target.lastError().text()));
        }
        source.close();
        target.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-copy-source"));
    QSqlDatabase::removeDatabase(QStringLiteral("bench-copy-target"));
    return ok;
}

} // namespace

bool serverGiven()
{
    return !qEnvironmentVariableIsEmpty("PGHOST") && QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"));
}

Quellon::ServerAddress benchServerAddress(const QString &database)
{
    return Quellon::ServerAddress::fromEnvironment(database);
}

bool prepareBenchServer()
{
    // -1 means not tried yet and 1 means ready. Setting it to 0 before any work means that a
    // failure at any step is remembered, and later calls return false at once without trying
    // again.
    static int prepared = -1;
    if (prepared >= 0)
        return prepared == 1;
    prepared = 0;
    const QString file = benchDatabase();
    if (file.isEmpty()) {
        std::fprintf(stderr, "The benchmark database could not be created.\n");
        return false;
    }
    const qint64 wanted = fileHouses(file);
    // The wanted > 0 guard stops a failed or empty file count from matching a failed server count
    // (-1 == -1). Example: a file with 200000 houses and a server with 200000 is reused, while a
    // missing database (-1) forces a copy.
    if (wanted > 0 && serverHouses(OfficeDatabase) == wanted) {
        prepared = 1;
        return true;
    }
    std::printf("Copying the office onto the server (about a minute)...\n");
    std::fflush(stdout);
    // Dropping first removes a stale or partly copied database. template0 with UTF8 fixes the
    // encoding whatever template1 holds. If any step fails, prepared stays 0.
    if (!dropServerDatabase(OfficeDatabase)
        || !adminExec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(OfficeDatabase))
        || !copyOffice(file))
        return false;
    prepared = 1;
    return true;
}

bool cloneBenchServer(const QString &database)
{
    // PostgreSQL refuses a template database while other sessions are connected to it, so no
    // connection to the office copy may be open when this runs.
    return prepareBenchServer() && dropServerDatabase(database)
           && adminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(database, OfficeDatabase));
}

bool dropServerDatabase(const QString &database)
{
    // IF EXISTS lets dropping a missing database succeed. FORCE ends other sessions on it, so a
    // connection left open by an earlier benchmark does not block the drop.
    return adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
}

bool openBenchServer(Quellon::Database &db, const QString &database)
{
    // Only the office database is prepared here. Any other name, such as a clone, is opened as it
    // stands.
    if (database == OfficeDatabase && !prepareBenchServer())
        return false;
    const auto status = db.openServer(benchServerAddress(database), qEnvironmentVariable("PGPASSWORD"), false);
    if (!status.ok())
        std::fprintf(stderr, "Cannot open the server's database %s: %s\n", qPrintable(database),
                     qPrintable(status.message));
    return status.ok();
}

} // namespace QuellonBench
