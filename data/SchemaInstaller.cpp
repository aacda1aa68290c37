#include "SchemaInstaller.h"

#include "SqlScript.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QUuid>

namespace Quellon {

namespace {
struct Step
{
    int version;
    QStringList scripts;
};

// One entry per schema version; later versions append, never edit, a step.
// Each engine has its own copy of every script under the same number, so a
// version means the same tables on both.
const QList<Step> &steps()
{
    static const QList<Step> all = {
        {1, {QStringLiteral("001_schema.sql"), QStringLiteral("002_seed.sql")}},
        {2, {QStringLiteral("003_grid_layouts.sql")}},
        {3, {QStringLiteral("004_list_indexes.sql")}},
        {4, {QStringLiteral("005_lookup_indexes.sql")}},
        {5, {QStringLiteral("006_match_columns.sql")}},
        {6, {QStringLiteral("007_layout_captions.sql")}},
        {7, {QStringLiteral("008_case_insensitive_names.sql")}},
        {8, {QStringLiteral("009_trigram_indexes.sql")}},
        {9, {QStringLiteral("010_match_pairs_unique.sql")}},
        {10, {QStringLiteral("011_covering_list_indexes.sql")}},
        {11, {QStringLiteral("012_summary_indexes.sql")}},
        {12, {QStringLiteral("013_import_mappings.sql")}},
        {13, {QStringLiteral("014_report_templates.sql")}},
        {14, {QStringLiteral("015_source_links.sql")}},
    };
    return all;
}

// The key of the advisory lock that keeps the server's set-up to one
// program at a time ("Quellon" in ASCII).
constexpr qint64 SetupLockKey = 0x517565'6C6C6F6E;

bool isPostgres(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QPSQL");
}

QString scriptResource(const QSqlDatabase &db, const QString &script)
{
    return (isPostgres(db) ? QStringLiteral(":/sql/postgresql/") : QStringLiteral(":/sql/sqlite/")) + script;
}

// Asking the catalogue rather than reading the table keeps a failed read
// from aborting a transaction the caller may have open. The name is the
// folded, lower-case one the catalogue holds.
bool postgresTableExists(QSqlDatabase db, const QString &table, bool *exists)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT count(*) FROM information_schema.tables"
                             " WHERE table_schema = current_schema() AND table_name = ?"));
    q.addBindValue(table);
    if (!q.exec() || !q.next())
        return false;
    *exists = q.value(0).toInt() > 0;
    return true;
}

// PostgreSQL has no user_version: the version lives in a one-row table of
// its own, written in each step's transaction. Without that table the
// installer has not touched the database yet.
int postgresStoredVersion(QSqlDatabase db)
{
    bool exists = false;
    if (!postgresTableExists(db, QStringLiteral("schema_version"), &exists))
        return -1;
    if (!exists)
        return 0;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT max(version) FROM schema_version")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

bool storeVersion(QSqlDatabase db, int previous, int version, QString *error)
{
    QSqlQuery q(db);
    bool ok = true;
    if (isPostgres(db)) {
        if (previous == 0)
            ok = q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"));
        ok = ok && q.exec(QStringLiteral("DELETE FROM schema_version"));
        if (ok) {
            q.prepare(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"));
            q.addBindValue(version);
            ok = q.exec();
        }
    } else {
        ok = q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
    }
    if (!ok && error)
        *error = q.lastError().text();
    q.finish();
    return ok;
}

// SQLite has no ADD COLUMN IF NOT EXISTS. A step may meet a column it adds
// in a database a tool set back to an earlier version (or a copy of one):
// the column is left as it is, as PostgreSQL's scripts say outright.
bool addsColumnPresent(const QSqlDatabase &db, const QString &statement)
{
    if (isPostgres(db))
        return false;
    static const QRegularExpression addColumn(QStringLiteral("^\\s*ALTER\\s+TABLE\\s+(\\w+)\\s+ADD\\s+COLUMN\\s+(\\w+)\\s"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = addColumn.match(statement);
    return m.hasMatch() && db.record(m.captured(1)).indexOf(m.captured(2)) >= 0;
}

bool runScript(QSqlDatabase db, const QString &resource, QString *error)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("script %1 missing from the program").arg(resource);
        return false;
    }
    const QString text = QString::fromUtf8(file.readAll());
    QSqlQuery q(db);
    for (const QString &statement : splitSqlScript(text)) {
        if (addsColumnPresent(db, statement))
            continue;
        if (!q.exec(statement)) {
            if (error)
                *error = q.lastError().text() + QStringLiteral("\n") + statement.left(200);
            return false;
        }
    }
    return true;
}
} // namespace

int SchemaInstaller::currentVersion()
{
    return steps().constLast().version;
}

int SchemaInstaller::storedVersion(QSqlDatabase db)
{
    if (isPostgres(db))
        return postgresStoredVersion(db);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

bool SchemaInstaller::looksLikeQuellonDatabase(QSqlDatabase db)
{
    if (isPostgres(db)) {
        bool exists = false;
        return postgresTableExists(db, QStringLiteral("operlist"), &exists) && exists;
    }
    QSqlQuery q(db);
    return q.exec(QStringLiteral("select count(*) from OperList")) && q.next();
}

bool SchemaInstaller::isEmptyDatabase(QSqlDatabase db)
{
    QSqlQuery q(db);
    const QString sql = isPostgres(db) ? QStringLiteral("SELECT count(*) FROM information_schema.tables"
                                                        " WHERE table_schema = current_schema()")
                                       : QStringLiteral("select count(*) from sqlite_master");
    return q.exec(sql) && q.next() && q.value(0).toInt() == 0;
}

bool SchemaInstaller::upgrade(QSqlDatabase db, QString *error)
{
    return runSteps(db, true, error);
}

bool SchemaInstaller::upgradeInTransaction(QSqlDatabase db, QString *error)
{
    return runSteps(db, false, error);
}

const QList<SchemaInstaller::Table> &SchemaInstaller::currentStructure()
{
    static const QList<Table> structure = [] {
        QList<Table> tables;
        const QString name = QStringLiteral("quellon-reference-schema-") + QUuid::createUuid().toString(QUuid::Id128);
        {
            QSqlDatabase memory = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            memory.setDatabaseName(QStringLiteral(":memory:"));
            QString error;
            if (memory.open() && upgrade(memory, &error)) {
                // The engine's own tables are not the program's.
                QStringList names = memory.tables();
                names.removeIf([](const QString &table) { return table.startsWith(QLatin1String("sqlite")); });
                names.sort();
                for (const QString &table : std::as_const(names)) {
                    const QSqlRecord columns = memory.record(table);
                    QStringList fields;
                    for (int i = 0; i < columns.count(); ++i)
                        fields << columns.fieldName(i);
                    tables.append({table, fields});
                }
            } else {
                qWarning().noquote() << "building the reference schema failed:" << error << memory.lastError().text();
            }
            memory.close();
        }
        QSqlDatabase::removeDatabase(name);
        return tables;
    }();
    return structure;
}

QStringList SchemaInstaller::missingStructure(QSqlDatabase db)
{
    QStringList missing;
    const QStringList present = db.tables();
    for (const auto &[table, columns] : currentStructure()) {
        if (!present.contains(table, Qt::CaseInsensitive)) {
            missing << table;
            continue;
        }
        const QSqlRecord have = db.record(table);
        for (const QString &column : columns) {
            if (have.indexOf(column) < 0)
                missing << table + QLatin1Char('.') + column;
        }
    }
    return missing;
}

bool SchemaInstaller::runSteps(QSqlDatabase db, bool ownTransactions, QString *error)
{
    int version = storedVersion(db);
    if (version < 0) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    for (const Step &step : steps()) {
        if (step.version <= version)
            continue;
        if (ownTransactions && !db.transaction()) {
            if (error)
                *error = db.lastError().text();
            return false;
        }
        // Workstations of an office may meet a new server at the same
        // moment: one sets each step up while the others wait, and finds
        // the step done when its turn comes.
        if (isPostgres(db)) {
            QSqlQuery lock(db);
            int now = -1;
            if (!lock.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(SetupLockKey))
                || (now = postgresStoredVersion(db)) < 0) {
                if (error)
                    *error = lock.lastError().text();
                if (ownTransactions)
                    db.rollback();
                return false;
            }
            if (now >= step.version) {
                lock.finish();
                if (ownTransactions)
                    db.commit();
                version = now;
                continue;
            }
        }
        bool ok = true;
        for (const QString &script : step.scripts) {
            if (!runScript(db, scriptResource(db, script), error)) {
                ok = false;
                break;
            }
        }
        if (ok && !storeVersion(db, version, step.version, error))
            ok = false;
        if (!ownTransactions) {
            if (!ok)
                return false;
        } else if (!ok || !db.commit()) {
            if (ok && error)
                *error = db.lastError().text();
            db.rollback();
            return false;
        }
        version = step.version;
    }
    return true;
}

} // namespace Quellon
