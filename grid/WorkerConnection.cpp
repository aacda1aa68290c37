/*
 * Manages the worker's clone of a named connection. open keeps the clone while it is open, has the
 * same source and its interrupt reports no lost link. Otherwise it replaces the clone under a
 * fresh name, runs setup and then the hook, and attaches a StatementInterrupt. close undoes these
 * steps in reverse.
 */
#include "WorkerConnection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace Quellon {

bool WorkerConnection::open(const QString &source, const QStringList &setup, const Hook &hook,
                            StatementInterrupt::StopCheck stop, QString *error)
{
    if (m_db.isOpen() && m_source == source && !(m_interrupt && m_interrupt->linkLost()))
        return true;
    close();
    // A UUID name keeps each clone apart from every other registered connection.
    m_name = m_prefix + QUuid::createUuid().toString(QUuid::Id128);
    m_db = QSqlDatabase::cloneDatabase(source, m_name);
    if (!m_db.open()) {
        if (error)
            *error = m_db.lastError().text();
        // Clearing the name leaves isOpen false after a failed open.
        close();
        return false;
    }
    m_source = source;
    {
        QSqlQuery q(m_db);
        for (const QString &statement : setup)
            q.exec(statement);
    }
    if (hook)
        hook(m_db);
    m_interrupt = StatementInterrupt::watch(m_db, std::move(stop));
    return true;
}

void WorkerConnection::close()
{
    if (m_name.isEmpty())
        return;
    // It watches the engine's connection, which is about to go.
    m_interrupt.reset();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
    m_name.clear();
    m_source.clear();
}

} // namespace Quellon
