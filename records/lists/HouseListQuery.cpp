/*
 * Builds the house page's list statement and summary from one shared ListFilter, ordered by house
 * code. query, filter, searchFields and offeredFields all read the same static filter, so an index
 * in searchFields is what ListSearch.field and offeredFields refer to. forSession is the start
 * state: an empty ListSearch (field -1, no tree path, any transaction) leaves only the live and
 * data scope conditions. summaryText renders a row keyed by column name through RecordSummary.
 */
#include "HouseListQuery.h"

#include "ListCodeKinds.h"
#include "ListFilter.h"
#include "LoginSession.h"
#include "RecordDefinition.h"
#include "RecordSummary.h"
#include "SqlDialect.h"
#include "StoredNames.h"

namespace Quellon {

namespace {

// Typed words may stand anywhere in the free text of a column; a column
// filled from a code list begins with the name chosen there.
SearchField houseText(const QString &caption, const QString &column)
{
    // So typing 3 in 所在楼层 also finds 13 and 23.
    return SearchField::typed(caption, column, SearchField::Contains);
}

SearchField houseCodes(const QString &caption, const QString &column, const QString &kind)
{
    // So a picked name also matches stored text that continues past it.
    return SearchField::fromCodes(caption, column, SearchField::StartsWith, kind);
}

// Built once on first call and shared; the list order fixes each field's index, so reordering it
// changes which field a kept ListSearch.field means. The salesperson field searches F_EmpName and
// is offered only to a masked operator.
const ListFilter &houseFilter()
{
    // The tree column is Region; the transaction column is matched by containment, so 租 and 售 each
    // match a 租售 house. The masked columns are the list maskedFields returns.
    static const ListFilter filter(
        {
            houseText(QStringLiteral("编号"), Column::Code),
            houseText(QStringLiteral("居住圈"), QStringLiteral("F_name")),
            houseCodes(QStringLiteral("房屋类型"), QStringLiteral("F_FWtype"), ListCodeKinds::houseType()),
            houseCodes(QStringLiteral("房屋户型"), QStringLiteral("F_FWhtype"), ListCodeKinds::houseLayout()),
            houseText(QStringLiteral("所在楼层"), QStringLiteral("F_louceng")),
            houseText(QStringLiteral("建筑面积"), QStringLiteral("F_jzMianji")),
            houseText(QStringLiteral("装修状况"), QStringLiteral("F_jzMem")),
            houseText(QStringLiteral("小区名称"), QStringLiteral("F_xqName")),
            houseText(QStringLiteral("房源地址"), Column::HouseAddress),
            houseText(QStringLiteral("附近超市"), QStringLiteral("F_chaoshi")),
            houseText(QStringLiteral("附近医院"), QStringLiteral("F_yiyuan")),
            houseText(QStringLiteral("家用电器"), QStringLiteral("F_dianqi")),
            houseText(QStringLiteral("家俱"), QStringLiteral("F_jiaju")),
            houseText(QStringLiteral("配套设施"), QStringLiteral("F_sheshi")),
            houseText(QStringLiteral("附近学校"), QStringLiteral("F_xuexiao")),
            houseText(QStringLiteral("公交线路"), QStringLiteral("F_gongjiao")),
            houseCodes(QStringLiteral("权属性质"), QStringLiteral("F_qsType"), ListCodeKinds::ownership()),
            houseCodes(QStringLiteral("土地性质"), QStringLiteral("F_tdType"), ListCodeKinds::landUse()),
            houseText(QStringLiteral("备注"), QStringLiteral("F_memo3")),
            houseText(QStringLiteral("用途"), QStringLiteral("F_YT")),
            houseText(QStringLiteral("产权描述"), QStringLiteral("F_memo4")),
            houseCodes(QStringLiteral("信息来源"), QStringLiteral("F_Laiyuan"), ListCodeKinds::source()),
            houseCodes(QStringLiteral("状态"), QStringLiteral("F_status"), ListCodeKinds::status()),
            houseCodes(QStringLiteral("业 务 员"), QStringLiteral("F_EmpName"), ListCodeKinds::salesperson()).maskedOnlyField(),
        },
        // "租售" houses are both to rent and for sale.
        {Column::Region, Column::TransactionType, QStringLiteral("租"), QStringLiteral("售"),
         RecordDefinition::houses().maskedColumns});
    return filter;
}

} // namespace

// No search field, tree node or radio choice: all live houses within the scope.
GridQuery HouseListQuery::forSession(const LoginSession &session, const SqlDialect &dialect)
{
    return query(ListSearch(), session, dialect);
}

// Ordered by house code, where clients use F_ID.
GridQuery HouseListQuery::query(const ListSearch &search, const LoginSession &session, const SqlDialect &dialect)
{
    GridQuery query(SqlFragment(QStringLiteral("select * from ") + table()) + SqlFragment::where(filter(search, session, dialect)),
                    Column::Code);
    query.setRowTable(table());
    return query;
}

// The WHERE alone, for callers that build their own statement.
SqlFragment HouseListQuery::filter(const ListSearch &search, const LoginSession &session, const SqlDialect &dialect)
{
    return houseFilter().filter(search, session, dialect);
}

// The drop-down lists these in this order; ListSearch.field indexes into it.
const QList<SearchField> &HouseListQuery::searchFields()
{
    return houseFilter().fields();
}

// Indexes into searchFields, dropping fields this session may not use.
QList<int> HouseListQuery::offeredFields(const LoginSession &session)
{
    return houseFilter().offeredFields(session);
}

// The same list the filter uses to withhold search fields from a masked operator.
QStringList HouseListQuery::maskedFields()
{
    return RecordDefinition::houses().maskedColumns;
}

// Built once; unlike the client summary it has no blank separator lines.
QString HouseListQuery::summaryText(const QVariantMap &house)
{
    static const QList<RecordSummary::Line> lines{
        {QStringLiteral("  房源编号:"), Column::Code},
        {QStringLiteral("  物业名称:"), QStringLiteral("F_name")},
        {QStringLiteral("  房屋类型:"), QStringLiteral("F_FWtype")},
        {QStringLiteral("  房屋户型:"), QStringLiteral("F_FWhtype")},
        {QStringLiteral("  区    域:"), Column::Region},
        {QStringLiteral("  楼    层:"), QStringLiteral("F_louceng")},
        {QStringLiteral("  建筑面积:"), QStringLiteral("F_jzMianji")},
        {QStringLiteral("  装修状况:"), QStringLiteral("F_jzMem")},
        {QStringLiteral("  小区名称:"), QStringLiteral("F_xqName")},
        {QStringLiteral("  房源地址:"), Column::HouseAddress},
        {QStringLiteral("  交易说明:"), QStringLiteral("F_FKmem")},
    };
    // The text begins with a blank line, as RecordSummary::text always starts with one.
    return RecordSummary::text(house, lines);
}

} // namespace Quellon
