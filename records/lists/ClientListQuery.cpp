/*
 * Builds the client page's list statement and summary from one shared ListFilter, which holds the
 * search fields plus the columns for the tree, the transaction radio buttons and masked contact
 * data. query wraps the filter's WHERE in a select over the client table, ordered by F_ID. filter,
 * searchFields and offeredFields all read that same filter, so an index in searchFields is what
 * ListSearch.field and offeredFields mean. summaryText turns a row keyed by column name into the
 * page's summary.
 */
#include "ClientListQuery.h"

#include "ListCodeKinds.h"
#include "ListFilter.h"
#include "LoginSession.h"
#include "RecordDefinition.h"
#include "RecordSummary.h"
#include "SqlDialect.h"
#include "StoredNames.h"

namespace Quellon {

namespace {

// Matches from the start by default; the name and phone fields pass Contains instead.
SearchField clientText(const QString &caption, const QString &column, SearchField::Match match = SearchField::StartsWith)
{
    return SearchField::typed(caption, column, match);
}

// The value is picked from the t_code list of this kind rather than typed; the document name field
// passes Contains, the others keep StartsWith.
SearchField clientCodes(const QString &caption, const QString &column, const QString &kind,
                  SearchField::Match match = SearchField::StartsWith)
{
    return SearchField::fromCodes(caption, column, match, kind);
}

// Built once on first call as a function-local static and shared by every caller. The list order
// fixes the field indexes, so reordering it changes which field a kept ListSearch.field points at.
const ListFilter &clientFilter()
{
    // Sex alone has a fixed value list. maskedOnlyField makes offeredFields show the salesperson
    // field only to a masked operator. In Columns, F_cltType is the tree column and
    // TransactionType the transaction column, matched by containment, so a client holding both 求租
    // and 求购 appears under either radio button.
    static const ListFilter filter(
        {
            clientText(QStringLiteral("编号"), Column::Code),
            clientText(QStringLiteral("客户姓名"), Column::ClientName, SearchField::Contains),
            SearchField::fromValues(QStringLiteral("性别"), QStringLiteral("F_sex"), SearchField::StartsWith,
                                    {QStringLiteral("男"), QStringLiteral("女")}),
            clientText(QStringLiteral("联系电话"), QStringLiteral("F_cltPhone"), SearchField::Contains),
            clientCodes(QStringLiteral("证件名称"), QStringLiteral("F_ZJname"), ListCodeKinds::idDocument(), SearchField::Contains),
            clientText(QStringLiteral("证件号码"), QStringLiteral("F_ZJcode")),
            clientText(QStringLiteral("联系地址"), QStringLiteral("F_cltAddress")),
            clientText(QStringLiteral("工作状况"), QStringLiteral("F_cltWork")),
            clientCodes(QStringLiteral("交易类型"), Column::TransactionType, ListCodeKinds::transaction()),
            clientText(QStringLiteral("楼盘名称"), QStringLiteral("F_WYname")),
            clientText(QStringLiteral("要求地段"), QStringLiteral("F_DDname")),
            clientText(QStringLiteral("要求区域"), Column::Region),
            clientText(QStringLiteral("房价要求"), QStringLiteral("F_JGname")),
            clientText(QStringLiteral("房屋用途"), QStringLiteral("F_YT")),
            clientText(QStringLiteral("配套设施"), QStringLiteral("F_sheShi")),
            clientCodes(QStringLiteral("信息来源"), QStringLiteral("F_laiyuan"), ListCodeKinds::source()),
            clientCodes(QStringLiteral("状态"), QStringLiteral("F_status"), ListCodeKinds::status()),
            clientCodes(QStringLiteral("业 务 员"), Column::Salesperson, ListCodeKinds::salesperson()).maskedOnlyField(),
        },
        // "求租求购" clients look for both.
        {QStringLiteral("F_cltType"), Column::TransactionType, QStringLiteral("求租"), QStringLiteral("求购"),
         RecordDefinition::clients().maskedColumns});
    return filter;
}

} // namespace

// Clients are listed in F_ID order, where houses use their code.
GridQuery ClientListQuery::query(const ListSearch &search, const LoginSession &session, const SqlDialect &dialect)
{
    GridQuery query(SqlFragment(QStringLiteral("select * from ") + table()) + SqlFragment::where(filter(search, session, dialect)),
                    QStringLiteral("F_ID"));
    query.setRowTable(table());
    return query;
}

// The WHERE alone: live rows, the operator's data scope and the search state.
SqlFragment ClientListQuery::filter(const ListSearch &search, const LoginSession &session, const SqlDialect &dialect)
{
    return clientFilter().filter(search, session, dialect);
}

// The drop-down lists these in this order; ListSearch.field indexes into it.
const QList<SearchField> &ClientListQuery::searchFields()
{
    return clientFilter().fields();
}

// Indexes into searchFields, dropping fields the session may not use.
QList<int> ClientListQuery::offeredFields(const LoginSession &session)
{
    return clientFilter().offeredFields(session);
}

// The same list the filter uses to withhold search fields from a masked operator.
QStringList ClientListQuery::maskedFields()
{
    return RecordDefinition::clients().maskedColumns;
}

// Built once; two empty Lines give empty captions and so two blank lines, which separate the
// client's own data from what the client asks for.
QString ClientListQuery::summaryText(const QVariantMap &client)
{
    static const QList<RecordSummary::Line> lines{
        {QStringLiteral("  编    号:"), Column::Code},
        {QStringLiteral("  客户名称:"), Column::ClientName},
        {QStringLiteral("  性    别:"), QStringLiteral("F_sex")},
        {QStringLiteral("  联系电话:"), QStringLiteral("F_cltPhone")},
        {QStringLiteral("  客户分类:"), QStringLiteral("F_cltType")},
        {QStringLiteral("  证件名称:"), QStringLiteral("F_ZJname")},
        {QStringLiteral("  证件号码:"), QStringLiteral("F_ZJcode")},
        {QStringLiteral("  联系地址:"), QStringLiteral("F_cltAddress")},
        {QStringLiteral("  工作状况:"), QStringLiteral("F_cltWork")},
        {},
        {},
        {QStringLiteral("  交易类型:"), Column::TransactionType},
        {QStringLiteral("  楼盘名称:"), QStringLiteral("F_WYname")},
        {QStringLiteral("  要求地段:"), QStringLiteral("F_DDname")},
        {QStringLiteral("  要求区域:"), Column::Region},
        {QStringLiteral("  房价要求:"), QStringLiteral("F_JGname")},
        {QStringLiteral("  房屋用途:"), QStringLiteral("F_YT")},
        {QStringLiteral("  配套设施:"), QStringLiteral("F_sheShi")},
        {QStringLiteral("  其他要求:"), QStringLiteral("F_memo1")},
    };
    // The text begins with a blank line, as RecordSummary::text always starts with one.
    return RecordSummary::text(client, lines);
}

} // namespace Quellon
