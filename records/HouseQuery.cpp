#include "HouseQuery.h"

#include "SalespersonChoices.h"

#include <utility>

namespace Quellon {

namespace {

using Member = QString HouseQuery::Values::*;

QueryField text(const char *caption, const char *column, QueryField::Match match, bool chinese = true)
{
    QueryField f;
    f.caption = QString::fromUtf8(caption);
    f.column = QString::fromLatin1(column);
    f.match = match;
    f.chinese = chinese;
    return f;
}

QueryField codeList(const char *caption, const char *column, QueryField::Match match, const char *kind)
{
    QueryField f = text(caption, column, match);
    f.control = QueryField::CodeList;
    f.codeKind = QString::fromLatin1(kind);
    return f;
}

const QList<std::pair<QueryField, Member>> &table()
{
    using V = HouseQuery::Values;
    constexpr auto Contains = QueryField::Contains;
    constexpr auto StartsWith = QueryField::StartsWith;
    static const QList<std::pair<QueryField, Member>> fields = [] {
        QueryField region = text("所在地区：", "F_area", QueryField::TreePath);
        region.control = QueryField::TreePicker;
        region.treeFlag = QStringLiteral("area");
        QueryField salesperson = text("业 务 员：", "F_EmpName", StartsWith);
        salesperson.control = QueryField::Salesperson;
        salesperson.codeKind = SalespersonChoices::codeKind();
        return QList<std::pair<QueryField, Member>>{
            {text("编    号：", "F_code", Contains, false), &V::code},
            {text("居 住 圈：", "F_name", StartsWith), &V::name},
            {codeList("房屋类型：", "F_FWtype", StartsWith, "fwtype"), &V::houseType},
            {codeList("房屋户型：", "F_FWhtype", Contains, "fwhtype"), &V::layout},
            {region, &V::region},
            {text("所在楼层：", "F_louceng", StartsWith), &V::floor},
            {text("建筑面积：", "F_jzMianji", Contains, false), &V::buildingArea},
            {text("装修状况：", "F_jzMem", Contains), &V::decoration},
            {text("实用面积：", "F_sjMianji", Contains, false), &V::usableArea},
            {text("建筑年月：", "F_jzYear", StartsWith, false), &V::builtIn},
            {text("小区名称：", "F_xqName", Contains), &V::estate},
            {text("房源地址：", "F_FYaddress", Contains), &V::address},
            {text("附近超市：", "F_chaoshi", Contains), &V::supermarkets},
            {text("附近医院：", "F_yiyuan", Contains), &V::hospitals},
            {text("家用电器：", "F_dianqi", Contains), &V::appliances},
            {text("家    俱：", "F_jiaju", Contains), &V::furniture},
            {text("配套设施：", "F_sheshi", Contains), &V::facilities},
            {text("附近学校：", "F_xuexiao", Contains), &V::schools},
            {text("公交线路：", "F_gongjiao", Contains), &V::busLines},
            {text("联 系 人：", "F_LXempName", Contains), &V::contact},
            {text("电子信箱：", "F_LXemail", Contains, false), &V::email},
            {text("联系电话：", "F_LXphone", Contains, false), &V::phone},
            {text("手    机：", "F_LXhandPhone", Contains, false), &V::mobile},
            {text("用    途：", "F_YT", Contains), &V::use},
            {text("产权描述：", "F_memo4", Contains), &V::titleNote},
            {codeList("信息来源：", "F_Laiyuan", Contains, "laiyuan"), &V::source},
            {codeList("状    态：", "F_status", StartsWith, "status"), &V::status},
            {salesperson, &V::salesperson},
        };
    }();
    return fields;
}

} // namespace

QList<QueryField> HouseQuery::fields()
{
    QList<QueryField> list;
    for (const auto &[field, member] : table())
        list << field;
    return list;
}

QStringList HouseQuery::texts() const
{
    QStringList list;
    for (const auto &[field, member] : table())
        list << m_values.*member;
    return list;
}

void HouseQuery::setTexts(const QStringList &texts)
{
    const auto &fields = table();
    for (int i = 0; i < fields.size(); ++i)
        m_values.*(fields.at(i).second) = i < texts.size() ? texts.at(i) : QString();
}

bool HouseQuery::isFilled() const
{
    return QueryField::anyFilled(texts()) || m_values.entered.isFilled();
}

SqlFragment HouseQuery::condition() const
{
    return QueryField::allOf(fields(), texts(), m_dialect) && m_values.entered.condition(entryDateColumn());
}

} // namespace Quellon
