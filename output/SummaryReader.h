#pragma once

#include "SummaryStatistics.h"
#include "WorkerConnection.h"

#include <QObject>

class QThread;

namespace Quellon {

class Database;
class SummaryWorker;

// The summary window's side of its worker: hands it a reading off the
// user-interface thread and passes on the newest result. A reading asked
// for while another runs overtakes it; the older one is dropped.
class SummaryReader : public QObject
{
    Q_OBJECT
public:
    explicit SummaryReader(Database &db, QObject *parent = nullptr);
    ~SummaryReader() override;

    // Reads the house count and, unless groups is empty, the groups. Without
    // a connection it reports a failure at once (from the event loop).
    void read(const SqlFragment &groups, const SqlFragment &houseCount);
    bool isReading() const { return m_reading; }
    // Tests: runs on each new connection of the worker.
    void setConnectionHook(const WorkerConnection::Hook &hook) { m_hook = hook; }

signals:
    void finished(const Quellon::SummaryResult &result);

private:
    void arrived(quint64 token, const SummaryResult &result);
    void connectionChanged(bool connected);
    void stopThread();

    Database &m_db;
    QThread *m_thread = nullptr;
    SummaryWorker *m_worker = nullptr; // lives on m_thread
    quint64 m_token = 0;
    bool m_reading = false;
    WorkerConnection::Hook m_hook;
};

} // namespace Quellon
