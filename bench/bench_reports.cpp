// The house list report (frFyList.frf) over 200,000 generated houses: the
// time to its first page, the pages per second of its PDF and the memory the
// whole report costs, each against QPdfWriter drawing the same texts
// directly in the same run (no templates, no spool).

#include "BenchSupport.h"
#include "ReportData.h"
#include "ReportExport.h"
#include "ReportRun.h"
#include "ReportTemplateFile.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

using namespace Quellon;
using QuellonBench::peakGrowthMb;
using QuellonBench::resetPeak;

namespace {

constexpr int Houses = 200000;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Houses made up from their number as they are read: the dataset itself
// costs no memory, so what grows is the report's.
class GeneratedHouses : public ReportDataset
{
public:
    explicit GeneratedHouses(int rows)
        : m_rows(rows)
    {
    }
    QString name() const override { return QStringLiteral("DDSmain"); }
    QStringList fields() const override
    {
        return {QStringLiteral("F_ID"),      QStringLiteral("F_code"),     QStringLiteral("F_xqName"),
                QStringLiteral("F_FYaddress"), QStringLiteral("F_area"),   QStringLiteral("F_FWhtype"),
                QStringLiteral("F_louceng"), QStringLiteral("F_jzMianji"), QStringLiteral("F_JYtype"),
                QStringLiteral("F_salePrice"), QStringLiteral("F_zuPrice"), QStringLiteral("F_status"),
                QStringLiteral("F_EmpName"), QStringLiteral("F_editDate")};
    }
    bool open(Rows, const ReportDataset *) override
    {
        m_at = -1;
        return true;
    }
    bool next() override { return ++m_at < m_rows; }
    // Answers the column of the row the cursor is on, so it means something only after next() has
    // returned true.
    QVariant value(int column) const override { return valueOf(m_at, column); }

    // Static so that drawDirectly gets the very values the report reads, with no dataset to open.
    // The column follows the order of fields(), with 0 as F_ID. For example, row 0 gives F_ID 1
    // and code F000001, which is row + 1 padded to six digits with zeros. Row 0 is even, so it
    // takes the rent branch: sale price 0.0, rent 1000.0. Row 1 gives sale price 51.0 and rent
    // 0.0.
    static QVariant valueOf(int row, int column)
    {
        static const QString estates[] = {QStringLiteral("阳光小区"), QStringLiteral("翠苑二区"), QStringLiteral("金色家园"),
                                          QStringLiteral("和平里")};
        static const QString areas[] = {QStringLiteral("城东区"), QStringLiteral("城西区"), QStringLiteral("高新区")};
        switch (column) {
        case 0: return row + 1;
        case 1: return QStringLiteral("F%1").arg(row + 1, 6, 10, QLatin1Char('0'));
        case 2: return estates[row % 4];
        case 3: return QStringLiteral("建设路%1号%2单元").arg(row % 300 + 1).arg(row % 6 + 1);
        case 4: return areas[row % 3];
        case 5: return QStringLiteral("三室两厅");
        case 6: return QStringLiteral("%1/7").arg(row % 7 + 1);
        case 7: return QString::number(60 + row % 90);
        case 8: return row % 2 ? QStringLiteral("出售") : QStringLiteral("出租");
        case 9: return row % 2 ? 50.0 + row % 500 : 0.0;
        case 10: return row % 2 ? 0.0 : 1000.0 + row % 3000;
        case 11: return QStringLiteral("有效");
        case 12: return QStringLiteral("张三");
        // Dates repeat every 1500 rows.
        case 13: return QDate(2020, 1, 1).addDays(row % 1500);
        // A column past the list answers an empty QVariant.
        default: return {};
        }
    }

private:
    int m_rows;
    int m_at = -1;
};

// A template that fails to load ends the process through qFatal with the loader's error, so
// neither benchmark runs without one.
ReportTemplate houseList()
{
    QString error;
    const auto t = ReportTemplateFile::load(QStringLiteral(QUELLON_SOURCE_DIR "/resources/Qr/frFyList.frf"), &error);
    if (!t)
        qFatal("%s", qPrintable(error));
    return *t;
}

// Each call makes a new dataset, so each report run reads its own 0..rows-1 from the start.
ReportData houseData(int rows)
{
    ReportData data;
    data.add(std::make_shared<GeneratedHouses>(rows));
    return data;
}

// The baseline: the same texts, in the same places and fonts, drawn on
// QPdfWriter by hand. Rows a page as the template puts them.
constexpr int RowsPerPage = 25;
// Coordinates are tenths of a millimetre: at 1200 dots per inch, that is 1200 dots per 254 tenths,
// the scale set below. The font size is divided by the same factor, so the scaled text comes out
// at 9 points. Answers the number of pages drawn.
int drawDirectly(QPdfWriter &writer, int rows)
{
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    painter.scale(1200 / 254.0, 1200 / 254.0);
    QFont font(QStringLiteral("AR PL UMing CN"));
    font.setPointSizeF(9 * 254.0 / 1200);
    QFont bold = font;
    bold.setBold(true);
    // The widths add up to 2770, the width of the title's rectangle, so the 13 cells run from x =
    // 100 to x = 2870.
    const int widths[] = {185, 279, 463, 278, 186, 162, 162, 163, 208, 186, 139, 162, 197};
    const QStringList titles = {QStringLiteral("房源编号"), QStringLiteral("小区名称"), QStringLiteral("房源地址"),
                                QStringLiteral("所在地区"), QStringLiteral("房屋户型"), QStringLiteral("所在楼层"),
                                QStringLiteral("建筑面积"), QStringLiteral("交易方式"), QStringLiteral("售价(万元)"),
                                QStringLiteral("租价"), QStringLiteral("状态"), QStringLiteral("业务员"), QStringLiteral("录入日期")};
    int pages = 0;
    // row only moves on in the inner loop. pages++ is tested before it counts, so newPage is
    // called before every page but the first, which the writer already has open.
    for (int row = 0; row < rows;) {
        if (pages++)
            writer.newPage();
        painter.setFont(bold);
        painter.drawText(QRectF(100, 100, 2770, 110), Qt::AlignCenter, QStringLiteral("房源列表"));
        double x = 100;
        for (int c = 0; c < 13; ++c) {
            painter.drawRect(QRectF(x, 290, widths[c], 60));
            painter.drawText(QRectF(x, 290, widths[c], 60), Qt::AlignCenter, titles.at(c));
            x += widths[c];
        }
        painter.setFont(font);
        // The last page may be short: 30 rows give two pages, the second with 5 rows.
        for (int r = 0; r < RowsPerPage && row < rows; ++r, ++row) {
            x = 100;
            // The header cells end at 290 + 60 = 350. Twenty-five rows end at 350 + 25 × 60 =
            // 1850, above the page number at 1948.
            const double y = 350 + r * 60;
            for (int c = 0; c < 13; ++c) {
                // c + 1 skips F_ID, so the 13 drawn columns start at F_code.
                const QVariant v = GeneratedHouses::valueOf(row, c + 1);
                // Doubles get two decimals, so 51.0 is drawn as 51.00; every other type is drawn
                // through toString.
                const QString text = v.metaType().id() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2)
                                                                            : v.toString();
                painter.drawRect(QRectF(x, y, widths[c], 60));
                painter.drawText(QRectF(x + 5, y, widths[c] - 10, 60), Qt::AlignLeft | Qt::AlignVCenter, text);
                x += widths[c];
            }
        }
        painter.drawText(QRectF(100, 1948, 2770, 50), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("第 %1 页").arg(pages));
    }
    return pages;
}

void BM_FirstPage(benchmark::State &state)
{
    const ReportTemplate t = houseList();
    {
        // Fonts loaded once for both ways before either is timed.
        QBuffer warm;
        warm.open(QIODevice::WriteOnly);
        QPdfWriter writer(&warm);
        drawDirectly(writer, RowsPerPage);
    }
    // Each iteration times the report's first page first, then the direct way drawing one page's
    // worth of rows.
    for (auto _ : state) {
        ReportRun run;
        const auto start = Clock::now();
        run.start(t, houseData(Houses));
        // Polls every 100 µs while the run lays pages out on its own. The isFinished test ends the
        // wait if the run finishes before any page appears.
        while (run.pageCount() < 1 && !run.isFinished())
            QThread::usleep(100);
        // The first page drawn as the direct way draws it: into a PDF.
        QBuffer reportBuffer;
        reportBuffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&reportBuffer);
            writer.setResolution(1200);
            // Set up like drawDirectly's writer: 1200 dpi, no margins, the same scale. The
            // landscape page is given as 297 × 210 mm instead of through an orientation.
            writer.setPageSize(QPageSize(QSizeF(297, 210), QPageSize::Millimeter));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter painter(&writer);
            painter.scale(1200 / 254.0, 1200 / 254.0);
            run.paintPage(0, painter);
        }
        // The report's time covers starting the run, waiting for a page and painting it into the
        // PDF, and stops before the rest of the layout is cancelled.
        const double report = since(start);
        // Waits for the cancelled run to stop, so none of its layout is still going while the
        // direct way is timed.
        run.cancel();
        run.waitForFinished();

        const auto directStart = Clock::now();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            drawDirectly(writer, RowsPerPage);
        }
        const double direct = since(directStart);
        // Only the report's time is the iteration's; the direct time and the ratio go to counters.
        // A ratio above 1 means the report took longer.
        state.SetIterationTime(report);
        state.counters["report_ms"] = report * 1e3;
        state.counters["direct_ms"] = direct * 1e3;
        state.counters["ratio"] = report / direct;
        std::printf("  first page: report %.1f ms, QPdfWriter directly %.1f ms, ratio %.2f (aim < 1 s)\n",
                    report * 1e3, direct * 1e3, report / direct);
    }
}

void BM_WholeReportPdf(benchmark::State &state)
{
    const ReportTemplate t = houseList();
    QTemporaryDir dir;
    for (auto _ : state) {
        // The peak is reset before each side, so report_peak_mb covers layout and export together,
        // and direct_peak_mb only the direct drawing.
        const double before = resetPeak();
        const auto start = Clock::now();
        ReportRun run;
        run.start(t, houseData(Houses));
        run.waitForFinished();
        const double layout = since(start);
        const auto pdfStart = Clock::now();
        QString error;
        if (!ReportExport::writePdf(run, dir.filePath(QStringLiteral("report.pdf")), {}, &error))
            state.SkipWithError(qPrintable(error));
        const double pdf = since(pdfStart);
        const double reportMb = peakGrowthMb(before);
        const int pages = run.pageCount();

        const double directBefore = resetPeak();
        const auto directStart = Clock::now();
        int directPages = 0;
        {
            QPdfWriter writer(dir.filePath(QStringLiteral("direct.pdf")));
            directPages = drawDirectly(writer, Houses);
        }
        const double direct = since(directStart);
        const double directMb = peakGrowthMb(directBefore);

        // The iteration's time is layout plus export, but the pages-per-second counters use export
        // time alone.
        state.SetIterationTime(layout + pdf);
        state.counters["pages"] = pages;
        state.counters["layout_s"] = layout;
        state.counters["pdf_pages_per_s"] = pages / pdf;
        state.counters["direct_pages_per_s"] = directPages / direct;
        // Compares seconds per page. For example, 8000 pages exported in 20 s is 2.5 ms a page;
        // against 8000 pages drawn directly in 10 s, 1.25 ms a page, the ratio is 2.0.
        state.counters["ratio"] = (pdf / pages) / (direct / directPages);
        state.counters["report_peak_mb"] = reportMb;
        state.counters["direct_peak_mb"] = directMb;
        std::printf("  %d pages: layout %.2f s; PDF %.0f pages/s, QPdfWriter directly %.0f pages/s (%d pages), "
                    "time per page ratio %.2f (aim >= 300 pages/s)\n",
                    pages, layout, pages / pdf, directPages / direct, directPages, (pdf / pages) / (direct / directPages));
        std::printf("  peak memory growth: report %.1f MB, QPdfWriter directly %.1f MB (aim < +50 MB)\n", reportMb,
                    directMb);
    }
}

} // namespace

// One iteration each, so every counter set inside the loops holds that single run's values.
BENCHMARK(BM_FirstPage)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeReportPdf)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    // Set before QGuiApplication is made, so the fonts and PDF painting work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
