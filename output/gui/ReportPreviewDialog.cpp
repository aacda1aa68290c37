#include "ReportPreviewDialog.h"

#include "Messages.h"

namespace Quellon {

// Stands in until the preview window is built.
void showReport(QWidget *, const QString &, ReportData)
{
    showMessage(QStringLiteral("报表预览尚未提供"), MessageKind::Information);
}

void designReport(QWidget *, const QString &, ReportData)
{
    showMessage(QStringLiteral("报表预览尚未提供"), MessageKind::Information);
}

} // namespace Quellon
