/*
 * Runs one copy of the database in use, to a server or a new file, on a thread the job creates and
 * deletes. Only the connection name of the source is kept, and run opens both ends on that thread.
 * The copier's progress is re-emitted as a signal, and the atomic flag lets cancel stop it. The
 * results are read after finished is emitted.
 */
#include "DatabaseCopyJob.h"

#include "Database.h"
#include "PostgresServer.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QThread>
#include <QUuid>

namespace Quellon {

DatabaseCopyJob::DatabaseCopyJob(const Database &source, const Target &target, QObject *parent)
    : QObject(parent)
    , m_sourceConnection(source.database().connectionName())
    , m_target(target)
{
}

// The thread's lambda uses this object, so the copy must stop and the thread end before the
// members go away.
DatabaseCopyJob::~DatabaseCopyJob()
{
    if (!m_thread)
        return;
    cancel();
    m_thread->wait();
    delete m_thread;
}

bool DatabaseCopyJob::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

// A second start is ignored. The thread stays owned by the job and is deleted only by the
// destructor.
void DatabaseCopyJob::start()
{
    if (m_thread)
        return;
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("database-copy"));
    // Told on this object's thread once the copy's connections are closed.
    connect(m_thread, &QThread::finished, this, &DatabaseCopyJob::finished);
    m_thread->start();
}

bool DatabaseCopyJob::openTarget(const QString &connection)
{
    return PostgresServer::openConnection(connection, m_target.server, m_target.password, &m_error);
}

void DatabaseCopyJob::run()
{
    // Connection names are global to the process, so each job uses a unique pair.
    const QString id = QUuid::createUuid().toString(QUuid::Id128);
    const QString sourceName = QStringLiteral("copy-source-") + id;
    const QString targetName = QStringLiteral("copy-target-") + id;
    {
        QSqlDatabase source = QSqlDatabase::cloneDatabase(m_sourceConnection, sourceName);
        DatabaseCopier copier;
        // Returning false asks the copier to stop, which is how cancel takes effect between steps.
        copier.setProgress([this](const QString &table, qint64 done, qint64 total) {
            if (m_cancelled)
                return false;
            emit progress(table, done, total);
            return true;
        });
        // m_result keeps its initial Failed here. If openTarget fails, it has already set m_error.
        if (!source.open()) {
            qWarning().noquote() << "opening the database in use again for the copy failed:" << source.lastError().text();
            m_error = QStringLiteral("无法读取当前使用的数据库，详细原因已记入日志。");
        } else if (m_target.isFile()) {
            // The program's own data folder is otherwise made at its start.
            QDir().mkpath(QFileInfo(m_target.file).absolutePath());
            m_result = copier.copyToFile(source, m_target.file);
            m_error = copier.errorText();
        } else if (openTarget(targetName)) {
            m_result = copier.copy(source, QSqlDatabase::database(targetName, false));
            m_error = copier.errorText();
        }
        m_tables = copier.tablesCopied();
        m_rows = copier.rowsCopied();
        source.close();
        QSqlDatabase::database(targetName, false).close();
    }
    // The inner block destroys every QSqlDatabase handle first, because a connection is removed
    // only once no handle uses it.
    QSqlDatabase::removeDatabase(sourceName);
    // The target name is registered only when a connection was actually added under it.
    if (QSqlDatabase::contains(targetName))
        QSqlDatabase::removeDatabase(targetName);
}

} // namespace Quellon

#include "moc_DatabaseCopyJob.cpp"
