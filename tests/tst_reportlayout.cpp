/*
 * Builds report templates and in-memory datasets, lays them out to completion and checks the
 * resulting pages and exports against expected values. Each test assembles a ReportTemplate from
 * bands and items (or loads a shipped template from the source tree), fills a ReportData with
 * MemoryReportDataset instances, some of them linked to a master by field, and hands both to
 * layOut, which runs a ReportRun until it finishes. The pages are then read back through page(),
 * the printed texts of their elements, or through the CSV, prepared-report, PDF and PNG writers.
 * The fixed day and the source directory are the only state the tests share, so every run gives
 * the same pages.
 */
#include "MemoryReportDataset.h"
#include "GridPrintout.h"
#include "ReportExport.h"
#include "ReportFonts.h"
#include "ReportPage.h"
#include "ReportRun.h"
#include "ReportTemplateFile.h"
#include "ReportTextExport.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Quellon;
using QuellonTest::MemoryReportDataset;

namespace {

// Root of the source tree, given at build time; shipped templates and golden dumps are found below
// it.
const QString SourceDir = QStringLiteral(QUELLON_SOURCE_DIR);
// Day handed to every run through setToday, so "[Date]" prints the same text on every run and the
// expected strings and golden dumps stay stable.
const QDate FixedToday(2026, 1, 15);

// Plain text item: only its rectangle and text are set, and the rest of ReportItem keeps its
// defaults.
ReportItem textItem(const QString &text, const QRect &rect)
{
    ReportItem item;
    item.rect = rect;
    item.text = text;
    return item;
}

// Band of the given kind and height holding the given items; dataset, grouping and paging flags
// stay at their defaults for the caller to set.
ReportBand bandOf(ReportBand::Kind kind, int height, const QList<ReportItem> &items = {})
{
    ReportBand b;
    b.kind = kind;
    b.height = height;
    b.items = items;
    return b;
}

// Lays the template out to the end and returns the finished run.
std::unique_ptr<ReportRun> layOut(const ReportTemplate &t, const ReportData &data)
{
    // A fresh run per call, so no pages or error text carry over between tests.
    auto run = std::make_unique<ReportRun>();
    run->setToday(FixedToday);
    // The spy is attached before start() so that a finished signal sent while start() is still
    // working is caught as well.
    QSignalSpy finished(run.get(), &ReportRun::finished);
    run->start(t, data);
    // Waits only while the run is still going. If it finished already and the spy saw the signal,
    // there is nothing to wait for, and the 60-second limit only bounds a hung run.
    if (!run->isFinished() || finished.isEmpty())
        finished.wait(60000);
    return run;
}

// Printed texts of the text elements on one page, in element order. printedText gets the page
// count so "[Pages]" resolves to the run's total.
QStringList textsOn(const ReportRun &run, int page)
{
    QStringList out;
    for (const PageElement &e : run.page(page).elements) {
        // Check boxes, pictures and other element kinds are skipped, so only text counts.
        if (e.kind == PageElement::Kind::Text)
            out << e.printedText(run.pageCount());
    }
    return out;
}

// Rows ("R…" master, "D…" detail texts) on each page: "9,1".
QString rowsPerPage(const ReportRun &run)
{
    QStringList counts;
    for (int p = 0; p < run.pageCount(); ++p) {
        int rows = 0;
        for (const QString &t : textsOn(run, p)) {
            if (t.startsWith(QLatin1Char('R')) || t.startsWith(QLatin1Char('D')))
                ++rows;
        }
        counts << QString::number(rows);
    }
    return counts.join(QLatin1Char(','));
}

// Rows of the form (i, "i") for i from 1 to count, under the fields F_ID and F_n. F_ID is what
// detail datasets link to, and F_n prints in the row texts, giving "R1", "R2" and so on.
std::shared_ptr<MemoryReportDataset> numberedRows(const QString &name, int count)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows << QVariantList {i, QString::number(i)};
    return std::make_shared<MemoryReportDataset>(name, QStringList {QStringLiteral("F_ID"), QStringLiteral("F_n")}, rows);
}

// ---- the fixture the shipped templates are laid out over ----

// The region every fixture record lies in.
const QString FixtureRegion = QStringLiteral("城东区");

// One house record with fixed values for every field the shipped house templates read. Only the
// id, code, estate, sale price, rent, entry date and region differ per call, and the address is
// derived from the id.
QVariantMap houseRow(int id, const QString &code, const QString &estate, const QVariant &sale, const QVariant &rent,
                     const QVariant &entered, const QString &region = FixtureRegion)
{
    return {
        {QStringLiteral("F_ID"), id},
        {QStringLiteral("F_code"), code},
        {QStringLiteral("F_name"), QStringLiteral("城东居住圈")},
        {QStringLiteral("F_area"), region},
        {QStringLiteral("F_xqName"), estate},
        {QStringLiteral("F_FYaddress"), QStringLiteral("建设路%1号").arg(id * 12)},
        {QStringLiteral("F_FWtype"), QStringLiteral("住宅")},
        {QStringLiteral("F_FWhtype"), QStringLiteral("三室两厅")},
        {QStringLiteral("F_louceng"), QStringLiteral("5/7")},
        {QStringLiteral("F_jzMianji"), QStringLiteral("98.5")},
        {QStringLiteral("F_JYtype"), QStringLiteral("出售")},
        {QStringLiteral("F_salePrice"), sale},
        {QStringLiteral("F_zuPrice"), rent},
        {QStringLiteral("F_dprice2"), 8680.0},
        {QStringLiteral("F_status"), QStringLiteral("有效")},
        {QStringLiteral("F_EmpName"), QStringLiteral("张三")},
        {QStringLiteral("F_editDate"), entered},
        {QStringLiteral("F_LXempName"), QStringLiteral("李四")},
        {QStringLiteral("F_LXphone"), QStringLiteral("0571-88886666")},
        {QStringLiteral("F_sheshi"), QStringLiteral("水、电、煤气、有线电视、宽带")},
        {QStringLiteral("F_memo3"), QStringLiteral("南北通透，近地铁站，业主急售，看房需提前一天预约。")},
        {QStringLiteral("F_IFsale"), true},
        {QStringLiteral("F_IFzu"), false},
    };
}

// Union of the keys of all the maps, in first-seen order. Within one map the order is
// QVariantMap's key order. This gives every row the same columns even where a map lacks a key.
QStringList keysOf(const QList<QVariantMap> &rows)
{
    QStringList keys;
    for (const QVariantMap &m : rows) {
        for (auto it = m.cbegin(); it != m.cend(); ++it) {
            if (!keys.contains(it.key()))
                keys << it.key();
        }
    }
    return keys;
}

// Dataset built from maps over the union of their keys, so a field missing from one row still
// exists as a column of the dataset.
std::shared_ptr<MemoryReportDataset> fromMaps(const QString &name, const QList<QVariantMap> &rows)
{
    return MemoryReportDataset::fromMaps(name, keysOf(rows), rows);
}

// Bytes of a small solid-colour PNG, used as the picture field of the picture detail rows so image
// items have something to decode.
QByteArray tinyPng()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The fixture every shipped template is laid out over: three houses, their linked pictures,
// follow-ups, deals and matches, two clients with their follow-ups and matches, and a wide list
// for reminder and statistics templates. The region is a parameter so a test can swap in a long
// value. Only the first house takes it, and the others keep the default.
ReportData fixtureData(const QString &region = FixtureRegion)
{
    ReportData data;
    const QList<QVariantMap> houses = {
        houseRow(1, QStringLiteral("F0001"), QStringLiteral("阳光小区"), 85.5, 0.0, QStringLiteral("2024-03-01 10:20:00"), region),
        houseRow(2, QStringLiteral("F0002"), QStringLiteral("翠苑二区"), 0.0, 1800.0, QStringLiteral("1900-08-14")),
        houseRow(3, QStringLiteral("F0003"), QStringLiteral("金色家园"), 1250.0, QVariant(), QDate(2024, 5, 6)),
    };
    data.add(fromMaps(QStringLiteral("DDSmain"), houses));
    auto pictures = fromMaps(QStringLiteral("DDSdetail1"),
                             {{{QStringLiteral("F_mainID"), 1}, {QStringLiteral("F_SETimage"), tinyPng()},
                               {QStringLiteral("F_Caption"), QStringLiteral("客厅")}}});
    // linkTo ties each detail row's F_mainID to the master's F_ID, so these rows follow only the
    // house with id 1.
    pictures->linkTo(QStringLiteral("F_mainID"), QStringLiteral("F_ID"));
    data.add(pictures);
    auto followUps = fromMaps(
        QStringLiteral("DDSdetail2"),
        {{{QStringLiteral("F_mainID"), 1}, {QStringLiteral("F_GJdate"), QDate(2024, 3, 5)},
          {QStringLiteral("F_GJcaption"), QStringLiteral("电话回访")}, {QStringLiteral("F_GJmode"), QStringLiteral("电话")},
          {QStringLiteral("F_empName"), QStringLiteral("张三")},
          {QStringLiteral("F_memo1"), QStringLiteral("业主表示价格可以再商量，希望本月内成交；下周带两位客户看房，客户对楼层和朝向比较满意，需要再确认车位和物业费。")},
          {QStringLiteral("F_awokeDate"), QStringLiteral("1900-08-14")}},
         {{QStringLiteral("F_mainID"), 1}, {QStringLiteral("F_GJdate"), QDate(2024, 3, 9)},
          {QStringLiteral("F_GJcaption"), QStringLiteral("带看")}, {QStringLiteral("F_GJmode"), QStringLiteral("上门")},
          {QStringLiteral("F_empName"), QStringLiteral("王五")}, {QStringLiteral("F_memo1"), QStringLiteral("客户满意")},
          {QStringLiteral("F_awokeDate"), QDate(2024, 3, 20)}}});
    followUps->linkTo(QStringLiteral("F_mainID"), QStringLiteral("F_ID"));
    data.add(followUps);
    auto deals = fromMaps(QStringLiteral("DDSdetail3"),
                          {{{QStringLiteral("F_mainID"), 1}, {QStringLiteral("F_CJdate"), QDate(2024, 4, 1)},
                            {QStringLiteral("F_CJtype"), QStringLiteral("出售")}, {QStringLiteral("F_cltName"), QStringLiteral("赵六")},
                            {QStringLiteral("F_cltPhone"), QStringLiteral("13800001111")},
                            {QStringLiteral("F_empName"), QStringLiteral("张三")}, {QStringLiteral("F_memo1"), QString()}}});
    deals->linkTo(QStringLiteral("F_mainID"), QStringLiteral("F_ID"));
    data.add(deals);
    // One match record serves both sides: it is linked to its house through F_fyID and to its
    // client through F_cltID.
    const QVariantMap match = {{QStringLiteral("F_fyID"), 1},
                               {QStringLiteral("F_cltID"), 7},
                               {QStringLiteral("F_FYcode"), QStringLiteral("F0001")},
                               {QStringLiteral("F_fyName"), QStringLiteral("城东居住圈")},
                               {QStringLiteral("F_fyArea"), region},
                               {QStringLiteral("F_fyFWHtype"), QStringLiteral("三室两厅")},
                               {QStringLiteral("F_fyJZmianji"), QStringLiteral("98.5")},
                               {QStringLiteral("F_fySalePrice"), 85.5},
                               {QStringLiteral("F_fyZuPrice"), 0.0},
                               {QStringLiteral("F_fyStatus"), QStringLiteral("有效")},
                               {QStringLiteral("F_cltCode"), QStringLiteral("K0007")},
                               {QStringLiteral("F_cltName"), QStringLiteral("赵六")},
                               {QStringLiteral("F_cltphone"), QStringLiteral("13800001111")},
                               {QStringLiteral("F_cltJYtype"), QStringLiteral("求购")},
                               {QStringLiteral("F_cltStatus"), QStringLiteral("有效")},
                               {QStringLiteral("F_empName"), QStringLiteral("张三")},
                               {QStringLiteral("F_editDate"), QStringLiteral("2024-03-10 09:00:00")},
                               {QStringLiteral("F_memo1"), QStringLiteral("意向强")}};
    auto houseMatches = fromMaps(QStringLiteral("DDSdetail4"), {match});
    houseMatches->linkTo(QStringLiteral("F_fyID"), QStringLiteral("F_ID"));
    data.add(houseMatches);

    const QVariantMap client = {{QStringLiteral("F_ID"), 7},
                                {QStringLiteral("F_code"), QStringLiteral("K0007")},
                                {QStringLiteral("F_cltName"), QStringLiteral("赵六")},
                                {QStringLiteral("F_sex"), QStringLiteral("男")},
                                {QStringLiteral("F_cltPhone"), QStringLiteral("13800001111")},
                                {QStringLiteral("F_JYtype"), QStringLiteral("求购")},
                                {QStringLiteral("F_cltType"), QStringLiteral("普通客户")},
                                {QStringLiteral("F_HXtype"), QStringLiteral("三室")},
                                {QStringLiteral("F_area"), region},
                                {QStringLiteral("F_JGname"), QStringLiteral("80-100万")},
                                {QStringLiteral("F_status"), QStringLiteral("有效")},
                                {QStringLiteral("F_empName"), QStringLiteral("张三")},
                                {QStringLiteral("F_editDate"), QStringLiteral("2024-02-01 08:00:00")},
                                {QStringLiteral("F_memo1"), QStringLiteral("要求有学区")}};
    // The second client differs in id, code, name and entry date, the last set to the date the
    // tests expect to print blank. It has no linked detail rows.
    QVariantMap client2 = client;
    client2[QStringLiteral("F_ID")] = 8;
    client2[QStringLiteral("F_code")] = QStringLiteral("K0008");
    client2[QStringLiteral("F_cltName")] = QStringLiteral("孙七");
    client2[QStringLiteral("F_editDate")] = QStringLiteral("1900-08-14");
    data.add(fromMaps(QStringLiteral("DDSmain1"), {client, client2}));
    auto clientFollowUps = fromMaps(QStringLiteral("DDSdetail11"),
                                    {{{QStringLiteral("F_mainID"), 7}, {QStringLiteral("F_GJdate"), QDate(2024, 2, 3)},
                                      {QStringLiteral("F_GJcaption"), QStringLiteral("推荐房源")},
                                      {QStringLiteral("F_GJmode"), QStringLiteral("电话")},
                                      {QStringLiteral("F_empName"), QStringLiteral("张三")},
                                      {QStringLiteral("F_memo1"), QStringLiteral("推荐了F0001")},
                                      {QStringLiteral("F_awokeDate"), QDate(2024, 2, 10)}}});
    clientFollowUps->linkTo(QStringLiteral("F_mainID"), QStringLiteral("F_ID"));
    data.add(clientFollowUps);
    auto clientMatches = fromMaps(QStringLiteral("DDSdetail12"), {match});
    // Client matches link through F_cltID, so the shared match record falls under client 7.
    clientMatches->linkTo(QStringLiteral("F_cltID"), QStringLiteral("F_ID"));
    data.add(clientMatches);

    // Reminders and statistics: one wide list serves every template reading it.
    QVariantMap wide = houses.first();
    // insert(map) overwrites keys that are already there, so later maps win: client fields replace
    // house fields of the same name, and the final block sets the code and reminder fields last.
    wide.insert(match);
    wide.insert(client);
    wide.insert({{QStringLiteral("F_code"), QStringLiteral("F0001")},
                 {QStringLiteral("F_awokeDate"), QDate(2024, 3, 20)},
                 {QStringLiteral("F_GJdate"), QDate(2024, 3, 9)},
                 {QStringLiteral("F_GJcaption"), QStringLiteral("带看")},
                 {QStringLiteral("F_GJmode"), QStringLiteral("上门")},
                 {QStringLiteral("F_CJdate"), QDate(2024, 4, 1)},
                 {QStringLiteral("F_CJtype"), QStringLiteral("出售")},
                 {QStringLiteral("cj_empName"), QStringLiteral("王五")},
                 {QStringLiteral("gj_EmpName"), QStringLiteral("王五")},
                 {QStringLiteral("F_memo1"), QStringLiteral("小区名称核对无误")}});
    // The copy differs only in its code and reminder date, the latter set to the date expected to
    // print blank.
    QVariantMap wide2 = wide;
    wide2[QStringLiteral("F_code")] = QStringLiteral("F0002");
    wide2[QStringLiteral("F_awokeDate")] = QStringLiteral("1900-08-14");
    data.add(fromMaps(QStringLiteral("DDSmain31"), {wide, wide2}));
    // The same two wide rows go under both names, since templates read one name or the other.
    data.add(fromMaps(QStringLiteral("frDBDataSet1"), {wide, wide2}));
    // Named text looked up by items and "[...]" references of that name.
    data.setText(QStringLiteral("MemoDate"), QStringLiteral("统计期间：2024-01-01 至 2024-03-31"));
    return data;
}

// Loads a shipped template by file name. A load failure calls qFatal, which stops the whole test
// program rather than failing one test.
ReportTemplate shipped(const QString &name)
{
    QString error;
    const auto t = ReportTemplateFile::load(SourceDir + QStringLiteral("/resources/Qr/") + name, &error);
    if (!t)
        qFatal("%s", qPrintable(error));
    return *t;
}

// A list and a statistics printout's rows with blank cells: houses without a
// rent, a price or an entry date; a follow-up without its date and estate.
ReportData blankCellsData()
{
    // Same three houses as the fixture, under the name the list template reads.
    ReportData data;
    data.add(fromMaps(QStringLiteral("DDSmain"),
                      {houseRow(1, QStringLiteral("F0001"), QStringLiteral("阳光小区"), 85.5, 0.0, QStringLiteral("2024-03-01 10:20:00")),
                       houseRow(2, QStringLiteral("F0002"), QStringLiteral("翠苑二区"), 0.0, 1800.0, QStringLiteral("1900-08-14")),
                       houseRow(3, QStringLiteral("F0003"), QStringLiteral("金色家园"), 1250.0, QVariant(), QDate(2024, 5, 6))}));
    // A complete follow-up row. Its memo "=1+1" checks that the CSV writer keeps it as text.
    const QVariantMap followUp = {{QStringLiteral("F_code"), QStringLiteral("F0001")},
                                  {QStringLiteral("F_name"), QStringLiteral("城东居住圈")},
                                  {QStringLiteral("F_GJdate"), QDate(2024, 3, 9)},
                                  {QStringLiteral("F_GJcaption"), QStringLiteral("带看")},
                                  {QStringLiteral("F_GJmode"), QStringLiteral("上门")},
                                  {QStringLiteral("F_empName"), QStringLiteral("王五")},
                                  {QStringLiteral("F_memo1"), QStringLiteral("=1+1")},
                                  {QStringLiteral("F_area"), QStringLiteral("城东区")},
                                  {QStringLiteral("F_status"), QStringLiteral("有效")},
                                  {QStringLiteral("F_LXphone"), QStringLiteral("0571-88886666")}};
    // The second row leaves cells empty in different ways: a null estate, the unset date, an empty
    // memo and a null phone. The CSV test checks that each still occupies its column.
    QVariantMap blanks = followUp;
    blanks[QStringLiteral("F_code")] = QStringLiteral("F0002");
    blanks[QStringLiteral("F_name")] = QVariant();
    blanks[QStringLiteral("F_GJdate")] = QStringLiteral("1900-08-14");
    blanks[QStringLiteral("F_GJcaption")] = QStringLiteral("电话回访");
    blanks[QStringLiteral("F_memo1")] = QString();
    blanks[QStringLiteral("F_LXphone")] = QVariant();
    data.add(fromMaps(QStringLiteral("frDBDataSet1"), {followUp, blanks}));
    return data;
}

// The fields of each line of a CSV file apart by ";", quotes undone.
QList<QStringList> csvLines(const QString &file)
{
    // A file that cannot be opened gives no lines, and the caller's search then fails.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(in.readAll());
    // A leading byte-order mark is removed so the first field compares equal to plain text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<QStringList> lines;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes, a doubled quote stands for one literal quote character, and a single
            // quote ends the quoted part.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(';')) {
            // The separator is a semicolon; outside quotes it ends the current field.
            fields << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && text.mid(i, 2) == QLatin1String("\r\n")) {
            lines << (fields << field);
            fields.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return lines;
}

} // namespace

// One slot per behaviour. Each *_data slot supplies the rows its test runs over.
class TestReportLayout : public QObject
{
    Q_OBJECT

private slots:
    void pagination_data();
    void pagination();
    void aggregates_data();
    void aggregates();
    void valuesPrintAsTheProgramShowsThem();
    void canGrowStretchesTheRow();
    void longMemoGoesOnOverPages_data();
    void longMemoGoesOnOverPages();
    void regionPathsWrapInTheirCells_data();
    void regionPathsWrapInTheirCells();
    void readErrorEndsTheRun();
    void cancelKeepsThePagesSoFar();
    void shippedTemplatesMatchTheirGoldenPages_data();
    void shippedTemplatesMatchTheirGoldenPages();
    void gridPrintoutHasTheFixedLook();
    void csvRowsKeepEveryColumn_data();
    void csvRowsKeepEveryColumn();
    void preparedReportRoundTrip();
    void pdfHasEmbeddedFontsAndExtractableText();
    void pngOfAPage();
};

// The page is 1000 units wide and pageHeight high with no margins. Bands are optional: a height of
// 0 leaves that band out, and every data row is rowHeight high.
void TestReportLayout::pagination_data()
{
    QTest::addColumn<int>("pageHeight");
    QTest::addColumn<int>("pageHeader");
    QTest::addColumn<int>("columnHeader");
    QTest::addColumn<int>("pageFooter");
    QTest::addColumn<int>("rowHeight");
    QTest::addColumn<int>("masters");
    QTest::addColumn<int>("detailsEach");
    QTest::addColumn<bool>("keepTogether");
    QTest::addColumn<bool>("startNewPage");
    QTest::addColumn<bool>("printIfEmpty");
    QTest::addColumn<bool>("keepDetails");
    QTest::addColumn<QString>("expected");

    // 10 rows of 100 fill 1000 exactly. In the next row, 999 holds only 9, since the tenth would
    // end at 1000.
    QTest::newRow("exact fit") << 1000 << 0 << 0 << 0 << 100 << 10 << 0 << false << false << false << false << "10";
    QTest::newRow("one unit over") << 999 << 0 << 0 << 0 << 100 << 10 << 0 << false << false << false << false << "9,1";
    // A 100 footer leaves 900 for rows, which is 9 rows. A tenth row goes to a second page.
    QTest::newRow("footer reserve fits") << 1000 << 0 << 0 << 100 << 100 << 9 << 0 << false << false << false << false << "9";
    QTest::newRow("footer reserve pushes") << 1000 << 0 << 0 << 100 << 100 << 10 << 0 << false << false << false << false << "9,1";
    // A page header and column header of 100 each leave 800, so 8 rows fit. The ninth goes to page
    // 2, where both headers repeat.
    QTest::newRow("headers on every page") << 1000 << 100 << 100 << 0 << 100 << 9 << 0 << false << false << false << false << "8,1";
    // Each master with its 3 details is a 400-high block. Two blocks reach 800, and the third
    // would end at 1200, so it moves whole to page 2. Without keepTogether the same 12 rows split
    // 10 and 2.
    QTest::newRow("keep together") << 1000 << 0 << 0 << 0 << 100 << 3 << 3 << true << false << false << false << "8,4";
    QTest::newRow("no keep together") << 1000 << 0 << 0 << 0 << 100 << 3 << 3 << false << false << false << false << "10,2";
    // One master with 12 details is 1300 high, more than a page, so it cannot be kept together and
    // breaks at 10 rows.
    QTest::newRow("kept block taller than a page") << 1000 << 0 << 0 << 0 << 100 << 1 << 12 << true << false << false
                                                   << false << "10,3";
    // A 1200 row never fits 1000, so each row takes a page of its own and is cut off at the page
    // bottom.
    QTest::newRow("row taller than a page") << 1000 << 0 << 0 << 0 << 1200 << 2 << 0 << false << false << false << false << "1,1";
    // No rows still gives one page with headers and footer, so the result is "0". With
    // printIfEmpty the master band prints once.
    QTest::newRow("empty dataset") << 1000 << 100 << 100 << 100 << 100 << 0 << 0 << false << false << false << false << "0";
    QTest::newRow("empty dataset printed") << 1000 << 100 << 100 << 100 << 100 << 0 << 0 << false << false << true
                                           << false << "1";
    // Only the detail band is kept together. M1 and its 3 details reach 400, M2 and its details
    // 800, and M3 900. M3's 300-high details would end at 1200, so they move to page 2, giving
    // "9,3".
    QTest::newRow("detail rows kept together") << 1000 << 0 << 0 << 0 << 100 << 3 << 3 << false << false << false
                                               << true << "9,3";
    // startNewPage puts each master row at the top of a new page.
    QTest::newRow("start new page") << 1000 << 0 << 0 << 0 << 100 << 3 << 0 << false << true << false << false << "1,1,1";
}

void TestReportLayout::pagination()
{
    QFETCH(int, pageHeight);
    QFETCH(int, pageHeader);
    QFETCH(int, columnHeader);
    QFETCH(int, pageFooter);
    QFETCH(int, rowHeight);
    QFETCH(int, masters);
    QFETCH(int, detailsEach);
    QFETCH(bool, keepTogether);
    QFETCH(bool, startNewPage);
    QFETCH(bool, printIfEmpty);
    QFETCH(bool, keepDetails);
    QFETCH(QString, expected);

    ReportTemplate t;
    t.paperSize = QSize(1000, pageHeight);
    t.margins = QMargins(0, 0, 0, 0);
    // Header and footer items are 900 wide on a 1000-wide page. Their texts start with letters
    // other than R or D, so rowsPerPage ignores them.
    if (pageHeader)
        t.bands << bandOf(ReportBand::Kind::PageHeader, pageHeader, {textItem(QStringLiteral("HEAD"), QRect(0, 0, 900, pageHeader))});
    if (columnHeader)
        t.bands << bandOf(ReportBand::Kind::ColumnHeader, columnHeader,
                          {textItem(QStringLiteral("COLUMNS"), QRect(0, 0, 900, columnHeader))});
    // The row texts are "R" plus F_n, so they are "R1", "R2" and so on for masters, and "D1.1" and
    // so on for details.
    ReportBand master = bandOf(ReportBand::Kind::MasterData, rowHeight, {textItem(QStringLiteral("R[F_n]"), QRect(0, 0, 900, rowHeight))});
    master.dataset = QStringLiteral("M");
    master.keepTogether = keepTogether;
    master.startNewPage = startNewPage;
    master.printIfEmpty = printIfEmpty;
    t.bands << master;
    ReportData data;
    data.add(numberedRows(QStringLiteral("M"), masters));
    if (detailsEach) {
        // The detail band has the same height as the master band, so keep-together blocks are
        // whole multiples of rowHeight.
        ReportBand detail = bandOf(ReportBand::Kind::DetailData, rowHeight, {textItem(QStringLiteral("D[F_n]"), QRect(0, 0, 900, rowHeight))});
        detail.dataset = QStringLiteral("D");
        detail.keepTogether = keepDetails;
        t.bands << detail;
        QList<QVariantList> rows;
        // Detail rows carry their master's number in F_mainID, linked to F_ID, and "m.i" in F_n.
        for (int m = 1; m <= masters; ++m) {
            for (int i = 1; i <= detailsEach; ++i)
                rows << QVariantList {m, QStringLiteral("%1.%2").arg(m).arg(i)};
        }
        auto details = std::make_shared<MemoryReportDataset>(QStringLiteral("D"), QStringList {QStringLiteral("F_mainID"), QStringLiteral("F_n")}, rows);
        details->linkTo(QStringLiteral("F_mainID"), QStringLiteral("F_ID"));
        data.add(details);
    }
    if (pageFooter)
        t.bands << bandOf(ReportBand::Kind::PageFooter, pageFooter, {textItem(QStringLiteral("FOOT [Page]/[Pages]"), QRect(0, 0, 900, pageFooter))});

    const auto run = layOut(t, data);
    QVERIFY2(run->errorText().isEmpty(), qPrintable(run->errorText()));
    QCOMPARE(rowsPerPage(*run), expected);
    const int pages = run->pageCount();
    // Lowest point a row may reach: the page bottom, less the footer's reserve.
    const double bottom = pageHeight - pageFooter;
    for (int p = 0; p < pages; ++p) {
        const QStringList texts = textsOn(*run, p);
        // Each header must print exactly once on every page, never repeated or left out.
        QCOMPARE(texts.count(QStringLiteral("HEAD")), pageHeader ? 1 : 0);
        QCOMPARE(texts.count(QStringLiteral("COLUMNS")), columnHeader ? 1 : 0);
        if (pageFooter)
            QVERIFY(texts.contains(QStringLiteral("FOOT %1/%2").arg(p + 1).arg(pages)));
        for (const PageElement &e : run->page(p).elements) {
            if (e.text.startsWith(QLatin1Char('R')) || e.text.startsWith(QLatin1Char('D')))
                QVERIFY2(e.rect.bottom() <= bottom + 0.01, qPrintable(e.text)); // cut off at the footer, never over it
        }
    }
    // With no rows, the band printed for printIfEmpty shows "R" with an empty F_n.
    if (printIfEmpty && masters == 0)
        QCOMPARE(textsOn(*run, 0).count(QStringLiteral("R")), 1);
}

// Each row puts one "=…" text into the band named by "band", and the expected list holds that text
// as printed in each place the band appears, in page order.
void TestReportLayout::aggregates_data()
{
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pageHeight");
    QTest::addColumn<bool>("noMasters");
    QTest::addColumn<QStringList>("expected");

    // Masters: a/10/2024-01-05, a/null/sentinel, b/""/null, b/5.5/2023-12-31;
    // details of the first: 1, 2; of the last: 4, null.
    const int onePage = 10000;
    // 10 + 5.5 = 15.5, because the null and empty-string prices add nothing.
    QTest::newRow("summary sum") << "summary" << "[SUM(F_price)]" << onePage << false << QStringList {"15.5"};
    QTest::newRow("summary count rows") << "summary" << "[COUNT()]" << onePage << false << QStringList {"4"};
    // COUNT() counts rows (4), and COUNT of a field counts non-empty values. Only 10 and 5.5 are
    // non-empty, so the result is 2, and AVG = 15.5 / 2 = 7.75.
    QTest::newRow("summary count values") << "summary" << "[COUNT(F_price)]" << onePage << false << QStringList {"2"};
    QTest::newRow("summary average skips empty") << "summary" << "[AVG(F_price)]" << onePage << false << QStringList {"7.75"};
    // The minimum passes over the date that prints blank and over the null, leaving the last
    // master's date.
    QTest::newRow("summary min date skips sentinel") << "summary" << "[MIN(F_date)]" << onePage << false
                                                     << QStringList {"2023-12-31"};
    QTest::newRow("summary max date") << "summary" << "[MAX(F_date)]" << onePage << false << QStringList {"2024-01-05"};
    // Details 1, 2.0, "4" and null sum to 7. The string "4" is read as a number and the null is
    // skipped.
    QTest::newRow("summary over details") << "summary" << "[SUM(D.F_amount)]" << onePage << false << QStringList {"7"};
    // With no masters, SUM and COUNT print 0, while AVG and MIN print nothing.
    QTest::newRow("summary of nothing") << "summary" << "[SUM(F_price)]|[AVG(F_price)]|[MIN(F_date)]|[COUNT()]" << onePage
                                        << true << QStringList {"0|||0"};
    // Only masters 1 and 4 have details, so the detail footer prints twice: 1+2 = 3 and 4 + null =
    // 4. AVG of the second is 4, not 2, because the null is not counted.
    QTest::newRow("detail footer sum") << "detailFooter" << "[SUM(F_amount)]" << onePage << false << QStringList {"3", "4"};
    QTest::newRow("detail footer count") << "detailFooter" << "[COUNT()]" << onePage << false << QStringList {"2", "2"};
    QTest::newRow("detail footer average") << "detailFooter" << "[AVG(F_amount)]" << onePage << false
                                           << QStringList {"1.5", "4"};
    // Rows group by F_grp: group a sums 10 + null = 10, and group b sums "" + 5.5 = 5.5.
    QTest::newRow("group footer sum") << "groupFooter" << "[SUM(F_price)]" << onePage << false << QStringList {"10", "5.5"};
    QTest::newRow("group footer min date") << "groupFooter" << "[MIN(F_date)]" << onePage << false
                                           << QStringList {"2024-01-05", "2023-12-31"};
    QTest::newRow("group footer names its group") << "groupFooter" << "[F_grp]:[COUNT()]" << onePage << false
                                                  << QStringList {"a:2", "b:2"};
    // 300 high with a 100 footer: two master rows a page, no details.
    QTest::newRow("page footer sum") << "pageFooter" << "[SUM(F_price)]" << 300 << false << QStringList {"10", "5.5"};
    QTest::newRow("page footer count") << "pageFooter" << "[COUNT()]" << 300 << false << QStringList {"2", "2"};
}

void TestReportLayout::aggregates()
{
    QFETCH(QString, band);
    QFETCH(QString, text);
    QFETCH(int, pageHeight);
    QFETCH(bool, noMasters);
    QFETCH(QStringList, expected);

    ReportBand::Kind kind;
    // Maps the row's band name to a kind; an unknown name fails the test here.
    QVERIFY(bandKindFromName(band, &kind));
    // Only the one-page rows use a page taller than 300, so this also decides which bands exist.
    const bool details = pageHeight > 300;
    ReportTemplate t;
    t.paperSize = QSize(1000, pageHeight);
    t.margins = QMargins(0, 0, 0, 0);
    // Zero-high group header: it breaks groups on F_grp and prints nothing itself.
    ReportBand group = bandOf(ReportBand::Kind::GroupHeader, 0);
    group.groupField = QStringLiteral("F_grp");
    ReportBand master = bandOf(ReportBand::Kind::MasterData, 100);
    master.dataset = QStringLiteral("M");
    // The page case has two master rows a page and nothing else to place.
    if (details)
        t.bands << group;
    t.bands << master;
    if (details) {
        ReportBand detail = bandOf(ReportBand::Kind::DetailData, 100);
        detail.dataset = QStringLiteral("D");
        t.bands << detail;
        ReportBand footer = bandOf(ReportBand::Kind::DetailFooter, 50);
        footer.dataset = QStringLiteral("D");
        t.bands << footer;
    }
    if (details)
        t.bands << bandOf(ReportBand::Kind::GroupFooter, 50) << bandOf(ReportBand::Kind::Summary, 50);
    t.bands << bandOf(ReportBand::Kind::PageFooter, 100);
    for (ReportBand &b : t.bands) {
        if (b.kind == kind)
            b.items << textItem(QLatin1Char('=') + text, QRect(0, 0, 900, b.height));
    }

    // Fields are F_ID, F_grp, F_price and F_date. The price and date cells mix numbers, nulls,
    // empty strings, strings and a QDate on purpose.
    QList<QVariantList> masters = {
        {1, QStringLiteral("a"), 10.0, QStringLiteral("2024-01-05")},
        {2, QStringLiteral("a"), QVariant(), QStringLiteral("1900-08-14")},
        {3, QStringLiteral("b"), QString(), QVariant()},
        {4, QStringLiteral("b"), 5.5, QDate(2023, 12, 31)},
    };
    if (noMasters)
        masters.clear();
    ReportData data;
    data.add(std::make_shared<MemoryReportDataset>(
        QStringLiteral("M"), QStringList {QStringLiteral("F_ID"), QStringLiteral("F_grp"), QStringLiteral("F_price"), QStringLiteral("F_date")},
        masters));
    // Detail amounts mix an int, a double, a numeric string and a null.
    auto d = std::make_shared<MemoryReportDataset>(QStringLiteral("D"), QStringList {QStringLiteral("F_mainID"), QStringLiteral("F_amount")},
                                                   QList<QVariantList> {{1, 1}, {1, 2.0}, {4, QStringLiteral("4")}, {4, QVariant()}});
    d->linkTo(QStringLiteral("F_mainID"), QStringLiteral("F_ID"));
    data.add(d);

    const auto run = layOut(t, data);
    QVERIFY2(run->errorText().isEmpty(), qPrintable(run->errorText()));
    QStringList found;
    for (int p = 0; p < run->pageCount(); ++p) {
        for (const QString &s : textsOn(*run, p)) {
            // The marker is removed before comparing.
            if (s.startsWith(QLatin1Char('=')))
                found << s.mid(1);
        }
    }
    QCOMPARE(found, expected);
}

void TestReportLayout::valuesPrintAsTheProgramShowsThem()
{
    // Five items per row: a price with 2 decimals and thousands separators, a formatted date, an
    // item named "MemoDate", a text mixing a field, a named text and "[Date]", and a check box.
    ReportTemplate t;
    ReportBand master = bandOf(ReportBand::Kind::MasterData, 60);
    master.dataset = QStringLiteral("M");
    ReportItem price = textItem(QStringLiteral("[F_salePrice]"), QRect(0, 0, 300, 60));
    price.decimals = 2;
    price.thousands = true;
    ReportItem date = textItem(QStringLiteral("[F_editDate]"), QRect(300, 0, 300, 60));
    // In this format string "mm" is expected to print the month, as the first row's expectation
    // shows.
    date.dateFormat = QStringLiteral("yyyy年mm月dd日");
    // The item's own text is never printed. Its name matches the "memoDate" text set below,
    // ignoring letter case, and that text prints instead.
    ReportItem named = textItem(QStringLiteral("unused"), QRect(600, 0, 300, 60));
    named.name = QStringLiteral("MemoDate");
    ReportItem check;
    check.kind = ReportItem::Kind::CheckBox;
    check.rect = QRect(900, 0, 40, 40);
    check.field = QStringLiteral("F_IFsale");
    master.items << price << date << named << textItem(QStringLiteral("[F_plain]|[memodate]|[Date]"), QRect(0, 0, 900, 60))
                 << check;
    t.bands << master;
    ReportData data;
    // Three rows: a full one, a zero price with the date expected to print blank, and a null price
    // with another date expected to print blank. The check box values are true, 0 and a string.
    data.add(std::make_shared<MemoryReportDataset>(
        QStringLiteral("M"),
        QStringList {QStringLiteral("F_salePrice"), QStringLiteral("F_editDate"), QStringLiteral("F_plain"), QStringLiteral("F_IFsale")},
        QList<QVariantList> {{1234.5, QStringLiteral("2024-03-01 10:20:00"), 3.0, true},
                             {0.0, QStringLiteral("1900-08-14"), QStringLiteral("x"), 0},
                             {QVariant(), QStringLiteral("1901-08-13"), QVariant(), QStringLiteral("否")}}));
    data.setText(QStringLiteral("memoDate"), QStringLiteral("一月"));
    const auto run = layOut(t, data);
    const QList<PageElement> elements = run->page(0).elements;
    // 3 rows times 5 items gives 15 elements, in row order and item order.
    QCOMPARE(elements.size(), 15);
    // Zero and null prices print empty, and both odd dates print empty. 3.0 prints "3", and
    // "[Date]" prints the fixed day. Check-box slots hold "" because they are compared by state
    // instead.
    const QStringList expected = {
        "1,234.50", "2024年03月01日", "一月", "3|一月|2026-01-15", "",
        "", "", "一月", "x|一月|2026-01-15", "",
        "", "", "一月", "|一月|2026-01-15", "",
    };
    for (int i = 0; i < elements.size(); ++i) {
        if (elements.at(i).kind == PageElement::Kind::CheckBox)
            QCOMPARE(elements.at(i).checked, i == 4);
        else
            QCOMPARE(elements.at(i).text, expected.at(i));
    }
}

void TestReportLayout::canGrowStretchesTheRow()
{
    ReportTemplate t;
    ReportBand master = bandOf(ReportBand::Kind::MasterData, 60);
    master.dataset = QStringLiteral("M");
    // The memo repeats a 7-character phrase 12 times, giving 84 characters in a 400-wide cell, so
    // it must wrap over several lines and canGrow lets it push the row down.
    ReportItem memo = textItem(QStringLiteral("[F_memo]"), QRect(0, 0, 400, 60));
    memo.wordWrap = true;
    memo.canGrow = true;
    memo.frameSides = ReportItem::AllSides;
    ReportItem code = textItem(QStringLiteral("R[F_code]"), QRect(400, 0, 200, 60));
    code.frameSides = ReportItem::AllSides;
    master.items << memo << code;
    t.bands << master;
    ReportData data;
    data.add(std::make_shared<MemoryReportDataset>(
        QStringLiteral("M"), QStringList {QStringLiteral("F_memo"), QStringLiteral("F_code")},
        QList<QVariantList> {{QString(QStringLiteral("很长的跟进描述")).repeated(12), QStringLiteral("1")},
                             {QStringLiteral("短"), QStringLiteral("2")}}));
    const auto run = layOut(t, data);
    const QList<PageElement> e = run->page(0).elements;
    // Two rows of two cells each.
    QCOMPARE(e.size(), 4);
    // More than twice the 60 the band starts with.
    QVERIFY2(e.at(0).rect.height() > 120, qPrintable(QString::number(e.at(0).rect.height())));
    QCOMPARE(e.at(1).rect.height(), e.at(0).rect.height()); // the row's other cell grows with it
    QCOMPARE(e.at(2).rect.top(), e.at(0).rect.bottom()); // the next row starts below the grown one
    // The short second row keeps the band's own height.
    QCOMPARE(e.at(2).rect.height(), 60.0);
}

void TestReportLayout::longMemoGoesOnOverPages_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<int>("memoTop");
    QTest::addColumn<int>("minPages");
    QTest::addColumn<int>("maxPages");

    // The sentence is repeated until the memo reaches 40,000 characters, then cut to exactly that
    // length.
    const QString sentence = QStringLiteral("业主表示价格可以再商量，客户对楼层和朝向比较满意，需要再确认车位和物业费。");
    QString memo;
    while (memo.size() < 40000)
        memo += sentence;
    memo.truncate(40000);
    // About 21 characters a line and 70 lines a page: some 27 pages.
    QTest::newRow("40,000 characters in a list row") << memo << 0 << 15 << 60;
    // With no spaces the word must break anywhere, so fewer pages may be needed than for the
    // sentences.
    QTest::newRow("one word of 40,000 letters") << QString(40000, QLatin1Char('a')) << 0 << 5 << 40;
    QStringList lines;
    // 3,000 short lines, each ended by a line break apart from the last, fill pages by line count
    // rather than by wrapping.
    for (int i = 1; i <= 3000; ++i)
        lines << QStringLiteral("第%1行").arg(i);
    QTest::newRow("3,000 lines of their own") << lines.join(QLatin1Char('\n')) << 0 << 20 << 90;
    // A detail sheet: its memo is the last of its rows, below the others.
    QTest::newRow("memo at the foot of a sheet") << memo << 965 << 15 << 60;
}

// A memo too long for a page goes on over the pages after it: every
// character printed once, in order, each page's part within the page, the
// row's frames continued beside it, and the rows after it following.
void TestReportLayout::longMemoGoesOnOverPages()
{
    QFETCH(QString, memo);
    QFETCH(int, memoTop);
    QFETCH(int, minPages);
    QFETCH(int, maxPages);

    ReportTemplate t;
    // Margins of 100 on all sides and a 60 footer bound where any element may print.
    constexpr int Margin = 100;
    constexpr int Footer = 60;
    t.margins = QMargins(Margin, Margin, Margin, Margin);
    t.bands << bandOf(ReportBand::Kind::PageHeader, 60, {textItem(QStringLiteral("HEAD"), QRect(0, 0, 900, 60))})
            << bandOf(ReportBand::Kind::ColumnHeader, 60, {textItem(QStringLiteral("COLS"), QRect(0, 0, 900, 60))});
    // The band is memoTop + 60 high, so the code cell on the left spans the whole band while the
    // memo and date sit at its bottom.
    ReportBand master = bandOf(ReportBand::Kind::MasterData, memoTop + 60);
    master.dataset = QStringLiteral("M");
    ReportItem code = textItem(QStringLiteral("R[F_code]"), QRect(0, 0, 300, memoTop + 60));
    code.frameSides = ReportItem::AllSides;
    // The memo is the only growing cell. Its left edge, at 300 past the margin, is how its parts
    // are found on the pages.
    ReportItem text = textItem(QStringLiteral("[F_memo]"), QRect(300, memoTop, 700, 60));
    text.wordWrap = true;
    text.canGrow = true;
    text.frameSides = ReportItem::AllSides;
    ReportItem date = textItem(QStringLiteral("[F_date]"), QRect(1000, memoTop, 300, 60));
    date.frameSides = ReportItem::AllSides;
    master.items << code << text << date;
    // A sheet layout adds an address line above the memo. It shares the memo's left edge and is
    // excluded by its prefix below.
    if (memoTop > 0)
        master.items << textItem(QStringLiteral("地址：[F_code]号"), QRect(300, 0, 700, 60));
    t.bands << master;
    t.bands << bandOf(ReportBand::Kind::PageFooter, Footer, {textItem(QStringLiteral("FOOT [Page]"), QRect(0, 0, 900, Footer))});
    ReportData data;
    // Short memos before and after the long one show that the rows around it print in order.
    data.add(std::make_shared<MemoryReportDataset>(
        QStringLiteral("M"), QStringList{QStringLiteral("F_code"), QStringLiteral("F_memo"), QStringLiteral("F_date")},
        QList<QVariantList>{{QStringLiteral("1"), QStringLiteral("短"), QDate(2024, 3, 1)},
                            {QStringLiteral("2"), memo, QDate(2024, 3, 2)},
                            {QStringLiteral("3"), QStringLiteral("也短"), QDate(2024, 3, 3)}}));
    const auto run = layOut(t, data);
    QVERIFY2(run->errorText().isEmpty(), qPrintable(run->errorText()));
    const int pages = run->pageCount();
    QVERIFY2(pages >= minPages && pages <= maxPages, qPrintable(QString::number(pages)));

    const double memoLeft = Margin + 300;
    // The page height less the bottom margin and the footer reserve.
    const double contentBottom = t.pageSize().height() - Margin - Footer;
    QStringList parts;
    QString rows;
    for (int p = 0; p < pages; ++p) {
        bool printed = false;
        for (const PageElement &e : run->page(p).elements) {
            // The footer sits below contentBottom by design, so it is exempt from the bound.
            if (e.kind != PageElement::Kind::Text || e.text.startsWith(QStringLiteral("FOOT")))
                continue;
            QVERIFY2(e.rect.top() >= Margin - 0.01 && e.rect.bottom() <= contentBottom + 0.01,
                     qPrintable(QStringLiteral("page %1: %2").arg(p + 1).arg(e.text.left(20))));
            // Collects every code cell's text, so "123" means each row's code printed once and in
            // order.
            if (e.text.startsWith(QLatin1Char('R')))
                rows += e.text.mid(1);
            // Only memo parts count: text at the memo's left edge, not empty and not the address
            // line.
            if (qAbs(e.rect.left() - memoLeft) > 0.5 || e.text.isEmpty() || e.text.startsWith(QStringLiteral("地址")))
                continue;
            parts << e.text;
            printed = true;
            // Beside each part the row's frames go on, as far down as it.
            bool framed = false;
            for (const PageElement &other : run->page(p).elements) {
                // Looks for a framed element starting at the left margin, where the code cell is,
                // whose bottom matches this part's bottom.
                if (qAbs(other.rect.left() - Margin) < 0.5 && other.frameSides && qAbs(other.rect.bottom() - e.rect.bottom()) < 0.5)
                    framed = true;
            }
            QVERIFY2(framed, qPrintable(QStringLiteral("page %1").arg(p + 1)));
        }
        // Every page must carry some memo part, so no page is left without one.
        QVERIFY2(printed, qPrintable(QStringLiteral("page %1 holds no part of a memo").arg(p + 1)));
    }
    // The row's own cells print once, with its first lines.
    QCOMPARE(rows, QStringLiteral("123"));
    QCOMPARE(parts.first(), QStringLiteral("短"));
    QCOMPARE(parts.last(), QStringLiteral("也短"));
    // At least one part per page, plus the two short memos.
    QVERIFY(parts.size() >= pages);
    // The long memo's pieces lie between the first and last parts. Joined, they must give back the
    // memo exactly, with nothing lost or repeated.
    const QString printed = parts.mid(1, parts.size() - 2).join(QString());
    if (memo.contains(QLatin1Char('\n')))
        QCOMPARE(QString(printed).remove(QLatin1Char('\n')), QString(memo).remove(QLatin1Char('\n')));
    else
        QCOMPARE(printed, memo);
}

void TestReportLayout::regionPathsWrapInTheirCells_data()
{
    QTest::addColumn<QString>("name");
    // Lists, statistics and sheets: the region's cell in a row, or in the
    // middle of a sheet with rows below it.
    for (const char *name : {"frFyList.frf", "frKhList.frf", "frFyGJdetailTJ.frf", "frKhPSdetailTJ.frf", "frFyXianqing.frf",
                             "frKhXianqing.frf", "frKhPiPei.frf"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestReportLayout::regionPathsWrapInTheirCells()
{
    QFETCH(QString, name);
    // A tree path as stored: two backslashes, then the levels apart by one.
    const QString region = QStringLiteral("\\\\浙江省\\杭州市\\拱墅区\\大关街道\\东新园社区\\上塘路与大关路交叉口东北角");
    // The long path goes only into the fixture fields that take the region.
    const auto run = layOut(shipped(name), fixtureData(region));
    QVERIFY2(run->errorText().isEmpty(), qPrintable(run->errorText()));
    // A 1-pixel device at 10,000 dots per metre, which is 254 dots per inch. Fonts resolved for
    // 254 measure in the same units as the pages, where A4 is 2100 wide, so each unit is a tenth
    // of a millimetre.
    QImage device(1, 1, QImage::Format_Mono);
    device.setDotsPerMeterX(10000);
    device.setDotsPerMeterY(10000);
    int cells = 0;
    for (int p = 0; p < run->pageCount(); ++p) {
        const QList<PageElement> elements = run->page(p).elements;
        for (const PageElement &cell : elements) {
            // Only cells printing exactly the whole path are checked.
            if (cell.kind != PageElement::Kind::Text || cell.text != region)
                continue;
            ++cells;
            QVERIFY(cell.wordWrap);
            // Tall enough for every line the path breaks into.
            const QFontMetricsF metrics(ReportFonts::font(cell.font, 254), &device);
            // The path has no spaces, so it is measured with wrap-anywhere in the cell's width
            // less padding on both sides. This is the height the cell must have reached.
            const double needed = metrics.boundingRect(QRectF(0, 0, cell.rect.width() - 2 * TextPadding, 1e6),
                                                       Qt::AlignLeft | Qt::TextWrapAnywhere, cell.text).height();
            // needed > 60 confirms that the path really takes more lines than one row of 60 holds,
            // so the height check means something.
            QVERIFY2(needed > 60 && cell.rect.height() >= needed - 0.5,
                     qPrintable(QStringLiteral("%1 needs %2").arg(cell.rect.height()).arg(needed)));
            // What was below the cell printed below it, not over it.
            for (const PageElement &other : elements) {
                // Horizontal overlap with a one-unit allowance, so neighbours that merely touch
                // the cell's edge do not count.
                const bool sameColumn = other.rect.left() < cell.rect.right() - 1 && other.rect.right() > cell.rect.left() + 1;
                if (other.kind == PageElement::Kind::Text && sameColumn && other.rect.top() > cell.rect.top() + 1)
                    QVERIFY2(other.rect.top() >= cell.rect.bottom() - 0.5, qPrintable(other.text));
            }
        }
    }
    // Every listed template must print the path somewhere, or the test would pass without checking
    // anything.
    QVERIFY(cells > 0);
}

void TestReportLayout::readErrorEndsTheRun()
{
    ReportTemplate t;
    ReportBand master = bandOf(ReportBand::Kind::MasterData, 100, {textItem(QStringLiteral("R[F_n]"), QRect(0, 0, 900, 100))});
    master.dataset = QStringLiteral("M");
    t.bands << master;
    auto rows = numberedRows(QStringLiteral("M"), 50);
    // The dataset fails when row 40 is read, partway through the 50 rows.
    rows->failAt(40);
    ReportData data;
    data.add(rows);
    const auto run = layOut(t, data);
    // A read error ends the run as finished, with the error text naming the dataset.
    QVERIFY(run->isFinished());
    QCOMPARE(run->errorText(), QStringLiteral("读取数据集“M”时出错。"));
    QCOMPARE(run->pageCount(), 2); // the pages so far remain
}

void TestReportLayout::cancelKeepsThePagesSoFar()
{
    ReportTemplate t;
    ReportBand master = bandOf(ReportBand::Kind::MasterData, 100, {textItem(QStringLiteral("R[F_n]"), QRect(0, 0, 900, 100))});
    master.dataset = QStringLiteral("M");
    t.bands << master;
    ReportData data;
    // Two million rows make the run far too long to finish before the cancel below.
    data.add(numberedRows(QStringLiteral("M"), 2000000));
    ReportRun run;
    QSignalSpy added(&run, &ReportRun::pagesAdded);
    QSignalSpy finished(&run, &ReportRun::finished);
    run.start(t, data);
    // Waits for the first batch of pages, so cancel() arrives while the run is underway.
    QVERIFY(added.wait(20000));
    run.cancel();
    QVERIFY(finished.wait(20000));
    QVERIFY(run.isFinished());
    // Cancelling is not an error, so no error text is set.
    QVERIFY(run.errorText().isEmpty());
    QVERIFY(run.pageCount() >= 1);
    // 2,000,000 / 27 is the page count for the whole dataset at 27 rows a page, so fewer pages
    // show the run stopped early.
    QVERIFY(run.pageCount() < 2000000 / 27);
}

void TestReportLayout::shippedTemplatesMatchTheirGoldenPages_data()
{
    QTest::addColumn<QString>("name");
    const QStringList names = QDir(SourceDir + QStringLiteral("/resources/Qr")).entryList({QStringLiteral("*.frf")}, QDir::Files);
    // Exactly 15 shipped templates are expected, so a template added or removed without its golden
    // file fails here.
    QCOMPARE(names.size(), 15);
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << name;
}

void TestReportLayout::shippedTemplatesMatchTheirGoldenPages()
{
    QFETCH(QString, name);
    const auto run = layOut(shipped(name), fixtureData());
    QVERIFY2(run->errorText().isEmpty(), qPrintable(run->errorText()));
    const QString dump = ReportExport::dumpPages(*run);
    // Each template's golden dump is the template's base name with ".txt" in tests/golden.
    const QString golden = SourceDir + QStringLiteral("/tests/golden/") + QFileInfo(name).completeBaseName() + QStringLiteral(".txt");
    // With the variable set to 1, the current dump replaces the golden file and nothing is
    // compared.
    if (qEnvironmentVariableIntValue("QUELLON_UPDATE_GOLDEN") == 1) {
        QFile out(golden);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(dump.toUtf8());
        return;
    }
    QFile in(golden);
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(golden + QStringLiteral(" (QUELLON_UPDATE_GOLDEN=1 writes it)")));
    const QStringList expected = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    const QStringList actual = dump.split(QLatin1Char('\n'));
    // Lines are compared one at a time, so the first differing line is what gets reported. The
    // line counts are compared after.
    for (int i = 0; i < qMin(expected.size(), actual.size()); ++i)
        QCOMPARE(actual.at(i), expected.at(i));
    QCOMPARE(actual.size(), expected.size());
}

void TestReportLayout::gridPrintoutHasTheFixedLook()
{
    const QList<GridPrintColumn> columns = {
        {QStringLiteral("F_type"), QStringLiteral("代码类别"), 400, Qt::AlignLeft},
        {QStringLiteral("F_Name"), QStringLiteral("代码名称"), 600, Qt::AlignRight},
    };
    // The code list hands empty page header and footer texts: no bands.
    const ReportTemplate bare = GridPrintout::build(QStringLiteral("基本代码列表"), columns, QStringLiteral("codes"));
    QVERIFY(!bare.band(ReportBand::Kind::PageHeader));
    QVERIFY(!bare.band(ReportBand::Kind::PageFooter));

    // Two columns, 400 and 600 wide, over the "codes" dataset, with texts for a page header and
    // footer.
    const ReportTemplate t = GridPrintout::build(QStringLiteral("基本代码列表"), columns, QStringLiteral("codes"),
                                                 QStringLiteral("打印日期：[Date]"),
                                                 QStringLiteral("第 [Page] 页，共 [Pages] 页"));
    QCOMPARE(t.pageSize(), ReportTemplate::A4);
    QCOMPARE(t.margins, QMargins(0, 0, 0, 0));
    const ReportBand *title = t.band(ReportBand::Kind::ReportTitle);
    QVERIFY(title);
    // ReportFont is compared as family, point size, then two flags, as brace-initialised here.
    QCOMPARE(title->items.first().font, (ReportFont {QStringLiteral("宋体"), 9, true, false}));
    QCOMPARE(title->items.first().frameSides, 0);
    QCOMPARE(t.band(ReportBand::Kind::PageHeader)->items.first().font.family, QStringLiteral("Arial"));
    QCOMPARE(t.band(ReportBand::Kind::PageHeader)->items.first().font.pointSize, 10.0);
    QVERIFY(t.band(ReportBand::Kind::PageFooter)->items.first().alignment & Qt::AlignRight);
    // items.at(1) is the second column's header, and below it cells.at(1) is the second column's
    // cell. Both carry the second column's right alignment.
    const ReportItem head = t.band(ReportBand::Kind::ColumnHeader)->items.at(1);
    QCOMPARE(head.font, (ReportFont {QStringLiteral("Arial"), 9, true, false}));
    QCOMPARE(head.textColor, QColor(Qt::white));
    QCOMPARE(head.fillColor, QColor(0, 0, 128));
    QCOMPARE(head.frameSides, int(ReportItem::AllSides));
    const QList<ReportItem> cells = t.band(ReportBand::Kind::MasterData)->items;
    QCOMPARE(cells.at(1).frameSides, int(ReportItem::AllSides));
    QCOMPARE(cells.at(1).fillColor, QColor(Qt::white));
    QVERIFY(cells.at(1).alignment & Qt::AlignRight);
    // Too wide for the paper: narrowed to fit exactly.
    QCOMPARE(cells.at(1).rect.right() + 1, 2100);

    ReportData data;
    data.add(std::make_shared<MemoryReportDataset>(QStringLiteral("codes"), QStringList {QStringLiteral("F_type"), QStringLiteral("F_Name")},
                                                   QList<QVariantList> {{QStringLiteral("房屋类型"), QStringLiteral("住宅")}}));
    const auto run = layOut(t, data);
    // "[Page]" and "[Pages]" resolve to 1 of 1 for a single data row.
    const QStringList texts = textsOn(*run, 0);
    QVERIFY(texts.contains(QStringLiteral("基本代码列表")));
    QVERIFY(texts.contains(QStringLiteral("住宅")));
    QVERIFY(texts.contains(QStringLiteral("第 1 页，共 1 页")));
}

void TestReportLayout::csvRowsKeepEveryColumn_data()
{
    QTest::addColumn<QString>("name");
    // The title columns are matched by header text, so the cell is checked under its header
    // regardless of column order.
    QTest::addColumn<QString>("code"); // the row's first field
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("value");

    const QString list = QStringLiteral("frFyList.frf");
    // House F0001 has a zero rent, F0002 a zero price and the unset date, and F0003 a null rent.
    // All print empty, and the columns after each must still hold their own values.
    QTest::newRow("list: rent never set") << list << "F0001" << "租价" << "";
    QTest::newRow("list: status after it") << list << "F0001" << "状态" << "有效";
    QTest::newRow("list: price never set") << list << "F0002" << "售价(万元)" << "";
    QTest::newRow("list: rent after it") << list << "F0002" << "租价" << "1,800.00";
    QTest::newRow("list: unset date, last column") << list << "F0002" << "录入日期" << "";
    QTest::newRow("list: rent NULL") << list << "F0003" << "租价" << "";
    QTest::newRow("list: date after it") << list << "F0003" << "录入日期" << "2024-05-06";
    const QString followUps = QStringLiteral("frFyGJdetailTJ.frf");
    // The second follow-up row has a null estate, the unset date, an empty memo and a null phone,
    // and its later columns must not shift left.
    QTest::newRow("statistics: estate NULL") << followUps << "F0002" << "居住圈" << "";
    QTest::newRow("statistics: unset follow-up date") << followUps << "F0002" << "跟进日期" << "";
    QTest::newRow("statistics: subject after it") << followUps << "F0002" << "跟进主题" << "电话回访";
    QTest::newRow("statistics: empty text") << followUps << "F0002" << "跟进描述" << "";
    QTest::newRow("statistics: NULL, last column") << followUps << "F0002" << "联系电话" << "";
    QTest::newRow("statistics: date set") << followUps << "F0001" << "跟进日期" << "2024-03-09";
    // A value starting with "=" is written with a leading apostrophe, so the CSV keeps it as text.
    QTest::newRow("statistics: formula kept as text") << followUps << "F0001" << "跟进描述" << "'=1+1";
}

void TestReportLayout::csvRowsKeepEveryColumn()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, title);
    QFETCH(QString, value);

    const auto run = layOut(shipped(name), blankCellsData());
    QVERIFY2(run->errorText().isEmpty(), qPrintable(run->errorText()));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.csv"));
    QString error;
    // The empty braces leave the writer's options at their defaults; error is filled on failure.
    QVERIFY2(ReportTextExport::write(ReportTextExport::Format::Csv, *run, file, {}, &error), qPrintable(error));
    const QList<QStringList> lines = csvLines(file);
    // The header line is the first line containing the title, and the data line is the first whose
    // first field is the code.
    const auto titles = std::find_if(lines.cbegin(), lines.cend(), [&](const QStringList &l) { return l.contains(title); });
    QVERIFY2(titles != lines.cend(), qPrintable(title));
    const auto row = std::find_if(lines.cbegin(), lines.cend(), [&](const QStringList &l) { return l.first() == code; });
    QVERIFY2(row != lines.cend(), qPrintable(code));
    // Equal sizes mean no blank cell dropped a field from the row.
    QCOMPARE(row->size(), titles->size());
    QCOMPARE(row->at(titles->indexOf(title)), value);
}

void TestReportLayout::preparedReportRoundTrip()
{
    const auto run = layOut(shipped(QStringLiteral("frFyGenjin.frf")), fixtureData());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("genjin.qrp"));
    QString error;
    // Saves the laid-out pages and loads them into a separate run, which must match page for page.
    QVERIFY2(run->savePrepared(path, &error), qPrintable(error));
    ReportRun loaded;
    QVERIFY2(loaded.loadPrepared(path, &error), qPrintable(error));
    QVERIFY(loaded.isFinished());
    QCOMPARE(loaded.pageCount(), run->pageCount());
    QCOMPARE(loaded.pageSize(0), QSizeF(2100, 2970));
    QCOMPARE(ReportExport::dumpPages(loaded), ReportExport::dumpPages(*run));
    QCOMPARE(loaded.find(0, QStringLiteral("电话回访")).size(), 1);
    // find() matches text regardless of letter case: lower-case "f0001" finds the code printed in
    // capitals.
    QCOMPARE(loaded.find(0, QStringLiteral("f0001")).size(), 1); // without regard to letter case

    // A prepared report of a later format is refused, not misread.
    const QString newer = dir.filePath(QStringLiteral("newer.qrp"));
    {
        QFile f(newer);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QDataStream out(&f);
        // A header carrying the format's marker value, a higher format number and a zero count.
        // The load must refuse it, saying the file is from a newer version and naming the file.
        out << quint32(0x514C5250) << quint32(3) << qint32(0);
    }
    QVERIFY(!loaded.loadPrepared(newer, &error));
    QVERIFY2(error.contains(QStringLiteral("较新版本")) && error.contains(newer), qPrintable(error));

    const QString damaged = dir.filePath(QStringLiteral("damaged.qrp"));
    QFile f(damaged);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QFile whole(path);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    // Only the first 200 bytes of a valid file, so reading breaks off partway.
    f.write(whole.readAll().left(200));
    f.close();
    QVERIFY(!loaded.loadPrepared(damaged, &error));
    QVERIFY2(error.contains(damaged), qPrintable(error));
    // A failed load leaves the run empty rather than keeping the pages of the earlier load.
    QCOMPARE(loaded.pageCount(), 0);
}

void TestReportLayout::pdfHasEmbeddedFontsAndExtractableText()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdffonts = QStandardPaths::findExecutable(QStringLiteral("pdffonts"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    // These poppler command-line tools read the PDF back, and the test is skipped where any is
    // missing.
    if (pdftotext.isEmpty() || pdffonts.isEmpty() || pdfinfo.isEmpty())
        QSKIP("poppler-utils are not installed");
    ReportData data = fixtureData();
    const auto run = layOut(shipped(QStringLiteral("frFyList.frf")), data);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    QString error;
    int progressCalls = 0;
    // The progress callback returns true to go on and counts its calls, and it is expected to be
    // called once per page.
    QVERIFY2(ReportExport::writePdf(*run, path, [&](int, int) { return ++progressCalls > 0; }, &error), qPrintable(error));
    QCOMPARE(progressCalls, run->pageCount());

    // Runs a tool, waits up to 30 seconds and returns its standard output as UTF-8.
    const auto output = [](const QString &program, const QStringList &args) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString fonts = output(pdffonts, {path});
    QVERIFY2(fonts.contains(QStringLiteral("UMing")), qPrintable(fonts));
    // pdffonts prints two header lines before one line per font, so they are skipped.
    const QStringList fontLines = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    QVERIFY(!fontLines.isEmpty());
    for (const QString &line : fontLines)
        QVERIFY2(line.contains(QStringLiteral(" yes ")), qPrintable(line)); // embedded
    const QString text = output(pdftotext, {path, QStringLiteral("-")});
    QVERIFY2(text.contains(QStringLiteral("小区")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("F0001")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("阳光小区")), qPrintable(text));
    // pdfinfo's page count must equal the run's.
    QVERIFY2(output(pdfinfo, {path}).contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(run->pageCount()))),
             qPrintable(output(pdfinfo, {path})));

    // A cancelled export leaves the earlier file alone.
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // A callback returning false cancels the export on its first page, so the call fails.
    QVERIFY(!ReportExport::writePdf(*run, path, [](int, int) { return false; }, &error));
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
}

void TestReportLayout::pngOfAPage()
{
    const auto run = layOut(shipped(QStringLiteral("frFyXianqing.frf")), fixtureData());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.png"));
    QString error;
    // Page 0 is rendered at 96 dots per inch.
    QVERIFY2(ReportExport::writePng(*run, 0, path, 96, &error), qPrintable(error));
    const QImage image(path);
    QCOMPARE(image.size(), QSize(794, 1123)); // A4 at 96 dots per inch
    // Page numbers run from 0, so pageCount() is one past the last page and must be refused.
    QVERIFY(!ReportExport::writePng(*run, run->pageCount(), path, 96, &error));
}

// Project macro that creates the test program's entry point for this class.
QUELLON_TEST_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
