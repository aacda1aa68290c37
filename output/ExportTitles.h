#pragma once

#include "DetailActions.h"

#include <QString>

namespace Quellon {

// The sheet names the export commands give their workbooks.
namespace ExportTitles {

inline QString houses() { return QStringLiteral("房源资料"); }
inline QString clients() { return QStringLiteral("客户档案资料"); }
// A detail tab's rows of the house or client with this code; empty for a
// tab that exports nothing (fields, pictures).
QString detail(DetailActions::Tab tab, const QString &code);

} // namespace ExportTitles
} // namespace Quellon
