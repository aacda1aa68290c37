/*
 * Builds the table that ties each house query field to its member of HouseQueryValues, and hands
 * it to FieldQuery, which turns the filled texts into AND-ed conditions. The table's order is the
 * window's order: FieldQuery's texts() and setTexts() go by index through it, so moving an entry
 * changes which text lands in which member. HouseQuery::fields() gives the same fields without
 * needing an instance.
 */
#include "HouseQuery.h"

#include "SalespersonChoices.h"

#include <utility>

namespace Quellon {

namespace {

const HouseQuery::Table &houseFields()
{
    using V = HouseQuery::Values;
    constexpr auto Contains = QueryField::Contains;
    constexpr auto StartsWith = QueryField::StartsWith;
    // A function-local static, built on the first call and kept for the program's life. FieldQuery
    // keeps only a pointer to this table, so the table must outlive every HouseQuery.
    static const HouseQuery::Table fields = [] {
        // The region is matched as a tree path and chosen from the tree marked "area" instead of
        // being typed.
        QueryField region = QueryField::text("所在地区：", "F_area", QueryField::TreePath);
        region.control = QueryField::TreePicker;
        region.treeFlag = QStringLiteral("area");
        // The salesperson is matched by prefix and chosen from the salesperson list, using that
        // list's code kind.
        QueryField salesperson = QueryField::text("业 务 员：", "F_EmpName", StartsWith);
        salesperson.control = QueryField::Salesperson;
        salesperson.codeKind = SalespersonChoices::codeKind();
        return HouseQuery::Table{
            {QueryField::text("编    号：", "F_code", Contains, false), &V::code},
            {QueryField::text("居 住 圈：", "F_name", StartsWith), &V::name},
            {QueryField::codeList("房屋类型：", "F_FWtype", StartsWith, "fwtype"), &V::houseType},
            {QueryField::codeList("房屋户型：", "F_FWhtype", Contains, "fwhtype"), &V::layout},
            {region, &V::region},
            {QueryField::text("所在楼层：", "F_louceng", StartsWith), &V::floor},
            {QueryField::text("建筑面积：", "F_jzMianji", Contains, false), &V::buildingArea},
            {QueryField::text("装修状况：", "F_jzMem", Contains), &V::decoration},
            {QueryField::text("实用面积：", "F_sjMianji", Contains, false), &V::usableArea},
            {QueryField::text("建筑年月：", "F_jzYear", StartsWith, false), &V::builtIn},
            {QueryField::text("小区名称：", "F_xqName", Contains), &V::estate},
            {QueryField::text("房源地址：", "F_FYaddress", Contains), &V::address},
            {QueryField::text("附近超市：", "F_chaoshi", Contains), &V::supermarkets},
            {QueryField::text("附近医院：", "F_yiyuan", Contains), &V::hospitals},
            {QueryField::text("家用电器：", "F_dianqi", Contains), &V::appliances},
            {QueryField::text("家    俱：", "F_jiaju", Contains), &V::furniture},
            {QueryField::text("配套设施：", "F_sheshi", Contains), &V::facilities},
            {QueryField::text("附近学校：", "F_xuexiao", Contains), &V::schools},
            {QueryField::text("公交线路：", "F_gongjiao", Contains), &V::busLines},
            {QueryField::text("联 系 人：", "F_LXempName", Contains), &V::contact},
            {QueryField::text("电子信箱：", "F_LXemail", Contains, false), &V::email},
            {QueryField::text("联系电话：", "F_LXphone", Contains, false), &V::phone},
            {QueryField::text("手    机：", "F_LXhandPhone", Contains, false), &V::mobile},
            {QueryField::text("用    途：", "F_YT", Contains), &V::use},
            {QueryField::text("产权描述：", "F_memo4", Contains), &V::titleNote},
            {QueryField::codeList("信息来源：", "F_Laiyuan", Contains, "laiyuan"), &V::source},
            {QueryField::codeList("状    态：", "F_status", StartsWith, "status"), &V::status},
            {salesperson, &V::salesperson},
        };
    }();
    return fields;
}

} // namespace


HouseQuery::HouseQuery(const SqlDialect &dialect) : FieldQuery(houseFields(), dialect) {}

// This is static so a window can lay out its fields before any query exists. It comes from the
// same table, in the same order.
QList<QueryField> HouseQuery::fields()
{
    return fieldsOf(houseFields());
}

} // namespace Quellon
