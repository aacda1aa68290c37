#include "RecycleBin.h"

#include "ClientListQuery.h"
#include "Database.h"
#include "HouseListQuery.h"
#include "LoginSession.h"
#include "Outcome.h"
#include "StoredNames.h"
#include "WriteTransaction.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace Quellon {

namespace {
constexpr int LiveFlag = 0;

SqlFragment recycledWithId(qint64 id)
{
    return SqlFragment::equals(QStringLiteral("F_ID"), id) && SqlFragment::equals(QStringLiteral("F_flag"), RecycleBin::RecycledFlag);
}
} // namespace

QString RecycleBin::table() const
{
    return m_kind == RecordKind::House ? HouseListQuery::table() : ClientListQuery::table();
}

QString RecycleBin::nameColumn() const
{
    return m_kind == RecordKind::House ? QStringLiteral("F_name") : Column::ClientName;
}

QStringList RecycleBin::detailTables() const
{
    if (m_kind == RecordKind::House)
        return {Table::HouseFollowUp, Table::HouseDeal, Table::Picture};
    return {Table::ClientFollowUp};
}

QString RecycleBin::goneMessage()
{
    return QStringLiteral("操作失败：该记录已被其他用户恢复或删除。");
}

GridQuery RecycleBin::query(const LoginSession &session) const
{
    // The same shape as the live lists' statements: the keys come in code
    // order from the (F_flag, F_code) index, and the rows are read from the
    // table by key, so a bin of 200,000 records opens as fast as the lists.
    const SqlFragment condition = SqlFragment::equals(QStringLiteral("F_flag"), RecycledFlag) && session.scopeFilter();
    GridQuery query(SqlFragment(QStringLiteral("select * from ") + table()) + SqlFragment::where(condition),
                    Column::Code);
    query.setRowTable(table());
    return query;
}

QStringList RecycleBin::maskedFields() const
{
    return m_kind == RecordKind::House ? HouseListQuery::maskedFields() : ClientListQuery::maskedFields();
}

QString RecycleBin::shownName(Database &db, qint64 id, const LoginSession &session) const
{
    QSqlQuery q;
    q.setForwardOnly(true);
    // Table and columns come from the fixed lists above.
    const SqlFragment read(QStringLiteral("select %1, F_EmpName from %2 where F_ID = ?").arg(nameColumn(), table()), {id});
    if (!db.tryQuery(read, q) || !q.next())
        return {};
    const QString name = q.value(0).toString();
    // A client's name is contact data: the question must not tell a masked
    // operator what the grid hides from him.
    for (const QString &field : maskedFields()) {
        if (field.compare(nameColumn(), Qt::CaseInsensitive) == 0)
            return session.maskContact(q.value(1).toString(), name);
    }
    return name;
}

QString RecycleBin::restoreQuestion(const QString &name) const
{
    return m_kind == RecordKind::House ? QStringLiteral("真的要恢复物业名称为 “") + name + QStringLiteral("”的房源记录吗？")
                                           : QStringLiteral("真的要恢复客户名称为 “") + name + QStringLiteral("”的客户记录吗？");
}

QString RecycleBin::deleteQuestion(const QString &name) const
{
    return RecordActions(m_kind).deleteQuestion(name);
}

Outcome RecycleBin::restore(Database &db, qint64 id) const
{
    // Only a record still in the bin comes back: one another workstation
    // restored or deleted since the list was read must not count as done.
    WriteTransaction write(db);
    if (!write.exec(SqlFragment(QStringLiteral("update ") + table() + QStringLiteral(" set F_flag = ?"), {LiveFlag})
                    + SqlFragment::where(recycledWithId(id))))
        return Outcome::failure(QStringLiteral("操作失败，请检查数据连接... \n") + write.explanation());
    if (write.rowsAffected() == 0)
        return Outcome::refusal(goneMessage());
    write.announce({table(), DataChange::Restored, {id}});
    if (!write.commit())
        return Outcome::failure(QStringLiteral("操作失败，请检查数据连接... \n") + write.explanation());
    return Outcome::success();
}

Outcome RecycleBin::deleteForGood(Database &db, qint64 id) const
{
    // The delete is one operation to the agent: whichever statement fails, he
    // is told once, in its own words, and nothing has changed. The engine's
    // words go to the log.
    WriteTransaction write(db);
    QSqlQuery q(db.database());
    q.setForwardOnly(true);
    if (!write.select(SqlFragment(QStringLiteral("select F_mainID from ") + table()) + SqlFragment::where(recycledWithId(id)), q))
        return Outcome::failure(deleteFailedMessage());
    if (!q.next())
        return Outcome::refusal(goneMessage());
    // NULL and text that is no number read as 0: no link at all.
    const qint64 link = q.value(0).toLongLong();
    q.finish();

    // By F_ID alone: a live record may hold the same link number.
    if (!write.exec(SqlFragment(QStringLiteral("delete from ") + table()) + SqlFragment::where(recycledWithId(id))))
        return Outcome::failure(deleteFailedMessage());
    if (write.rowsAffected() == 0)
        return Outcome::refusal(goneMessage());

    // Details are filed under the link number, not under the record: while
    // another record holds the number they are its details too. A record
    // without a number (0 or none) owns no details, so deleting it never
    // touches those of other records that have no number either.
    if (link > 0) {
        const SqlFragment holdsLink = SqlFragment::where(SqlFragment::equals(Column::LinkNumber, link));
        if (!write.select(SqlFragment(QStringLiteral("select count(*) from ") + table()) + holdsLink, q) || !q.next())
            return Outcome::failure(deleteFailedMessage());
        const qint64 holders = q.value(0).toLongLong();
        q.finish();
        if (holders == 0) {
            for (const QString &detailTable : detailTables()) {
                if (!write.exec(SqlFragment(QStringLiteral("delete from ") + detailTable) + holdsLink))
                    return Outcome::failure(deleteFailedMessage());
            }
        }
    }
    write.announce({table(), DataChange::Deleted, {id}});
    if (!write.commit())
        return Outcome::failure(deleteFailedMessage());
    return Outcome::success();
}

QString RecycleBin::deleteFailedMessage()
{
    return QStringLiteral("操作失败，请检查连接...");
}

} // namespace Quellon
