/*
 * Builds the client query window's field table once and hands it to the generic FieldQuery base,
 * which makes the query condition from the filled values. Each entry pairs a QueryField (caption,
 * column, match mode and the control that edits it) with the ClientQueryValues member it reads.
 * The constructor and the static fields() draw on the same table, so the condition and the
 * window's field order always agree.
 */
#include "ClientQuery.h"

#include "SalespersonChoices.h"

#include <utility>

namespace Quellon {

namespace {

// A function-local static, built on the first call and kept for the program's life; C++ guarantees
// its initialisation runs once even if first reached from several threads.
const ClientQuery::Table &clientFields()
{
    using V = ClientQuery::Values;
    constexpr auto Contains = QueryField::Contains;
    constexpr auto StartsWith = QueryField::StartsWith;
    static const ClientQuery::Table fields = [] {
        // The sex field is picked from a fixed list of the two items instead of typed, and still
        // matches by StartsWith.
        QueryField sex = QueryField::text("性    别：", "F_sex", StartsWith);
        sex.control = QueryField::FixedList;
        sex.items = {QStringLiteral("男"), QStringLiteral("女")};
        // The category is matched as a TreePath and chosen from the tree tagged "clttype", since
        // the stored value is a category path.
        QueryField category = QueryField::text("客户分类：", "F_cltType", QueryField::TreePath);
        category.control = QueryField::TreePicker;
        category.treeFlag = QStringLiteral("clttype");
        // The salesperson field uses the salesperson control, whose code kind comes from
        // SalespersonChoices.
        QueryField salesperson = QueryField::text("业 务 员：", "F_empName", StartsWith);
        salesperson.control = QueryField::Salesperson;
        salesperson.codeKind = SalespersonChoices::codeKind();
        // The entries' order is the order fields() reports; codeList entries take the name of
        // their code list as the last argument.
        return ClientQuery::Table{
            {QueryField::text("编    号：", "F_code", Contains, false), &V::code},
            {QueryField::text("客户姓名：", "F_cltName", StartsWith), &V::name},
            {sex, &V::sex},
            {QueryField::text("联系电话：", "F_cltPhone", Contains, false), &V::phone},
            {category, &V::category},
            {QueryField::codeList("证件名称：", "F_ZJname", StartsWith, "zjname"), &V::idKind},
            {QueryField::text("证件号码：", "F_ZJcode", Contains, false), &V::idNumber},
            {QueryField::text("联系地址：", "F_cltAddress", Contains), &V::address},
            {QueryField::text("工作状况：", "F_cltWork", Contains), &V::work},
            {QueryField::codeList("交易类型：", "F_JYtype", StartsWith, "jytype"), &V::transaction},
            {QueryField::codeList("要求户型：", "F_HXtype", StartsWith, "fwhtype"), &V::layout},
            {QueryField::text("楼盘名称：", "F_WYname", Contains), &V::estate},
            {QueryField::text("要求地段：", "F_DDname", Contains), &V::lot},
            {QueryField::text("要求区域：", "F_area", Contains), &V::area},
            {QueryField::text("房价要求：", "F_JGname", Contains), &V::price},
            {QueryField::text("房屋用途：", "F_YT", Contains), &V::use},
            {QueryField::text("配套设施：", "F_sheShi", Contains), &V::facilities},
            {QueryField::codeList("信息来源：", "F_laiyuan", Contains, "laiyuan"), &V::source},
            {QueryField::codeList("状    态：", "F_status", StartsWith, "status"), &V::status},
            {salesperson, &V::salesperson},
        };
    }();
    return fields;
}

} // namespace


// Hands the shared table and the SQL dialect to FieldQuery, which builds the condition from them.
ClientQuery::ClientQuery(const SqlDialect &dialect) : FieldQuery(clientFields(), dialect) {}

QList<QueryField> ClientQuery::fields()
{
    // Built from the same table as the constructor uses, in its order.
    return fieldsOf(clientFields());
}

} // namespace Quellon
