#pragma once

#include "ReportData.h"
#include "ReportTemplate.h"
#include "SummaryStatistics.h"

#include <QString>

namespace Quellon {

// The summary window's printout: the page's chart across the top, drawn from
// the list as the window draws it, then the list of groups with their counts
// and the total below them, in the program's fixed look for printed lists.
namespace SummaryPrintout {

inline const QString ListDatasetName = QStringLiteral("SummaryList");
inline const QString TotalText = QStringLiteral("合计");

ReportTemplate build(SummarySubject subject, const QString &title);
// The groups as the window lists them: a blank label for both the null and
// the empty group, which stay two groups.
ReportData data(const SummaryResult &result);

} // namespace SummaryPrintout
} // namespace Quellon
