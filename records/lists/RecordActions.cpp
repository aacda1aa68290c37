/*
 * Holds the copy and delete rules for one record kind, chosen at construction. Each refusal comes
 * back as text, empty meaning allowed, for the window to show. moveToRecycleBin does not remove
 * rows: in one write transaction it sets F_flag on a live record, checks that a row changed,
 * announces the change and only then commits.
 */
#include "RecordActions.h"

#include "ClientListQuery.h"
#include "Database.h"
#include "HouseListQuery.h"
#include "ListFilter.h"
#include "LoginSession.h"
#include "WriteTransaction.h"

namespace Quellon {

namespace {
// F_flag of a record in the recycle bin.
constexpr int RecycledFlag = 2;
} // namespace

// Every message and statement follows m_kind; any kind other than House is treated as a client.
QString RecordActions::table() const
{
    return m_kind == RecordKind::House ? HouseListQuery::table() : ClientListQuery::table();
}

// The empty list is checked first, so its message wins over the ownership one.
QString RecordActions::copyRefusal(const LoginSession &session, const QString &salesperson, bool listEmpty) const
{
    if (listEmpty)
        return m_kind == RecordKind::House ? QStringLiteral("房源记录是空，不能复制！") : QStringLiteral("客源记录是空，不能复制！");
    if (!session.mayChange(salesperson))
        return m_kind == RecordKind::House ? QStringLiteral("此房产记录不是当前业务员的，您不能复制!")
                                : QStringLiteral("此客户记录不是当前业务员的，您不能复制!");
    return {};
}

// Unlike copy there is no empty-list check; the caller must already have a current record.
QString RecordActions::deleteRefusal(const LoginSession &session, const QString &salesperson) const
{
    if (!session.mayChange(salesperson))
        return m_kind == RecordKind::House ? QStringLiteral("此房产记录不是当前业务员的，您不能删除!")
                                : QStringLiteral("此客户记录不是当前业务员的，您不能删除!");
    return {};
}

QString RecordActions::deleteQuestion(const QString &name) const
{
    return m_kind == RecordKind::House ? QStringLiteral("真的要删除物业名称为 “") + name + QStringLiteral("”的房源记录吗？")
                            : QStringLiteral("真的要删除客户名称为 “") + name + QStringLiteral("”的客户记录吗？");
}

Outcome RecordActions::moveToRecycleBin(Database &db, qint64 id) const
{
    // Only a live record moves: one another workstation deleted or recycled
    // since the list was read must not count as done here.
    WriteTransaction write(db);
    // Sets F_flag where F_ID is the id and F_flag is still 0; the flag value is bound as a
    // parameter. A failed statement returns its explanation.
    if (!write.exec(SqlFragment(QStringLiteral("update ") + table() + QStringLiteral(" set F_flag = ?"), {RecycledFlag})
                    + SqlFragment::where(SqlFragment::equals(QStringLiteral("F_ID"), id) && ListFilter::live())))
        return Outcome::failure(QStringLiteral("删除操作失败，请检查数据连接... \n") + write.explanation());
    // No row changed: the id is gone or not live. That is reported as a refusal, not a failure,
    // and the transaction is never committed.
    if (write.rowsAffected() == 0)
        return Outcome::refusal(m_kind == RecordKind::House ? QStringLiteral("此房源记录已被删除或已移入回收站，请刷新列表后再试！")
                                                            : QStringLiteral("此客户记录已被删除或已移入回收站，请刷新列表后再试！"));
    // The announcement names the table, the Recycled change and the single id, and is made before
    // commit.
    write.announce({table(), DataChange::Recycled, {id}});
    if (!write.commit())
        return Outcome::failure(QStringLiteral("删除操作失败，请检查数据连接... \n") + write.explanation());
    return Outcome::success();
}

} // namespace Quellon
