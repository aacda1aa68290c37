/*
 * Holds the program's single named Qt SQL connection, to a SQLite file (created when asked, held
 * for one computer in a network folder, checked and upgraded before use) or to a PostgreSQL
 * server. Every reporting helper goes through run(), which bounds the statement's time, tries once
 * more on a new server connection outside a transaction, and then reports the failure.
 * Transactions nest as savepoints counted by m_txDepth. Announced changes wait in m_heldChanges
 * until the outermost commit and are cut back on rollback using m_heldAtDepth. execute,
 * deleteById, firstValue and readList share the forward-only m_scratch, and run() finishes it
 * first, so a result must be read before the next of them runs.
 */
#include "Database.h"

#include "FileMover.h"
#include "Messages.h"
#include "PostgresServer.h"
#include "SchemaInstaller.h"
#include "SqliteFile.h"
#include "StatementDeadline.h"
#include "WorkstationLock.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QUuid>

namespace Quellon {

namespace {
// Fixed texts passed to run() as failureMessage; reportError() puts the explained reason on a line
// below them.
const QString OpenFailed = QStringLiteral("打开操作失败，请检查数据连接... ");
const QString OperationFailed = QStringLiteral("操作失败，请检查数据连接... ");
const QString DeleteFailed = QStringLiteral("删除操作失败，请检查数据连接... ");
} // namespace

// A random UUID makes the connection name unique to each instance, so two Database objects never
// share one of Qt's named connections.
Database::Database(QObject *parent)
    : QObject(parent)
    , m_connectionName(QStringLiteral("quellon-") + QUuid::createUuid().toString(QUuid::Id128))
{
}

Database::~Database()
{
    // Closing first means the named connection is no longer open, and no local handle from this
    // class is alive, when Qt removes it.
    closeDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase Database::database() const
{
    // false returns the handle without opening it, so a closed connection stays closed.
    return QSqlDatabase::database(m_connectionName, false);
}

// ---------------------------------------------------------------- connection

Database::OpenStatus Database::openDatabase(const QString &folder, bool createIfMissing)
{
    // Any open connection is closed first, which also releases a workstation lock and emits
    // connectionChanged(false) if one was connected.
    closeDatabase();
    const QString file = QDir(folder).absoluteFilePath(databaseFileName());
    if (!QFileInfo::exists(file)) {
        if (!createIfMissing) {
            // A missing folder and a missing file are reported with different results, so the
            // caller can word its question to match.
            if (!QFileInfo(folder).isDir())
                return OpenStatus::refused(OpenResult::FolderMissing,
                               QStringLiteral("找不到数据库所在的文件夹“%1”。").arg(QDir::toNativeSeparators(QDir(folder).absolutePath())));
            return OpenStatus::refused(OpenResult::Missing, QStringLiteral("找不到数据库文件“%1”。").arg(QDir::toNativeSeparators(file)));
        }
        // Returns the creation's failure as it is; on success the new file is then opened like any
        // existing one.
        const OpenStatus created = SqliteFile::create(file);
        if (!created.ok())
            return created;
    }
    return openFile(file);
}

Database::OpenStatus Database::openFile(const QString &file)
{
    // Access problems are found before anything opens the file.
    OpenStatus status = SqliteFile::accessProblem(file);
    if (!status.ok())
        return status;
    // In a network folder one computer at a time uses the file, with a
    // rollback journal: the write-ahead log cannot be shared between
    // computers, and two of them writing through it would damage the file.
    const bool networkFolder = SqliteFile::isOnNetworkFileSystem(QFileInfo(file).absolutePath());
    if (networkFolder) {
        // The lock is taken before the file is opened, and each failure path below resets it.
        status = SqliteFile::lockForOneComputer(file, m_workstationLock);
        if (!status.ok())
            return status;
    }
    m_dialect = SqlDialect(SqlDialect::SQLite);
    m_dialect.setNetworkFolder(networkFolder);
    {
        // A connection left by a server session uses another driver and is removed; a SQLite one
        // is kept and only given the new file name.
        if (QSqlDatabase::contains(m_connectionName)
            && QSqlDatabase::database(m_connectionName, false).driverName() != QLatin1String("QSQLITE"))
            QSqlDatabase::removeDatabase(m_connectionName);
        QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
                              ? QSqlDatabase::database(m_connectionName, false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(file);
        // A second copy of the program on the same file waits for a lock
        // instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open()) {
            m_workstationLock.reset();
            // The engine's error is turned into a status through explainError, so the user sees
            // the Chinese reason and never the engine's text.
            return SqliteFile::openFailure(file, db.lastError(), &Database::explainError);
        }
        QSqlQuery q(db);
        // Only read until the file is known to be ours and not too new: a
        // file the program cannot use is left exactly as it was.
        if (!q.exec(QStringLiteral("select count(*) from sqlite_master"))) {
            // This read fails on a file that is not a database at all, before any check of the
            // schema.
            status = SqliteFile::openFailure(file, q.lastError(), &Database::explainError);
        } else if (!SchemaInstaller::looksLikeQuellonDatabase(db)) {
            status = OpenStatus::refused(OpenResult::NotOurs, QStringLiteral("文件“%1”不是本系统的数据库。").arg(QDir::toNativeSeparators(file)));
        } else if (SchemaInstaller::storedVersion(db) > SchemaInstaller::currentVersion()) {
            status = OpenStatus::refused(OpenResult::TooNew,
                             QStringLiteral("数据库“%1”由更新版本的程序创建，请升级本程序。").arg(QDir::toNativeSeparators(file)));
        } else {
            // The dialect's connection settings run only once the file is accepted; a failing one
            // is not checked.
            for (const QString &setup : m_dialect.connectionSetup())
                q.exec(setup);
            QString error;
            if (!SchemaInstaller::upgrade(db, &error)) {
                qWarning().noquote() << "upgrading" << file << "failed:" << error;
                status = OpenStatus::refused(OpenResult::Failed,
                                 QStringLiteral("数据库“%1”无法升级到本程序的版本，详细原因已记入日志。").arg(QDir::toNativeSeparators(file)));
            } else {
                // Runs only after a successful upgrade, on a file the program now owns.
                SqliteFile::refreshStatistics(db);
                status.result = OpenResult::Ok;
            }
        }
        // The check query is finished before any close, so no statement is still active on the
        // connection.
        q.finish();
        if (!status.ok()) {
            db.close();
            m_workstationLock.reset();
            return status;
        }
        // Read front to back: scrolling would make the driver keep every row
        // it has fetched.
        m_scratch = QSqlQuery(db);
        // m_scratch is bound to this connection only after every check passed.
        m_scratch.setForwardOnly(true);
    }
    // Only a successful open replaces m_file and clears the server fields. A refused one leaves
    // m_file as it was, and reopenDatabase reads it after closing.
    m_file = file;
    m_server = {};
    m_serverPassword.clear();
    m_connected = true;
    // A fresh connection has no transaction, so depth and held announcements start again from
    // empty.
    m_txDepth = 0;
    m_heldChanges.clear();
    m_heldAtDepth.clear();
    emit connectionChanged(true);
    return status;
}

Database::OpenStatus Database::openServer(const ServerAddress &address, const QString &password, bool setUpIfEmpty)
{
    closeDatabase();
    const QString name = address.displayName();
    if (!PostgresServer::isDriverAvailable())
        return OpenStatus::refused(OpenResult::Failed, PostgresServer::missingDriverMessage());
    OpenStatus status;
    {
        // A server always gets a newly added connection, since the driver and its settings differ
        // from any earlier one.
        if (QSqlDatabase::contains(m_connectionName))
            QSqlDatabase::removeDatabase(m_connectionName);
        QSqlDatabase db = QSqlDatabase::addDatabase(PostgresServer::driverName(), m_connectionName);
        PostgresServer::configure(db, address, password);
        if (!db.open()) {
            qWarning().noquote() << "connecting to" << name << "failed:" << db.lastError().text();
            // The engine's text goes only to the log; the status comes from the address and
            // password.
            return PostgresServer::connectFailure(address, password);
        }
        // The checks run in order: an unreadable version (negative), a foreign database with
        // tables, one too new, then an empty one without setUpIfEmpty, which is refused as Empty.
        // An empty one with setUpIfEmpty falls through to upgrade, which installs the schema.
        const int version = SchemaInstaller::storedVersion(db);
        const bool ours = SchemaInstaller::looksLikeQuellonDatabase(db);
        if (version < 0) {
            qWarning().noquote() << "reading the schema version of" << name << "failed:" << db.lastError().text();
            status = OpenStatus::refused(OpenResult::Failed,
                                         QStringLiteral("无法读取数据库“%1”，详细原因已记入日志。").arg(name));
        } else if (!ours && !SchemaInstaller::isEmptyDatabase(db)) {
            status = OpenStatus::refused(OpenResult::NotOurs,
                                         QStringLiteral("服务器上的数据库“%1”不是本系统的数据库。").arg(name));
        } else if (version > SchemaInstaller::currentVersion()) {
            status = OpenStatus::refused(OpenResult::TooNew,
                                         QStringLiteral("服务器上的数据库“%1”由更新版本的程序建立，请升级本程序。").arg(name));
        } else if (!ours && !setUpIfEmpty) {
            status = OpenStatus::refused(OpenResult::Empty,
                                         QStringLiteral("服务器上的数据库“%1”还是空的，第一次连接时将建立本系统的数据表。").arg(name));
        } else {
            QString error;
            if (!SchemaInstaller::upgrade(db, &error)) {
                qWarning().noquote() << "setting up" << name << "failed:" << error;
                status = OpenStatus::refused(OpenResult::Failed,
                                             QStringLiteral("无法在数据库“%1”中建立或升级本系统的数据表（用户需有建表权限），详细原因已记入日志。")
                                                 .arg(name));
            } else {
                status = OpenStatus::success();
            }
        }
        if (!status.ok()) {
            db.close();
            return status;
        }
        m_scratch = QSqlQuery(db);
        m_scratch.setForwardOnly(true);
    }
    // On a server the dialect changes only once every check has passed.
    m_dialect = SqlDialect(SqlDialect::PostgreSQL);
    m_file.clear();
    m_server = address;
    // Kept so reopenDatabase can connect again with the same credentials.
    m_serverPassword = password;
    m_connected = true;
    m_txDepth = 0;
    m_heldChanges.clear();
    m_heldAtDepth.clear();
    emit connectionChanged(true);
    return status;
}

QString Database::databaseDisplayName() const
{
    // A server's display name, otherwise the file path with the platform's separators.
    return isServer() ? m_server.displayName() : QDir::toNativeSeparators(m_file);
}

void Database::closeDatabase(WorkstationLockOnClose lock)
{
    // The scratch query lets go of the connection before it closes.
    m_scratch = QSqlQuery();
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen()) {
            // Optimizing runs only on SQLite and only outside a transaction.
            if (m_dialect.engine() == SqlDialect::SQLite && m_txDepth == 0)
                SqliteFile::optimize(db);
            db.close();
        }
    }
    // Keep leaves the lock held, so another computer cannot take the file between this close and a
    // reopen.
    if (lock == WorkstationLockOnClose::Release)
        m_workstationLock.reset();
    m_txDepth = 0;
    m_heldChanges.clear();
    m_heldAtDepth.clear();
    // The signal fires only on a real change, so closing twice emits it once.
    if (m_connected) {
        m_connected = false;
        emit connectionChanged(false);
    }
}

bool Database::reopenDatabase()
{
    if (isServer()) {
        // Copies, because openServer assigns m_server and m_serverPassword from its parameters.
        // Passing false means a database found empty is reported as Empty, not set up.
        const ServerAddress address = m_server;
        const QString password = m_serverPassword;
        return openServer(address, password, false).ok();
    }
    if (m_file.isEmpty())
        return false;
    // Keep holds the workstation lock across the reopen, as the header promises.
    closeDatabase(WorkstationLockOnClose::Keep);
    return openFile(m_file).ok();
}

// ---------------------------------------------------------------- statements

void Database::bind(QSqlQuery &query, const QVariantList &values)
{
    // Values bind in list order, one per "?" placeholder.
    for (const QVariant &value : values)
        query.addBindValue(value);
}

bool Database::prepareAndExec(QSqlQuery &query, const SqlFragment &statement)
{
    // When not connected nothing runs and false is returned; reportFailure then gives "not
    // connected" as the reason.
    return m_connected && execBound(query, statement);
}

bool Database::execBound(QSqlQuery &query, const SqlFragment &statement)
{
    // A statement without values runs as plain text, unprepared.
    if (statement.values().isEmpty())
        return query.exec(statement.sql());
    // A failed prepare leaves its error on the query for the caller to report.
    if (!query.prepare(statement.sql()))
        return false;
    bind(query, statement.values());
    return query.exec();
}

QString Database::explainError(const QSqlError &error)
{
    // A server's error carries a five-character SQLSTATE; SQLite's codes are
    // numbers of at most four digits.
    const QString serverReason = PostgresServer::explainError(error);
    if (!serverReason.isEmpty())
        return serverReason;
    // A five-character SQLSTATE that PostgresServer gave no words to still gets a generic server
    // message, not SQLite's codes below.
    if (PostgresServer::sqlState(error).size() == 5) {
        if (error.type() == QSqlError::ConnectionError)
            return QStringLiteral("与数据库的连接已断开。");
        return QStringLiteral("数据库未能执行该操作，详细原因已记入日志。");
    }
    bool isNumber = false;
    // The mask keeps the primary result code of an extended one: 2067 & 0xff = 19, which is
    // reported as a conflict with existing rows.
    const int code = error.nativeErrorCode().toInt(&isNumber) & 0xff;
    if (isNumber) {
        switch (code) {
        case 5: // busy
        case 6: // locked
            return QStringLiteral("数据库正被其他程序占用，请稍后再试。");
        case 8:
            return QStringLiteral("数据库文件为只读，无法保存修改。");
        case 9:
            return QStringLiteral("操作已被中止。");
        case 10:
            return QStringLiteral("读写数据库文件时出错。");
        case 11:
        case 26:
            return QStringLiteral("数据库文件已损坏或不是数据库文件。");
        case 13:
            return QStringLiteral("磁盘空间已满，数据未能保存。");
        case 14:
            return QStringLiteral("无法打开数据库文件。");
        case 19:
            return QStringLiteral("数据与已有记录冲突（重复或不完整）。");
        default:
            break;
        }
    }
    // Any other error without a known code still says whether the connection broke.
    if (error.type() == QSqlError::ConnectionError)
        return QStringLiteral("与数据库的连接已断开。");
    // The engine's text is English and names tables and columns: it helps
    // whoever reads the log, not the agent in front of the message.
    return QStringLiteral("数据库未能执行该操作，详细原因已记入日志。");
}

void Database::reportFailure(const QString &message, const QSqlQuery &query, const QString &sql)
{
    // When not connected, the query's error is replaced by an empty one and the reason becomes
    // "not connected".
    reportError(message, m_connected ? query.lastError() : QSqlError(), sql);
}

void Database::reportError(const QString &message, const QSqlError &error, const QString &sql)
{
    // The log keeps at most the first 500 characters of the statement.
    qWarning().noquote() << "database operation failed:" << error.text() << "|" << sql.left(500);
    QString text = message;
    const QString reason = m_connected ? explainError(error) : QStringLiteral("数据库未连接。");
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    showMessage(text, MessageKind::Error);
}

template<typename Exec>
bool Database::run(QSqlQuery &query, const QString &failureMessage, const QString &sql, Exec exec)
{
    // Finishing drops the previous result, so a caller still reading m_scratch loses its rows
    // here.
    query.finish();
    // Whatever runs here keeps the window waiting: a server that stops
    // answering must not keep it waiting for good.
    const auto bounded = [&](QSqlQuery &q) {
        // The deadline's lifetime covers exactly one exec.
        const StatementDeadline deadline(database(), m_statementLimit);
        return exec(q);
    };
    if (bounded(query))
        return true;
    // Outside a transaction a statement over a lost connection is tried once
    // more on a new one; inside, what went before is lost with it, and the
    // caller's rollback ends the transaction.
    if (m_txDepth == 0 && reconnectIfLost(query.lastError())) {
        // The retry runs on a new query object bound to the reconnected connection, forward-only.
        query = QSqlQuery(database());
        query.setForwardOnly(true);
        if (bounded(query))
            return true;
    }
    // Reached only when the first attempt failed and any retry failed too.
    reportFailure(failureMessage, query, sql);
    return false;
}

bool Database::connectionLost(const QSqlDatabase &db, const QSqlError &error)
{
    // Only the PostgreSQL driver's errors can count as a lost connection; SQLite's never do.
    return db.driverName() == PostgresServer::driverName() && PostgresServer::isConnectionLost(db, error);
}

bool Database::reconnectIfLost(const QSqlError &error)
{
    if (!m_connected || !isServer() || !connectionLost(database(), error))
        return false;
    qWarning().noquote() << "the connection to" << m_server.displayName() << "was lost; connecting again";
    // m_scratch is rebuilt on the reopened connection with its old forward-only mode.
    const bool scratchForwardOnly = m_scratch.isForwardOnly();
    m_scratch = QSqlQuery();
    QSqlDatabase db = database();
    db.close();
    const bool ok = db.open();
    if (!ok)
        qWarning().noquote() << "connecting again failed:" << db.lastError().text();
    m_scratch = QSqlQuery(db);
    m_scratch.setForwardOnly(scratchForwardOnly);
    // A lost connection ends any server transaction, so depth resets and uncommitted announcements
    // are dropped.
    m_txDepth = 0;
    m_heldChanges.clear();
    m_heldAtDepth.clear();
    return ok;
}

namespace {
// A caller's own query object is bound to the connection afresh; it may be
// new or left over from before a reconnection.
void rebind(QSqlQuery &query, const QSqlDatabase &db)
{
    const bool forwardOnly = query.isForwardOnly();
    query = QSqlQuery(db);
    query.setForwardOnly(forwardOnly);
}
} // namespace

bool Database::openQuery(const SqlFragment &statement, QSqlQuery &query)
{
    // Rebinding discards the query's previous results and any stale connection.
    rebind(query, database());
    // Going through run() gives the caller's query the deadline, the one retry and the report.
    return run(query, OpenFailed, statement.sql(), [&](QSqlQuery &q) { return prepareAndExec(q, statement); });
}

// No deadline, no retry and no message: only the engine's text in *error.
bool Database::tryQuery(const SqlFragment &statement, QSqlQuery &query, QString *error) const
{
    rebind(query, database());
    if (!m_connected) {
        if (error)
            *error = QStringLiteral("not connected");
        return false;
    }
    const bool ok = execBound(query, statement);
    if (!ok && error)
        *error = query.lastError().text();
    return ok;
}

bool Database::execute(const SqlFragment &statement)
{
    // Reset first, so a failure leaves the count unknown (-1), not a previous statement's count.
    m_rowsAffected = -1;
    const bool ok = run(m_scratch, OperationFailed, statement.sql(), [&](QSqlQuery &q) { return prepareAndExec(q, statement); });
    if (ok)
        m_rowsAffected = m_scratch.numRowsAffected();
    return ok;
}

bool Database::deleteById(const QString &table, qint64 id)
{
    m_rowsAffected = -1;
    // The table name goes into the text; only the id is bound as a value.
    const QString sql = QStringLiteral("delete from %1 where F_ID = ?").arg(table);
    const SqlFragment statement(sql, {id});
    const bool ok = run(m_scratch, DeleteFailed, sql, [&](QSqlQuery &q) { return prepareAndExec(q, statement); });
    if (ok)
        m_rowsAffected = m_scratch.numRowsAffected();
    return ok;
}

QVariant Database::firstValue(const SqlFragment &statement, bool *ok)
{
    const bool done = run(m_scratch, OperationFailed, statement.sql(), [&](QSqlQuery &q) { return prepareAndExec(q, statement); });
    if (ok)
        *ok = done;
    QVariant value;
    // With no row the value stays invalid, so queryText gives empty text and queryInt 0.
    if (done && m_scratch.next())
        value = m_scratch.value(0);
    // The cursor is released at once, so m_scratch holds no open statement.
    m_scratch.finish();
    return value;
}

QString Database::queryText(const SqlFragment &statement, bool *ok)
{
    return firstValue(statement, ok).toString();
}

qint64 Database::queryInt(const SqlFragment &statement, bool *ok)
{
    return firstValue(statement, ok).toLongLong();
}

bool Database::readList(const SqlFragment &statement, QStringList &items)
{
    items.clear();
    if (!run(m_scratch, OperationFailed, statement.sql(), [&](QSqlQuery &q) { return prepareAndExec(q, statement); }))
        return false;
    while (m_scratch.next()) {
        const QString value = m_scratch.value(0).toString();
        // Blank values are skipped but kept untrimmed.
        if (!value.trimmed().isEmpty())
            items << value;
    }
    // An error met while stepping only shows after next() returns false, so it is checked here.
    const bool ok = !m_scratch.lastError().isValid();
    if (!ok)
        reportFailure(OperationFailed, m_scratch, statement.sql());
    m_scratch.finish();
    return ok;
}

// ---------------------------------------------------------------- transactions

bool Database::beginTransaction()
{
    if (!m_connected)
        return false;
    QSqlError error;
    if (tryBeginTransaction(&error))
        return true;
    // Reports with "begin" as the statement, since the failing text may be any of several.
    reportError(OperationFailed, error, QStringLiteral("begin"));
    return false;
}

bool Database::tryBeginTransaction(QSqlError *error)
{
    if (!m_connected) {
        if (error)
            *error = QSqlError(QStringLiteral("not connected"), {}, QSqlError::ConnectionError);
        return false;
    }
    // At depth 0 the dialect's begin statements run; deeper, SAVEPOINT sp<depth>. From depth 0,
    // begin gives depth 1; a second begin makes sp1 and depth 2; committing at depth 2 releases
    // sp1.
    const QStringList statements = m_txDepth == 0 ? m_dialect.beginWriteTransaction()
                                                   : QStringList{QStringLiteral("SAVEPOINT sp%1").arg(m_txDepth)};
    QSqlError failure;
    for (int attempt = 0; attempt < 2; ++attempt) {
        QSqlQuery q(database());
        int done = 0;
        while (done < statements.size() && q.exec(statements.at(done)))
            ++done;
        if (done == statements.size()) {
            // Records how many announcements were held when this level began, for rollback to cut
            // back to.
            m_heldAtDepth.append(m_heldChanges.size());
            ++m_txDepth;
            return true;
        }
        failure = q.lastError();
        qWarning().noquote() << "beginning a transaction failed:" << failure.text();
        // When only some of several begin statements ran, the outer one is rolled back before any
        // retry.
        if (done > 0 && m_txDepth == 0)
            q.exec(QStringLiteral("ROLLBACK"));
        // A server that went away and came back: the next transaction
        // starts on a new connection, without restarting the program.
        if (m_txDepth > 0 || !reconnectIfLost(failure))
            break;
    }
    if (error)
        *error = failure;
    return false;
}

bool Database::commitTransaction(QSqlError *error)
{
    // With no transaction open there is nothing to commit.
    if (m_txDepth <= 0)
        return false;
    QSqlQuery q(database());
    const QString sql = m_txDepth == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE sp%1").arg(m_txDepth - 1);
    if (!q.exec(sql)) {
        qWarning().noquote() << "commit failed:" << q.lastError().text();
        if (error)
            *error = q.lastError();
        // A failed commit rolls this level back, so depth and held announcements stay consistent.
        rollbackTransaction();
        return false;
    }
    --m_txDepth;
    // This level's mark goes; at depth 0 the held changes are emitted in order.
    m_heldAtDepth.removeLast();
    if (m_txDepth == 0) {
        // Listeners may write in turn: they start from an empty queue.
        const QList<DataChange> changes = std::exchange(m_heldChanges, {});
        for (const DataChange &change : changes)
            emit dataChanged(change);
    }
    return true;
}

void Database::announce(const DataChange &change)
{
    // Outside a transaction the change is emitted at once.
    if (m_txDepth > 0)
        m_heldChanges.append(change);
    else
        emit dataChanged(change);
}

bool Database::beginSnapshot(QSqlDatabase &db)
{
    // false only when the transaction could not begin; the isolation statement's own result is not
    // checked.
    if (!db.transaction())
        return false;
    // A file's transaction reads one moment already; on the server each
    // statement of a plain one would see its own.
    if (db.driverName() == PostgresServer::driverName())
        QSqlQuery(db).exec(QStringLiteral("set transaction isolation level repeatable read"));
    return true;
}

Database::Failure Database::classify(const QSqlError &error)
{
    // An invalid error or one of type NoError is no failure at all.
    if (!error.isValid() || error.type() == QSqlError::NoError)
        return Failure::None;
    const QString state = PostgresServer::sqlState(error);
    if (!state.isEmpty()) {
        if (PostgresServer::isUniqueViolation(error))
            return Failure::KeyTaken;
        if (PostgresServer::isRetryable(error))
            return Failure::Conflict;
        // A row lock not granted at once.
        if (state == QLatin1String("55P03"))
            return Failure::Busy;
        // SQLSTATE classes 08 (connection exception) and 57P (operator intervention, such as a
        // shutdown) mean the server or link went away.
        if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
            return Failure::ConnectionLost;
        return Failure::Other;
    }
    // SQLite's result codes, extended or not: BUSY, LOCKED, CONSTRAINT. Its
    // driver calls an error met while stepping a "connection error", so the
    // code decides, not the type.
    bool isNumber = false;
    const int code = error.nativeErrorCode().toInt(&isNumber) & 0xff;
    if (isNumber) {
        // 5 and 6 are busy and locked; 19 is a constraint such as a taken key.
        if (code == 5 || code == 6)
            return Failure::Busy;
        return code == 19 ? Failure::KeyTaken : Failure::Other;
    }
    return error.type() == QSqlError::ConnectionError ? Failure::ConnectionLost : Failure::Other;
}

bool Database::rollbackTransaction()
{
    // With no transaction open there is nothing to roll back.
    if (m_txDepth <= 0)
        return false;
    QSqlQuery q(database());
    bool ok;
    if (m_txDepth == 1) {
        // m_scratch's active result is released before the outermost ROLLBACK.
        m_scratch.finish();
        ok = q.exec(QStringLiteral("ROLLBACK"));
    } else {
        const int sp = m_txDepth - 1;
        // ROLLBACK TO keeps the savepoint, so RELEASE then removes it.
        ok = q.exec(QStringLiteral("ROLLBACK TO sp%1").arg(sp)) && q.exec(QStringLiteral("RELEASE sp%1").arg(sp));
    }
    if (!ok)
        qWarning().noquote() << "rollback failed:" << q.lastError().text();
    // Depth drops even when the rollback failed, so begin and rollback calls stay paired.
    --m_txDepth;
    // Drops the announcements made since this level began.
    m_heldChanges.resize(m_heldAtDepth.takeLast());
    return ok;
}

} // namespace Quellon

#include "moc_Database.cpp"
