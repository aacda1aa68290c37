/*
 * Builds the house and client definitions as plain data and answers a few questions about them.
 * makeHouses and makeClients fill a RecordDefinition using the text and of helpers: the table,
 * captions, fields, masked columns, link-number holders, checks and messages. houses() and
 * clients() each build their definition once, on first use, and return that same object from then
 * on. field and the two statement builders work only from a definition's own data. TransactionType
 * converts between a house's rent and sale check boxes and the single text F_JYtype stores for
 * them.
 */
#include "RecordDefinition.h"

#include "StoredNames.h"

namespace Quellon {

namespace {
using K = EditField::Kind;

// Builds a one-line Text field with a character limit and an optional t_code kind. The caption is
// read as UTF-8 because it is Chinese, while column and kind are Latin-1 schema names. The default
// kind "" gives an empty codeKind, meaning the field has no drop-down.
EditField text(const char *column, int width, const char *caption, const char *codeKind = "")
{
    return {QString::fromLatin1(column), K::Text, width, QString::fromUtf8(caption), QString::fromLatin1(codeKind)};
}

// Builds a field of any kind without a code list. The width defaults to 0, which means unlimited,
// so only the RawText items below pass a limit: 255 for F_ZF1–F_ZF2 and 50 for F_ZF3–F_ZF5.
EditField of(const char *column, K kind, const char *caption, int width = 0)
{
    return {QString::fromLatin1(column), kind, width, QString::fromUtf8(caption), {}};
}

RecordDefinition makeHouses()
{
    RecordDefinition d;
    d.kind = RecordKind::House;
    d.table = Table::House;
    d.windowCaption = QStringLiteral("房源信息");
    d.countCaption = QStringLiteral("房源总数：");
    // Widths are those of the schema's columns (a test compares them).
    d.fields = {
        text("F_code", 50, "编号"),
        text("F_name", 255, "居住圈"),
        text("F_area", 255, "所在地区"),
        text("F_FWtype", 50, "房屋类型", "fwtype"),
        text("F_FWhtype", 50, "房屋户型", "fwhtype"),
        text("F_louceng", 50, "所在楼层"),
        text("F_jzMianji", 50, "建筑面积"),
        text("F_sjMianji", 50, "实用面积"),
        of("F_jzMem", K::Memo, "装修状况"),
        text("F_jzYear", 50, "建筑年月"),
        text("F_xqName", 255, "小区名称"),
        text("F_FYaddress", 255, "房源地址"),
        text("F_chaoshi", 255, "附近超市", "chaoshi"),
        text("F_yiyuan", 255, "附近医院", "yiyuan"),
        text("F_dianqi", 255, "家用电器", "dianqi"),
        text("F_jiaju", 255, "家俱", "jiaju"),
        {QStringLiteral("F_sheshi"), K::Memo, 0, QStringLiteral("配套设施"), QStringLiteral("sheshi")},
        text("F_xuexiao", 255, "附近学校", "xuexiao"),
        text("F_gongjiao", 255, "公交线路", "gongjiao"),
        text("F_JYtype", 50, "交易类型"),
        of("F_IFzu", K::Flag, "出租"),
        of("F_zuPrice", K::Number, "租价"),
        text("F_dprice1", 50, "单位", "unit"),
        of("F_SJprice1", K::Number, "底价"),
        of("F_IFsale", K::Flag, "出售"),
        of("F_salePrice", K::Number, "售价"),
        of("F_dprice2", K::Number, "单价"),
        of("F_SJprice2", K::Number, "底价"),
        of("F_FKmem", K::Memo, "交易说明"),
        text("F_qsType", 50, "权属性质", "qstype"),
        text("F_tdType", 50, "土地性质", "tdtype"),
        text("F_cqCode", 50, "产权证号"),
        text("F_LH", 50, "能否落户"),
        text("F_LXempName", 50, "联系人"),
        text("F_LXemail", 255, "电子信箱"),
        text("F_LXphone", 50, "联系电话"),
        text("F_LXhandPhone", 50, "手机"),
        of("F_memo3", K::Memo, "备注"),
        {QStringLiteral("F_YT"), K::Memo, 255, QStringLiteral("用途"), {}},
        of("F_memo4", K::Memo, "产权描述"),
        of("F_editDate", K::EntryDate, "录入日期"),
        text("F_Laiyuan", 255, "信息来源", "laiyuan"),
        text("F_status", 50, "状态", "status"),
        text("F_EmpName", 50, "业务员", "empname"),
        of("F_ZF1", K::RawText, "字符项一", 255),
        of("F_ZF2", K::RawText, "字符项二", 255),
        of("F_ZF3", K::RawText, "字符项三", 50),
        of("F_ZF4", K::RawText, "字符项四", 50),
        of("F_ZF5", K::RawText, "字符项五", 50),
        of("F_SZ1", K::Number, "数值项一"),
        of("F_SZ2", K::Number, "数值项二"),
        of("F_SZ3", K::Number, "数值项三"),
        of("F_RQ1", K::OptionalDate, "日期项一"),
        of("F_RQ2", K::OptionalDate, "日期项二"),
        of("F_RQ3", K::OptionalDate, "日期项三"),
    };
    // These are the house's contact columns plus its address. QueryField::maskedFieldSearched
    // compares a query column's last dotted part against this list, ignoring case, so a masked
    // operator cannot search any of them.
    d.maskedColumns = {QStringLiteral("F_LXempName"), QStringLiteral("F_LXemail"), QStringLiteral("F_LXphone"),
                       QStringLiteral("F_LXhandPhone"), Column::HouseAddress};
    // These are all the places that hold a house's link number, including its pictures and the
    // match table's F_fyID. RecordStore::largestLinkNumber takes the maximum over every pair, so a
    // new house's number exceeds each one of them.
    d.linkHolders = {{Table::House, Column::LinkNumber},
                     {Table::HouseFollowUp, Column::LinkNumber},
                     {Table::HouseDeal, Column::LinkNumber},
                     {Table::Picture, Column::LinkNumber},
                     {Table::Match, QStringLiteral("F_fyID")}};
    d.codeColumn = Column::Code;
    d.nameColumn = QStringLiteral("F_name");
    // Because an address column is set, RecordStore::saveOnce refuses a house whose trimmed
    // address another row already holds, using duplicateNameMessage.
    d.addressColumn = Column::HouseAddress;
    d.salespersonColumn = QStringLiteral("F_EmpName");
    // A house may be saved without a name. The duplicate-name check still runs whenever a name was
    // typed.
    d.nameRequired = false;
    d.notOwnerMessage = QStringLiteral("此房产记录不是当前业务员的，您不能修改当前记录!");
    d.emptyCodeMessage = QStringLiteral("当前房源编号不能为空！");
    d.duplicateNameMessage = QStringLiteral("房源名称重复，请重新输入！");
    d.emptyRecordMessage = QStringLiteral("当前房源信息为空，不能保存！");
    // Lists the prices and the two areas. The numeric items F_SZ1 to F_SZ3 are not listed here.
    d.nonNegativeColumns = {QStringLiteral("F_zuPrice"),   QStringLiteral("F_SJprice1"), QStringLiteral("F_salePrice"),
                            QStringLiteral("F_dprice2"),   QStringLiteral("F_SJprice2"), QStringLiteral("F_jzMianji"),
                            QStringLiteral("F_sjMianji")};
    return d;
}

RecordDefinition makeClients()
{
    RecordDefinition d;
    d.kind = RecordKind::Client;
    d.table = Table::Client;
    d.windowCaption = QStringLiteral("客户信息");
    d.countCaption = QStringLiteral("客户总数：");
    d.fields = {
        text("F_code", 50, "编号"),
        text("F_cltName", 50, "客户姓名"),
        text("F_sex", 50, "性别"),
        text("F_cltPhone", 50, "联系电话"),
        text("F_cltType", 255, "客户分类"),
        text("F_ZJname", 50, "证件名称", "zjname"),
        text("F_ZJcode", 255, "证件号码"),
        text("F_cltAddress", 255, "联系地址"),
        text("F_cltWork", 255, "工作状况"),
        of("F_cltInfo", K::Memo, "客户其他信息"),
        text("F_JYtype", 50, "交易类型", "jytype"),
        text("F_HXtype", 255, "要求户型", "fwhtype"),
        text("F_WYname", 255, "楼盘名称", "wyname"),
        text("F_DDname", 255, "要求地段", "ddname"),
        text("F_area", 255, "要求区域", "area"),
        text("F_JGname", 255, "房价要求"),
        text("F_YT", 255, "房屋用途"),
        {QStringLiteral("F_sheShi"), K::Memo, 0, QStringLiteral("配套设施"), QStringLiteral("sheshi")},
        of("F_memo1", K::Memo, "其他交易要求"),
        of("F_editDate", K::EntryDate, "录入日期"),
        text("F_laiyuan", 50, "信息来源", "laiyuan"),
        text("F_status", 50, "状态", "status"),
        text("F_empName", 50, "业务员", "empname"),
    };
    // For clients, only the name and the phone are masked. No addressColumn is set, so client
    // addresses are never checked for repeats.
    d.maskedColumns = {Column::ClientName, QStringLiteral("F_cltPhone")};
    d.linkHolders = {{Table::Client, Column::LinkNumber},
                     {Table::ClientFollowUp, Column::LinkNumber},
                     {Table::Match, QStringLiteral("F_cltID")}};
    d.codeColumn = Column::Code;
    d.nameColumn = Column::ClientName;
    d.salespersonColumn = Column::Salesperson;
    // On every client save, saveOnce appends this column with session.operatorName. Houses leave
    // the column empty, so nothing is written for them.
    d.operatorColumn = QStringLiteral("F_operName");
    d.nameRequired = true;
    d.notOwnerMessage = QStringLiteral("此客户记录不是当前业务员的，您不能修改当前记录!");
    d.emptyCodeMessage = QStringLiteral("当前客源编号不能为空！");
    d.emptyNameMessage = QStringLiteral("当前客户名称不能为空！");
    d.duplicateNameMessage = QStringLiteral("客户名称重复，请重新输入！");
    d.emptyRecordMessage = QStringLiteral("当前客户信息为空，不能保存！");
    return d;
}
} // namespace

const RecordDefinition &RecordDefinition::houses()
{
    // The definition is built on the first call to this function and then kept. The returned
    // reference stays valid for the rest of the program.
    static const RecordDefinition d = makeHouses();
    return d;
}

const RecordDefinition &RecordDefinition::clients()
{
    static const RecordDefinition d = makeClients();
    return d;
}

// Returns the first field whose column matches, ignoring case: for example, "f_code" finds F_code.
// The result points into fields and is null when no field matches.
const EditField *RecordDefinition::field(const QString &column) const
{
    for (const EditField &f : fields) {
        if (f.column.compare(column, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

QString RecordDefinition::maxCodeStatement() const
{
    // The table name comes from the fixed definition, never from typed text, so it is joined into
    // the statement directly.
    return QStringLiteral("select Max(F_code) as F_code from ") + table;
}

QString RecordDefinition::codesDescendingStatement() const
{
    // Rows with a null code are left out. The codes come largest first, which is the order
    // CodeNumbering::next reads them in.
    return QStringLiteral("select F_code from ") + table + QStringLiteral(" where F_code is not null order by F_code desc");
}

namespace TransactionType {
QString text(bool rent, bool sale)
{
    // Both boxes must be tested first; otherwise a house checked for rent and sale would get only
    // Rent.
    if (rent && sale)
        return Both;
    if (rent)
        return Rent;
    if (sale)
        return Sale;
    return {};
}

// Any other text, including an empty one, returns false and leaves *rent and *sale unchanged. Both
// pointers are written without a check, so callers must pass valid ones.
bool parse(const QString &text, bool *rent, bool *sale)
{
    if (text == Both)
        *rent = *sale = true;
    else if (text == Rent)
        *rent = true, *sale = false;
    else if (text == Sale)
        *rent = false, *sale = true;
    else
        return false;
    return true;
}
} // namespace TransactionType

} // namespace Quellon
