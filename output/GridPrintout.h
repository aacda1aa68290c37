#pragma once

#include "ReportTemplate.h"

#include <QList>
#include <QString>

namespace Quellon {

// A plain grid printed as it stands: its columns in order with their titles
// and widths, in the program's fixed appearance for lists (the code list's
// "基本代码列表" and the like).
struct GridPrintColumn
{
    QString field;
    QString title;
    int widthPixels = 80;
    Qt::Alignment alignment = Qt::AlignLeft;
};

namespace GridPrintout {

// Columns wider together than the page are narrowed in proportion: a
// printout that cuts columns off is worse than a narrow one. The page header
// and footer texts may hold references such as [Date] and [Page]; an empty
// one leaves its band out.
ReportTemplate build(const QString &title, const QList<GridPrintColumn> &columns, const QString &datasetName,
                     const QString &pageHeader = {}, const QString &pageFooter = {});

} // namespace GridPrintout
} // namespace Quellon
