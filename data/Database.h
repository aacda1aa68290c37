#pragma once

#include "DataChange.h"
#include "OpenStatus.h"
#include "ServerAddress.h"
#include "SqlDialect.h"
#include "SqlFragment.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

class QSqlError;

namespace Quellon {

// The one connection to the database and the statement helpers every window
// uses. It belongs to the user-interface thread; a worker thread opens a
// connection of its own (see connectionSetup()).
// The helpers report a failure to the user (a fixed Chinese message of kind
// Error, the engine's detail to the log) and answer false, empty text or 0;
// callers decide whether to go on. The try...() forms report nothing, for
// paths that must not open a window, such as painting.
class WorkstationLock;

class Database : public QObject
{
    Q_OBJECT
public:
    static QString databaseFileName() { return QStringLiteral("House.db"); }

    using OpenResult = Quellon::OpenResult;
    using OpenStatus = Quellon::OpenStatus;

    explicit Database(QObject *parent = nullptr);
    ~Database() override;

    // Opens House.db in the folder. A missing file is created with the schema
    // and seed rows only when createIfMissing is set; it is built under a name
    // of its own and moved into place, so a failed creation leaves nothing
    // and two programs creating it at once end up sharing one file. A file
    // that is not ours or made by a newer program is left as it was.
    OpenStatus openDatabase(const QString &folder, bool createIfMissing);
    // Connects to a database server. An empty password leaves it to the
    // client library's password file. An empty database gets the schema and
    // seed rows when setUpIfEmpty is set and is otherwise reported as Empty
    // and left alone; one made by a newer program is refused (TooNew), one
    // of some other program too (NotOurs). The message names the server.
    OpenStatus openServer(const ServerAddress &address, const QString &password, bool setUpIfEmpty);
    // Keep: a file in a network folder stays this computer's while it is
    // closed, for work on the file itself that reopens it afterwards
    // (compacting, restoring); another computer would get in between.
    enum class WorkstationLockOnClose { Release, Keep };
    void closeDatabase(WorkstationLockOnClose lock = WorkstationLockOnClose::Release);
    // Opens again the database last opened: after compacting or restoring
    // the file, or after the connection to the server was lost. A file keeps
    // its workstation lock meanwhile.
    bool reopenDatabase();
    // Whether this program holds the file for its computer (only in a
    // network folder). Another lock on the same file taken by this process
    // and let go would give this one up too: the system's locks belong to
    // the process, not to the descriptor.
    bool holdsWorkstationLock() const { return m_workstationLock != nullptr; }
    bool isConnected() const { return m_connected; }
    bool isServer() const { return m_dialect.engine() == SqlDialect::PostgreSQL; }
    // The file, or empty text on a server.
    QString databaseFile() const { return m_file; }
    // The server, when isServer().
    ServerAddress serverAddress() const { return m_server; }
    // What the user calls the database: the file's path or the server's name.
    QString databaseDisplayName() const;
    QSqlDatabase database() const;
    const SqlDialect &dialect() const { return m_dialect; }

    // Runs a statement into a caller's query object; the rows are read with next().
    // Values are bound to "?" placeholders of a fragment; the forms taking
    // text are for statements without any.
    bool openQuery(const SqlFragment &statement, QSqlQuery &query);
    bool openQuery(const QString &sql, QSqlQuery &query) { return openQuery(SqlFragment(sql), query); }
    bool execute(const SqlFragment &statement);
    bool execute(const QString &sql) { return execute(SqlFragment(sql)); }
    // Rows changed by the last execute(), or -1 when unknown.
    int rowsAffected() const { return m_rowsAffected; }
    // The table name comes from the program, never from the user.
    bool deleteById(const QString &table, qint64 id);
    QString queryText(const SqlFragment &statement, bool *ok = nullptr);
    QString queryText(const QString &sql, bool *ok = nullptr) { return queryText(SqlFragment(sql), ok); }
    qint64 queryInt(const SqlFragment &statement, bool *ok = nullptr);
    qint64 queryInt(const QString &sql, bool *ok = nullptr) { return queryInt(SqlFragment(sql), ok); }
    // The first column of every row that is not blank. On failure the items
    // read so far stay.
    bool readList(const SqlFragment &statement, QStringList &items);
    bool readList(const QString &sql, QStringList &items) { return readList(SqlFragment(sql), items); }

    // Runs a statement without telling the user anything on failure;
    // *error receives the engine's text for the log.
    bool tryQuery(const SqlFragment &statement, QSqlQuery &query, QString *error = nullptr) const;

    // Transactions nest: the outermost begins and commits, inner ones are
    // savepoints. Every multi-row write runs inside one.
    bool beginTransaction();
    // The same without a message: for writes that retry or report in
    // their own words.
    bool tryBeginTransaction(QSqlError *error = nullptr);
    bool commitTransaction(QSqlError *error = nullptr);
    bool rollbackTransaction();
    int transactionDepth() const { return m_txDepth; }
    // How long a save the user waits for may wait on a server before its
    // connection is cut (StatementDeadline): with the attempt to connect
    // again that follows, the user has an answer within about 15 seconds.
    // Tests shorten it.
    std::chrono::milliseconds interactiveLimit() const { return m_interactiveLimit; }
    void setInteractiveLimit(std::chrono::milliseconds limit) { m_interactiveLimit = limit; }
    // The same bound, looser, for any one statement run through this class
    // on the window's thread (reads included): longer than any the program
    // runs there on a server that answers.
    std::chrono::milliseconds statementLimit() const { return m_statementLimit; }
    void setStatementLimit(std::chrono::milliseconds limit) { m_statementLimit = limit; }

    // A Chinese explanation of a database error, for messages. The engine's
    // own text never reaches the user; it goes to the log.
    static QString explainError(const QSqlError &error);

    // Whether a failed statement's connection is gone (a server that stopped
    // or a network that failed), as opposed to a statement refused.
    static bool connectionLost(const QSqlDatabase &db, const QSqlError &error);

    // What kind of failure an error of either engine is, for writers that
    // decide whether to try again.
    enum class Failure {
        None,
        Busy,           // the file is locked by another writer for now
        KeyTaken,       // a unique key another workstation took meanwhile
        Conflict,       // a serialization failure or deadlock between writers
        ConnectionLost, // the server or the network went away
        Other,
    };
    static Failure classify(const QSqlError &error);
    // Busy, a key taken and a conflict may pass when the write runs again.
    static bool mayRetry(Failure failure)
    {
        return failure == Failure::Busy || failure == Failure::KeyTaken || failure == Failure::Conflict;
    }

    // Begins a transaction on a connection of any thread in which every
    // read sees the data of one moment, on both engines; false when none
    // could begin (each read then sees its own). Ended by commit.
    static bool beginSnapshot(QSqlDatabase &db);

    // Binds the values of a fragment to a prepared query, in order.
    static void bind(QSqlQuery &query, const QVariantList &values);
    // Runs a statement on a query of any connection (a worker's own too):
    // prepared with its values bound, or run as it is when it has none.
    static bool execBound(QSqlQuery &query, const SqlFragment &statement);

    // Tells whoever listens what a committed write changed. Inside a
    // transaction it is held until the outermost one commits, and dropped
    // with the part of it that rolls back.
    void announce(const DataChange &change);

signals:
    void connectionChanged(bool connected);
    void dataChanged(const Quellon::DataChange &change);

private:
    bool prepareAndExec(QSqlQuery &query, const SqlFragment &statement);
    // Runs a statement on the scratch query, reporting a failure with the message.
    template<typename Exec>
    bool run(QSqlQuery &query, const QString &failureMessage, const QString &sql, Exec exec);
    QVariant firstValue(const SqlFragment &statement, bool *ok);
    void reportFailure(const QString &message, const QSqlQuery &query, const QString &sql);
    void reportError(const QString &message, const QSqlError &error, const QString &sql);
    OpenStatus openFile(const QString &file);
    // Opens the server connection afresh when error says it was lost; true
    // when a new one is open.
    bool reconnectIfLost(const QSqlError &error);

    QString m_connectionName;
    QString m_file;
    ServerAddress m_server;
    QString m_serverPassword;
    // Held while a file in a network folder is open.
    std::unique_ptr<WorkstationLock> m_workstationLock;
    bool m_connected = false;
    int m_txDepth = 0;
    // Announcements held for the commit, and how many of them were held
    // when each savepoint began.
    QList<DataChange> m_heldChanges;
    QList<qsizetype> m_heldAtDepth;
    std::chrono::milliseconds m_interactiveLimit{10000};
    std::chrono::milliseconds m_statementLimit{60000};
    int m_rowsAffected = -1;
    SqlDialect m_dialect;
    QSqlQuery m_scratch;
};

} // namespace Quellon
