/*
 * Installs the program's schema on a scratch PostgreSQL database and compares it with a fresh
 * in-memory SQLite database built by the same installer. initTestCase skips when there is no
 * driver or server, creates the database through an admin connection and upgrades both; every test
 * then reaches them by connection name through pg() and lite(). cleanupTestCase closes and removes
 * those connections before dropping the scratch databases through the admin one. Some tests make
 * further databases of their own (the _b and _c suffixes), to check that a failed install leaves
 * nothing behind and that simultaneous installs meet once.
 */
#include "SchemaInstaller.h"
#include "SqlDialect.h"
#include "TestMain.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace Quellon;

// The schema on PostgreSQL must be the schema on SQLite: the same tables,
// columns and seed rows, so that one set of statements serves both. The
// server comes from libpq's environment (PGHOST, PGPORT, PGUSER, PGPASSWORD,
// PGDATABASE); each run installs into a database of its own, dropped at the
// end, and compares it with a new SQLite database made by the same installer.
class TestPgSchema : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void versionIsCurrent();
    void tablesAndColumnsMatchSqlite();
    void indexesMatchSqlite();
    void containsSearchTakesTrigramIndexFromThreeCharacters_data();
    void containsSearchTakesTrigramIndexFromThreeCharacters();
    void seedRowCountsMatchSqlite();
    void seedContentMatchesSqlite_data();
    void seedContentMatchesSqlite();
    void secondUpgradeChangesNothing();
    void valuesRoundTrip();
    void textLongerThanItsColumnIsRefused();
    void failedStepLeavesNothingBehind();
    void workstationsSettingUpAtOnceMeetOnce();

private:
    // The false argument only looks the connection up and never opens it; both connections are
    // opened once in initTestCase and stay open until cleanup.
    QSqlDatabase pg() const { return QSqlDatabase::database(m_pgName, false); }
    QSqlDatabase lite() const { return QSqlDatabase::database(m_liteName, false); }

    // Tables of the program, lower-cased: the engines' own tables and the
    // installer's version bookkeeping left out.
    static QStringList programTables(const QSqlDatabase &db);
    // Field names are lower-cased and sorted, so differing case or order between the two engines'
    // catalogues does not count as a difference.
    static QStringList columns(const QSqlDatabase &db, const QString &table);
    // Each value becomes text, with NULL shown as a marker; on failure *error is set and the list
    // is empty, while on success *error is left as it was, so callers pass an empty string.
    static QList<QStringList> rows(QSqlDatabase db, const QString &sql, QString *error);

    // Connection to libpq's default database, used to create and drop the scratch databases; a
    // database cannot be created or dropped from a connection to itself.
    QString m_adminName;
    QString m_pgName;
    QString m_liteName;
    // Scratch database name, e.g. quellon_pgschema_4711 for process id 4711.
    QString m_database;
    // Set only once CREATE DATABASE has succeeded, so cleanup drops nothing that this run did not
    // make.
    bool m_created = false;
    // Set by failedStepLeavesNothingBehind, so cleanup also drops the _b database.
    bool m_secondCreated = false;
};

void TestPgSchema::initTestCase()
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        QSKIP("Qt's PostgreSQL driver (QPSQL) is not installed");
    if (qEnvironmentVariableIsEmpty("PGHOST"))
        QSKIP("no PostgreSQL server given: set PGHOST (and PGPORT, PGUSER, PGPASSWORD, PGDATABASE as needed), "
              "e.g. run the test under pg_virtualenv");

    // Empty connection options leave every one to libpq's environment.
    m_adminName = QStringLiteral("pgschema-admin");
    {
        // No database name is set, so PGDATABASE or libpq's default picks the one the admin
        // connection opens.
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_adminName);
        if (!admin.open())
            QSKIP(qPrintable(QStringLiteral("no PostgreSQL server reachable through PGHOST=%1: %2")
                                 .arg(qEnvironmentVariable("PGHOST"), admin.lastError().text())));
        // The process id keeps concurrent runs against one server apart; a leftover database of
        // the same name is dropped first.
        m_database = QStringLiteral("quellon_pgschema_%1").arg(QCoreApplication::applicationPid());
        QSqlQuery q(admin);
        // A database name is an identifier: it cannot be bound, and this one
        // is made here from digits only.
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_database));
        // template0 lets the UTF8 encoding be chosen whatever template1 uses, so the Chinese text
        // in later tests is stored as is.
        if (!q.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(m_database)))
            QSKIP(qPrintable(QStringLiteral("the server refuses a scratch database for the test: %1")
                                 .arg(q.lastError().text())));
        m_created = true;
    }

    m_pgName = QStringLiteral("pgschema-pg");
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_pgName);
    db.setDatabaseName(m_database);
    QVERIFY2(db.open(), qPrintable(db.lastError().text()));

    // An empty database: not the program's, at version 0.
    QCOMPARE(SchemaInstaller::storedVersion(db), 0);
    QVERIFY(!SchemaInstaller::looksLikeQuellonDatabase(db));
    QString error;
    // Upgrade on an empty database installs every step from version 0 up to the current one.
    QVERIFY2(SchemaInstaller::upgrade(db, &error), qPrintable(error));

    m_liteName = QStringLiteral("pgschema-lite");
    QSqlDatabase lite = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_liteName);
    // An in-memory database lives only as long as its connection, so each run gets a fresh
    // reference schema.
    lite.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(lite.open());
    QVERIFY2(SchemaInstaller::upgrade(lite, &error), qPrintable(error));
}

void TestPgSchema::cleanupTestCase()
{
    // Connections to the scratch database must be gone before it is dropped, because PostgreSQL
    // refuses to drop a database that has open sessions.
    if (!m_pgName.isEmpty()) {
        pg().close();
        QSqlDatabase::removeDatabase(m_pgName);
    }
    if (!m_liteName.isEmpty()) {
        lite().close();
        QSqlDatabase::removeDatabase(m_liteName);
    }
    if (m_adminName.isEmpty())
        return;
    {
        QSqlDatabase admin = QSqlDatabase::database(m_adminName, false);
        if (m_created) {
            QSqlQuery q(admin);
            if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_database)))
                qWarning("scratch database %s left behind: %s", qPrintable(m_database),
                         qPrintable(q.lastError().text()));
            if (m_secondCreated && !q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1_b").arg(m_database)))
                qWarning("scratch database %s_b left behind: %s", qPrintable(m_database),
                         qPrintable(q.lastError().text()));
        }
        admin.close();
    }
    QSqlDatabase::removeDatabase(m_adminName);
}

QStringList TestPgSchema::programTables(const QSqlDatabase &db)
{
    QStringList names;
    for (const QString &table : db.tables(QSql::Tables)) {
        const QString name = table.toLower();
        // sqlite_ tables belong to the engine and schema_version to the installer; neither is part
        // of the program's schema being compared.
        if (name.startsWith(QLatin1String("sqlite_")) || name == QLatin1String("schema_version"))
            continue;
        names.append(name);
    }
    names.sort();
    return names;
}

QStringList TestPgSchema::columns(const QSqlDatabase &db, const QString &table)
{
    const QSqlRecord record = db.record(table);
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i).toLower());
    names.sort();
    return names;
}

QList<QStringList> TestPgSchema::rows(QSqlDatabase db, const QString &sql, QString *error)
{
    QList<QStringList> out;
    QSqlQuery q(db);
    // HighPrecision hands numeric values over as the driver's text rather than as doubles, so
    // decimals compare exactly across engines.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.exec(sql)) {
        *error = q.lastError().text();
        return out;
    }
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row.append(q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        out.append(row);
    }
    return out;
}

void TestPgSchema::versionIsCurrent()
{
    QCOMPARE(SchemaInstaller::storedVersion(pg()), SchemaInstaller::currentVersion());
    QVERIFY(SchemaInstaller::looksLikeQuellonDatabase(pg()));
}

void TestPgSchema::tablesAndColumnsMatchSqlite()
{
    const QStringList expected = programTables(lite());
    // A known table must be there, so two empty lists cannot pass as equal.
    QVERIFY(expected.contains(QStringLiteral("house")));
    QCOMPARE(programTables(pg()), expected);
    for (const QString &table : expected) {
        const QStringList want = columns(lite(), table);
        const QStringList got = columns(pg(), table);
        // An empty record would mean the table lookup failed on SQLite, which would otherwise pass
        // unnoticed if it failed on both.
        QVERIFY2(!want.isEmpty(), qPrintable(table));
        QVERIFY2(got == want, qPrintable(QStringLiteral("%1: PostgreSQL has %2, SQLite %3")
                                             .arg(table, got.join(u','), want.join(u','))));
    }
}

void TestPgSchema::indexesMatchSqlite()
{
    // The program's indexes by name and uniqueness; the keys' own indexes
    // (sqlite_autoindex_*, *_pkey) differ by engine and are left out.
    QString error;
    // SQLite lists each index with its table and a 0/1 unique flag, with names lower-cased to
    // match PostgreSQL's folded ones.
    const QList<QStringList> want = rows(
        lite(),
        QStringLiteral("SELECT lower(m.name), lower(m.tbl_name), i.\"unique\" FROM sqlite_master m"
                       " JOIN pragma_index_list(m.tbl_name) i ON i.name = m.name"
                       " WHERE m.type = 'index' AND m.name NOT LIKE 'sqlite%' ORDER BY 1"),
        &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Indexes in the current schema only, primary keys left out, sorted in C collation so the byte
    // order matches SQLite's ORDER BY.
    const QList<QStringList> got = rows(
        pg(),
        QStringLiteral("SELECT c.relname, t.relname, CASE WHEN x.indisunique THEN 1 ELSE 0 END FROM pg_index x"
                       " JOIN pg_class c ON c.oid = x.indexrelid JOIN pg_class t ON t.oid = x.indrelid"
                       " WHERE t.relnamespace = current_schema()::regnamespace AND NOT x.indisprimary ORDER BY c.relname COLLATE \"C\""),
        &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // More than twenty indexes expected, so a broken query returning few or no rows cannot match
    // by accident.
    QVERIFY(want.size() > 20);
    // The server's trigram indexes serve its contains-searches; the file's
    // engine has no such index. Each must be there, the rest must match.
    const QStringList serverOnly{QStringLiteral("ix_house_address_trgm"), QStringLiteral("ix_house_name_trgm")};
    QList<QStringList> shared;
    QStringList foundServerOnly;
    for (const QStringList &index : got) {
        if (serverOnly.contains(index.value(0)))
            foundServerOnly << index.value(0);
        else
            shared << index;
    }
    // Both trigram indexes must appear, and in this order, since got is sorted by name.
    QCOMPARE(foundServerOnly, serverOnly);
    QCOMPARE(shared, want);
}

void TestPgSchema::containsSearchTakesTrigramIndexFromThreeCharacters_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("index"); // the index the plan must name, or empty for none
    QTest::addColumn<int>("found");
    // Each row searches the one row inserted by the test; three or more typed characters make a
    // trigram, so only those rows expect a trigram index in the plan.
    QTest::newRow("address, three characters") << "F_FYaddress" << "中山路" << "ix_house_address_trgm" << 1;
    QTest::newRow("address, two characters") << "F_FYaddress" << "中山" << QString() << 1;
    QTest::newRow("address, one character") << "F_FYaddress" << "路" << QString() << 1;
    QTest::newRow("name, four characters") << "F_name" << "金色雅苑" << "ix_house_name_trgm" << 1;
    // "b" finds the upper-case B in the inserted name, so the search must ignore case.
    QTest::newRow("name, one Latin letter, other case") << "F_name" << "b" << QString() << 1;
    // The index is used, but the fragment is absent, so no row is found.
    QTest::newRow("name, not there") << "F_name" << "雅苑C" << "ix_house_name_trgm" << 0;
    // F_jzMianji has no trigram index, and "8" occurs in the inserted "88".
    QTest::newRow("column without an index, short") << "F_jzMianji" << "8" << QString() << 1;
}

void TestPgSchema::containsSearchTakesTrigramIndexFromThreeCharacters()
{
    // A fragment shorter than a trigram must not make the server read the
    // whole trigram index (slower than the table); a longer one must use it.
    // With sequential scans priced out, the planner takes any index that can
    // serve the condition at all.
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, index);
    QFETCH(int, found);
    const SqlFragment condition = SqlDialect(SqlDialect::PostgreSQL).containsTyped(column, typed);
    // The condition must carry exactly one bound value, the pattern, which is bound below by
    // constFirst.
    QCOMPARE(condition.values().size(), 1);
    const QString sql = QStringLiteral("SELECT F_ID FROM House WHERE ") + condition.sql();
    QSqlQuery q(pg());
    QVERIFY(pg().transaction());
    // The guard rolls back the inserted row and the SET LOCAL settings on every exit, including a
    // failed check that returns early.
    const auto rollback = qScopeGuard([this] { pg().rollback(); });
    QVERIFY2(q.exec(QStringLiteral("INSERT INTO House (F_code, F_name, F_FYaddress, F_jzMianji) VALUES"
                                   " ('00000001', '金色雅苑B座', '中山路5号', '88')")),
             qPrintable(q.lastError().text()));
    // SET LOCAL lasts only until the end of the transaction, which the guard rolls back.
    QVERIFY(q.exec(QStringLiteral("SET LOCAL enable_seqscan = off")));
    // The list's own index carries the address and the name for the short
    // fragments; on a table of one row, reading it alone would win every plan.
    QVERIFY(q.exec(QStringLiteral("SET LOCAL enable_indexonlyscan = off")));
    // The driver prepares every statement with bound values, and the server
    // prepares no EXPLAIN: the plan reads the pattern from a setting of the
    // transaction instead, which the planner treats as a value known when the
    // statement runs, as it does a bound one.
    QVERIFY(q.prepare(QStringLiteral("SELECT set_config('quellon.probe', ?, true)")));
    // The true third argument of set_config makes the setting local to the transaction.
    q.addBindValue(condition.values().constFirst());
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QString explained = sql;
    // Each placeholder is swapped for a read of the setting, so EXPLAIN runs as plain text without
    // a bound value.
    explained.replace(QLatin1Char('?'), QStringLiteral("current_setting('quellon.probe')"));
    QVERIFY2(q.exec(QStringLiteral("EXPLAIN ") + explained), qPrintable(q.lastError().text()));
    QString plan;
    while (q.next())
        plan += q.value(0).toString() + QLatin1Char('\n');
    // Any index whose name contains _trgm counts as a trigram index.
    const bool trigramIndex = plan.contains(QLatin1String("_trgm"));
    // A row with no index named may show no trigram index at all; otherwise the plan must name
    // that exact index.
    QVERIFY2(index.isEmpty() ? !trigramIndex : plan.contains(index), qPrintable(plan));
    // The same condition is then run with the real bound value to count matching rows.
    QVERIFY(q.prepare(sql));
    q.addBindValue(condition.values().constFirst());
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    int rows = 0;
    while (q.next())
        ++rows;
    QCOMPARE(rows, found);
}

void TestPgSchema::seedRowCountsMatchSqlite()
{
    const QStringList tables = programTables(lite());
    int seeded = 0;
    for (const QString &table : tables) {
        // Names from SQLite's own catalogue of the tables just installed.
        const QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(table);
        QString error;
        const QList<QStringList> want = rows(lite(), sql, &error);
        // Both calls write to the same error, so a failure on either engine leaves it set.
        const QList<QStringList> got = rows(pg(), sql, &error);
        QVERIFY2(error.isEmpty(), qPrintable(table + QStringLiteral(": ") + error));
        QVERIFY2(got == want, qPrintable(QStringLiteral("%1: %2 rows on PostgreSQL, %3 on SQLite")
                                             .arg(table, got.value(0).value(0), want.value(0).value(0))));
        // The SQLite counts are summed; more than 500 seed rows proves that seeding ran at all.
        seeded += want.value(0).value(0).toInt();
    }
    QVERIFY(seeded > 500);
}

void TestPgSchema::seedContentMatchesSqlite_data()
{
    // Yes/no columns read through CASE, which both engines take for a
    // BOOLEAN and for SQLite's 0/1 alike.
    QTest::addColumn<QString>("sql");
    // Rows in ORDER BY F_ID, so ids and order must agree across engines, not only the values.
    QTest::newRow("grid layouts after the caption fix")
        << "SELECT F_name, F_fieldname, F_Order, F_caption, F_width, CASE WHEN F_readonly THEN 1 ELSE 0 END,"
           " CASE WHEN F_visible THEN 1 ELSE 0 END, F_alignMent, F_displayFormat, F_footerValue, F_footerType"
           " FROM cfg_grid ORDER BY F_ID";
    QTest::newRow("permission catalogue")
        << "SELECT F_name, F_code, CASE WHEN F_flag THEN 1 ELSE 0 END FROM Limits ORDER BY F_code";
    QTest::newRow("built-in operator")
        << "SELECT F_ID, F_Name, F_PassWord, F_Mem, CASE WHEN F_Flag THEN 1 ELSE 0 END,"
           " CASE WHEN F_xtFlag THEN 1 ELSE 0 END, F_empFlag, F_empQX FROM OperList";
    QTest::newRow("settings in key order") << "SELECT F_ID, F_Value FROM KeyValue ORDER BY F_ID";
    QTest::newRow("code lists") << "SELECT F_ID, F_type, F_Name FROM t_code ORDER BY F_ID";
    QTest::newRow("company row") << "SELECT F_Code, F_Name, F_BakPath FROM SysInfo";
}

void TestPgSchema::seedContentMatchesSqlite()
{
    QFETCH(QString, sql);
    QString error;
    const QList<QStringList> want = rows(lite(), sql, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QList<QStringList> got = rows(pg(), sql, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // At least one row is required, so two empty results cannot match.
    QVERIFY(!want.isEmpty());
    QCOMPARE(got, want);
}

void TestPgSchema::secondUpgradeChangesNothing()
{
    // The count catches duplicated seed rows, and the largest id catches rows inserted again under
    // new ids.
    const QString sql = QStringLiteral("SELECT count(*), max(F_ID) FROM cfg_grid");
    QString error;
    const QList<QStringList> before = rows(pg(), sql, &error);
    QVERIFY2(SchemaInstaller::upgrade(pg(), &error), qPrintable(error));
    QCOMPARE(rows(pg(), sql, &error), before);
    QCOMPARE(SchemaInstaller::storedVersion(pg()), SchemaInstaller::currentVersion());
    // One version row, however often the installer runs.
    QCOMPARE(rows(pg(), QStringLiteral("SELECT count(*) FROM schema_version"), &error),
             QList<QStringList>{{QStringLiteral("1")}});
}

void TestPgSchema::valuesRoundTrip()
{
    // 255 characters, a width the next test shows is counted in characters.
    const QString name = QString(255, QChar(0x623F)); // 房
    const QDate date(2024, 2, 29);
    const QDateTime moment(QDate(2024, 12, 31), QTime(23, 59, 58));
    // A random 1 MiB blob, with NUL, quote and backslash forced at the start: the bytes that would
    // break if they were passed as text.
    QByteArray picture(1024 * 1024, Qt::Uninitialized);
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = char(QRandomGenerator::global()->bounded(256));
    picture[0] = '\0';
    picture[1] = '\'';
    picture[2] = '\\';

    QSqlDatabase db = pg();
    QSqlQuery q(db);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO House (F_mainID, F_name, F_RQ1, F_RQ2, F_editDate, F_salePrice, F_zuPrice)"
                                     " VALUES (?, ?, ?, ?, ?, ?, ?)")));
    q.addBindValue(900001);
    q.addBindValue(name);
    q.addBindValue(SqlDialect::dateValue(date));
    // F_RQ2 receives the dialect's empty date, which must read back unchanged.
    q.addBindValue(SqlDialect::dateValue(SqlDialect::emptyDate()));
    q.addBindValue(SqlDialect::dateTimeValue(moment));
    q.addBindValue(12345.67);
    // As a double this is 0.30000000000000004; it is expected back as "0.30", so the column keeps
    // two decimal places.
    q.addBindValue(0.1 + 0.2);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO t_imageREC (F_mainID, F_FileName, F_SETimage) VALUES (?, ?, ?)")));
    q.addBindValue(900001);
    q.addBindValue(QStringLiteral("门厅.jpg"));
    q.addBindValue(picture);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));

    QVERIFY(q.exec(QStringLiteral("SELECT F_ID, F_name, F_RQ1, F_RQ2, F_editDate, F_salePrice, F_zuPrice"
                                  " FROM House WHERE F_mainID = 900001")));
    QVERIFY(q.next());
    // F_ID is not inserted; the server must have assigned it.
    QVERIFY(q.value(0).toInt() > 0);
    QCOMPARE(q.value(1).toString(), name);
    QCOMPARE(q.value(2).toDate(), date);
    QCOMPARE(q.value(3).toDate(), SqlDialect::emptyDate());
    QCOMPARE(q.value(4).toDateTime(), moment);
    QCOMPARE(q.value(5).toString(), QStringLiteral("12345.67"));
    QCOMPARE(q.value(6).toString(), QStringLiteral("0.30"));

    QVERIFY(q.exec(QStringLiteral("SELECT F_SETimage, F_FileName FROM t_imageREC WHERE F_mainID = 900001")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toByteArray().size(), picture.size());
    QVERIFY(q.value(0).toByteArray() == picture);
    QCOMPARE(q.value(1).toString(), QStringLiteral("门厅.jpg"));

    // The test rows are removed, so House and t_imageREC are left as they were.
    QVERIFY(q.exec(QStringLiteral("DELETE FROM t_imageREC WHERE F_mainID = 900001")));
    QVERIFY(q.exec(QStringLiteral("DELETE FROM House WHERE F_mainID = 900001")));
}

void TestPgSchema::textLongerThanItsColumnIsRefused()
{
    // Widths count characters, not bytes: 255 Chinese characters fit (see
    // above), one more does not.
    QSqlQuery q(pg());
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO House (F_mainID, F_name) VALUES (?, ?)")));
    q.addBindValue(900002);
    // 256 characters, one more than fits.
    q.addBindValue(QString(256, QChar(0x623F)));
    QVERIFY(!q.exec());
}

void TestPgSchema::failedStepLeavesNothingBehind()
{
    // A table already there under one of the program's names makes the
    // first step fail halfway, after House and Client were created.
    {
        // The admin connection creates the second database, which cleanupTestCase drops once
        // m_secondCreated is set.
        QSqlQuery q(QSqlDatabase::database(m_adminName, false));
        QVERIFY2(q.exec(QStringLiteral("CREATE DATABASE %1_b ENCODING 'UTF8' TEMPLATE template0").arg(m_database)),
                 qPrintable(q.lastError().text()));
        m_secondCreated = true;
    }
    const QString name = QStringLiteral("pgschema-b");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setDatabaseName(m_database + QStringLiteral("_b"));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        // A table that already exists under one of the program's names makes the installer's first
        // step fail.
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE LogRec (note TEXT)")));
        QString error;
        QVERIFY(!SchemaInstaller::upgrade(db, &error));
        // The error must name the table that is in the way.
        QVERIFY2(error.contains(QLatin1String("logrec"), Qt::CaseInsensitive), qPrintable(error));

        // Version 0 and an unrecognised database show that the whole first step was undone.
        QCOMPARE(SchemaInstaller::storedVersion(db), 0);
        QVERIFY(!SchemaInstaller::looksLikeQuellonDatabase(db));
        const QStringList left = db.tables(QSql::Tables);
        // PostgreSQL folds the unquoted name LogRec to lower case, and it is the only table left.
        QCOMPARE(left, QStringList{QStringLiteral("logrec")});
        // The connection is usable again: nothing of the failed step holds it.
        QVERIFY2(q.exec(QStringLiteral("SELECT count(*) FROM LogRec")), qPrintable(q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void TestPgSchema::workstationsSettingUpAtOnceMeetOnce()
{
    // Four workstations start on a new, empty server database together.
    const QString database = m_database + QStringLiteral("_c");
    {
        QSqlQuery q(QSqlDatabase::database(m_adminName, false));
        QVERIFY2(q.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(database)),
                 qPrintable(q.lastError().text()));
    }
    // The guard drops the _c database on every exit, which comes after all threads have been
    // joined.
    const auto dropScratch = qScopeGuard([this, database] {
        QSqlQuery q(QSqlDatabase::database(m_adminName, false));
        if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database)))
            qWarning("scratch database %s left behind: %s", qPrintable(database), qPrintable(q.lastError().text()));
    });
    constexpr int Workstations = 4;
    // Counts threads that have opened their connection or failed to; it acts as a starting line
    // for the upgrades.
    std::atomic<int> ready{0};
    // Each thread writes only its own slot; the slots are read only after join.
    std::vector<QString> errors(Workstations);
    std::vector<bool> done(Workstations, false);
    std::vector<std::thread> threads;
    for (int i = 0; i < Workstations; ++i) {
        threads.emplace_back([&, i] {
            const QString name = QStringLiteral("pgschema-ws%1").arg(i);
            {
                // Each thread makes and uses its own named connection, because a Qt connection may
                // be used only in the thread that created it.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
                db.setDatabaseName(database);
                if (!db.open()) {
                    errors[i] = db.lastError().text();
                    // A thread that fails to open still counts as ready, or the others would wait
                    // forever.
                    ++ready;
                } else {
                    ++ready;
                    // Spins until all four are connected, so the upgrades start as close to
                    // together as possible.
                    while (ready.load() < Workstations)
                        std::this_thread::yield();
                    done[i] = SchemaInstaller::upgrade(db, &errors[i]);
                    db.close();
                }
            }
            // Removal comes after db has gone out of scope, so no handle to the connection is
            // still alive.
            QSqlDatabase::removeDatabase(name);
        });
    }
    for (std::thread &t : threads)
        t.join();
    for (int i = 0; i < Workstations; ++i)
        QVERIFY2(done[i], qPrintable(errors[i]));
    const QString name = QStringLiteral("pgschema-c");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setDatabaseName(database);
        QVERIFY(db.open());
        QCOMPARE(SchemaInstaller::storedVersion(db), SchemaInstaller::currentVersion());
        // The seed rows went in once.
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM OperList")) && q.next());
        // A single built-in operator row shows the seed rows were inserted once, not four times.
        QCOMPARE(q.value(0).toInt(), 1);
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM schema_version")) && q.next());
        // One version row, however many installers ran.
        QCOMPARE(q.value(0).toInt(), 1);
        // finish releases the query's result before the connection is closed.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QUELLON_GUILESS_TEST_MAIN(TestPgSchema)
#include "tst_pgschema.moc"
