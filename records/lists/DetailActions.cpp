/*
 * Maps each detail tab to the texts and table names its new, edit and delete commands need. Every
 * function switches on Tab and returns an empty QString for a tab the command does not serve, so
 * callers can test isEmpty before acting.
 */
#include "DetailActions.h"

#include "StoredNames.h"

namespace Quellon {

// Only Fields has no record to add to; Pictures has a message here though it has none for delete.
QString DetailActions::emptyOwnerMessage(Tab tab)
{
    switch (tab) {
    case Tab::Pictures:
        return QStringLiteral("请先选择要增加图片的房源！");
    case Tab::HouseFollowUps:
        return QStringLiteral("请先选择要增加跟进记录的房源！");
    case Tab::HouseDeals:
        return QStringLiteral("请先选择要增加成交记录的房源！");
    case Tab::HouseMatches:
        return QStringLiteral("请先选择要增加匹配客户记录的房源！");
    case Tab::ClientFollowUps:
        return QStringLiteral("请先选择要增加跟进记录的客户！");
    case Tab::ClientMatches:
        return QStringLiteral("请先选择要增加匹配房源记录的客户！");
    case Tab::Fields:
        break;
    }
    return {};
}

// Only follow-up and deal tabs get a message; pictures, matches and Fields return empty.
QString DetailActions::emptyListMessage(Tab tab)
{
    switch (tab) {
    case Tab::HouseFollowUps:
        return QStringLiteral("此表为空，没有房源跟进记录需要修改！");
    case Tab::HouseDeals:
        return QStringLiteral("此表为空，没有房源成交记录需要修改！");
    case Tab::ClientFollowUps:
        return QStringLiteral("此表为空，没有客户跟进记录需要修改！");
    default:
        return {};
    }
}

// Example: HouseDeals with date text d gives 真的要删除当前 “d”日的房源成交记录吗？. Pictures and Fields return
// empty, with no date spliced in.
QString DetailActions::deleteQuestion(Tab tab, const QString &date)
{
    QString what;
    switch (tab) {
    case Tab::HouseFollowUps:
        what = QStringLiteral("房源跟进记录");
        break;
    case Tab::HouseDeals:
        what = QStringLiteral("房源成交记录");
        break;
    case Tab::ClientFollowUps:
        what = QStringLiteral("客户跟进记录");
        break;
    // Both match tabs use the same wording.
    case Tab::HouseMatches:
    case Tab::ClientMatches:
        what = QStringLiteral("匹配客户记录");
        break;
    default:
        return {};
    }
    return QStringLiteral("真的要删除当前 “") + date + QStringLiteral("”日的") + what + QStringLiteral("吗？");
}

// Both match tabs share Table::Match; the link column alone tells their rows apart.
QString DetailActions::table(Tab tab)
{
    switch (tab) {
    case Tab::HouseFollowUps:
        return Table::HouseFollowUp;
    case Tab::HouseDeals:
        return Table::HouseDeal;
    case Tab::ClientFollowUps:
        return Table::ClientFollowUp;
    case Tab::HouseMatches:
    case Tab::ClientMatches:
        return Table::Match;
    default:
        return {};
    }
}

// Follow-ups of houses and clients share F_GJdate.
QString DetailActions::dateColumn(Tab tab)
{
    switch (tab) {
    case Tab::HouseFollowUps:
    case Tab::ClientFollowUps:
        return QStringLiteral("F_GJdate");
    case Tab::HouseDeals:
        return QStringLiteral("F_CJdate");
    case Tab::HouseMatches:
    case Tab::ClientMatches:
        return QStringLiteral("F_editDate");
    default:
        return {};
    }
}

// Pictures counts as a house tab even though it has no deletable rows.
bool DetailActions::isHouseTab(Tab tab)
{
    return tab == Tab::Pictures || tab == Tab::HouseFollowUps || tab == Tab::HouseDeals || tab == Tab::HouseMatches;
}

} // namespace Quellon
