#include "GridPrint.h"

#include "ReportPreviewDialog.h"

namespace Quellon {

void printGrid(QWidget *parent, const QString &title, std::shared_ptr<TableDataset> rows, const QList<int> &widths)
{
    // The layout made in code for a grid takes the widths; until it is
    // there the rows go to the preview as they are.
    Q_UNUSED(widths);
    ReportData data;
    const QString name = rows->name();
    data.add(std::move(rows));
    data.setMainDataset(name);
    data.setText(QStringLiteral("Title"), title);
    showReport(parent, QString(), std::move(data));
}

} // namespace Quellon
