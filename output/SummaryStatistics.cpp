/*
 * Builds the SQL behind the summary window's counts and runs it. groupings fixes each page's
 * columns, groupStatement and houseCountStatement restrict to live records in the operator's
 * scope, and read runs both in one snapshot, then orders the groups alike on every engine.
 * titleAfter, chart and failureMessage turn a result into what the window shows.
 */
#include "SummaryStatistics.h"

#include "Database.h"
#include "ListFilter.h"
#include "LoginSession.h"
#include "StoredNames.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>

namespace Quellon {

namespace {

// The grouping columns, as the database spells them.
namespace GroupColumn {
const QString HouseType = QStringLiteral("F_FWtype");
const QString Layout = QStringLiteral("F_FWhtype");
const QString Ownership = QStringLiteral("F_QStype");
const QString Land = QStringLiteral("F_TDtype");
const QString Residence = QStringLiteral("F_LH");
const QString Source = QStringLiteral("F_LaiYuan");
const QString Status = QStringLiteral("F_Status");
const QString Sex = QStringLiteral("F_Sex");
const QString IdDocument = QStringLiteral("F_ZJname");
} // namespace GroupColumn

const QString OpenFailed = QStringLiteral("打开操作失败，请检查数据连接... ");

} // namespace

// Items and columns pair by position; the index given to groupStatement counts into this list, so
// reordering it changes which column an index means.
QList<SummaryGrouping> SummaryStatistics::groupings(SummarySubject subject)
{
    using namespace GroupColumn;
    if (subject == SummarySubject::Houses) {
        return {{QStringLiteral("房屋类型"), HouseType}, {QStringLiteral("房屋户型"), Layout},
                {QStringLiteral("权属性质"), Ownership}, {QStringLiteral("土地性质"), Land},
                {QStringLiteral("能否落户"), Residence}, {QStringLiteral("信息来源"), Source},
                {QStringLiteral("状    态"), Status},   {QStringLiteral("业 务 员"), Column::Salesperson}};
    }
    return {{QStringLiteral("性    别"), Sex},    {QStringLiteral("证件名称"), IdDocument},
            {QStringLiteral("交易类型"), Column::TransactionType}, {QStringLiteral("信息来源"), Source},
            {QStringLiteral("状    态"), Status}, {QStringLiteral("业 务 员"), Column::Salesperson}};
}

QString SummaryStatistics::table(SummarySubject subject)
{
    // groupStatement reads this table, while the house count always reads the house table.
    return subject == SummarySubject::Houses ? Table::House : Table::Client;
}

QString SummaryStatistics::initialTitle(SummarySubject subject)
{
    // The two initial titles are the other way round from what each page
    // counts; users know them that way.
    return subject == SummarySubject::Houses ? QStringLiteral("合同数分析图") : QStringLiteral("房源数分析图");
}

QString SummaryStatistics::titleAfter(SummarySubject subject, const QString &item, const QString &current,
                                      const SummaryResult &result)
{
    // A failure or zero groups keeps the current title; otherwise the item's text gets the
    // subject's suffix.
    if (!result.ok() || result.groups.isEmpty())
        return current;
    return item + (subject == SummarySubject::Houses ? QStringLiteral("/房源数分析图") : QStringLiteral("/客户数分析图"));
}

SqlFragment SummaryStatistics::groupStatement(SummarySubject subject, int grouping, const LoginSession &session)
{
    const QList<SummaryGrouping> list = groupings(subject);
    // An out-of-range index gives an empty fragment, which read takes as "count only".
    if (grouping < 0 || grouping >= list.size())
        return {};
    const QString column = list.at(grouping).column;
    // The column text is joined into the statement, not bound; it comes only from the fixed list
    // above.
    SqlFragment statement(QStringLiteral("select ") + column + QStringLiteral(" as F_name, count(*) as F_num from ")
                          + table(subject));
    statement += SqlFragment::where(ListFilter::live() && session.scopeFilter());
    statement.append(QStringLiteral(" group by ") + column);
    return statement;
}

SqlFragment SummaryStatistics::houseCountStatement(const LoginSession &session)
{
    return SqlFragment(QStringLiteral("select count(*) from ") + Table::House)
           + SqlFragment::where(ListFilter::live() && session.scopeFilter());
}

SummaryResult SummaryStatistics::read(const QSqlDatabase &db, const SqlFragment &groups, const SqlFragment &houseCount)
{
    SummaryResult result;
    // A non-const copy for beginSnapshot and rollback; the queries below use db.
    QSqlDatabase connection = db;
    // The count and the groups are to tell of one moment; on the server
    // each statement of a plain transaction would see its own.
    const bool inTransaction = Database::beginSnapshot(connection);

    const auto run = [&](const SqlFragment &statement, QSqlQuery &q) {
        q.setForwardOnly(true);
        if (!Database::execBound(q, statement)) {
            result.error = q.lastError();
            return false;
        }
        return true;
    };

    {
        QSqlQuery q(db);
        // A count without a row becomes a statement error, so a successful result never keeps
        // houseCount at -1.
        if (run(houseCount, q)) {
            if (q.next())
                result.houseCount = q.value(0).toLongLong();
            else
                result.error = QSqlError(QStringLiteral("the count gave no row"), {}, QSqlError::StatementError);
        }
    }
    // Groups are read only after a successful count, and not at all for an empty fragment.
    if (result.ok() && !groups.isEmpty()) {
        QSqlQuery q(db);
        if (run(groups, q)) {
            while (q.next()) {
                SummaryGroup group;
                const QVariant value = q.value(0);
                group.isNull = value.isNull();
                group.label = group.isNull ? QString() : value.toString();
                group.count = q.value(1).toLongLong();
                result.groups << group;
            }
            // An error met while stepping through the rows still fails the reading.
            if (q.lastError().isValid())
                result.error = q.lastError();
        }
    }
    if (inTransaction)
        connection.rollback(); // it only read
    // Groups read before an error are discarded and houseCount reset, so a failed result carries
    // neither.
    if (!result.ok()) {
        result.groups.clear();
        result.houseCount = -1;
        return result;
    }
    // Engines return groups in orders of their own (the server hashes them):
    // the chart and the list are to look alike on both.
    std::stable_sort(result.groups.begin(), result.groups.end(), [](const SummaryGroup &a, const SummaryGroup &b) {
        // Nulls come first; empty text then precedes other labels, as QString's < puts it lowest:
        // null, "", "A", "B".
        if (a.isNull != b.isNull)
            return a.isNull;
        return a.label < b.label;
    });
    // Summed from the groups, not taken from houseCount, which counts houses even on the Clients
    // page.
    for (const SummaryGroup &group : std::as_const(result.groups))
        result.total += group.count;
    return result;
}

ReportChart SummaryStatistics::chart(SummarySubject subject, const QString &title, const SummaryResult &result)
{
    ReportChart chart;
    chart.title = title;
    if (subject == SummarySubject::Houses) {
        chart.type = ChartType::Bar;
        chart.shaded = true;
    } else {
        chart.type = ChartType::Pie;
    }
    ChartGrouping grouping;
    for (const SummaryGroup &group : result.groups)
        grouping.add(group.isNull ? QVariant() : QVariant(group.label), group.label, double(group.count));
    chart.points = grouping.points();
    return chart;
}

QString SummaryStatistics::failureMessage(const QSqlError &error)
{
    const QString reason = Database::explainError(error);
    // With no explanation the fixed message stands alone; otherwise the reason follows on a new
    // line.
    return reason.isEmpty() ? OpenFailed : OpenFailed + QLatin1Char('\n') + reason;
}

} // namespace Quellon
