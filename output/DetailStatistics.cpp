/*
 * Defines four detail statistics lists: house follow-ups, house deals, client follow-ups and
 * house–client matches. Each is a Config built once by makeConfigs, holding its search fields with
 * their panel positions, default columns, print template, captions, date column, and the contact
 * columns to mask together with the salesperson column that masks them. query joins the session's
 * data scope, the recycle bin exclusion, the optional date range and the typed conditions into one
 * WHERE over a select built for each kind. The rows are ordered by the parent's code and the
 * detail's F_ID. config() picks an entry by the kind's integer value, so makeConfigs appends the
 * entries in the same order as kinds() lists them.
 */
#include "DetailStatistics.h"

#include "EntryDateRange.h"
#include "GridLayoutNames.h"
#include "LoginSession.h"
#include "MainReportData.h"
#include "SqlDialect.h"
#include "StoredNames.h"

namespace Quellon {

namespace {

using Field = DetailStatistics::Field;

// Base maker for a search field. row and slot place it on the search panel, name is its Latin-1
// key, and chinese defaults to true for fields holding Chinese text.
Field text(const char *caption, const char *column, QueryField::Match match, int row, int slot, const char *name,
           bool chinese = true)
{
    Field f;
    f.query = QueryField::text(caption, column, match, chinese);
    f.row = row;
    f.slot = slot;
    f.name = QString::fromLatin1(name);
    return f;
}

// A code typed or a name typed is searched for with its blanks.
Field asTyped(const char *caption, const char *column, int row, int slot, const char *name, bool chinese)
{
    // Always a Contains match; the asTyped flag keeps the blanks in what is typed.
    Field f = text(caption, column, QueryField::Contains, row, slot, name, chinese);
    f.query.asTyped = true;
    return f;
}

// A StartsWith match through a code list control; kind names the list of codes, for example
// "fwtype" for house types.
Field codeList(const char *caption, const char *column, const char *kind, int row, int slot, const char *name)
{
    Field f = text(caption, column, QueryField::StartsWith, row, slot, name);
    f.query.control = QueryField::CodeList;
    f.query.codeKind = QString::fromLatin1(kind);
    return f;
}

// A tree picker control whose match is left to the caller: TreePath for regions, Contains for
// client categories.
Field tree(const char *caption, const char *column, QueryField::Match match, const char *treeFlag, int row, int slot,
           const char *name)
{
    Field f = text(caption, column, match, row, slot, name);
    f.query.control = QueryField::TreePicker;
    f.query.treeFlag = QString::fromLatin1(treeFlag);
    return f;
}

// Every config's salesperson field has the same caption, StartsWith match, Salesperson control and
// the name "salesperson"; only the column and the position differ.
Field salesperson(const char *column, int row, int slot)
{
    Field f = text("业 务 员：", column, QueryField::StartsWith, row, slot, "salesperson");
    f.query.control = QueryField::Salesperson;
    return f;
}

// Field names are read as Latin-1 and captions as UTF-8, since the captions are Chinese literals.
// Every default column gets the same width of 80.
GridColumns columns(const QList<std::pair<const char *, const char *>> &list)
{
    GridColumns out;
    for (const auto &[field, caption] : list) {
        GridColumn c;
        c.field = QString::fromLatin1(field);
        c.caption = QString::fromUtf8(caption);
        c.width = 80;
        out << c;
    }
    return out;
}

// The house's fields both house lists search, rows 1 to 3 of their panels.
QList<Field> houseFields()
{
    using M = QueryField;
    // Entries are not in panel order: row and slot decide the place. For example, the address is
    // at row 2, slot 1, and the facilities before it at row 2, slot 0.
    return {
        asTyped("房源编号：", "m.F_code", 0, 0, "houseCode", false),
        asTyped("居 住 圈：", "m.F_name", 0, 1, "houseName", true),
        // A region picked in the tree stands for itself and what lies below.
        tree("区    域：", "m.F_area", M::TreePath, "area", 0, 2, "region"),
        codeList("房屋类型：", "m.F_FWtype", "fwtype", 0, 3, "houseType"),
        codeList("房屋户型：", "m.F_FWhtype", "fwhtype", 1, 0, "roomLayout"),
        text("装修状况：", "m.F_JZmem", M::Contains, 1, 1, "decoration"),
        text("小区名称：", "m.F_XQname", M::StartsWith, 1, 2, "estate"),
        text("房源地址：", "m.F_FYaddress", M::Contains, 2, 1, "address"),
        text("配套设施：", "m.F_SheShi", M::Contains, 2, 0, "facilities"),
        codeList("状    态：", "m.F_Status", "status", 1, 3, "status"),
    };
}

// Shared by the follow-up and deal configs, each of which appends its own detail columns.
const QList<std::pair<const char *, const char *>> &houseColumnList()
{
    static const QList<std::pair<const char *, const char *>> list{
        {"F_code", "房源编号"},     {"F_name", "居住圈"},        {"F_FWtype", "房屋类型"},   {"F_FWhtype", "房屋户型"},
        {"F_area", "区域"},         {"F_LouCeng", "楼层"},       {"F_JZmianJi", "建筑面积"}, {"F_SJmianJi", "实际面积"},
        {"F_JZyear", "建筑年月"},   {"F_JZmem", "装修状况"},     {"F_XQname", "小区名称"},   {"F_FYaddress", "房源地址"},
        {"F_chaoShi", "附近超市"},  {"F_yiYuan", "附近医院"},    {"F_DianQi", "家用电器"},   {"F_jiaJu", "家具"},
        {"F_SheShi", "配套设施"},   {"F_XueXiao", "附近学校"},   {"F_GongJiao", "公交线路"}, {"F_LXempName", "联系人"},
        {"F_LXphone", "联系电话"},  {"F_LXhandPhone", "手机"},   {"F_Laiyuan", "信息来源"},  {"F_status", "状态"},
    };
    return list;
}

// The owner's contact fields on a house, plus the house address column.
const QStringList &houseContactColumns()
{
    static const QStringList list{QStringLiteral("F_LXempName"), QStringLiteral("F_LXphone"), QStringLiteral("F_LXhandPhone"),
                                  Column::HouseAddress};
    return list;
}

const QStringList &clientContactColumns()
{
    static const QStringList list{Column::ClientName, QStringLiteral("F_cltPhone")};
    return list;
}

// The parent's salesperson rides along unlisted: the data scope goes by it,
// and so does masking, while the listed salesperson is the detail's own.
const QString OwnerSalesperson = QStringLiteral("m_empName");

// Builds the four configs in Kind order; each is appended once it is complete.
QList<DetailStatistics::Config> makeConfigs()
{
    using M = QueryField;
    QList<DetailStatistics::Config> all;

    DetailStatistics::Config gj;
    gj.kind = DetailStatistics::HouseFollowUps;
    gj.command = Command::HouseFollowUpStatistics;
    gj.caption = QStringLiteral("房源跟进记录明细统计");
    gj.layoutName = GridLayoutNames::HouseFollowUpStatistics;
    gj.templateName = QStringLiteral("frFyGJdetailTJ.frf");
    gj.dateCaption = QStringLiteral("跟进日期：自");
    gj.dateLine = QStringLiteral("跟进日期：自 ");
    gj.sheetTitle = QStringLiteral("房源跟进记录统计列表");
    gj.dateColumn = QStringLiteral("gj.F_GJdate");
    gj.fields = houseFields();
    // The follow-up's own fields take rows 3 and 4, below the house fields in rows 0 to 2.
    gj.fields << codeList("跟进主题：", "gj.F_GJcaption", "gjcaption", 3, 1, "followUpSubject")
              << codeList("跟进方式：", "gj.F_GJmode", "gjmode", 4, 0, "followUpMode") << salesperson("gj.F_EmpName", 4, 1);
    gj.defaultColumns = columns(houseColumnList() + QList<std::pair<const char *, const char *>>{
                                    {"F_GJdate", "跟进日期"}, {"F_GJcaption", "跟进主题"}, {"F_GJmode", "跟进方式"},
                                    {"F_empName", "业务员"}, {"F_memo1", "备注"}});
    gj.maskedFields = houseContactColumns();
    // Masks by the m_empName alias that selectOf adds for the house's salesperson.
    gj.maskingSalesperson = OwnerSalesperson;
    all << gj;

    // Starts as a copy of the follow-up config, so any member not set again here, such as
    // maskingSalesperson, keeps the follow-up value. The fields are set again from houseFields, so
    // that the follow-up's own fields are not carried over.
    DetailStatistics::Config cj = gj;
    cj.kind = DetailStatistics::HouseDeals;
    cj.command = Command::HouseDealStatistics;
    cj.caption = QStringLiteral("房源成交记录明细统计");
    cj.layoutName = GridLayoutNames::HouseDealStatistics;
    cj.templateName = QStringLiteral("frFyCJdetailTJ.frf");
    cj.dateCaption = QStringLiteral("成交日期：自");
    cj.dateLine = QStringLiteral("成交日期：自 ");
    cj.sheetTitle = QStringLiteral("房源成交记录统计列表");
    cj.dateColumn = QStringLiteral("cj.F_CJdate");
    cj.fields = houseFields();
    cj.fields << codeList("成交方式：", "cj.F_CJtype", "cjtype", 3, 1, "dealType")
              << text("客户姓名：", "cj.F_CLTname", M::Contains, 4, 0, "clientName")
              << text("证件号码：", "cj.F_ZJcode", M::Contains, 4, 1, "idNumber", false) << salesperson("cj.F_EmpName", 4, 2);
    cj.defaultColumns = columns(houseColumnList() + QList<std::pair<const char *, const char *>>{
                                    {"F_CJdate", "成交日期"}, {"F_CJtype", "成交方式"}, {"F_cltName", "客户姓名"},
                                    {"F_cltPhone", "联系电话"}, {"F_ZJname", "证件名称"}, {"F_ZJcode", "证件号码"},
                                    {"F_empName", "业务员"}, {"F_memo1", "备注"}});
    // A deal shows the buyer or tenant beside the house's owner: the owner's
    // contact is the house's salesperson's, the buyer's the deal's, as the
    // house page's deal list masks it.
    cj.maskedFields = houseContactColumns() + clientContactColumns();
    // Only the client contact columns are masked by the deal's own salesperson. The house contact
    // columns keep the masking by the house's salesperson through m_empName.
    for (const QString &field : clientContactColumns())
        cj.ownSalesperson.insert(field, Column::Salesperson);
    all << cj;

    // Built from scratch, since it shares only the follow-up columns and the masking by the
    // owner's salesperson with the house configs.
    DetailStatistics::Config kh;
    kh.kind = DetailStatistics::ClientFollowUps;
    kh.command = Command::ClientFollowUpStatistics;
    kh.caption = QStringLiteral("客户跟进记录明细统计");
    kh.layoutName = GridLayoutNames::ClientFollowUpStatistics;
    kh.templateName = QStringLiteral("frKhGJdetailTJ.frf");
    kh.dateCaption = QStringLiteral("跟进日期：自");
    kh.dateLine = QStringLiteral("跟进日期：自 ");
    kh.sheetTitle = QStringLiteral("客户跟进记录统计列表");
    kh.dateColumn = QStringLiteral("gj.F_GJdate");
    kh.fields = {
        asTyped("客户编号：", "m.F_code", 0, 0, "clientCode", false),
        asTyped("客户名称：", "m.F_CLTname", 0, 1, "clientName", true),
        tree("客户分类：", "m.F_CLTtype", M::Contains, "clttype", 0, 2, "clientCategory"),
        text("证件号码：", "m.F_ZJcode", M::Contains, 0, 3, "idNumber", false),
        text("联系地址：", "m.F_CLTaddress", M::StartsWith, 1, 0, "address"),
        codeList("交易类型：", "m.F_JYtype", "jytype", 1, 1, "dealKind"),
        text("物业名称：", "m.F_WYname", M::Contains, 1, 2, "propertyName"),
        text("要求地段：", "m.F_DDname", M::Contains, 1, 3, "wantedLocation"),
        text("要求区域：", "m.F_Area", M::StartsWith, 2, 0, "wantedRegion"),
        text("房价要求：", "m.F_JGname", M::Contains, 2, 1, "wantedPrice"),
        text("配套设施：", "m.F_SheShi", M::Contains, 2, 2, "facilities"),
        codeList("跟进主题：", "gj.F_GJcaption", "gjcaption", 3, 1, "followUpSubject"),
        codeList("跟进方式：", "gj.F_GJmode", "gjmode", 4, 0, "followUpMode"),
        salesperson("gj.F_EmpName", 4, 1),
    };
    kh.defaultColumns = columns({
        {"F_code", "客户编号"},     {"F_CLTname", "客户名称"},  {"F_sex", "性别"},          {"F_CLTphone", "联系电话"},
        {"F_clttype", "客户分类"},  {"F_ZJname", "证件名称"},   {"F_ZJcode", "证件号码"},   {"F_CLTaddress", "联系地址"},
        {"F_CLTwork", "工作状况"},  {"F_CLTinfo", "客户其他信息"}, {"F_JYtype", "交易类型"}, {"F_WYname", "物业名称"},
        {"F_DDname", "要求地段"},   {"F_Area", "要求区域"},     {"F_JGname", "房价要求"},   {"F_YT", "房屋用途"},
        {"F_SheShi", "配套设施"},   {"F_Laiyuan", "信息来源"},  {"F_status", "状    态"},   {"F_GJdate", "跟进日期"},
        {"F_GJcaption", "跟进主题"}, {"F_GJmode", "跟进方式"},  {"F_empName", "业务员"},    {"F_memo1", "备注"},
    });
    kh.maskedFields = clientContactColumns();
    kh.maskingSalesperson = OwnerSalesperson;
    all << kh;

    // Unlike the other three, the match list reads one table with no join. Its fields and date
    // column are therefore unprefixed, and its date field sits in panel row 2.
    DetailStatistics::Config ps;
    ps.kind = DetailStatistics::Matches;
    ps.command = Command::MatchStatistics;
    ps.caption = QStringLiteral("房源客户匹配记录明细统计");
    ps.layoutName = GridLayoutNames::MatchStatistics;
    ps.templateName = QStringLiteral("frKhPSdetailTJ.frf");
    ps.dateCaption = QStringLiteral("日    期：自");
    ps.dateLine = QStringLiteral("日期：自 ");
    ps.sheetTitle = QStringLiteral("房源客户匹配记录统计列表");
    ps.dateColumn = QStringLiteral("F_editDate");
    ps.dateRow = 2;
    ps.fields = {
        asTyped("房源编号：", "F_FYcode", 0, 0, "houseCode", false),
        asTyped("居 住 圈：", "F_fyName", 0, 1, "houseName", true),
        tree("区    域：", "F_fyArea", M::TreePath, "area", 0, 2, "region"),
        codeList("房屋类型：", "F_fyFWtype", "fwtype", 0, 3, "houseType"),
        codeList("房屋户型：", "F_fyFWHtype", "fwhtype", 1, 0, "roomLayout"),
        text("装修状况：", "F_fyJZmem", M::Contains, 1, 1, "decoration"),
        codeList("房源业务员", "F_fyEmpName", "empname", 1, 2, "houseSalesperson"),
        codeList("房源状态：", "F_fyStatus", "status", 1, 3, "houseStatus"),
        text("客户编号：", "F_cltCode", M::Contains, 3, 0, "clientCode", false),
        text("客户名称：", "F_cltName", M::Contains, 3, 1, "clientName"),
        tree("客户分类：", "F_cltType", M::Contains, "clttype", 3, 2, "clientCategory"),
        salesperson("F_empName", 4, 0),
        codeList("客户状态：", "F_cltStatus", "status", 4, 1, "clientStatus"),
        // A match keeps no copy of the client's address: it is looked up
        // in the client's own record.
        text("联系地址：", "(select c.F_cltAddress from Client c where c.F_mainID = T_FYcltLink.F_cltID and c.F_mainID > 0 limit 1)",
             M::Contains, 4, 2, "clientAddress"),
    };
    ps.defaultColumns = columns({
        {"F_FYcode", "房源编号"},     {"F_fyName", "房源名称"},   {"F_fyFWtype", "房屋类型"},  {"F_fyFWHtype", "房屋户型"},
        {"F_fyArea", "所在区域"},     {"F_fyLouceng", "楼层"},    {"F_fyJZmianji", "建筑面积"}, {"F_fyJZmem", "装修状况"},
        {"F_fyZuPrice", "租价"},      {"F_fySalePrice", "售价"},  {"F_fyEmpName", "房源业务员"}, {"F_fyStatus", "房源状态"},
        {"F_cltCode", "客户编号"},    {"F_cltName", "客户名称"},  {"F_cltSex", "性别"},        {"F_cltphone", "联系电话"},
        {"F_cltType", "客户分类"},    {"F_cltJYtype", "交易类型"}, {"F_cltWork", "工作状况"},  {"F_cltInfo", "客户其他信息"},
        {"F_cltStatus", "客户状态"},  {"F_memo1", "备注"},        {"F_editDate", "日期"},      {"F_empName", "业务员"},
    });
    // With no parent row joined, masking goes by the salesperson column on the match row itself.
    ps.maskedFields = {Column::ClientName, QStringLiteral("F_cltphone")};
    ps.maskingSalesperson = Column::Salesperson;
    all << ps;
    return all;
}

// A function-local static: built on the first call, with one-time initialisation guaranteed by
// C++11, and shared after that.
const QList<DetailStatistics::Config> &configs()
{
    static const QList<DetailStatistics::Config> all = makeConfigs();
    return all;
}

// The columns each list selects; identifiers only, from the program.
SqlFragment selectOf(DetailStatistics::Kind kind)
{
    // Ends with ", " so that each kind can append its own detail columns.
    static const QString house = QStringLiteral(
        "m.F_code, m.F_name, m.F_FWtype, m.F_FWhtype, m.F_area, m.F_LouCeng, m.F_JZmianJi, m.F_SJmianJi, m.F_JZyear, "
        "m.F_JZmem, m.F_XQname, m.F_FYaddress, m.F_chaoShi, m.F_yiYuan, m.F_DianQi, m.F_jiaJu, m.F_SheShi, m.F_XueXiao, "
        "m.F_GongJiao, m.F_LXempName, m.F_LXphone, m.F_LXhandPhone, m.F_Laiyuan, m.F_status, ");
    // Details from before link numbers were given out hold 0 or nothing:
    // joined by it they would belong to every record left with 0.
    const auto join = [](const QString &detail, const QString &alias, const QString &owner) {
        // The link condition sits in the ON clause of a left join, so a detail whose link is 0 or
        // whose parent is gone still appears, with all the m columns null, rather than joining to
        // every record with link 0.
        return QStringLiteral(" from %1 as %2 left join %3 as m on %2.F_mainID = m.F_mainID and %2.F_mainID > 0")
            .arg(detail, alias, owner);
    };
    switch (kind) {
    case DetailStatistics::HouseFollowUps:
        return SqlFragment(QStringLiteral("select gj.F_ID, ") + house
                           + QStringLiteral("gj.F_GJdate, gj.F_GJcaption, gj.F_GJmode, gj.F_empName, gj.F_memo1, "
                                            "m.F_empName as m_empName")
                           + join(Table::HouseFollowUp, QStringLiteral("gj"), Table::House));
    case DetailStatistics::HouseDeals:
        return SqlFragment(QStringLiteral("select cj.F_ID, ") + house
                           + QStringLiteral("cj.F_CJdate, cj.F_CJtype, cj.F_cltName, cj.F_cltPhone, cj.F_ZJname, "
                                            "cj.F_ZJcode, cj.F_memo1, cj.F_empName, m.F_empName as m_empName")
                           + join(Table::HouseDeal, QStringLiteral("cj"), Table::House));
    case DetailStatistics::ClientFollowUps:
        return SqlFragment(
            QStringLiteral("select gj.F_ID, m.F_code, m.F_CLTname, m.F_sex, m.F_CLTphone, m.F_clttype, m.F_ZJname, "
                           "m.F_ZJcode, m.F_CLTaddress, m.F_CLTwork, m.F_CLTinfo, m.F_JYtype, m.F_WYname, m.F_DDname, "
                           "m.F_Area, m.F_JGname, m.F_YT, m.F_SheShi, m.F_Laiyuan, m.F_status, gj.F_GJdate, "
                           "gj.F_GJcaption, gj.F_GJmode, gj.F_empName, gj.F_memo1, m.F_empName as m_empName")
            + join(Table::ClientFollowUp, QStringLiteral("gj"), Table::Client));
    case DetailStatistics::Matches:
        // Matches fall through to selecting every column of the match table, which has no m alias.
        break;
    }
    return SqlFragment(QStringLiteral("select * from ") + Table::Match);
}

// The details of records in the recycle bin are left out, as the summary
// leaves out the records: a detail whose record is gone altogether stays.
SqlFragment outOfTheRecycleBin(DetailStatistics::Kind kind)
{
    // coalesce makes a missing parent, whose m columns are null, count as not recycled, so orphan
    // details stay in the list.
    if (kind != DetailStatistics::Matches)
        return SqlFragment(QStringLiteral("coalesce(m.%1, 0) = 0").arg(Column::RecycleFlag));
    const auto notRecycled = [](const QString &table, const QString &column) {
        return QStringLiteral("not exists (select 1 from %1 as r where r.F_mainID = %2.%3 and r.%4 <> 0)")
            .arg(table, Table::Match, column, Column::RecycleFlag);
    };
    // A match is dropped only when its house or its client exists with a nonzero recycle flag. A
    // house or client that is missing passes both tests.
    return SqlFragment(notRecycled(Table::House, Column::MatchHouse) + QStringLiteral(" and ")
                       + notRecycled(Table::Client, Column::MatchClient));
}

} // namespace

// Keeps the fields' order, which is the order of the Config's fields.
QList<QueryField> DetailStatistics::Config::queryFields() const
{
    QList<QueryField> list;
    for (const Field &f : fields)
        list << f.query;
    return list;
}

// Only two valid dates in the wrong order are a problem; an open end never is. The message gives
// both dates as yyyy-MM-dd, and an empty string means no problem.
QString DetailStatistics::Conditions::problem() const
{
    if (from.isValid() && to.isValid() && from > to)
        return QStringLiteral("开始日期（%1）晚于结束日期（%2），请修改日期范围！")
            .arg(from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd")));
    return {};
}

const DetailStatistics::Config &DetailStatistics::config(Kind kind)
{
    return configs().at(int(kind));
}

const QList<DetailStatistics::Kind> &DetailStatistics::kinds()
{
    static const QList<Kind> all{HouseFollowUps, HouseDeals, ClientFollowUps, Matches};
    return all;
}

// Returns the first config with this command, or nullptr. The pointer points into the static list,
// so it stays valid for the rest of the program.
const DetailStatistics::Config *DetailStatistics::forCommand(Command command)
{
    for (const Config &c : configs()) {
        if (c.command == command)
            return &c;
    }
    return nullptr;
}

// Builds the list's query. An empty scope alias is used for matches, whose salesperson column has
// no prefix.
GridQuery DetailStatistics::query(Kind kind, const Conditions &conditions, const LoginSession &session,
                                  const SqlDialect &dialect)
{
    const Config &c = config(kind);
    // The scope goes by the house's or client's salesperson; a detail whose
    // parent is gone has none, so a limited scope drops it.
    SqlFragment where = session.scopeFilter(kind == Matches ? QString() : QStringLiteral("m"));
    where &= outOfTheRecycleBin(kind);
    // Each end is checked only when its date is valid, so leaving out the start date gives only an
    // upper bound and leaving out both gives no date condition.
    EntryDateRange range;
    range.enabled = true;
    range.fromChecked = conditions.from.isValid();
    range.from = conditions.from;
    range.toChecked = conditions.to.isValid();
    range.to = conditions.to;
    where &= range.condition(c.dateColumn);
    where &= QueryField::allOf(c.queryFields(), conditions.texts, dialect);
    // Listed by the parent's code, not by date; the detail's own number keeps
    // the rows of one parent in the order they were written.
    const QString order = kind == Matches ? QStringLiteral("q.F_FYcode, q.F_ID") : QStringLiteral("q.F_code, q.F_ID");
    return GridQuery(selectOf(kind) + SqlFragment::where(where), order);
}

// Copies the config's masking choice: the masked fields, the salesperson column that masks them,
// and the columns masked by their own salesperson instead.
ColumnMasking DetailStatistics::masking(Kind kind, const LoginSession &session)
{
    const Config &c = config(kind);
    ColumnMasking m;
    m.enabled = session.masked;
    m.operatorName = session.operatorName;
    m.maskedFields = c.maskedFields;
    m.salespersonField = c.maskingSalesperson;
    m.ownSalesperson = c.ownSalesperson;
    return m;
}

// Each missing end is replaced by a fixed text, so a valid start with no end gives the date line,
// the start as yyyy-MM-dd, the separator, and the fixed end text.
QString DetailStatistics::periodText(Kind kind, const QDate &from, const QDate &to)
{
    const QString fromText = from.isValid() ? from.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("启用系统");
    const QString toText = to.isValid() ? to.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("记帐最后一天");
    return config(kind).dateLine + fromText + QStringLiteral(" 至 ") + toText;
}

// For 7 rows this gives "记录数/7".
QString DetailStatistics::countText(int rows)
{
    return QStringLiteral("记录数/") + QString::number(rows);
}

// Every list reports through the main report data's bound list dataset, whatever its kind.
QString DetailStatistics::reportDataset()
{
    return MainReportData::BoundList;
}

} // namespace Quellon
