#include "SummaryPrintout.h"

#include "GridPrintout.h"
#include "ListDataset.h"

namespace Quellon::SummaryPrintout {

namespace {
const QString NameField = QStringLiteral("f_name");
const QString CountField = QStringLiteral("f_num");
const QString PictureField = QStringLiteral("Chart");
// Tenths of a millimetre: about half an A4 page, the chart's proportions on
// a wide window.
constexpr int ChartHeight = 1200;
} // namespace

ReportTemplate build(const QString &title, bool withChart)
{
    GridPrintColumn name;
    name.field = NameField;
    name.title = QStringLiteral("行业类别");
    name.widthPixels = 300;
    GridPrintColumn count;
    count.field = CountField;
    count.title = QStringLiteral("数量");
    count.widthPixels = 120;
    count.alignment = Qt::AlignRight;
    ReportTemplate report = GridPrintout::build(title, {name, count}, ListDatasetName);
    if (!withChart)
        return report;

    ReportBand chart;
    chart.kind = ReportBand::Kind::MasterData;
    chart.dataset = ChartDatasetName;
    chart.height = ChartHeight;
    ReportItem picture;
    picture.kind = ReportItem::Kind::Picture;
    picture.rect = QRect(0, 0, report.contentWidth(), ChartHeight - 40);
    picture.field = PictureField;
    chart.items << picture;
    // Right below the title, before the list's column header.
    int at = 0;
    while (at < report.bands.size() && report.bands.at(at).kind != ReportBand::Kind::ColumnHeader)
        ++at;
    report.bands.insert(at, chart);
    return report;
}

ReportData data(const SummaryResult &result, const QByteArray &chartPng)
{
    QList<QVariantList> rows;
    for (const SummaryGroup &group : result.groups)
        rows << QVariantList{group.label, group.count};
    ReportData out;
    out.add(std::make_shared<TableDataset>(ListDatasetName, QStringList{NameField, CountField},
                                           QStringList{QStringLiteral("行业类别"), QStringLiteral("数量")}, rows));
    if (!chartPng.isEmpty())
        out.add(std::make_shared<TableDataset>(ChartDatasetName, QStringList{PictureField}, QStringList{QStringLiteral("统计图")},
                                               QList<QVariantList>{{chartPng}}));
    out.setMainDataset(ListDatasetName);
    return out;
}

} // namespace Quellon::SummaryPrintout
