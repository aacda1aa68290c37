#pragma once

#include <QSqlDatabase>
#include <QList>
#include <QString>
#include <QStringList>

namespace Quellon {

// Creates the tables and seed rows of a new database and brings an older one
// up to the current schema version. The connection's driver picks the
// scripts: SQLite (QSQLITE) keeps the version in PRAGMA user_version,
// PostgreSQL (QPSQL) in the one-row table schema_version, created with the
// first step. Each step runs in one transaction, DDL included on both
// engines: a failure leaves the database at its previous version.
class SchemaInstaller
{
public:
    static int currentVersion();

    // The version stored in the database; -1 when it cannot be read.
    static int storedVersion(QSqlDatabase db);

    // True when the database holds the program's tables (any version).
    static bool looksLikeQuellonDatabase(QSqlDatabase db);

    // True when the database holds no tables at all: a new one the program
    // may set up. False also when it cannot be read.
    static bool isEmptyDatabase(QSqlDatabase db);

    // Runs every step above the stored version. An empty database gets the
    // whole schema and its seed rows. *error receives the engine's text and
    // the statement that failed: for the log, never for a message.
    static bool upgrade(QSqlDatabase db, QString *error = nullptr);
    // The same steps inside the caller's open transaction, committing
    // nothing: the schema stands or falls with the caller's own work (a
    // database filled with copied rows). On SQLite the caller's transaction
    // must be the only one on the file.
    static bool upgradeInTransaction(QSqlDatabase db, QString *error = nullptr);

    // The tables and columns the current schema has and db lacks, as
    // "table" or "table.column", compared with a database the current steps
    // build in memory. A database whose version says it is up to date may
    // still have lost a column to a tool or a damaged copy; every list and
    // window would then fail, so a file to be restored is checked first.
    static QStringList missingStructure(QSqlDatabase db);

    // The tables of the current schema, by name, each with its columns, as
    // the current steps build them (once, in memory).
    struct Table
    {
        QString name;
        QStringList columns;
    };
    static const QList<Table> &currentStructure();

private:
    static bool runSteps(QSqlDatabase db, bool ownTransactions, QString *error);
};

} // namespace Quellon
