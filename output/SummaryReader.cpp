/*
 * Runs summary readings on one worker thread, started at the first read with a connection, and
 * passes on only the result whose token matches the newest request. Each read raises m_token and
 * tells the worker to supersede older work; arrived drops stale tokens. A disconnect makes the
 * worker close its connection before returning and reports a pending reading as failed;
 * destruction stops the thread.
 */
#include "SummaryReader.h"

#include "Database.h"
#include "SummaryWorker.h"

#include <QThread>
#include <QTimer>

namespace Quellon {

SummaryReader::SummaryReader(Database &db, QObject *parent) : QObject(parent), m_db(db)
{
    connect(&m_db, &Database::connectionChanged, this, &SummaryReader::connectionChanged);
}

SummaryReader::~SummaryReader()
{
    stopThread();
}

void SummaryReader::read(const SqlFragment &groups, const SqlFragment &houseCount)
{
    // Raised first so that even the not-connected failure below passes arrived, while any result
    // still queued for an earlier token is dropped.
    const quint64 token = ++m_token;
    m_reading = true;
    if (m_worker)
        m_worker->supersede(token);
    if (!m_db.isConnected()) {
        // Deferred to the event loop, so finished is never emitted while read is still running.
        QTimer::singleShot(0, this, [this, token] {
            SummaryResult result;
            result.error = QSqlError(QStringLiteral("not connected"), {}, QSqlError::ConnectionError);
            arrived(token, result);
        });
        return;
    }
    if (!m_thread) {
        m_thread = new QThread(this);
        m_thread->setObjectName(QStringLiteral("summary-statistics"));
        m_worker = new SummaryWorker;
        m_worker->moveToThread(m_thread);
        // Destroyed on its thread, where its connection has to be closed.
        connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
        connect(m_worker, &SummaryWorker::finished, this, &SummaryReader::arrived);
        m_thread->start();
    }
    SummaryWorker::Request request;
    request.token = token;
    // The worker gets the connection's name and the dialect's setup and memory-map statements, not
    // a QSqlDatabase object.
    request.source = m_db.database().connectionName();
    request.setup = m_db.dialect().connectionSetup();
    request.before = m_db.dialect().restoreMemoryMap();
    request.after = m_db.dialect().releaseMemoryMap();
    request.groups = groups;
    request.houseCount = houseCount;
    request.connectionHook = m_hook;
    m_worker->supersede(token);
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, request] { worker->read(request); }, Qt::QueuedConnection);
}

void SummaryReader::arrived(quint64 token, const SummaryResult &result)
{
    if (token != m_token)
        return;
    m_reading = false;
    emit finished(result);
}

void SummaryReader::connectionChanged(bool connected)
{
    // The file may be copied over or compacted next: the worker lets go of
    // it before this returns. What it was reading is reported as failed.
    if (connected || !m_thread || !m_thread->isRunning())
        return;
    m_worker->supersede(0);
    // Blocks until the worker has closed its connection; the running thread was checked above,
    // without which this call would never return.
    QMetaObject::invokeMethod(m_worker, &SummaryWorker::closeConnection, Qt::BlockingQueuedConnection);
    if (m_reading) {
        SummaryResult result;
        result.error = QSqlError(QStringLiteral("disconnected"), {}, QSqlError::ConnectionError);
        arrived(m_token, result);
    }
}

void SummaryReader::stopThread()
{
    if (!m_thread)
        return;
    m_worker->supersede(0);
    m_thread->quit();
    // Waiting before deleting the thread lets the worker's deleteLater, connected to finished, run
    // on its own thread.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_worker = nullptr;
}

} // namespace Quellon

#include "moc_SummaryReader.cpp"
