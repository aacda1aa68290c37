#pragma once

#include "FieldQuery.h"

namespace Quellon {

// What the house query window holds, one text a field.
struct HouseQueryValues
{
    QString code;         // 编号
    QString name;         // 居住圈
    QString houseType;    // 房屋类型
    QString layout;       // 房屋户型
    QString region;       // 所在地区, a region path
    QString floor;        // 所在楼层
    QString buildingArea; // 建筑面积
    QString decoration;   // 装修状况
    QString usableArea;   // 实用面积
    QString builtIn;      // 建筑年月
    QString estate;       // 小区名称
    QString address;      // 房源地址
    QString supermarkets; // 附近超市
    QString hospitals;    // 附近医院
    QString appliances;   // 家用电器
    QString furniture;    // 家俱
    QString facilities;   // 配套设施
    QString schools;      // 附近学校
    QString busLines;     // 公交线路
    QString contact;      // 联系人
    QString email;        // 电子信箱
    QString phone;        // 联系电话
    QString mobile;       // 手机
    QString use;          // 用途
    QString titleNote;    // 产权描述
    QString source;       // 信息来源
    QString status;       // 状态
    QString salesperson;  // 业务员
    EntryDateRange entered;
};

// What the house query window asks for, and the condition it makes of it:
// every filled field, AND-ed. The data scope and the recycle state are the
// list page's; they are not part of it.
class HouseQuery : public FieldQuery<HouseQueryValues>
{
public:
    explicit HouseQuery(const SqlDialect &dialect);

    // The fields in the window's order.
    static QList<QueryField> fields();
};

} // namespace Quellon
