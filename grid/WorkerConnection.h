#pragma once

#include "StatementInterrupt.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Quellon {

// A worker thread's own connection to the database of a connection of the
// user-interface thread: a connection belongs to the thread that opened it.
// It is opened on the worker's thread, stays open from one request to the
// next, and is closed there too (at the latest when it is destroyed).
class WorkerConnection
{
public:
    // Runs on a connection as it opens. Tests register slow or failing SQL
    // functions through it, on the engine's own interface.
    using Hook = std::function<void(const QSqlDatabase &)>;

    // namePrefix tells the connections of one kind of worker apart.
    explicit WorkerConnection(const QString &namePrefix) : m_prefix(namePrefix) {}
    ~WorkerConnection() { close(); }
    WorkerConnection(const WorkerConnection &) = delete;
    WorkerConnection &operator=(const WorkerConnection &) = delete;

    // Opens a clone of the connection named source unless one is open
    // already (and its link still holds), runs the setup statements on it and then hook, and stops a
    // running statement once stop says it is no longer wanted (where the
    // engine can be asked to).
    bool open(const QString &source, const QStringList &setup, const Hook &hook, StatementInterrupt::StopCheck stop,
              QString *error);
    void close();
    // Before each statement of a request the check calls wanted; before
    // open, which replaces a connection the settling had to cut.
    void settle()
    {
        if (m_interrupt)
            m_interrupt->settle();
    }
    bool isOpen() const { return !m_name.isEmpty(); }
    const QSqlDatabase &database() const { return m_db; }

private:
    QString m_prefix;
    QString m_name;
    QString m_source;
    QSqlDatabase m_db;
    std::unique_ptr<StatementInterrupt> m_interrupt;
};

} // namespace Quellon
