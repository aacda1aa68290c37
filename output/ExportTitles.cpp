/*
 * Builds the export sheet title for a detail tab by joining the house or client code with that
 * tab's caption.
 */
#include "ExportTitles.h"

namespace Quellon::ExportTitles {

QString detail(DetailActions::Tab tab, const QString &code)
{
    using Tab = DetailActions::Tab;
    switch (tab) {
    case Tab::HouseFollowUps:
        return code + QStringLiteral(" 房源跟进记录");
    case Tab::HouseDeals:
        return code + QStringLiteral(" 房源成交记录");
    // This is the only tab whose title puts a word before the code.
    case Tab::HouseMatches:
        return QStringLiteral("房源 ") + code + QStringLiteral(" 匹配客户记录");
    case Tab::ClientFollowUps:
        return code + QStringLiteral(" 客户跟进记录");
    case Tab::ClientMatches:
        return code + QStringLiteral(" 匹配房源记录");
    // These tabs export nothing, so they leave the switch and get the empty title.
    case Tab::Fields:
    case Tab::Pictures:
        break;
    }
    return {};
}

} // namespace Quellon::ExportTitles
