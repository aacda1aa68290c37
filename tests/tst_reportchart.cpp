/*
 * Tests the chart report item end to end. A template with a chart in its title band and a master
 * band over an in-memory dataset is laid out by ReportRun. The chart page elements it produces are
 * checked for the points gathered from the rows and for read errors. Other tests draw a
 * ReportChart straight onto a white image and count pixels near chosen colours to check bar
 * shading and pie slice areas, and check the count axis scale. The last test follows a laid-out
 * chart through a prepared file, HTML export and PNG export.
 */
#include "MemoryReportDataset.h"
#include "ReportChart.h"
#include "ReportExport.h"
#include "ReportPage.h"
#include "ReportRun.h"
#include "ReportTextExport.h"
#include "TestMain.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Quellon;
using QuellonTest::MemoryReportDataset;

namespace {

// The category field may carry a dataset prefix such as "M.F_type" or stand alone; an empty sum
// makes the chart count rows per category, a named sum adds that field instead.
ReportItem chartItem(const QString &field, const QString &sum = {}, ChartType type = ChartType::Bar)
{
    ReportItem item;
    item.kind = ReportItem::Kind::Chart;
    item.rect = QRect(0, 0, 1600, 900);
    item.field = field;
    item.chartSum = sum;
    item.chartType = type;
    item.text = QStringLiteral("分析图");
    return item;
}

// A report of the houses' rows with a chart in its title band and the rows
// printed below it ("R" and the code).
ReportTemplate chartReport(const ReportItem &chart)
{
    // Zero margins put the chart at 0,0, as the page dump later expects; the 1000-tall title band
    // holds the 900-tall chart, and each row prints "R" followed by its code, e.g. "RF1".
    ReportTemplate t;
    t.margins = QMargins(0, 0, 0, 0);
    ReportBand title;
    title.kind = ReportBand::Kind::ReportTitle;
    title.height = 1000;
    title.items << chart;
    ReportBand master;
    master.kind = ReportBand::Kind::MasterData;
    master.dataset = QStringLiteral("M");
    master.height = 60;
    ReportItem row;
    row.rect = QRect(0, 0, 600, 60);
    row.text = QStringLiteral("R[F_code]");
    master.items << row;
    t.bands << title << master;
    return t;
}

std::unique_ptr<ReportRun> layOut(const ReportTemplate &t, const ReportData &data)
{
    // The spy is attached before start so a finished signal emitted during start is not missed;
    // otherwise the wait lasts up to a minute, and the run is returned either way for callers to
    // check errorText.
    auto run = std::make_unique<ReportRun>();
    QSignalSpy finished(run.get(), &ReportRun::finished);
    run->start(t, data);
    if (!run->isFinished() || finished.isEmpty())
        finished.wait(60000);
    return run;
}

// Collects the elements of one kind from every page in page and element order, so index 0 is the
// first one laid out.
QList<PageElement> elementsOf(const ReportRun &run, PageElement::Kind kind)
{
    QList<PageElement> out;
    for (int p = 0; p < run.pageCount(); ++p) {
        for (const PageElement &e : run.page(p).elements) {
            if (e.kind == kind)
                out << e;
        }
    }
    return out;
}

// Renders points as label=value joined by commas, using the chart's own value formatting, e.g.
// "住宅=2,商铺=1".
QString pointsText(const QList<ChartPoint> &points)
{
    QStringList out;
    for (const ChartPoint &p : points)
        out << p.label + QLatin1Char('=') + ReportChart::valueText(p.value);
    return out.join(QLatin1Char(','));
}

// The chart drawn alone on a white image of 254 dots per inch (a dot a
// tenth of a millimetre).
QImage drawn(const ReportChart &chart, const QSize &size = {1000, 700})
{
    QImage image(size, QImage::Format_RGB32);
    // 10000 dots per metre is 254 dots per inch, matching the resolution passed to paint, so the
    // default 1000x700 image is 100 by 70 millimetres.
    image.setDotsPerMeterX(10000);
    image.setDotsPerMeterY(10000);
    image.fill(Qt::white);
    QPainter painter(&image);
    chart.paint(painter, QRectF(QPointF(0, 0), size), 254);
    return image;
}

int pixelsNear(const QImage &image, const QColor &color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts when its red, green and blue differences sum below 12: off by 5 and 6
            // (11) counts, 5 and 7 (12) does not.
            n += qAbs(c.red() - color.red()) + qAbs(c.green() - color.green()) + qAbs(c.blue() - color.blue()) < 12;
        }
    }
    return n;
}

} // namespace

// The chart item: the rows of its dataset gathered into points, drawn by
// the page alike on the screen and on paper.
class TestReportChart : public QObject
{
    Q_OBJECT

private slots:
    void pointsGatherTheRows_data();
    void pointsGatherTheRows();
    void chartReadsItsRowsApartFromTheList();
    void unreadableRowsStopTheReport();
    void countAxisHasWholeSteps_data();
    void countAxisHasWholeSteps();
    void shadedBarsShowDepth();
    void pieHasASliceForEveryShare();
    void chartKeepsThroughFilesAndExports();
};

void TestReportChart::pointsGatherTheRows_data()
{
    QTest::addColumn<QVariantList>("categories");
    QTest::addColumn<QVariantList>("amounts");
    QTest::addColumn<QString>("sum");
    QTest::addColumn<QString>("expected");

    const QVariant null;
    QTest::newRow("count by text") << QVariantList{"住宅", "商铺", "住宅"} << QVariantList{1, 1, 1} << QString()
                                   << QStringLiteral("住宅=2,商铺=1");
    // Amounts that are null or not numbers ("x") add nothing, so the first category sums to 98.5
    // alone.
    QTest::newRow("sum of a field, blanks add nothing")
        << QVariantList{"住宅", "商铺", "住宅", "住宅"} << QVariantList{98.5, 40, null, QStringLiteral("x")}
        << QStringLiteral("F_amount") << QStringLiteral("住宅=98.5,商铺=40");
    // As the summary window counts: no value and an empty text are two
    // groups, before the others.
    QTest::newRow("null and empty apart") << QVariantList{"在售", "", null, "", null, null} << QVariantList{1, 1, 1, 1, 1, 1}
                                          << QString() << QStringLiteral("=3,=2,在售=1");
    // Numeric categories order by value, so 9 comes before 10 and 100 rather than after them as
    // text.
    QTest::newRow("numbers by size") << QVariantList{10, 9, 100, 9} << QVariantList{1, 1, 1, 1} << QString()
                                     << QStringLiteral("9=2,10=1,100=1");
    // A sum field the dataset lacks yields no points but no error either; the test still expects
    // an empty errorText.
    QTest::newRow("a field the data lack") << QVariantList{"住宅"} << QVariantList{1} << QStringLiteral("F_gone") << QString();

    // Seventy categories: the 59 largest, then the other eleven as one.
    QVariantList many;
    QVariantList ones;
    QStringList kept;
    // Category i gets i + 1 rows, so 类11 to 类69 are the 59 largest (12 to 70 rows) and 类00 to 类10
    // merge into the last group.
    for (int i = 0; i < 70; ++i) {
        // Two-digit names keep their text order the same as their number order.
        const QString name = QStringLiteral("类%1").arg(i, 2, 10, QLatin1Char('0'));
        for (int n = 0; n <= i; ++n) {
            many << name;
            ones << 1;
        }
        if (i >= 11)
            kept << name + QLatin1Char('=') + QString::number(i + 1);
    }
    kept << QStringLiteral("其他=66"); // 1 + 2 + ... + 11
    QTest::newRow("too many categories") << many << ones << QString() << kept.join(QLatin1Char(','));
}

void TestReportChart::pointsGatherTheRows()
{
    QFETCH(QVariantList, categories);
    QFETCH(QVariantList, amounts);
    QFETCH(QString, sum);
    QFETCH(QString, expected);
    QList<QVariantList> rows;
    for (int i = 0; i < categories.size(); ++i)
        rows << QVariantList{QString::number(i + 1), categories.at(i), amounts.at(i)};
    ReportData data;
    data.add(std::make_shared<MemoryReportDataset>(
        QStringLiteral("M"), QStringList{QStringLiteral("F_code"), QStringLiteral("F_type"), QStringLiteral("F_amount")}, rows));
    const auto run = layOut(chartReport(chartItem(QStringLiteral("M.F_type"), sum)), data);
    QVERIFY2(run->errorText().isEmpty(), qPrintable(run->errorText()));
    const QList<PageElement> charts = elementsOf(*run, PageElement::Kind::Chart);
    QCOMPARE(charts.size(), 1);
    QCOMPARE(charts.first().chart.title, QStringLiteral("分析图"));
    QCOMPARE(pointsText(charts.first().chart.points), expected);
}

// The chart reads the list's dataset before the list prints it: every row
// still prints once, and a chart in the rows' own band shows them all.
void TestReportChart::chartReadsItsRowsApartFromTheList()
{
    ReportTemplate t = chartReport(chartItem(QStringLiteral("F_type")));
    ReportItem inRow = chartItem(QStringLiteral("F_type"), {}, ChartType::Pie);
    inRow.rect = QRect(600, 0, 400, 60);
    // A pie chart beside the row text is added to the master band, so it repeats on each of the
    // three rows.
    t.bands[1].items << inRow;
    ReportData data;
    data.add(std::make_shared<MemoryReportDataset>(
        QStringLiteral("M"), QStringList{QStringLiteral("F_code"), QStringLiteral("F_type")},
        QList<QVariantList>{{"F1", "住宅"}, {"F2", "商铺"}, {"F3", "住宅"}}));
    const auto run = layOut(t, data);
    QVERIFY2(run->errorText().isEmpty(), qPrintable(run->errorText()));
    QStringList rows;
    for (const PageElement &e : elementsOf(*run, PageElement::Kind::Text))
        rows << e.text;
    QCOMPARE(rows, (QStringList{"RF1", "RF2", "RF3"}));
    const QList<PageElement> charts = elementsOf(*run, PageElement::Kind::Chart);
    // One title chart plus three row charts; every one gathers all three rows, and the first row's
    // pie follows the title's bar.
    QCOMPARE(charts.size(), 4);
    for (const PageElement &e : charts)
        QCOMPARE(pointsText(e.chart.points), QStringLiteral("住宅=2,商铺=1"));
    QCOMPARE(charts.at(1).chart.type, ChartType::Pie);
}

void TestReportChart::unreadableRowsStopTheReport()
{
    auto rows = std::make_shared<MemoryReportDataset>(QStringLiteral("M"), QStringList{QStringLiteral("F_code"), QStringLiteral("F_type")},
                                                      QList<QVariantList>{{"F1", "住宅"}, {"F2", "商铺"}});
    // The dataset is made to fail at 1; the run must end with an error naming dataset M.
    rows->failAt(1);
    ReportData data;
    data.add(rows);
    const auto run = layOut(chartReport(chartItem(QStringLiteral("F_type"))), data);
    QCOMPARE(run->errorText(), QStringLiteral("读取数据集“M”时出错。"));
}

void TestReportChart::countAxisHasWholeSteps_data()
{
    QTest::addColumn<qint64>("highest");
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<qint64>("step");
    QTest::newRow("one record") << 1LL << 2LL << 1LL;
    QTest::newRow("two") << 2LL << 3LL << 1LL;
    QTest::newRow("just below a round top") << 9LL << 10LL << 2LL;
    QTest::newRow("round top is the highest") << 10LL << 12LL << 2LL;
    QTest::newRow("hundreds") << 480LL << 600LL << 100LL;
    QTest::newRow("demo office") << 40000LL << 50000LL << 10000LL;
}

void TestReportChart::countAxisHasWholeSteps()
{
    QFETCH(qint64, highest);
    QFETCH(qint64, maximum);
    QFETCH(qint64, step);
    // The top must exceed the highest count and be a whole number of steps, e.g. 10 gives 12 in
    // steps of 2, 480 gives 600 in steps of 100.
    const CountScale scale = ReportChart::countScale(highest);
    QCOMPARE(scale.maximum, maximum);
    QCOMPARE(scale.step, step);
    QVERIFY(scale.maximum > highest);
    QCOMPARE(scale.maximum % scale.step, 0);
}

// The 3-D view: each bar's face lighter than its top, its top lighter than
// its side; flat bars have one colour.
void TestReportChart::shadedBarsShowDepth()
{
    ReportChart chart;
    chart.points = {{QStringLiteral("住宅"), 8}, {QStringLiteral("商铺"), 5}};
    const QColor red = ReportChart::barColor();
    // The face is lightened and the top and side darkened by increasing amounts, so the face is
    // lightest and the side darkest.
    const QColor face = red.lighter(125);
    const QColor top = red.darker(135);
    const QColor side = red.darker(170);

    const QImage flat = drawn(chart);
    // Unshaded bars are drawn in the plain bar colour, with under 50 pixels near either shade.
    QVERIFY(pixelsNear(flat, red) > 5000);
    // (An edge's smoothing may come near a shade on a few dots.)
    QVERIFY(pixelsNear(flat, side) < 50);
    QVERIFY(pixelsNear(flat, top) < 50);

    chart.shaded = true;
    const QImage shaded = drawn(chart);
    const int faces = pixelsNear(shaded, face);
    const int tops = pixelsNear(shaded, top);
    const int sides = pixelsNear(shaded, side);
    QVERIFY2(faces > 5000 && tops > 200 && sides > 1000,
             qPrintable(QStringLiteral("%1 %2 %3").arg(faces).arg(tops).arg(sides)));
    QVERIFY(qGray(face.rgb()) > qGray(top.rgb()));
    QVERIFY(qGray(top.rgb()) > qGray(side.rgb()));
    // The side stands right of the face: the tallest bar's face ends where
    // its side begins, at the height of the bar's middle.
    bool sideRightOfFace = false;
    // Along the middle row, wherever a face-coloured run ends, the next four pixels are searched
    // for the side shade.
    const int y = shaded.height() / 2;
    for (int x = 1; x < shaded.width(); ++x) {
        const auto near = [&](int at, const QColor &c) {
            const QColor p = shaded.pixelColor(at, y);
            return qAbs(p.red() - c.red()) + qAbs(p.green() - c.green()) + qAbs(p.blue() - c.blue()) < 12;
        };
        // (The face's outline may stand between them.)
        if (near(x - 1, face) && !near(x, face)) {
            for (int step = 0; step < 4 && x + step < shaded.width(); ++step)
                sideRightOfFace = sideRightOfFace || near(x + step, side);
        }
    }
    QVERIFY(sideRightOfFace);
}

void TestReportChart::pieHasASliceForEveryShare()
{
    ReportChart chart;
    chart.type = ChartType::Pie;
    chart.title = QStringLiteral("业 务 员/客户数分析图");
    // The zero share gets no slice; the first slice should cover about twice the area of the
    // second, within 1.6 to 2.4 times.
    chart.points = {{QStringLiteral("张三"), 2}, {QStringLiteral("李四"), 1}, {QStringLiteral("王五"), 0}};
    const QImage image = drawn(chart);
    const int first = pixelsNear(image, ReportChart::sliceColor(0));
    const int second = pixelsNear(image, ReportChart::sliceColor(1));
    // Shares of two to one (each with its legend box).
    QVERIFY2(first > 1.6 * second && first < 2.4 * second, qPrintable(QStringLiteral("%1 %2").arg(first).arg(second)));
    QVERIFY(second > 2000);

    // Nothing to share: the title alone, and no division by nothing.
    chart.points = {{QStringLiteral("张三"), 0}};
    const QImage empty = drawn(chart);
    QCOMPARE(pixelsNear(empty, ReportChart::sliceColor(0)), 0);
}

// Saved prepared, exported and printed, a chart keeps its points.
void TestReportChart::chartKeepsThroughFilesAndExports()
{
    ReportItem shaded = chartItem(QStringLiteral("F_type"));
    shaded.chartShaded = true;
    ReportData data;
    data.add(std::make_shared<MemoryReportDataset>(
        QStringLiteral("M"), QStringList{QStringLiteral("F_code"), QStringLiteral("F_type")},
        QList<QVariantList>{{"F1", "住宅"}, {"F2", "商铺"}, {"F3", "住宅"}}));
    const auto run = layOut(chartReport(shaded), data);
    QVERIFY2(run->errorText().isEmpty(), qPrintable(run->errorText()));
    // The dump line holds the rect, type, shading, title and points, so the comparisons below
    // cover all of these.
    QVERIFY(ReportExport::dumpPages(*run).contains(QStringLiteral("chart [0,0 1600x900] bar shaded \"分析图\" 住宅=2,商铺=1")));

    QTemporaryDir dir;
    QString error;
    const QString prepared = dir.filePath(QStringLiteral("chart.qrp"));
    QVERIFY2(run->savePrepared(prepared, &error), qPrintable(error));
    ReportRun loaded;
    QVERIFY2(loaded.loadPrepared(prepared, &error), qPrintable(error));
    // Loading the prepared file must give a dump equal to the original run's.
    QCOMPARE(ReportExport::dumpPages(loaded), ReportExport::dumpPages(*run));

    const QString html = dir.filePath(QStringLiteral("chart.html"));
    QVERIFY2(ReportTextExport::write(ReportTextExport::Format::Html, *run, html, {}, &error), qPrintable(error));
    QFile file(html);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());
    // The chart is embedded as a base64 PNG data URI whose alt text is the title; the payload runs
    // from the comma to the closing quote.
    const qsizetype at = page.indexOf(QStringLiteral("alt=\"分析图\" src=\"data:image/png;base64,"));
    QVERIFY(at > 0);
    const qsizetype start = page.indexOf(QLatin1Char(','), at) + 1;
    const QImage picture = QImage::fromData(QByteArray::fromBase64(page.mid(start, page.indexOf(QLatin1Char('"'), start) - start).toLatin1()));
    // 800 by 450 is half the item's 1600 by 900 in each direction.
    QCOMPARE(picture.size(), QSize(800, 450));

    // On paper: the page's own drawing holds the bars.
    const QString png = dir.filePath(QStringLiteral("page.png"));
    QVERIFY2(ReportExport::writePng(*run, 0, png, 96, &error), qPrintable(error));
    // Page 0 drawn at 96 dpi must show the shaded face colour on over 500 pixels.
    QVERIFY(pixelsNear(QImage(png), ReportChart::barColor().lighter(125)) > 500);
}

QUELLON_TEST_MAIN(TestReportChart)
#include "tst_reportchart.moc"
