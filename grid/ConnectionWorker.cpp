#include "ConnectionWorker.h"

#include <QSqlQuery>

namespace Quellon {

bool ConnectionWorker::runOnConnection(const WorkerRequest &request,
                                       const std::function<void(const QSqlDatabase &)> &work, QString *error)
{
    m_tokens.running(request.token);
    m_connection.settle();
    const bool opened = m_connection.open(request.source, request.setup, request.connectionHook,
                                          [this] { return m_tokens.overtaken(); }, error);
    if (opened) {
        if (!request.before.isEmpty())
            QSqlQuery(m_connection.database()).exec(request.before);
        work(m_connection.database());
        // The statement is finished by now, so the engine may let go of what
        // it held for it.
        if (!request.after.isEmpty())
            QSqlQuery(m_connection.database()).exec(request.after);
    }
    m_tokens.finished();
    return opened;
}

} // namespace Quellon

#include "moc_ConnectionWorker.cpp"
