/*
 * Builds the two fixed configurations of the record list page, one for houses and one for clients.
 * Each factory fills a RecordPageConfig with its record kind, table, tree flag and captions, main
 * grid layout, count text and name column. It also stores pointers to the list query class's
 * search, offered, query and masked-field functions without calling them. It then appends the
 * detail tabs in the order they are listed. Two file-local helpers build the tabs: fieldTab for a
 * tab of captioned columns, gridTab for a tab whose grid is filled by a query function.
 */
#include "RecordPageConfig.h"

#include "ClientListQuery.h"
#include "DetailDefinition.h"
#include "DetailQueries.h"
#include "GridLayoutNames.h"
#include "HouseListQuery.h"
#include "StoredNames.h"
#include "TreeCodeService.h"

namespace Quellon {

namespace {
using Field = RecordPageConfig::Field;
using TabConfig = RecordPageConfig::DetailTab;
using DetailKind = RecordPageConfig::DetailKind;

// Leaves kind and every grid member at their defaults, so the tab carries only its entry caption
// and its list of caption and column pairs.
TabConfig fieldTab(const QString &entry, const QList<Field> &fields)
{
    TabConfig tab;
    tab.entry = entry;
    tab.fields = fields;
    return tab;
}

// The query takes a qint64 and returns the GridQuery for that value. The tab keeps no fields, only
// the kind, caption, layout name and query.
TabConfig gridTab(RecordPageConfig::DetailKind kind, const QString &entry, const QString &layout,
                  std::function<GridQuery(qint64)> query)
{
    TabConfig tab;
    tab.kind = kind;
    tab.entry = entry;
    tab.gridLayout = layout;
    // query is a by-value parameter, so moving it hands its callable to the tab without a second
    // copy.
    tab.gridQuery = std::move(query);
    return tab;
}
} // namespace

// House page: the tree is built from the area flag, and the three transaction captions begin with
// 全部.
RecordPageConfig RecordPageConfig::houses()
{
    RecordPageConfig c;
    c.kind = RecordKind::House;
    c.table = Table::House;
    c.treeFlag = TreeCodeService::areaFlag();
    c.treeRootCaption = QStringLiteral("区域分类");
    c.transactionCaptions = {QStringLiteral("全部"), QStringLiteral("出租"), QStringLiteral("出售")};
    c.gridLayout = GridLayoutNames::HouseMain;
    // %1 takes a number through QString::arg, e.g. arg(12) gives 房产登记总数： 12 条 followed by the two
    // trailing spaces.
    c.countText = QStringLiteral("房产登记总数： %1 条  ");
    c.nameColumn = QStringLiteral("F_name");
    // Function pointers to HouseListQuery's static functions; they are stored here and called only
    // by whatever reads the configuration.
    c.searchFields = &HouseListQuery::searchFields;
    c.offeredFields = &HouseListQuery::offeredFields;
    c.listQuery = &HouseListQuery::query;
    c.maskedFields = &HouseListQuery::maskedFields;

    // Columns are named either by string literals or by Column constants. Each pair is a caption
    // and the column whose value the tab shows.
    c.detailTabs << fieldTab(QStringLiteral("房产信息"),
                             {{QStringLiteral("居 住 圈"), QStringLiteral("F_name")},
                              {QStringLiteral("房屋类型"), QStringLiteral("F_FWtype")},
                              {QStringLiteral("房屋户型"), QStringLiteral("F_FWhtype")},
                              {QStringLiteral("所在地区"), Column::Region},
                              {QStringLiteral("所在楼层"), QStringLiteral("F_louceng")},
                              {QStringLiteral("建筑面积"), QStringLiteral("F_jzMianji")},
                              {QStringLiteral("装修状况"), QStringLiteral("F_jzMem")},
                              {QStringLiteral("建筑年月"), QStringLiteral("F_jzYear")},
                              {QStringLiteral("小区名称"), QStringLiteral("F_xqName")},
                              {QStringLiteral("房源地址"), Column::HouseAddress},
                              {QStringLiteral("附近超市"), QStringLiteral("F_chaoshi")},
                              {QStringLiteral("附近医院"), QStringLiteral("F_yiyuan")},
                              {QStringLiteral("家用电器"), QStringLiteral("F_dianqi")},
                              {QStringLiteral("家    俱"), QStringLiteral("F_jiaju")},
                              {QStringLiteral("配套设施"), QStringLiteral("F_sheshi")},
                              {QStringLiteral("附近学校"), QStringLiteral("F_xuexiao")},
                              {QStringLiteral("公交线路"), QStringLiteral("F_gongjiao")},
                              {QStringLiteral("权属性质"), QStringLiteral("F_qsType")},
                              {QStringLiteral("土地性质"), QStringLiteral("F_tdType")},
                              {QStringLiteral("产权证号"), QStringLiteral("F_cqCode")},
                              {QStringLiteral("能否落户"), QStringLiteral("F_LH")},
                              {QStringLiteral("编  号"), Column::Code},
                              {QStringLiteral("日  期"), QStringLiteral("F_editDate")},
                              {QStringLiteral("状  态"), QStringLiteral("F_status")},
                              {QStringLiteral("操作员"), QStringLiteral("F_OperName")},
                              {QStringLiteral("业务员"), QStringLiteral("F_EmpName")}});
    // Built by hand because neither helper fits: a picture tab has no fields and no grid query,
    // only its kind and caption. The client configuration adds no such tab.
    TabConfig pictures;
    pictures.kind = DetailKind::Pictures;
    pictures.entry = QStringLiteral("图片信息");
    c.detailTabs << pictures;
    // The third value, true, is set only on 交易说明 in this tab; the other four fields keep the
    // default.
    c.detailTabs << fieldTab(QStringLiteral("交易方式"),
                             {{QStringLiteral("租价"), QStringLiteral("F_zuPrice")},
                              {QStringLiteral("单位"), QStringLiteral("F_dprice1")},
                              {QStringLiteral("售价(万元)"), QStringLiteral("F_salePrice")},
                              {QStringLiteral("单价(元/平方)"), QStringLiteral("F_dprice2")},
                              {QStringLiteral("交易说明"), QStringLiteral("F_FKmem"), true}});
    // Contact columns of the owner; this tab sets no masking of its own.
    c.detailTabs << fieldTab(QStringLiteral("业主信息"),
                             {{QStringLiteral("联 系 人"), QStringLiteral("F_LXempName")},
                              {QStringLiteral("联系电话"), QStringLiteral("F_LXphone")},
                              {QStringLiteral("手    机"), QStringLiteral("F_LXhandPhone")},
                              {QStringLiteral("备    注"), QStringLiteral("F_memo3"), true},
                              {QStringLiteral("产权描述"), QStringLiteral("F_memo4"), true}});
    c.detailTabs << gridTab(DetailKind::HouseFollowUps, QStringLiteral("跟进记录"), GridLayoutNames::HouseFollowUps, &DetailQueries::houseFollowUps);
    // Takes its masked columns from DetailDefinition::houseDeals(). This way the deal grid here
    // masks the same columns as that definition lists.
    TabConfig deals = gridTab(DetailKind::HouseDeals, QStringLiteral("成交记录"), GridLayoutNames::HouseDeals, &DetailQueries::houseDeals);
    deals.maskedFields = DetailDefinition::houseDeals().maskedColumns;
    c.detailTabs << deals;
    // The match grid allows several rows to be selected. It masks the client name and phone
    // columns and hides the edit action.
    TabConfig matches = gridTab(DetailKind::HouseMatches, QStringLiteral("匹配客户"), GridLayoutNames::HouseMatches, &DetailQueries::houseMatches);
    matches.multiSelect = true;
    matches.maskedFields = {Column::ClientName, QStringLiteral("F_cltphone")};
    matches.hidesEditAction = true;
    c.detailTabs << matches;
    return c;
}

// Client page: same shape as houses(), but with the client-type tree, its own captions and
// ClientListQuery's functions. It has no picture tab and no deal tab.
RecordPageConfig RecordPageConfig::clients()
{
    RecordPageConfig c;
    c.kind = RecordKind::Client;
    c.table = Table::Client;
    c.treeFlag = TreeCodeService::clientTypeFlag();
    c.treeRootCaption = QStringLiteral("客户分类");
    // As on the house page, the first of the three captions is 全部. The other two name the
    // client-side transactions.
    c.transactionCaptions = {QStringLiteral("全部"), QStringLiteral("求租"), QStringLiteral("求购")};
    c.gridLayout = GridLayoutNames::ClientMain;
    c.countText = QStringLiteral("客户登记总数： %1 个  ");
    c.nameColumn = Column::ClientName;
    c.searchFields = &ClientListQuery::searchFields;
    c.offeredFields = &ClientListQuery::offeredFields;
    c.listQuery = &ClientListQuery::query;
    c.maskedFields = &ClientListQuery::maskedFields;

    // The demand fields; Column::Region and Column::Code are shared with the house page's first
    // tab.
    c.detailTabs << fieldTab(QStringLiteral("需求信息"),
                             {{QStringLiteral("交易类型："), Column::TransactionType},
                              {QStringLiteral("要求户型："), QStringLiteral("F_HXtype")},
                              {QStringLiteral("楼盘名称："), QStringLiteral("F_WYname")},
                              {QStringLiteral("要求地段："), QStringLiteral("F_DDname")},
                              {QStringLiteral("要求区域："), Column::Region},
                              {QStringLiteral("房价要求："), QStringLiteral("F_JGname")},
                              {QStringLiteral("房屋用途："), QStringLiteral("F_YT")},
                              {QStringLiteral("配套设施："), QStringLiteral("F_sheShi")},
                              {QStringLiteral("其他交易要求："), QStringLiteral("F_memo1"), true},
                              {QStringLiteral("编号"), Column::Code},
                              {QStringLiteral("日期"), QStringLiteral("F_editDate")},
                              {QStringLiteral("状态"), QStringLiteral("F_status")},
                              {QStringLiteral("信息来源"), QStringLiteral("F_laiyuan")},
                              {QStringLiteral("业务员"), QStringLiteral("F_EmpName")}});
    // The client's own data. Of the nine fields in this tab, only 备注 is flagged true.
    c.detailTabs << fieldTab(QStringLiteral("客户资料"),
                             {{QStringLiteral("客户姓名："), Column::ClientName},
                              {QStringLiteral("性    别："), QStringLiteral("F_sex")},
                              {QStringLiteral("联系电话："), QStringLiteral("F_cltPhone")},
                              {QStringLiteral("联系地址："), QStringLiteral("F_cltAddress")},
                              {QStringLiteral("客户分类："), QStringLiteral("F_cltType")},
                              {QStringLiteral("证件名称："), QStringLiteral("F_ZJname")},
                              {QStringLiteral("证件号码："), QStringLiteral("F_ZJcode")},
                              {QStringLiteral("工作状况："), QStringLiteral("F_cltWork")},
                              {QStringLiteral("备    注："), QStringLiteral("F_cltInfo"), true}});
    c.detailTabs << gridTab(DetailKind::ClientFollowUps, QStringLiteral("跟进记录"), GridLayoutNames::ClientFollowUps, &DetailQueries::clientFollowUps);
    // Unlike the house match tab, this one allows several selected rows but sets no masked fields.
    // It also leaves the edit action at its default.
    TabConfig matches = gridTab(DetailKind::ClientMatches, QStringLiteral("匹配房源"), GridLayoutNames::ClientMatches, &DetailQueries::clientMatches);
    matches.multiSelect = true;
    c.detailTabs << matches;
    return c;
}

} // namespace Quellon
