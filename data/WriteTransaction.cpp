/*
 * The constructor begins a transaction, or a savepoint when nested, through Database and sets up
 * one forward-only query that exec and insertReturningId reuse. fail keeps only the first error.
 * commit or the destructor's rollback ends the transaction at most once, because both clear m_open
 * before doing anything else.
 */
#include "WriteTransaction.h"

#include "OperationLog.h"

#include <QDebug>
#include <QThread>

namespace Quellon {

WriteTransaction::WriteTransaction(Database &db) : m_db(db)
{
    QSqlError error;
    m_open = m_db.tryBeginTransaction(&error);
    if (!m_open)
        m_error = error.isValid() ? error : QSqlError(QStringLiteral("no transaction"), {}, QSqlError::TransactionError);
    m_query = QSqlQuery(m_db.database());
    m_query.setForwardOnly(true);
}

WriteTransaction::~WriteTransaction()
{
    rollback();
}

void WriteTransaction::fail(const QSqlError &error)
{
    // Once an error is kept, later failures neither log nor replace it.
    if (m_error.isValid())
        return;
    qWarning().noquote() << "a write failed:" << error.text();
    m_error = error.isValid() ? error : QSqlError(QStringLiteral("failed"), {}, QSqlError::UnknownError);
}

bool WriteTransaction::exec(const SqlFragment &statement)
{
    if (!ok())
        return false;
    // The previous statement's result is released before the shared query runs again.
    m_query.finish();
    if (!select(statement, m_query))
        return false;
    m_rowsAffected = m_query.numRowsAffected();
    return true;
}

bool WriteTransaction::select(const SqlFragment &statement, QSqlQuery &query)
{
    if (!ok())
        return false;
    if (!Database::execBound(query, statement)) {
        fail(query.lastError());
        qWarning().noquote() << "  in:" << statement.sql().left(300);
        return false;
    }
    return true;
}

std::optional<qint64> WriteTransaction::insertReturningId(const QString &table, const QStringList &columns,
                                                          const QVariantList &values)
{
    m_query.finish();
    if (!select(SqlFragment::insert(table, columns, values).append(QStringLiteral(" returning F_ID")), m_query))
        return std::nullopt;
    if (!m_query.next()) {
        fail(m_query.lastError().isValid() ? m_query.lastError()
                                           : QSqlError(QStringLiteral("no key returned"), {}, QSqlError::StatementError));
        return std::nullopt;
    }
    const qint64 id = m_query.value(0).toLongLong();
    m_query.finish();
    m_rowsAffected = 1;
    return id;
}

bool WriteTransaction::log(const QString &operatorName, const QString &operation)
{
    return exec(OperationLog::entry(operatorName, operation));
}

bool WriteTransaction::commit()
{
    if (!m_open)
        return false;
    m_query.finish();
    // A failed or refused write rolls back here instead of committing.
    if (!ok()) {
        rollback();
        return false;
    }
    // Cleared before the commit is tried, so the destructor does not roll back afterwards, whether
    // the commit succeeded or not.
    m_open = false;
    QSqlError error;
    if (m_db.commitTransaction(&error))
        return true;
    fail(error);
    return false;
}

void WriteTransaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    m_query.finish();
    m_db.rollbackTransaction();
}

void WriteTransaction::pauseBeforeAttempt(int attempt)
{
    // run passes attempt + 1, so the second attempt waits 100 ms, the third 150 ms and the fourth
    // 200 ms.
    QThread::msleep(50UL * attempt);
}

} // namespace Quellon
