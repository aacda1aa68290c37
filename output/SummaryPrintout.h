#pragma once

#include "ReportData.h"
#include "ReportTemplate.h"
#include "SummaryStatistics.h"

#include <QByteArray>
#include <QString>

namespace Quellon {

// The summary window's printout: the chart as a picture across the page,
// then the list of groups with their counts, in the program's fixed look
// for printed lists.
namespace SummaryPrintout {

inline const QString ChartDatasetName = QStringLiteral("SummaryChart");
inline const QString ListDatasetName = QStringLiteral("SummaryList");

// Without the chart: the list alone.
ReportTemplate build(const QString &title, bool withChart);
// The groups as the window lists them (an empty label for both the null and
// the empty group) and the chart's encoded picture.
ReportData data(const SummaryResult &result, const QByteArray &chartPng);

} // namespace SummaryPrintout
} // namespace Quellon
