#pragma once

#include "DatabaseCopier.h"
#include "ServerAddress.h"

#include <QObject>
#include <QString>

#include <atomic>

class QThread;

namespace Quellon {

class Database;

// Copies the database the program runs on onto a database server or into a
// new file, on a thread of its own so that the windows stay responsive. A
// connection belongs to the thread that opened it: the job opens both ends
// there, the source as a second connection to what the program has open.
// One job copies once.
class DatabaseCopyJob : public QObject
{
    Q_OBJECT
public:
    struct Target
    {
        // A new SQLite file; empty for a server.
        QString file;
        ServerAddress server;
        // Empty leaves it to the client library's password file.
        QString password;

        static Target newFile(const QString &file) { return {file, {}, {}}; }
        static Target onServer(const ServerAddress &server, const QString &password) { return {{}, server, password}; }
        bool isFile() const { return !file.isEmpty(); }
    };

    DatabaseCopyJob(const Database &source, const Target &target, QObject *parent = nullptr);
    // Waits for a copy still running; it is cancelled first.
    ~DatabaseCopyJob() override;

    void start();
    // From any thread; the copy stops at its next step and leaves the target
    // as it was. A job cancelled before it starts copies nothing.
    void cancel() { m_cancelled = true; }
    bool isRunning() const;

    // Once finished() was emitted:
    DatabaseCopier::Result result() const { return m_result; }
    // Chinese, for the user, when the result is not Done.
    QString errorText() const { return m_error; }
    int tablesCopied() const { return m_tables; }
    qint64 rowsCopied() const { return m_rows; }

signals:
    // The copier's progress (see DatabaseCopier::Progress), from the job's
    // thread: a receiver on another thread gets it queued.
    void progress(const QString &table, qint64 done, qint64 total);
    void finished();

private:
    void run();
    bool openTarget(const QString &connection);

    QString m_sourceConnection;
    Target m_target;
    QThread *m_thread = nullptr;
    std::atomic_bool m_cancelled{false};
    DatabaseCopier::Result m_result = DatabaseCopier::Result::Failed;
    QString m_error;
    int m_tables = 0;
    qint64 m_rows = 0;
};

} // namespace Quellon
