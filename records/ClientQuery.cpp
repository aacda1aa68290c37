#include "ClientQuery.h"

#include "SalespersonChoices.h"

#include <utility>

namespace Quellon {

namespace {

using Member = QString ClientQuery::Values::*;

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
    using V = ClientQuery::Values;
    constexpr auto Contains = QueryField::Contains;
    constexpr auto StartsWith = QueryField::StartsWith;
    static const QList<std::pair<QueryField, Member>> fields = [] {
        QueryField sex = text("性    别：", "F_sex", StartsWith);
        sex.control = QueryField::FixedList;
        sex.items = {QStringLiteral("男"), QStringLiteral("女")};
        QueryField category = text("客户分类：", "F_cltType", QueryField::TreePath);
        category.control = QueryField::TreePicker;
        category.treeFlag = QStringLiteral("clttype");
        QueryField salesperson = text("业 务 员：", "F_empName", StartsWith);
        salesperson.control = QueryField::Salesperson;
        salesperson.codeKind = SalespersonChoices::codeKind();
        return QList<std::pair<QueryField, Member>>{
            {text("编    号：", "F_code", Contains, false), &V::code},
            {text("客户姓名：", "F_cltName", StartsWith), &V::name},
            {sex, &V::sex},
            {text("联系电话：", "F_cltPhone", Contains, false), &V::phone},
            {category, &V::category},
            {codeList("证件名称：", "F_ZJname", StartsWith, "zjname"), &V::idKind},
            {text("证件号码：", "F_ZJcode", Contains, false), &V::idNumber},
            {text("联系地址：", "F_cltAddress", Contains), &V::address},
            {text("工作状况：", "F_cltWork", Contains), &V::work},
            {codeList("交易类型：", "F_JYtype", StartsWith, "jytype"), &V::transaction},
            {codeList("要求户型：", "F_HXtype", StartsWith, "fwhtype"), &V::layout},
            {text("楼盘名称：", "F_WYname", Contains), &V::estate},
            {text("要求地段：", "F_DDname", Contains), &V::lot},
            {text("要求区域：", "F_area", Contains), &V::area},
            {text("房价要求：", "F_JGname", Contains), &V::price},
            {text("房屋用途：", "F_YT", Contains), &V::use},
            {text("配套设施：", "F_sheShi", Contains), &V::facilities},
            {codeList("信息来源：", "F_laiyuan", Contains, "laiyuan"), &V::source},
            {codeList("状    态：", "F_status", StartsWith, "status"), &V::status},
            {salesperson, &V::salesperson},
        };
    }();
    return fields;
}

} // namespace

QList<QueryField> ClientQuery::fields()
{
    QList<QueryField> list;
    for (const auto &[field, member] : table())
        list << field;
    return list;
}

QStringList ClientQuery::texts() const
{
    QStringList list;
    for (const auto &[field, member] : table())
        list << m_values.*member;
    return list;
}

void ClientQuery::setTexts(const QStringList &texts)
{
    const auto &fields = table();
    for (int i = 0; i < fields.size(); ++i)
        m_values.*(fields.at(i).second) = i < texts.size() ? texts.at(i) : QString();
}

bool ClientQuery::isFilled() const
{
    return QueryField::anyFilled(texts()) || m_values.entered.isFilled();
}

SqlFragment ClientQuery::condition() const
{
    return QueryField::allOf(fields(), texts(), m_dialect) && m_values.entered.condition(entryDateColumn());
}

} // namespace Quellon
