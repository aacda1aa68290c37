/*
 * Writes grids into spreadsheet workbooks through GridExport::write and reads each file back with
 * readXlsx, checking cell places, cell types, number formats and sheet names. It also checks how
 * GridExport::sheetName and GridExport::numberFormat turn titles and display formats into what the
 * workbook accepts. Further tests cover a cancelled or failing export, an export to a folder that
 * cannot be written, and file modes under the umask. The last group tests ReportTextExport: how it
 * gathers page texts into lines, and what its CSV, plain-text, HTML and RTF files hold. Most files
 * go into the shared temporary folder m_dir, and the house-list export is made once and kept in
 * m_listExport for all of its data rows.
 */
#include "GridExport.h"
#include "GridModel.h"
#include "HouseListQuery.h"
#include "ListDataset.h"
#include "LoginSession.h"
#include "ReportTextExport.h"
#include "TestSupport.h"
#include "XlsxReader.h"
#include "TestMain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <optional>
#include <sys/stat.h>

using namespace Quellon;
using QuellonTest::FixtureDatabase;
using QuellonTest::insertRow;
using QuellonTest::readXlsx;
using QuellonTest::XlsxSheet;

namespace {

// Builds one grid column. An empty format is what numberFormats expects to become the text format
// "@", and visible is false only for columns the export must leave blank.
GridColumn column(const QString &field, const QString &caption, const QString &format = {}, bool visible = true)
{
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.displayFormat = format;
    c.visible = visible;
    return c;
}

// A grid as a house follow-up tab might show it: the phone hidden in the
// second place, an area with a number format, a date with a date format, and
// free text.
GridColumns followUpColumns()
{
    // The hidden phone column is B. The tests expect B to stay empty in every row while the later
    // columns keep their own letters C, D and E. The padded date format " yyyy-mm-dd " is expected
    // to reach the workbook trimmed, as "yyyy-mm-dd".
    return {column(QStringLiteral("F_code"), QStringLiteral("编号")),
            column(QStringLiteral("F_LXphone"), QStringLiteral("电话"), {}, false),
            column(QStringLiteral("F_jzMianji"), QStringLiteral("面积"), QStringLiteral("0.00")),
            column(QStringLiteral("F_GJdate"), QStringLiteral("跟进日期"), QStringLiteral(" yyyy-mm-dd ")),
            column(QStringLiteral("F_memo1"), QStringLiteral("备注"))};
}

std::unique_ptr<TableDataset> followUpRows(const QList<QVariantList> &rows)
{
    // The field names follow the order of followUpColumns, so the i-th value of a row belongs to
    // the i-th column. Callers also pass rows with fewer than five values, such as a single code.
    return std::make_unique<TableDataset>(
        QStringLiteral("rows"),
        QStringList{QStringLiteral("F_code"), QStringLiteral("F_LXphone"), QStringLiteral("F_jzMianji"),
                    QStringLiteral("F_GJdate"), QStringLiteral("F_memo1")},
        QStringList(), rows);
}

// Days the spreadsheet counts for a date.
QString serial(const QDate &date)
{
    // Counts the days from 1899-12-30 with daysTo. For example, 2024-03-05 gives 45356 and
    // 2024-05-06 gives 45418, the whole part of the date cells checked below.
    return QString::number(QDate(1899, 12, 30).daysTo(date));
}

// Rows that fail to read after a few, as a connection lost half-way would.
class FailingRows : public ReportDataset
{
public:
    // m_good is how many calls to next succeed before reading fails.
    explicit FailingRows(int good) : m_good(good) {}
    QString name() const override { return QStringLiteral("failing"); }
    QStringList fields() const override { return {QStringLiteral("F_code")}; }
    bool open(Rows, const ReportDataset *) override
    {
        m_row = 0;
        return true;
    }
    // With m_good at 1000, calls 1 to 1000 return true and call 1001 sets the error text and
    // returns false. open resets the counter, so reopening starts the good rows again.
    bool next() override
    {
        if (++m_row > m_good) {
            m_error = QStringLiteral("读取报表数据失败。");
            return false;
        }
        return true;
    }
    using ReportDataset::value;
    // Every field reads as "F" plus the current row number, for example "F7" on the seventh row.
    QVariant value(int) const override { return QStringLiteral("F%1").arg(m_row); }
    QString errorText() const override { return m_error; }

private:
    int m_good;
    int m_row = 0;
    QString m_error;
};

// The other files in a folder: a part left behind shows here.
QStringList filesIn(const QString &folder)
{
    // Hidden and system files are listed too, so a temporary dot-file left by an export would show
    // up in the comparisons.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Builds one page that holds only the given text boxes. The HTML case below expects "left:80.0mm"
// for x 800, so these coordinates read as tenths of a millimetre on a 210 by 297 mm page.
ReportPage pageOf(const QList<QPair<QRectF, QString>> &texts)
{
    ReportPage page;
    page.size = QSizeF(2100, 2970);
    for (const auto &[rect, text] : texts) {
        PageElement e;
        e.rect = rect;
        e.text = text;
        page.elements << e;
    }
    return page;
}

} // namespace

// Grids written to workbooks and prepared reports written as text, read back
// from the files.
class TestGridExport : public QObject
{
    Q_OBJECT
private slots:
    void cellsKeepPlacesFormatsAndText_data();
    void cellsKeepPlacesFormatsAndText();
    void sheetNames_data();
    void sheetNames();
    void illegalTitleStillNamesTheSheet();
    void numberFormats_data();
    void numberFormats();
    void noRowsWritesTheTitlesAlone_data();
    void noRowsWritesTheTitlesAlone();
    void cancelledOrFailedLeavesTheOldFile_data();
    void cancelledOrFailedLeavesTheOldFile();
    void unwritableFolderIsNamed_data();
    void unwritableFolderIsNamed();
    void maskedOperatorExportsWhatHisGridShows();
    void numbersAndEmptyCellsAsTheGridShowsThem_data();
    void numbersAndEmptyCellsAsTheGridShowsThem();
    void formulaLikeTextStaysText_data();
    void formulaLikeTextStaysText();
    void exportedFilesFollowTheUmask_data();
    void exportedFilesFollowTheUmask();

    void reportLinesGroupTextsByTheirPlace();
    void reportTextFormats_data();
    void reportTextFormats();
    void cancelledReportExportLeavesNoFile();

private:
    // Shared by the tests whose file names do not clash. Tests that compare the whole contents of
    // a folder make their own QTemporaryDir instead.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // The house list of numbersAndEmptyCellsAsTheGridShowsThem, exported
    // once: what the grid showed of each cell and the workbook written.
    struct ListExport
    {
        QMap<QString, QString> shown; // by cell reference
        XlsxSheet sheet;
    };
    // Stays empty until exportHouseList succeeds. After that, each data row of
    // numbersAndEmptyCellsAsTheGridShowsThem reads the same export.
    std::optional<ListExport> m_listExport;
    bool exportHouseList();
};

// Each row names one cell of the workbook written from the four rows below it. Row 1 holds the
// column titles and rows 2 to 5 hold the data. An empty type means no cell may exist at that
// place.
void TestGridExport::cellsKeepPlacesFormatsAndText_data()
{
    QTest::addColumn<QString>("ref");
    QTest::addColumn<QString>("type"); // "" for no cell at all
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("format");

    const QString text = QStringLiteral("inlineStr");
    QTest::newRow("title of the first column") << "A1" << text << "编号" << "General";
    QTest::newRow("hidden column leaves its title empty") << "B1" << QString() << QString() << QString();
    QTest::newRow("third column stays in C") << "C1" << text << "面积" << "General";
    QTest::newRow("leading zeros kept as text") << "A2" << text << "000123" << "@";
    QTest::newRow("hidden column leaves its cells empty") << "B2" << QString() << QString() << QString();
    QTest::newRow("number with its format") << "C2" << "n" << "12.5" << "0.00";
    // Row 3 gives the area as the string "88". Because its column has a number format, the cell is
    // still expected to be a number.
    QTest::newRow("number stored as text is a number") << "C3" << "n" << "88" << "0.00";
    QTest::newRow("date as a date") << "D2" << "n" << serial(QDate(2024, 3, 5)) << "yyyy-mm-dd";
    // 1900-08-14 is the date that stands for no date. The tests expect no cell for it, whether it
    // comes as a QDate or as padded text.
    QTest::newRow("unset date is an empty cell") << "D3" << QString() << QString() << QString();
    QTest::newRow("unset date as stored text is empty") << "D4" << QString() << QString() << QString();
    QTest::newRow("formula-like text stays text") << "E2" << text << "=1+1" << "@";
    QTest::newRow("plus sign") << "E3" << text << "+86 1380" << "@";
    QTest::newRow("minus sign") << "E4" << text << "-3" << "@";
    QTest::newRow("at sign") << "A4" << text << "@SUM(A1)" << "@";
    QTest::newRow("non-number in a number column is text") << "C4" << text << "约90" << "0.00";
    QTest::newRow("null leaves the cell empty") << "E5" << QString() << QString() << QString();
    QTest::newRow("rows in their order") << "A5" << text << "000001" << "@";
}

void TestGridExport::cellsKeepPlacesFormatsAndText()
{
    QFETCH(QString, ref);
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(QString, format);

    // Four data rows, so the last row of the sheet is 5. The phone values are there only to show
    // that a hidden column writes nothing.
    const QList<QVariantList> rows{
        {QStringLiteral("000123"), QStringLiteral("13800000000"), 12.5, QDate(2024, 3, 5), QStringLiteral("=1+1")},
        {QStringLiteral("000124"), QStringLiteral("13900000000"), QStringLiteral("88"), QDate(1900, 8, 14),
         QStringLiteral("+86 1380")},
        {QStringLiteral("@SUM(A1)"), QString(), QStringLiteral("约90"), QStringLiteral(" 1900-08-14 "), QStringLiteral("-3")},
        {QStringLiteral("000001"), QString(), QVariant(), QVariant(), QVariant()},
    };
    auto source = followUpRows(rows);
    const QString file = path(QStringLiteral("cells.xlsx"));
    QString error;
    // The arguments are the target file, the title that names the sheet, the columns, the rows,
    // the total row count used for progress, an empty progress callback, and where the error text
    // goes.
    QCOMPARE(GridExport::write(file, QStringLiteral("F0001 房源跟进记录"), followUpColumns(), source.get(), rows.size(), {},
                               &error),
             GridExport::Outcome::Written);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const XlsxSheet sheet = readXlsx(file);
    QVERIFY2(sheet.ok, qPrintable(sheet.error));
    QCOMPARE(sheet.name, QStringLiteral("F0001 房源跟进记录"));
    QCOMPARE(sheet.lastRow, 5);
    // For cells that must not exist, the failure message prints whatever value was found there.
    if (type.isEmpty()) {
        QVERIFY2(!sheet.has(ref), qPrintable(sheet.cell(ref).value));
        return;
    }
    QVERIFY(sheet.has(ref));
    const auto cell = sheet.cell(ref);
    QCOMPARE(cell.type, type);
    QCOMPARE(cell.value, value);
    QCOMPARE(cell.format, format);
    // No cell in this grid may carry a formula, not even the text "=1+1".
    QVERIFY(!cell.formula);
}

void TestGridExport::sheetNames_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");

    QTest::newRow("legal title as it is") << "房源资料" << "房源资料";
    QTest::newRow("house code with a slash") << "A/12 房源跟进记录" << "A_12 房源跟进记录";
    QTest::newRow("every refused character")
        << "a\\b?c*d[e]f:g/h" << "a_b_c_d_e_f_g_h";
    // The title has 36 characters, and the name keeps only the first 31.
    QTest::newRow("at most 31 characters")
        << "房源客户匹配记录统计列表房源客户匹配记录统计列表房源客户匹配记录统计列表" << "房源客户匹配记录统计列表房源客户匹配记录统计列表房源客户匹配记";
    // An empty title and a title of only blanks both fall back to "Sheet1".
    QTest::newRow("empty title") << "" << "Sheet1";
    QTest::newRow("blank title") << "   " << "Sheet1";
    QTest::newRow("quotes at the ends") << "'F01'" << "_F01_";
    // Thirty x's, then a four-byte UTF-8 character, then y. The name keeps 31 characters with the
    // wide character whole and drops the y. Cutting by UTF-16 units would instead split that
    // character's surrogate pair.
    QTest::newRow("character outside the basic plane not cut")
        << (QString(30, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x8F\xA0") + QStringLiteral("y"))
        << (QString(30, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x8F\xA0"));
}

void TestGridExport::sheetNames()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    QCOMPARE(GridExport::sheetName(title), name);
}

void TestGridExport::illegalTitleStillNamesTheSheet()
{
    // The title of a house whose code has a slash and brackets; the
    // spreadsheet refuses it as it stands.
    const QString file = path(QStringLiteral("illegal.xlsx"));
    // A single short row. Only the sheet name changes, and cell A2 keeps the slash.
    auto rows = followUpRows({{QStringLiteral("A/12"), QString(), 1, QVariant(), QVariant()}});
    QString error;
    QCOMPARE(GridExport::write(file, QStringLiteral("A/12[东]:房源跟进记录*?"), followUpColumns(), rows.get(), 1, {}, &error),
             GridExport::Outcome::Written);
    const XlsxSheet sheet = readXlsx(file);
    QVERIFY2(sheet.ok, qPrintable(sheet.error));
    // Each of / [ ] : * and ? in the title becomes an underscore: "A/12[东]:" gives "A_12_东__", and
    // the trailing "*?" gives "__".
    QCOMPARE(sheet.name, QStringLiteral("A_12_东__房源跟进记录__"));
    QCOMPARE(sheet.cell(QStringLiteral("A2")).value, QStringLiteral("A/12"));
}

void TestGridExport::numberFormats_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("excel");

    // An empty display format, or one of only blanks, means text, which is "@" in the workbook.
    QTest::newRow("none is text") << "" << "@";
    QTest::newRow("blank is text") << "  " << "@";
    QTest::newRow("two decimals") << "0.00" << "0.00";
    QTest::newRow("thousands") << "#,##0.00" << "#,##0.00";
    // A leading comma is shorthand for grouping, so ",0.00" becomes "#,##0.00".
    QTest::newRow("thousands, short") << ",0.00" << "#,##0.00";
    QTest::newRow("optional decimals") << "0.##" << "0.##";
    // Literal characters such as the currency sign and units are quoted, so the spreadsheet does
    // not read them as format codes.
    QTest::newRow("currency literal") << "￥,0.00" << "\"￥\"#,##0.00";
    QTest::newRow("unit after") << "0.0平米" << "0.0\"平米\"";
    QTest::newRow("date") << "yyyy-mm-dd" << "yyyy-mm-dd";
    QTest::newRow("date upper case") << "yyyy-MM-dd" << "yyyy-mm-dd";
    // "MM" in the display format becomes "mm", and "nn" for minutes also becomes "mm" in the
    // workbook.
    QTest::newRow("minutes") << "yyyy-mm-dd hh:nn:ss" << "yyyy-mm-dd hh:mm:ss";
    QTest::newRow("chinese date") << "yyyy年mm月dd日" << "yyyy\"年\"mm\"月\"dd\"日\"";
}

void TestGridExport::numberFormats()
{
    QFETCH(QString, display);
    QFETCH(QString, excel);
    QCOMPARE(GridExport::numberFormat(display), excel);
}

void TestGridExport::noRowsWritesTheTitlesAlone_data()
{
    QTest::addColumn<bool>("openList");
    QTest::newRow("empty result") << true;
    QTest::newRow("list never opened") << false;
}

// Both rows must end with the title row alone. In the first the dataset is open but empty; in the
// second no dataset is passed at all and the total is 0.
void TestGridExport::noRowsWritesTheTitlesAlone()
{
    QFETCH(bool, openList);
    auto rows = followUpRows({});
    const QString file = path(QStringLiteral("empty.xlsx"));
    QString error;
    QList<qint64> seen;
    // The progress callback records every (done, total) pair it is given.
    QCOMPARE(GridExport::write(file, QStringLiteral("房源资料"), followUpColumns(), openList ? rows.get() : nullptr, 0,
                               [&](qint64 done, qint64 total) {
                                   seen << done << total;
                                   return true;
                               },
                               &error),
             GridExport::Outcome::Written);
    const XlsxSheet sheet = readXlsx(file);
    QVERIFY2(sheet.ok, qPrintable(sheet.error));
    QCOMPARE(sheet.lastRow, 1);
    // B1 is missing because the phone column is hidden.
    QCOMPARE(sheet.cells.keys(), (QStringList{"A1", "C1", "D1", "E1"}));
    // With no rows, progress is reported exactly once, as 0 of 0.
    QCOMPARE(seen, (QList<qint64>{0, 0}));
}

void TestGridExport::cancelledOrFailedLeavesTheOldFile_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("cancelled half-way") << true;
    QTest::newRow("rows fail half-way") << false;
}

// Puts an older file under the target name, then stops the export half-way, either by refusing
// progress or through FailingRows. Either way the folder must still hold only the older file with
// its old bytes.
void TestGridExport::cancelledOrFailedLeavesTheOldFile()
{
    QFETCH(bool, cancel);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("房源资料.xlsx"));
    QVERIFY(QuellonTest::writeFile(file, "an older export"));

    constexpr int Rows = 2000;
    QList<QVariantList> many;
    for (int i = 0; i < Rows; ++i)
        many << QVariantList{QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))};
    std::unique_ptr<ReportDataset> rows;
    if (cancel)
        rows = followUpRows(many);
    else
        rows = std::make_unique<FailingRows>(Rows / 2);

    QString error;
    qint64 reached = 0;
    // When cancelling, the callback returns false once done reaches 1000 of 2000. When failing, it
    // never refuses, so the stop comes from the dataset.
    const auto outcome = GridExport::write(file, QStringLiteral("房源资料"), followUpColumns(), rows.get(), Rows,
                                           [&](qint64 done, qint64) {
                                               reached = done;
                                               return !cancel || done < Rows / 2;
                                           },
                                           &error);
    if (cancel) {
        QCOMPARE(outcome, GridExport::Outcome::Cancelled);
        // Progress may be reported in steps, so the last done seen is only known to lie between
        // 1000 and 1999.
        QVERIFY(reached >= Rows / 2 && reached < Rows);
    } else {
        QCOMPARE(outcome, GridExport::Outcome::Failed);
        // The error must name the target file and carry the text FailingRows put in errorText.
        QVERIFY2(error.contains(QStringLiteral("房源资料.xlsx")) && error.contains(QStringLiteral("读取报表数据失败")),
                 qPrintable(error));
    }
    // An older file with its old bytes, and nothing else in the folder, shows the workbook was
    // never moved over it.
    QCOMPARE(filesIn(folder.path()), QStringList{QStringLiteral("房源资料.xlsx")});
    QFile old(file);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("an older export"));
}

void TestGridExport::unwritableFolderIsNamed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("targetIsFolder");
    // Fails before a row is read.
    QTest::newRow("missing folder") << "没有的文件夹/导出.xlsx" << false;
    // Fails only when the finished workbook is moved into place.
    QTest::newRow("a folder holds the name") << "导出.xlsx" << true;
}

void TestGridExport::unwritableFolderIsNamed()
{
    QFETCH(QString, name);
    QFETCH(bool, targetIsFolder);
    QTemporaryDir folder;
    const QString file = folder.filePath(name);
    // A folder is made under the export's file name, so only the final move into place can fail.
    if (targetIsFolder)
        QVERIFY(QDir().mkpath(file));
    auto rows = followUpRows({{QStringLiteral("1")}});
    QString error;
    QCOMPARE(GridExport::write(file, QStringLiteral("房源资料"), followUpColumns(), rows.get(), 1, {}, &error),
             GridExport::Outcome::Failed);
    QVERIFY2(error.startsWith(QStringLiteral("无法导出到文件")) && error.contains(QStringLiteral("导出.xlsx")),
             qPrintable(error));
    // In the second row the name is still a folder. In the first row the folder that would hold
    // the file does not exist.
    QCOMPARE(QFileInfo(file).isFile(), false);
    // No part of the workbook is left behind.
    QCOMPARE(filesIn(folder.path()), QStringList());
}

// Exports the house list as the operator 张三 sees it, with masking on. The phone of his own house
// is expected in clear, and the phone of 李四's house is expected as ColumnMasking::mask(). A
// datetime cell keeps its time of day as a fraction of a day.
void TestGridExport::maskedOperatorExportsWhatHisGridShows()
{
    FixtureDatabase fixture;
    QVERIFY(fixture.isValid());
    Database &db = fixture.dm();
    const QString house = QStringLiteral("House");
    QVERIFY(insertRow(db, house, {{"F_mainID", 1}, {"F_code", "000101"}, {"F_EmpName", "张三"}, {"F_LXphone", "1111"},
                                  {"F_editDate", QDateTime(QDate(2024, 5, 6), QTime(9, 30))}}));
    QVERIFY(insertRow(db, house, {{"F_mainID", 2}, {"F_code", "000102"}, {"F_EmpName", "李四"}, {"F_LXphone", "2222"},
                                  {"F_editDate", QDateTime(QDate(1900, 8, 14), QTime(0, 0))}}));

    LoginSession session;
    session.operatorName = QStringLiteral("张三");
    session.scope = LoginSession::AllRecords;
    // Masking is switched on both in the session used by the query and in the ColumnMasking given
    // to the model.
    session.masked = true;
    GridModel model(db);
    const GridColumns columns{column(QStringLiteral("F_code"), QStringLiteral("编号")),
                              column(QStringLiteral("F_LXphone"), QStringLiteral("联系电话")),
                              column(QStringLiteral("F_editDate"), QStringLiteral("修改日期"), QStringLiteral("yyyy-mm-dd")),
                              column(QStringLiteral("F_EmpName"), QStringLiteral("业务员"))};
    model.setColumns(columns);
    ColumnMasking masking;
    masking.enabled = true;
    masking.operatorName = session.operatorName;
    // The test expects these fields to include F_LXphone, since B3 must come out masked.
    masking.maskedFields = HouseListQuery::maskedFields();
    model.setMasking(masking);
    GridQuery query = HouseListQuery::query({}, session, db.dialect());
    query.setSort(GridQuery::parseSort(QStringLiteral("f_code ASC")));
    QVERIFY(model.setQuery(query));
    QCOMPARE(model.rowCount(), 2);

    // Read on a worker, as the export window does.
    auto rows = std::make_unique<ListDataset>(QStringLiteral("export"), db, model, -1);
    // The dataset reads the rows through the same model, so it gets what the grid shows, masking
    // included.
    const QString file = path(QStringLiteral("masked.xlsx"));
    GridExport::Outcome outcome = GridExport::Outcome::Failed;
    QString error;
    // Both the writing and the destruction of the dataset happen inside the worker thread. outcome
    // and error are captured by reference.
    QThread *worker = QThread::create([&] {
        outcome = GridExport::write(file, QStringLiteral("房源资料"), model.columns(), rows.get(), 2, {}, &error);
        rows.reset();
    });
    worker->start();
    // The thread is joined before outcome and error are read.
    worker->wait();
    delete worker;
    QCOMPARE(outcome, GridExport::Outcome::Written);

    const XlsxSheet sheet = readXlsx(file);
    QVERIFY2(sheet.ok, qPrintable(sheet.error));
    QCOMPARE(sheet.cell(QStringLiteral("A2")).value, QStringLiteral("000101"));
    QCOMPARE(sheet.cell(QStringLiteral("B2")).value, QStringLiteral("1111"));
    QCOMPARE(sheet.cell(QStringLiteral("B3")).value, ColumnMasking::mask());
    QCOMPARE(sheet.cell(QStringLiteral("C2")).value.toDouble(),
             serial(QDate(2024, 5, 6)).toDouble() + 9.5 / 24);
    QVERIFY(!sheet.has(QStringLiteral("C3"))); // the unset date, as either engine stores it
    QCOMPARE(sheet.cell(QStringLiteral("D3")).value, QStringLiteral("李四"));
}

void TestGridExport::numbersAndEmptyCellsAsTheGridShowsThem_data()
{
    QTest::addColumn<QString>("ref");
    QTest::addColumn<QString>("shown");  // in the grid
    QTest::addColumn<QString>("type");   // in the sheet; "" for no cell
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("format");

    const QString text = QStringLiteral("inlineStr");
    const QString money = QStringLiteral("\"￥\"#,##0.00");
    // Columns: A 编号, B 建筑面积, C 租价 (￥,0.00), D 售价, E 数值项一,
    // F 录入日期 (no format), G 联系电话. Rows 2 to 4: houses 000101 to 000103.
    QTest::newRow("area typed as a number") << "B2" << "89.5" << "n" << "89.5" << "General";
    // Columns A to G come from exportHouseList; rows 2, 3 and 4 are houses 000101, 000102 and
    // 000103. A rent or price of 0 is expected to show empty in the grid and to leave no cell. A
    // zero in 数值项一 is expected to be a number cell.
    QTest::newRow("area with blanks around") << "B4" << " 120 " << "n" << "120" << "General";
    QTest::newRow("area in words stays text") << "B3" << "约90" << text << "约90" << "@";
    QTest::newRow("rent never set") << "C2" << "" << "" << "" << "";
    QTest::newRow("rent with the column's format") << "C3" << "￥3,500.00" << "n" << "3500" << money;
    QTest::newRow("rent NULL") << "C4" << "" << "" << "" << "";
    QTest::newRow("price without a format") << "D2" << "120.5" << "n" << "120.5" << "General";
    QTest::newRow("price never set") << "D3" << "" << "" << "" << "";
    QTest::newRow("number field without a format") << "E3" << "12" << "n" << "12" << "General";
    QTest::newRow("number field zero is no money") << "E4" << "0" << "n" << "0" << "General";
    QTest::newRow("number field NULL") << "E2" << "" << "" << "" << "";
    // A datetime column with no format of its own is expected to get "yyyy-mm-dd". Its value
    // 45418.3958333333 is 2024-05-06 at 09:30.
    QTest::newRow("date without a format") << "F2" << "2024-05-06" << "n" << "45418.3958333333" << "yyyy-mm-dd";
    QTest::newRow("unset date") << "F3" << "" << "" << "" << "";
    QTest::newRow("digits of a code stay text") << "A2" << "000101" << text << "000101" << "@";
    QTest::newRow("digits of a telephone stay text") << "G2" << "13800000000" << text << "13800000000" << "@";
    QTest::newRow("empty text") << "G3" << "" << "" << "" << "";
}

bool TestGridExport::exportHouseList()
{
    // The house list is exported once. Later data rows only read the result.
    if (m_listExport)
        return true;
    // The database lives only within this call. What the grid showed and the workbook read back
    // are copied into m_listExport before it ends.
    FixtureDatabase fixture;
    if (!fixture.isValid())
        return false;
    Database &db = fixture.dm();
    const QString house = QStringLiteral("House");
    const QDateTime entered(QDate(2024, 5, 6), QTime(9, 30));
    const QDateTime unset(QDate(1900, 8, 14), QTime(0, 0));
    const bool inserted =
        insertRow(db, house, {{"F_mainID", 1}, {"F_code", "000101"}, {"F_jzMianji", "89.5"}, {"F_zuPrice", 0}, {"F_salePrice", 120.5},
                              {"F_editDate", entered}, {"F_LXphone", "13800000000"}, {"F_EmpName", "张三"}})
        && insertRow(db, house, {{"F_mainID", 2}, {"F_code", "000102"}, {"F_jzMianji", "约90"}, {"F_zuPrice", 3500}, {"F_salePrice", 0},
                                 {"F_SZ1", 12}, {"F_editDate", unset}, {"F_LXphone", ""}, {"F_EmpName", "张三"}})
        && insertRow(db, house, {{"F_mainID", 3}, {"F_code", "000103"}, {"F_jzMianji", " 120 "}, {"F_SZ1", 0},
                                 {"F_editDate", entered}, {"F_EmpName", "张三"}});
    if (!inserted)
        return false;

    LoginSession session;
    session.operatorName = QStringLiteral("admin");
    session.scope = LoginSession::AllRecords;
    GridModel model(db);
    model.setColumns({column(QStringLiteral("F_code"), QStringLiteral("编号")),
                      column(QStringLiteral("F_jzMianji"), QStringLiteral("建筑面积")),
                      column(QStringLiteral("F_zuPrice"), QStringLiteral("租价"), QStringLiteral("￥,0.00")),
                      column(QStringLiteral("F_salePrice"), QStringLiteral("售价")),
                      column(QStringLiteral("F_SZ1"), QStringLiteral("数值项一")),
                      column(QStringLiteral("F_editDate"), QStringLiteral("录入日期")),
                      column(QStringLiteral("F_LXphone"), QStringLiteral("联系电话"))});
    GridQuery query = HouseListQuery::query({}, session, db.dialect());
    query.setSort(GridQuery::parseSort(QStringLiteral("f_code ASC")));
    if (!model.setQuery(query) || model.rowCount() != 3)
        return false;
    ListExport done;
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int c = 0; c < model.columnCount(); ++c) {
            // Turns column number c into a letter, 0 to 'A' and 6 to 'G', which holds for up to 26
            // columns. Rows start at 2 because row 1 holds the titles.
            const QString ref = QChar(QLatin1Char('A').unicode() + c) + QString::number(row + 2);
            done.shown.insert(ref, model.data(model.index(row, c)).toString());
        }
    }
    // Reads through the model that was just filled, after its displayed text has been recorded
    // cell by cell.
    ListDataset rows(QStringLiteral("export"), db, model, -1);
    const QString file = path(QStringLiteral("houses.xlsx"));
    QString error;
    // A failure is logged, because the data rows only see a false return.
    if (GridExport::write(file, QStringLiteral("房源资料"), model.columns(), &rows, 3, {}, &error) != GridExport::Outcome::Written) {
        qWarning() << error;
        return false;
    }
    done.sheet = readXlsx(file);
    m_listExport = done;
    return true;
}

void TestGridExport::numbersAndEmptyCellsAsTheGridShowsThem()
{
    QFETCH(QString, ref);
    QFETCH(QString, shown);
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(QString, format);

    QVERIFY(exportHouseList());
    QCOMPARE(m_listExport->shown.value(ref), shown);
    const XlsxSheet &sheet = m_listExport->sheet;
    QVERIFY2(sheet.ok, qPrintable(sheet.error));
    if (type.isEmpty()) {
        QVERIFY2(!sheet.has(ref), qPrintable(sheet.cell(ref).value));
        return;
    }
    QVERIFY(sheet.has(ref));
    const auto cell = sheet.cell(ref);
    QCOMPARE(cell.type, type);
    if (type == QLatin1String("n"))
        QCOMPARE(cell.value.toDouble(), value.toDouble());
    else
        QCOMPARE(cell.value, value);
    QCOMPARE(cell.format, format);
}

void TestGridExport::formulaLikeTextStaysText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("csvField"); // as the report's CSV holds it

    // Each row pairs a field's text with the CSV field it must become. Text starting with =, +, -,
    // @, a tab or a carriage return gets an apostrophe in front. A field is quoted when it holds
    // the ";" delimiter, a quote or a carriage return, and quotes inside it are doubled.
    QTest::newRow("formula") << "=HYPERLINK(\"http://x\",\"看\")" << "\"'=HYPERLINK(\"\"http://x\"\",\"\"看\"\")\"";
    QTest::newRow("plus") << "+86 1380" << "'+86 1380";
    QTest::newRow("minus before text") << "-2+3" << "'-2+3";
    QTest::newRow("at sign") << "@SUM(A1)" << "'@SUM(A1)";
    QTest::newRow("tab first") << "\t=1+1" << "'\t=1+1";
    // The tab case is only prefixed, while the carriage-return case is prefixed and quoted.
    QTest::newRow("carriage return first") << "\r=1+1" << "\"'\r=1+1\"";
    QTest::newRow("with the delimiter") << "=A1;B1" << "\"'=A1;B1\"";
    // Texts that read as numbers, even with a sign or thousands grouping, are left as they are. An
    // "=" that is not the first character is left alone too.
    QTest::newRow("negative number stays a number") << "-3.5" << "-3.5";
    QTest::newRow("signed grouped number") << "+1,250.00" << "+1,250.00";
    QTest::newRow("sign inside") << "a=b" << "a=b";
    QTest::newRow("plain text") << "幸福路" << "幸福路";
}

void TestGridExport::formulaLikeTextStaysText()
{
    QFETCH(QString, text);
    QFETCH(QString, csvField);

    // The report's CSV: one line, the text between two plain fields.
    const ReportPage page = pageOf({{QRectF(0, 300, 300, 50), QStringLiteral("F0001")},
                                    {QRectF(400, 300, 300, 50), text},
                                    {QRectF(800, 300, 300, 50), QStringLiteral("完")}});
    const QString csv = path(QStringLiteral("formula.csv"));
    QString error;
    QVERIFY2(ReportTextExport::write(ReportTextExport::Format::Csv, 1, [&](int) { return page; }, csv, {}, &error),
             qPrintable(error));
    QFile written(csv);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QString line = QString::fromUtf8(written.readAll());
    // One line: three fields separated by ";" and ended by CRLF.
    QCOMPARE(line, QStringLiteral("F0001;") + csvField + QStringLiteral(";完\r\n"));

    // The workbook holds it as text as it is: a text cell is never a formula.
    auto rows = followUpRows({{text, QString(), QVariant(), QVariant(), text}});
    const QString xlsx = path(QStringLiteral("formula.xlsx"));
    QCOMPARE(GridExport::write(xlsx, QStringLiteral("房源资料"), followUpColumns(), rows.get(), 1, {}, &error),
             GridExport::Outcome::Written);
    const XlsxSheet sheet = readXlsx(xlsx);
    QVERIFY2(sheet.ok, qPrintable(sheet.error));
    for (const QString &ref : {QStringLiteral("A2"), QStringLiteral("E2")}) {
        const auto cell = sheet.cell(ref);
        QVERIFY(!cell.formula);
        QCOMPARE(cell.type, QStringLiteral("inlineStr"));
        // The workbook stores a carriage return as _x000D_, which is turned back before comparing.
        // The text cell holds the text without any apostrophe.
        QCOMPARE(QString(cell.value).replace(QStringLiteral("_x000D_"), QStringLiteral("\r")), text);
    }
}

void TestGridExport::exportedFilesFollowTheUmask_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("before"); // the older file's mode; 0 for none
    QTest::addColumn<int>("after");

    for (const QString suffix : {QStringLiteral("xlsx"), QStringLiteral("csv")}) {
        // A new file is expected to get 0666 less the umask: 022 gives 0644 and 027 gives 0640. An
        // existing file keeps its own mode of 0664 even under umask 022.
        QTest::addRow("%s, new, umask 022", qPrintable(suffix)) << suffix << 022 << 0 << 0644;
        QTest::addRow("%s, new, umask 027", qPrintable(suffix)) << suffix << 027 << 0 << 0640;
        QTest::addRow("%s, over a file of 0664", qPrintable(suffix)) << suffix << 022 << 0664 << 0664;
    }
}

void TestGridExport::exportedFilesFollowTheUmask()
{
    QFETCH(QString, suffix);
    QFETCH(int, mask);
    QFETCH(int, before);
    QFETCH(int, after);

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("导出.") + suffix);
    if (before) {
        QVERIFY(QuellonTest::writeFile(file, "older"));
        QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(before)) == 0);
    }
    // The umask applies to the whole process. It is restored right after the write, before any
    // check can end the test and leave it changed.
    const mode_t saved = ::umask(mode_t(mask));
    QString error;
    bool written = false;
    if (suffix == QLatin1String("xlsx")) {
        auto rows = followUpRows({{QStringLiteral("000001")}});
        written = GridExport::write(file, QStringLiteral("房源资料"), followUpColumns(), rows.get(), 1, {}, &error)
                  == GridExport::Outcome::Written;
    } else {
        const ReportPage page = pageOf({{QRectF(0, 0, 300, 50), QStringLiteral("F0001")}});
        written = ReportTextExport::write(ReportTextExport::Format::Csv, 1, [&](int) { return page; }, file, {}, &error);
    }
    ::umask(saved);
    QVERIFY2(written, qPrintable(error));
    struct stat info{};
    QVERIFY(::stat(QFile::encodeName(file).constData(), &info) == 0);
    // Only the permission bits are compared; the file-type bits are masked off.
    QCOMPARE(int(info.st_mode & 0777), after);
}

void TestGridExport::reportLinesGroupTextsByTheirPlace()
{
    // Texts of one band row differ a little in their tops; the next row
    // starts a new line; columns in their order across. A blank cell keeps
    // its place; a blank box behind the titles and a line of blanks alone
    // (an empty condition text) are no cells.
    const ReportPage page = pageOf({{QRectF(800, 300, 300, 50), QStringLiteral("地址")},
                                    {QRectF(50, 298, 1200, 60), QString()},
                                    {QRectF(100, 305, 300, 50), QStringLiteral("编号")},
                                    {QRectF(100, 360, 300, 50), QStringLiteral("F0001")},
                                    {QRectF(800, 358, 300, 50), QStringLiteral("幸福路")},
                                    {QRectF(100, 420, 300, 50), QStringLiteral("F0002")},
                                    {QRectF(800, 420, 300, 50), QString()},
                                    {QRectF(100, 480, 300, 50), QString()},
                                    {QRectF(800, 480, 300, 50), QStringLiteral("中山路")},
                                    {QRectF(100, 600, 300, 50), QString()},
                                    {QRectF(800, 600, 300, 50), QString()},
                                    {QRectF(100, 100, 1000, 80), QStringLiteral("房源记录列表")},
                                    {QRectF(100, 190, 1000, 50), QString()}});
    // Each line is joined with "|", so an empty cell shows as an empty place between separators.
    QStringList shown;
    for (const QList<PageElement> &line : ReportTextExport::lines(page)) {
        QStringList texts;
        for (const PageElement &e : line)
            texts << e.text;
        shown << texts.join(QLatin1Char('|'));
    }
    // The title sits at top 100 and comes first, while the blank box under it is dropped. 编号 at
    // top 305 and 地址 at 300 share one line, ordered by x from 100 to 800. The wide blank box
    // behind them makes no cell. F0002 keeps its blank neighbour, and the line of blanks at 600 is
    // dropped.
    QCOMPARE(shown, (QStringList{"房源记录列表", "编号|地址", "F0001|幸福路", "F0002|", "|中山路"}));
}

void TestGridExport::reportTextFormats_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("expected"); // parts the file holds
    QTest::addColumn<QStringList>("absent");

    using F = ReportTextExport::Format;
    // CSV uses ";" as the delimiter and quotes the field that holds one. Quotes are doubled, and
    // "<a & b>" stays unescaped. The page-count mark becomes 2.
    QTest::newRow("csv delimiter and quoting")
        << int(F::Csv) << QStringList{"编号;地址\r\n", "F0001;\"幸福路;12号\"\r\n", "\"说\"\"好\"\"\";<a & b>\r\n", "第 1 页，共 2 页"}
        << QStringList{"\t"};
    // Characters of 2 mm: the second column at 80 mm starts at character 40,
    // a Chinese character taking two.
    QTest::newRow("plain text columns")
        << int(F::Text)
        << QStringList{QStringLiteral("编号") + QString(36, QLatin1Char(' ')) + QStringLiteral("地址\n"),
                       QStringLiteral("F0001") + QString(35, QLatin1Char(' ')) + QStringLiteral("幸福路;12号\n"),
                       QStringLiteral("\fF0002")}
        << QStringList{"\t"};
    // HTML escapes the text and places each box in millimetres: x 800 and y 300 become left 80.0mm
    // and top 30.0mm.
    QTest::newRow("html escapes")
        << int(F::Html) << QStringList{"&lt;a &amp; b&gt;", "<meta charset=\"utf-8\">", "left:80.0mm;top:30.0mm;", "共 2 页"}
        << QStringList{"<a & b>"};
    QTest::newRow("rtf scaled across, not down")
        << int(F::Rtf)
        << QStringList{"{\\rtf1", "\\tx737 ", "\\sb1701", "\\u32534?\\u21495?", "\\{x\\}", "\\page"}
        << QStringList{"编号"};
}

void TestGridExport::reportTextFormats()
{
    QFETCH(int, format);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);

    ReportPage first = pageOf({{QRectF(0, 300, 300, 50), QStringLiteral("编号")},
                               {QRectF(800, 300, 300, 50), QStringLiteral("地址")},
                               {QRectF(0, 400, 300, 50), QStringLiteral("F0001")},
                               {QRectF(800, 400, 300, 50), QStringLiteral("幸福路;12号")},
                               {QRectF(0, 500, 300, 50), QStringLiteral("说\"好\"")},
                               {QRectF(800, 500, 300, 50), QStringLiteral("<a & b>")},
                               {QRectF(100, 600, 300, 50), QStringLiteral("{x}")}});
    first.elements.last().rect.moveLeft(100);
    PageElement pages;
    pages.rect = QRectF(0, 2800, 600, 50);
    // PagesMark stands in the text for the total page count, which the write fills in as 2.
    pages.text = QStringLiteral("第 1 页，共 ") + PageElement::PagesMark + QStringLiteral(" 页");
    first.elements << pages;
    const ReportPage second = pageOf({{QRectF(0, 300, 300, 50), QStringLiteral("F0002")}});

    const auto kind = ReportTextExport::Format(format);
    const QString file = path(QStringLiteral("report.") + ReportTextExport::suffix(kind));
    QString error;
    // The callback hands out page 0 or page 1 by index. The 2 tells the writer how many pages
    // there are.
    QVERIFY2(ReportTextExport::write(kind, 2, [&](int page) { return page == 0 ? first : second; }, file, {}, &error),
             qPrintable(error));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    for (const QString &part : expected)
        QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" not in:\n") + text));
    for (const QString &part : absent)
        QVERIFY2(!text.contains(part), qPrintable(part + QStringLiteral(" in:\n") + text));
}

void TestGridExport::cancelledReportExportLeavesNoFile()
{
    const ReportPage page = pageOf({{QRectF(0, 0, 300, 50), QStringLiteral("F0001")}});
    const QString file = path(QStringLiteral("cancelled.csv"));
    QString error;
    // Progress is refused when done reaches 2 of 3 pages. The write must return false, name the
    // file in its error, and leave no file behind, since none existed before.
    QVERIFY(!ReportTextExport::write(ReportTextExport::Format::Csv, 3, [&](int) { return page; }, file,
                                     [](int done, int) { return done < 2; }, &error));
    QVERIFY(error.contains(QStringLiteral("cancelled.csv")));
    QVERIFY(!QFile::exists(file));
}

// The moc include is needed because TestGridExport declares Q_OBJECT inside this .cpp file.
QUELLON_GUILESS_TEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
