#pragma once

#include "ReportData.h"

#include <QString>

class QWidget;

namespace Quellon {

// Prepares a template over the data and shows it in the preview window.
void showReport(QWidget *parent, const QString &templateName, ReportData data);
// Opens a template in the report designer with the data it may read.
void designReport(QWidget *parent, const QString &templateName, ReportData data);

} // namespace Quellon
