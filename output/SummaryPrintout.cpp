#include "SummaryPrintout.h"

#include "GridPrintout.h"
#include "ListDataset.h"

namespace Quellon::SummaryPrintout {

namespace {
const QString NameField = QStringLiteral("f_name");
const QString CountField = QStringLiteral("f_num");
const QString NameTitle = QStringLiteral("行业类别");
const QString CountTitle = QStringLiteral("数量");
// Tenths of a millimetre: about half an A4 page, the chart's proportions on
// a wide window.
constexpr int ChartHeight = 1200;
} // namespace

ReportTemplate build(SummarySubject subject, const QString &title)
{
    GridPrintColumn name;
    name.field = NameField;
    name.title = NameTitle;
    name.widthPixels = 300;
    GridPrintColumn count;
    count.field = CountField;
    count.title = CountTitle;
    count.widthPixels = 120;
    count.alignment = Qt::AlignRight;
    ReportTemplate report = GridPrintout::build(title, {name, count}, ListDatasetName);

    // The chart below the title, once: it reads the list's rows itself.
    const ReportChart look = SummaryStatistics::chart(subject, title, {});
    for (ReportBand &band : report.bands) {
        if (band.kind != ReportBand::Kind::ReportTitle)
            continue;
        ReportItem chart;
        chart.kind = ReportItem::Kind::Chart;
        chart.name = QStringLiteral("Chart");
        chart.rect = QRect(0, band.height, report.contentWidth(), ChartHeight - 40);
        chart.field = NameField;
        chart.chartSum = CountField;
        chart.chartType = look.type;
        chart.chartShaded = look.shaded;
        band.height += ChartHeight;
        band.items << chart;
    }

    // The total under the list, in the list's cells: a band of its own, so
    // that it is never taken for a group.
    for (const ReportBand &band : std::as_const(report.bands)) {
        if (band.kind != ReportBand::Kind::MasterData)
            continue;
        ReportBand total = band;
        total.kind = ReportBand::Kind::Summary;
        total.dataset.clear();
        total.items[0].text = TotalText;
        total.items[0].font.bold = true;
        total.items[1].text = QStringLiteral("[SUM(%1)]").arg(CountField);
        total.items[1].font.bold = true;
        report.bands << total;
        break;
    }
    return report;
}

ReportData data(const SummaryResult &result)
{
    QList<QVariantList> rows;
    for (const SummaryGroup &group : result.groups)
        rows << QVariantList{group.isNull ? QVariant() : QVariant(group.label), group.count};
    ReportData out;
    out.add(std::make_shared<TableDataset>(ListDatasetName, QStringList{NameField, CountField},
                                           QStringList{NameTitle, CountTitle}, rows));
    out.setMainDataset(ListDatasetName);
    return out;
}

} // namespace Quellon::SummaryPrintout
