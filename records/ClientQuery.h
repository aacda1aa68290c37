#pragma once

#include "EntryDateRange.h"
#include "QueryField.h"
#include "SqlDialect.h"
#include "SqlFragment.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Quellon {

// What the client query window asks for, and the condition it makes of it:
// every filled field, AND-ed. The data scope and the recycle state are the
// list page's; they are not part of it.
class ClientQuery
{
public:
    struct Values
    {
        QString code;        // 编号
        QString name;        // 客户姓名
        QString sex;         // 性别
        QString phone;       // 联系电话
        QString category;    // 客户分类, a category path
        QString idKind;      // 证件名称
        QString idNumber;    // 证件号码
        QString address;     // 联系地址
        QString work;        // 工作状况
        QString transaction; // 交易类型
        QString layout;      // 要求户型
        QString estate;      // 楼盘名称
        QString lot;         // 要求地段
        QString area;        // 要求区域 (the area code list, not the region tree)
        QString price;       // 房价要求
        QString use;         // 房屋用途
        QString facilities;  // 配套设施
        QString source;      // 信息来源
        QString status;      // 状态
        QString salesperson; // 业务员
        EntryDateRange entered;
    };

    ClientQuery() = default;
    explicit ClientQuery(const SqlDialect &dialect) : m_dialect(dialect) {}

    Values &values() { return m_values; }
    const Values &values() const { return m_values; }
    void setValues(const Values &values) { m_values = values; }
    const SqlDialect &dialect() const { return m_dialect; }
    void setDialect(const SqlDialect &dialect) { m_dialect = dialect; }

    // The fields in the window's order, and their texts in that order.
    static QList<QueryField> fields();
    QStringList texts() const;
    void setTexts(const QStringList &texts);

    // Whether any field or the date range asks for something.
    bool isFilled() const;
    // The AND of every filled field's condition; empty when nothing is.
    SqlFragment condition() const;

    static QString entryDateColumn() { return QStringLiteral("F_editDate"); }

private:
    Values m_values;
    SqlDialect m_dialect;
};

} // namespace Quellon
