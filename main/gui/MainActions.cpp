/*
 * Holds the one table of main-window commands, each with its caption, whether it can be used, and
 * an optional standard icon, plus a lookup by command. The window turns each entry into a single
 * QAction and finds an entry again when it must combine a page rule with the entry's availability.
 * Captions repeat across commands, such as 新增, 修改, 删除, 报表设计 and 保存当前网格, so only the command tells
 * entries apart.
 */
#include "MainActions.h"

namespace Quellon {

// The list is a function-local static, built on the first call and kept for the whole run.
// References and pointers into it therefore stay valid after the call returns.
const QList<MainAction> &MainActions::all()
{
    // Documents is the one entry whose available flag is false, so the window creates that action
    // disabled and gives it a status tip. Entries without a fourth value keep SP_CustomBase, which
    // the window reads as "no icon".
    static const QList<MainAction> actions = {
        {Command::CompanyInfo, "公司信息", true},
        {Command::ChangePassword, "更改密码", true},
        {Command::Operators, "用户权限", true},
        {Command::Options, "选项...", true},
        {Command::Regions, "房产区域", true},
        {Command::ClientCategories, "客户分类", true},
        {Command::CustomFields, "自定义项设置", true},
        {Command::NewRecord, "新增", true, QStyle::SP_FileIcon},
        {Command::EditRecord, "修改", true, QStyle::SP_FileDialogDetailedView},
        {Command::DeleteRecord, "删除", true, QStyle::SP_TrashIcon},
        {Command::SortRecords, "排序...", true, QStyle::SP_ArrowDown},
        {Command::ChooseColumns, "显示字段选择", true, QStyle::SP_FileDialogListView},
        {Command::SaveLayout, "保存当前网格", true, QStyle::SP_DialogSaveButton},
        {Command::CopyRecord, "复制", true, QStyle::SP_FileDialogNewFolder},
        {Command::ExportHouses, "导出房源资料", true, QStyle::SP_FileDialogContentsView},
        {Command::DesignHouseReport, "报表设计", true, QStyle::SP_FileDialogContentsView},
        {Command::HouseDetailReport, "当前房源详单", true, QStyle::SP_FileDialogContentsView},
        {Command::HouseFollowUpReport, "当前房源及跟进记录", true, QStyle::SP_FileDialogContentsView},
        {Command::HouseDealReport, "当前房源及成交记录", true, QStyle::SP_FileDialogContentsView},
        {Command::HouseMatchReport, "当前房源及匹配记录", true, QStyle::SP_FileDialogContentsView},
        {Command::HouseListReport, "房源记录列表", true, QStyle::SP_FileDialogContentsView},
        {Command::ExportClients, "导出客户资料", true, QStyle::SP_FileDialogContentsView},
        {Command::DesignClientReport, "报表设计", true, QStyle::SP_FileDialogContentsView},
        {Command::ClientDetailReport, "当前客户详单", true, QStyle::SP_FileDialogContentsView},
        {Command::ClientFollowUpReport, "当前客户及跟进记录", true, QStyle::SP_FileDialogContentsView},
        {Command::ClientDealReport, "当前客户及成交记录", true, QStyle::SP_FileDialogContentsView},
        {Command::ClientListReport, "客户记录列表", true, QStyle::SP_FileDialogContentsView},
        {Command::Statistics, "统计", true},
        {Command::HouseFollowUpStatistics, "房源跟进记录统计", true},
        {Command::HouseDealStatistics, "房源成交记录统计", true},
        {Command::ClientFollowUpStatistics, "客户跟进记录统计", true},
        {Command::MatchStatistics, "房源客户匹配统计", true},
        {Command::ImportHouses, "导入房源资料", true, QStyle::SP_DriveHDIcon},
        {Command::DataCleanup, "系统数据清理", true, QStyle::SP_DriveHDIcon},
        {Command::BackupRestore, "数据备份恢复", true, QStyle::SP_DriveHDIcon},
        {Command::CompactDatabase, "压缩修复数据库", true, QStyle::SP_DriveHDIcon},
        {Command::ConnectDatabase, "连接网络数据库", true, QStyle::SP_DriveHDIcon},
        {Command::ImportClients, "导入客户资料", true, QStyle::SP_DriveHDIcon},
        {Command::Documents, "文档管理", false, QStyle::SP_FileIcon},
        {Command::LeaseContract, "房屋租赁合同", true, QStyle::SP_FileIcon},
        {Command::NewHomeContract, "商品房买卖合同", true, QStyle::SP_FileIcon},
        {Command::ResaleContract, "二手房买卖合同", true, QStyle::SP_FileIcon},
        {Command::AgencyAgreement, "居间协议", true, QStyle::SP_FileIcon},
        {Command::ResaleProcedure, "二手房买卖流程", true, QStyle::SP_FileIcon},
        {Command::HouseImportTemplate, "房源 - Excel导入模版", true, QStyle::SP_FileIcon},
        {Command::ClientImportTemplate, "客户 - Excel导入模版", true, QStyle::SP_FileIcon},
        {Command::NewDetail, "新增", true, QStyle::SP_FileIcon},
        {Command::EditDetail, "修改", true, QStyle::SP_FileDialogDetailedView},
        {Command::DeleteDetail, "删除", true, QStyle::SP_TrashIcon},
        {Command::SortDetails, "排序", true, QStyle::SP_ArrowDown},
        {Command::ExportDetails, "导出", true},
        {Command::ChooseDetailColumns, "显示字段选择", true, QStyle::SP_FileDialogListView},
        {Command::SaveDetailLayout, "保存当前网格", true, QStyle::SP_DialogSaveButton},
        {Command::RenamePicture, "更名", true},
        {Command::DeleteForGood, "彻底删除", true, QStyle::SP_TrashIcon},
        {Command::RestoreRecord, "记录恢复", true, QStyle::SP_BrowserReload},
        {Command::SortBin, "排序...", true, QStyle::SP_ArrowDown},
        {Command::ChooseBinColumns, "显示字段选择", true, QStyle::SP_FileDialogListView},
        {Command::SaveBinLayout, "保存当前网格", true, QStyle::SP_DialogSaveButton},
    };
    return actions;
}

// Walks the table in order and returns the first entry whose command matches. The pointer refers
// into the static list, so it never dangles. A command absent from the table, such as
// Command::Separator, yields nullptr.
const MainAction *MainActions::find(Command command)
{
    for (const MainAction &a : all()) {
        if (a.command == command)
            return &a;
    }
    return nullptr;
}

} // namespace Quellon
