#pragma once

#include "FieldQuery.h"

namespace Quellon {

// What the client query window holds, one text a field.
struct ClientQueryValues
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

// What the client query window asks for, and the condition it makes of it:
// every filled field, AND-ed. The data scope and the recycle state are the
// list page's; they are not part of it.
class ClientQuery : public FieldQuery<ClientQueryValues>
{
public:
    explicit ClientQuery(const SqlDialect &dialect);

    // The fields in the window's order.
    static QList<QueryField> fields();
};

} // namespace Quellon
