/*
 * Records who did what in LogRec. entry builds the bound insert stamped with the clock's date and
 * time as separate text columns, and write runs it on the shared connection.
 */
#include "OperationLog.h"

#include "Clock.h"
#include "Database.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace Quellon {

void OperationLog::write(const QString &operatorName, const QString &operation)
{
    // With no open connection the entry is dropped without a warning.
    if (!m_db.isConnected())
        return;
    QSqlQuery q(m_db.database());
    if (!Database::execBound(q, entry(operatorName, operation)))
        qWarning().noquote() << "log write failed:" << q.lastError().text();
}

SqlFragment OperationLog::entry(const QString &operatorName, const QString &operation)
{
    const QDateTime now = Clock::now();
    return SqlFragment(QStringLiteral("insert into LogRec(F_EmpName,F_OperType,F_OperDate,F_OperTime) values(?,?,?,?)"),
                       {operatorName, operation, now.toString(QStringLiteral("yyyy-MM-dd")),
                        now.toString(QStringLiteral("hh:mm:ss"))});
}

} // namespace Quellon
