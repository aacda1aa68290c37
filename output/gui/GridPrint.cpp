/*
 * Builds a print preview of a grid's rows. It makes one print column per dataset field, titled by
 * the dataset and sized from widths. GridPrintout turns these into a template, which previews with
 * the rows as its main dataset.
 */
#include "GridPrint.h"

#include "GridPrintout.h"
#include "ReportPreviewDialog.h"

namespace Quellon {

void printGrid(QWidget *parent, const QString &title, std::shared_ptr<TableDataset> rows, const QList<int> &widths,
               const QString &pageHeader, const QString &pageFooter)
{
    QList<GridPrintColumn> columns;
    const QStringList fields = rows->fields();
    for (int i = 0; i < fields.size(); ++i) {
        GridPrintColumn column;
        column.field = fields.at(i);
        column.title = rows->title(fields.at(i));
        // Widths pair with fields by position; a field past the end of the list keeps the column's
        // default width.
        column.widthPixels = widths.value(i, column.widthPixels);
        columns << column;
    }
    const QString name = rows->name();
    const ReportTemplate report = GridPrintout::build(title, columns, name, pageHeader, pageFooter);
    ReportData data;
    data.add(std::move(rows));
    data.setMainDataset(name);
    previewReport(parent, report, std::move(data));
}

} // namespace Quellon
