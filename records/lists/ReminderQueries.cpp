#include "ReminderQueries.h"

#include "Clock.h"
#include "Database.h"
#include "LoginSession.h"
#include "SqlDialect.h"
#include "StoredNames.h"

#include <QSqlQuery>

namespace Quellon {

namespace {

const QStringList &houseColumns()
{
    static const QStringList columns{
        QStringLiteral("H.F_code"),      QStringLiteral("H.F_name"),      QStringLiteral("H.F_FWtype"),
        QStringLiteral("H.F_FWHtype"),   QStringLiteral("H.F_area"),      QStringLiteral("H.F_louceng"),
        QStringLiteral("H.F_XQname"),    QStringLiteral("H.F_FYaddress"), QStringLiteral("H.F_LXempName"),
        QStringLiteral("H.F_LXemail"),   QStringLiteral("H.F_LXphone"),   QStringLiteral("H.F_LXhandPhone"),
        QStringLiteral("H.F_status"),    QStringLiteral("H.F_empName"),
    };
    return columns;
}

struct Statement
{
    QString table;     // the follow-ups or deals
    QString alias;
    QString ownerTable; // the house or client they belong to
    QString ownerAlias;
    QStringList columns;
};

const Statement &statementOf(ReminderQueries::Kind kind)
{
    static const Statement houseFollowUps{
        Table::HouseFollowUp, QStringLiteral("gj"), Table::House, QStringLiteral("H"),
        houseColumns()
            + QStringList{QStringLiteral("gj.F_GJdate"), QStringLiteral("gj.F_gjCaption"), QStringLiteral("gj.F_gjMode"),
                          QStringLiteral("gj.F_memo1"), QStringLiteral("gj.F_awokeDate")}};
    static const Statement houseDeals{
        Table::HouseDeal, QStringLiteral("cj"), Table::House, QStringLiteral("H"),
        houseColumns()
            + QStringList{QStringLiteral("cj.F_CJdate"), QStringLiteral("cj.F_CJtype"), QStringLiteral("cj.F_cltName"),
                          QStringLiteral("cj.F_cltPhone"), QStringLiteral("cj.F_ZJname"), QStringLiteral("cj.F_ZJcode"),
                          QStringLiteral("cj.F_empName as cj_empName"), QStringLiteral("cj.F_memo1"),
                          QStringLiteral("cj.F_awokeDate")}};
    // The client's salesperson rides along unlisted: masking goes by it.
    static const Statement clientFollowUps{
        Table::ClientFollowUp, QStringLiteral("gj"), Table::Client, QStringLiteral("c"),
        {QStringLiteral("c.F_code"), QStringLiteral("c.F_cltName"), QStringLiteral("c.F_sex"), QStringLiteral("c.F_cltPhone"),
         QStringLiteral("c.F_cltType"), QStringLiteral("c.F_ZJname"), QStringLiteral("c.F_ZJcode"),
         QStringLiteral("c.F_cltAddress"), QStringLiteral("c.F_cltWork"), QStringLiteral("c.F_JYtype"),
         QStringLiteral("c.F_WYname"), QStringLiteral("c.F_DDname"), QStringLiteral("c.F_Laiyuan"),
         QStringLiteral("c.F_status"), QStringLiteral("c.F_empName"), QStringLiteral("gj.F_GJdate"),
         QStringLiteral("gj.F_GJcaption"), QStringLiteral("gj.F_empName as gj_EmpName"), QStringLiteral("gj.F_GJmode"),
         QStringLiteral("gj.F_memo1"), QStringLiteral("gj.F_awokeDate")}};
    switch (kind) {
    case ReminderQueries::HouseDeals:
        return houseDeals;
    case ReminderQueries::ClientFollowUps:
        return clientFollowUps;
    case ReminderQueries::HouseFollowUps:
    default:
        return houseFollowUps;
    }
}

} // namespace

GridQuery ReminderQueries::query(Kind kind, const LoginSession &session)
{
    return queryOn(kind, session, Clock::today());
}

GridQuery ReminderQueries::queryOn(Kind kind, const LoginSession &session, const QDate &day)
{
    const Statement &s = statementOf(kind);
    const QString a = s.alias;
    const QString o = s.ownerAlias;
    // The link number rides along for opening a row's house or client.
    const QString select = QStringLiteral("select %1.F_ID, %1.F_mainID, ").arg(a) + s.columns.join(QStringLiteral(", "));
    // Records from before link numbers were given out hold 0 or nothing:
    // joined by it they would belong to every house or client left with 0.
    const QString from = QStringLiteral(" from %1 as %2 left join %3 as %4 on %2.F_mainID = %4.F_mainID and %2.F_mainID > 0")
                             .arg(s.table, a, s.ownerTable, o);
    // Listed from the first day to the last, both included. Records without
    // a reminder hold the empty date in both; most follow-ups are such, and
    // leaving them below the range keeps the walk of the (first day, last
    // day) index to real reminders whose first day has come.
    const SqlFragment window(QStringLiteral("%1.F_SJdate > ? and %1.F_SJdate <= ? and %1.F_awokeDate >= ?").arg(a),
                             {SqlDialect::dateValue(SqlDialect::emptyDate()), SqlDialect::dateValue(day),
                              SqlDialect::dateValue(day)});
    // A reminder whose house or client is gone has no salesperson, so a
    // limited scope drops it.
    const SqlFragment condition = window && session.scopeFilter(o);
    // The most pressing first: the reminder that ends soonest.
    return GridQuery(SqlFragment(select + from) + SqlFragment::where(condition), QStringLiteral("F_awokeDate"));
}

bool ReminderQueries::anyDue(Database &db, const LoginSession &session)
{
    for (Kind kind : kinds()) {
        QSqlQuery q;
        const SqlFragment first =
            SqlFragment(QStringLiteral("select 1 from (")) + query(kind, session).statement() + SqlFragment(QStringLiteral(") q limit 1"));
        if (!db.openQuery(first, q))
            return false;
        if (q.next())
            return true;
    }
    return false;
}

QStringList ReminderQueries::maskedFields(Kind kind)
{
    const QStringList house{QStringLiteral("F_LXempName"), QStringLiteral("F_LXemail"), QStringLiteral("F_LXphone"),
                            QStringLiteral("F_LXhandPhone"), Column::HouseAddress};
    const QStringList client{Column::ClientName, QStringLiteral("F_cltPhone")};
    switch (kind) {
    case HouseFollowUps:
        return house;
    case HouseDeals:
        // A deal row shows its house's owner beside the buyer or tenant.
        return house + client;
    case ClientFollowUps:
        return client;
    }
    return {};
}

} // namespace Quellon
