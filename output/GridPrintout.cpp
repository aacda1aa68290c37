/*
 * Builds a report template that prints a list as a plain grid. It stacks, in order, a title band,
 * a page-header band when there is header text, a column-header band of framed navy cells, a
 * master-data band bound to the named dataset with one framed cell per column, and a page-footer
 * band when there is footer text. Column widths start as screen pixels and are converted to tenths
 * of a millimetre. When their sum exceeds the content width, they are all scaled down by the same
 * factor.
 */
#include "GridPrintout.h"

namespace Quellon::GridPrintout {

namespace {
// A screen pixel (96 per inch) in tenths of a millimetre.
constexpr double PixelTenths = 254.0 / 96.0;
const QColor Navy(0, 0, 128);
} // namespace

ReportTemplate build(const QString &title, const QList<GridPrintColumn> &columns, const QString &datasetName,
                     const QString &pageHeader, const QString &pageFooter)
{
    ReportTemplate report;
    report.title = title;
    // The margins are set before contentWidth() is read on the next line, so the columns are
    // fitted to the width that holds with these margins.
    report.margins = QMargins(0, 0, 0, 0);
    const int width = report.contentWidth();

    double total = 0;
    for (const GridPrintColumn &c : columns)
        total += c.widthPixels * PixelTenths;
    // The scale only ever shrinks columns. For example, three 100-pixel columns come to 3 × 264.58
    // = 793.75; on a content width of 700 the scale is about 0.882. A content width of 793.75 or
    // more keeps scale 1, so the columns print at screen size.
    const double scale = total > width ? width / total : 1.0;

    ReportBand titleBand = ReportBand::withText(ReportBand::Kind::ReportTitle, 80, width, title,
                                                {QStringLiteral("宋体"), 9, true, false},
                                                Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Title"));
    // The first item of the title band gets a white fill.
    titleBand.items.first().fillColor = Qt::white;
    report.bands << titleBand;
    // An empty header or footer text takes no room on the page.
    if (!pageHeader.isEmpty())
        report.bands << ReportBand::withText(ReportBand::Kind::PageHeader, 60, width, pageHeader,
                                             {QStringLiteral("Arial"), 10, false, false},
                                             Qt::AlignLeft | Qt::AlignVCenter);

    ReportBand columnHeader;
    columnHeader.kind = ReportBand::Kind::ColumnHeader;
    columnHeader.height = 60;
    ReportBand rows;
    rows.kind = ReportBand::Kind::MasterData;
    rows.dataset = datasetName;
    rows.height = 55;
    // x carries the unrounded right edge. Each column's left and width come from rounding the
    // running total, so rounding errors never pile up and neighbouring cells meet exactly. With
    // three 264.58 columns the lefts are 0, 265 and 529, and the widths are 265, 264 and 265.
    double x = 0;
    for (const GridPrintColumn &c : columns) {
        const int left = qRound(x);
        x += c.widthPixels * PixelTenths * scale;
        const int w = qRound(x) - left;
        ReportItem head;
        head.rect = QRect(left, 0, w, columnHeader.height);
        head.text = c.title;
        head.font = {QStringLiteral("Arial"), 9, true, false};
        head.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        head.textColor = Qt::white;
        head.fillColor = Navy;
        head.frameSides = ReportItem::AllSides;
        head.frameWidth = 2;
        columnHeader.items << head;
        ReportItem cell;
        cell.rect = QRect(left, 0, w, rows.height);
        // The cell holds the column's field in square brackets, the reference form the report
        // fills with that field's value on each row.
        cell.text = QLatin1Char('[') + c.field + QLatin1Char(']');
        cell.font = {QStringLiteral("宋体"), 9, false, false};
        // Only the horizontal part of the column's alignment is kept. Every cell is centred
        // vertically in the 55-high row.
        cell.alignment = (c.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
        cell.textColor = Qt::black;
        cell.fillColor = Qt::white;
        cell.frameSides = ReportItem::AllSides;
        cell.frameWidth = 2;
        rows.items << cell;
    }
    // The column header goes in before the data band, and the footer is added after both.
    report.bands << columnHeader << rows;
    if (!pageFooter.isEmpty())
        report.bands << ReportBand::withText(ReportBand::Kind::PageFooter, 60, width, pageFooter,
                                             {QStringLiteral("宋体"), 9, false, false},
                                             Qt::AlignRight | Qt::AlignVCenter);
    return report;
}

} // namespace Quellon::GridPrintout
