/*
 * Lists every permission key with its caption and the object name of the menu its action sits in,
 * plus the actions that take another action's visibility, and turns an operator's granted keys
 * into a map from action and menu object names to visibility. visibility() fills each key's action
 * first, lets each menu show when any of its actions shows, and then copies those results onto the
 * derived actions, so each derived entry must name a source found in keys().
 */
#include "Permissions.h"

namespace Quellon {

const QList<Permissions::Entry> &Permissions::keys()
{
    // Built once on first call and shared by reference afterwards. A command missing here gets no
    // entry in the map visibility() returns, so LoginSession::isVisible reports its action hidden.
    static const QList<Entry> all = {
        {Command::CompanyInfo, "公司信息", "fileMenu"},
        {Command::ChangePassword, "更改密码", "fileMenu"},
        {Command::Operators, "用户权限", "fileMenu"},
        {Command::Options, "选项...", "fileMenu"},
        {Command::Regions, "房产区域", "fileMenu"},
        {Command::ClientCategories, "客户分类", "fileMenu"},
        {Command::NewRecord, "新增", "editMenu"},
        {Command::EditRecord, "修改", "editMenu"},
        {Command::DeleteRecord, "删除", "editMenu"},
        {Command::SortRecords, "排序...", "editMenu"},
        {Command::ChooseColumns, "显示字段选择", "editMenu"},
        {Command::SaveLayout, "保存当前网格", "editMenu"},
        {Command::CopyRecord, "复制", "editMenu"},
        {Command::ExportHouses, "导出房源资料", "houseOutputMenu"},
        {Command::DesignHouseReport, "报表设计", "houseOutputMenu"},
        {Command::HouseDetailReport, "当前房源详单", "houseOutputMenu"},
        {Command::HouseFollowUpReport, "当前房源及跟进记录", "houseOutputMenu"},
        {Command::HouseDealReport, "当前房源及成交记录", "houseOutputMenu"},
        {Command::HouseMatchReport, "当前房源及匹配记录", "houseOutputMenu"},
        {Command::HouseListReport, "房源记录列表", "houseOutputMenu"},
        {Command::Statistics, "统计", "statisticsMenu"},
        {Command::HouseFollowUpStatistics, "房源跟进记录统计", "statisticsMenu"},
        {Command::HouseDealStatistics, "房源成交记录统计", "statisticsMenu"},
        {Command::ClientFollowUpStatistics, "客户跟进记录统计", "statisticsMenu"},
        {Command::MatchStatistics, "房源客户匹配统计", "statisticsMenu"},
        {Command::ImportHouses, "导入房源资料", "dataMenu"},
        {Command::DataCleanup, "系统数据清理", "dataMenu"},
        {Command::BackupRestore, "数据备份恢复", "dataMenu"},
        {Command::CompactDatabase, "压缩修复数据库", "dataMenu"},
        {Command::ConnectDatabase, "连接网络数据库", "dataMenu"},
        {Command::ImportClients, "导入客户资料", "dataMenu"},
        {Command::Documents, "文档管理", "documentsMenu"},
        {Command::LeaseContract, "房屋租赁合同", "documentsMenu"},
        {Command::NewHomeContract, "商品房买卖合同", "documentsMenu"},
        {Command::ResaleContract, "二手房买卖合同", "documentsMenu"},
        {Command::AgencyAgreement, "居间协议", "documentsMenu"},
        {Command::ResaleProcedure, "二手房买卖流程", "documentsMenu"},
        {Command::HouseImportTemplate, "房源 - Excel导入模版", "documentsMenu"},
        {Command::ClientImportTemplate, "客户 - Excel导入模版", "documentsMenu"},
    };
    return all;
}

const QList<Permissions::Derived> &Permissions::derived()
{
    // Detail-record actions and the client output actions follow their
    // house-side counterparts.
    static const QList<Derived> all = {
        {Command::NewDetail, Command::NewRecord},
        {Command::EditDetail, Command::EditRecord},
        {Command::DeleteDetail, Command::DeleteRecord},
        {Command::SortDetails, Command::SortRecords},
        {Command::ExportDetails, Command::ExportHouses},
        {Command::ChooseDetailColumns, Command::ChooseColumns},
        {Command::SaveDetailLayout, Command::SaveLayout},
        {Command::ExportClients, Command::ExportHouses},
        {Command::DesignClientReport, Command::DesignHouseReport},
        {Command::ClientDetailReport, Command::HouseDetailReport},
        {Command::ClientFollowUpReport, Command::HouseFollowUpReport},
        {Command::ClientDealReport, Command::HouseDealReport},
    };
    return all;
}

QHash<QString, bool> Permissions::visibility(bool isAdmin, const QSet<QString> &grantedKeys)
{
    QHash<QString, bool> visible;
    for (const Entry &e : keys()) {
        // A granted key is the command's number written in decimal, so the set must hold text such
        // as QString::number(commandNumber(Command::Options)), not captions or object names.
        const bool on = isAdmin || grantedKeys.contains(QString::number(commandNumber(e.command)));
        visible.insert(actionName(e.command), on);
        const QString menu = QString::fromLatin1(e.menu);
        // A menu's visibility is an OR over its actions: it starts false and the first visible
        // action turns it on for good. With only EditRecord granted, editMenu shows and fileMenu
        // stays hidden.
        visible[menu] = visible.value(menu, false) || on;
    }
    // Must run after the keys loop because it reads the sources' results. Every source named in
    // derived() appears in keys(), and derived actions change no menu.
    for (const Derived &d : derived())
        visible.insert(actionName(d.action), visible.value(actionName(d.source)));
    // The client output menu appears only on the client page.
    visible.insert(clientOutputMenu(), false);
    return visible;
}

} // namespace Quellon
