#include "GridPrintout.h"

namespace Quellon::GridPrintout {

namespace {
// A screen pixel (96 per inch) in tenths of a millimetre.
constexpr double PixelTenths = 254.0 / 96.0;
const QColor Navy(0, 0, 128);
} // namespace

ReportTemplate build(const QString &title, const QList<GridPrintColumn> &columns, const QString &datasetName)
{
    ReportTemplate report;
    report.title = title;
    report.margins = QMargins(0, 0, 0, 0);
    const int width = report.contentWidth();

    double total = 0;
    for (const GridPrintColumn &c : columns)
        total += c.widthPixels * PixelTenths;
    const double scale = total > width ? width / total : 1.0;

    ReportBand titleBand;
    titleBand.kind = ReportBand::Kind::ReportTitle;
    titleBand.height = 80;
    ReportItem titleText;
    titleText.name = QStringLiteral("Title");
    titleText.rect = QRect(0, 0, width, 80);
    titleText.text = title;
    titleText.font = {QStringLiteral("宋体"), 9, true, false};
    titleText.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    titleText.fillColor = Qt::white;
    titleBand.items << titleText;

    ReportBand header;
    header.kind = ReportBand::Kind::PageHeader;
    header.height = 60;
    ReportItem headerText;
    headerText.rect = QRect(0, 0, width, 60);
    headerText.text = QStringLiteral("打印日期：[Date]");
    headerText.font = {QStringLiteral("Arial"), 10, false, false};
    headerText.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    header.items << headerText;

    ReportBand footer;
    footer.kind = ReportBand::Kind::PageFooter;
    footer.height = 60;
    ReportItem footerText;
    footerText.rect = QRect(0, 0, width, 60);
    footerText.text = QStringLiteral("第 [Page] 页，共 [Pages] 页");
    footerText.font = {QStringLiteral("宋体"), 9, false, false};
    footerText.alignment = Qt::AlignRight | Qt::AlignVCenter;
    footer.items << footerText;

    ReportBand columnHeader;
    columnHeader.kind = ReportBand::Kind::ColumnHeader;
    columnHeader.height = 60;
    ReportBand rows;
    rows.kind = ReportBand::Kind::MasterData;
    rows.dataset = datasetName;
    rows.height = 55;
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
        cell.text = QLatin1Char('[') + c.field + QLatin1Char(']');
        cell.font = {QStringLiteral("宋体"), 9, false, false};
        cell.alignment = (c.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
        cell.textColor = Qt::black;
        cell.fillColor = Qt::white;
        cell.frameSides = ReportItem::AllSides;
        cell.frameWidth = 2;
        rows.items << cell;
    }
    report.bands = {titleBand, header, columnHeader, rows, footer};
    return report;
}

} // namespace Quellon::GridPrintout
