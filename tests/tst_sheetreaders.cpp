/*
 * Tests the readers the import streams spreadsheets through: the .xlsx, .xls and separated-text
 * readers; SheetReader::forFile, which picks one from a file's content; the shared helpers that
 * turn numbers, date serials, column indexes and number formats into text; SheetTable's limits;
 * and firstSheetWithRows. initTestCase writes the shared workbooks and text files into the
 * temporary folder m_dir, which lasts as long as the test object; other slots build their own
 * files from raw XML zipped with minizip, or patch .xls fixtures. A reading always goes open,
 * sheetNames, then readSheet with a callback that takes each SheetRow and returns false to stop.
 * The readSheet helper turns rows into "number:cell|cell" text so the expected results are plain
 * lists.
 */
#include "CsvSheetReader.h"
#include "SheetTable.h"
#include "SheetReader.h"
#include "XlsSheetReader.h"
#include "XlsxSheetReader.h"

#include "TestSupport.h"
#include "TestMain.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

#include <sys/resource.h>

using namespace Quellon;
using QuellonTest::writeFile;

// The readers the spreadsheet import streams a workbook's rows through: the
// same sheet saved as .xlsx, .xls and separated text must come out as the
// same rows of text.
class TestSheetReaders : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void numberText_data();
    void numberText();
    void serialDateText_data();
    void serialDateText();
    void columnLetters();
    void dateFormats_data();
    void dateFormats();

    void readsTheSameRows_data();
    void readsTheSameRows();
    void xlsxOfOtherWriters();
    void xlsFormulaResults_data();
    void xlsFormulaResults();
    void streamsALongSheet();
    void csvEncoding_data();
    void csvEncoding();
    void readerForFile_data();
    void readerForFile();
    void refusesWhatItCannotRead_data();
    void refusesWhatItCannotRead();
    void cancelStopsWithoutMessage_data();
    void cancelStopsWithoutMessage();
    void xlsxFormulaWithoutItsValueIsMarked();
    void hostileFilesAreRefused_data();
    void hostileFilesAreRefused();
    void firstSheetWithRows_data();
    void firstSheetWithRows();

private:
    // Files are named inside m_dir, so those written in initTestCase stay for every later slot.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Removed with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
};

namespace {

// A row as "number:cell|cell|…", so that a table lists them plainly.
QString rowText(const SheetRow &row)
{
    // Rows carry their own number, so a row the reader skips shows as a gap: HouseRows goes from 2
    // to 4.
    return QString::number(row.number) + QLatin1Char(':') + row.cells.join(QLatin1Char('|'));
}

// Filled one entry per callback call, in the order rows arrive.
struct Reading
{
    bool ok = false;
    QStringList rows;
    // The share of the file read when each row was delivered, expected between 0 and 1.
    QList<double> progress;
    QStringList problems; // "row:column letters:problem"
};

Reading readSheet(SheetReader &reader, const QString &sheet)
{
    Reading reading;
    // The callback always returns true, so the whole sheet is read; ok is what readSheet returned,
    // and a failing sheet still keeps the rows delivered before the failure.
    reading.ok = reader.readSheet(sheet, [&](const SheetRow &row) {
        reading.rows << rowText(row);
        reading.progress << row.progress;
        for (const SheetCellProblem &problem : row.problems)
            reading.problems << QStringLiteral("%1:%2:%3").arg(row.number).arg(sheetColumnLetters(problem.column),
                                                                            problem.problem);
        return true;
    });
    return reading;
}

// Row 3 holds only blank filled cells, or empty separators in the text form, and must give no row;
// cells after a row's last value are dropped, so row 4 ends at its fifth cell. Every date reads in
// ISO form whatever its display format.
const QStringList HouseRows = {
    QStringLiteral("1:编号|电话|面积|单价|登记日期|签约日期|看房时间"),
    QStringLiteral("2:F001|13800138000|12.5|0.3|2024-03-01|1999-12-31|2024-03-01 14:30:05"),
    QStringLiteral("4:F002||-3||朝南 三室两厅"),
};
// The line break inside the note cell is kept as part of the cell.
const QStringList CustomerRows = {
    QStringLiteral("1:姓名|备注"),
    QStringLiteral("2:张三|第一行\n第二行"),
};
// The same rows as text: row 3 has separators but no value.
const QByteArray HouseCsv = "编号,电话,面积,单价,登记日期,签约日期,看房时间\n"
                            "F001,13800138000,12.5,0.3,2024-03-01,1999-12-31,2024-03-01 14:30:05\n"
                            ",,,\n"
                            "F002,,-3,,朝南 三室两厅\n";

// QUELLON_FIXTURES_DIR is a string literal, joined with "/" at compile time.
QString fixture(const QString &name)
{
    return QStringLiteral(QUELLON_FIXTURES_DIR "/") + name;
}

// An empty array when the file cannot be opened.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The houses and customers of the .xls fixtures, as Excel 2007 writes them:
// texts shared, or inline when written with constant memory.
bool writeHouseWorkbook(const QString &path, bool constantMemory)
{
    // Zeroed, so constant_memory is the only option that differs between the two workbooks.
    lxw_workbook_options options = {};
    options.constant_memory = constantMemory;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book)
        return false;
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format *cjkDate = workbook_add_format(book);
    format_set_num_format(cjkDate, "yyyy\"年\"m\"月\"d\"日\"");
    lxw_format *stamp = workbook_add_format(book);
    format_set_num_format(stamp, "yyyy-mm-dd hh:mm:ss");
    // Row 3's cells get this style but no value.
    lxw_format *filled = workbook_add_format(book);
    format_set_bg_color(filled, LXW_COLOR_YELLOW);

    lxw_worksheet *houses = workbook_add_worksheet(book, "房源");
    const char *titles[] = {"编号", "电话", "面积", "单价", "登记日期", "签约日期", "看房时间"};
    for (int column = 0; column < 7; ++column)
        worksheet_write_string(houses, 0, lxw_col_t(column), titles[column], nullptr);
    worksheet_write_string(houses, 1, 0, "F001", nullptr);
    // A phone number stored as a number must come back in full, with no exponent.
    worksheet_write_number(houses, 1, 1, 13800138000.0, nullptr);
    worksheet_write_number(houses, 1, 2, 12.5, nullptr);
    // 0.1 + 0.2 is 0.30000000000000004 in binary floating point; the readers round to 15
    // significant digits and show 0.3.
    worksheet_write_number(houses, 1, 3, 0.1 + 0.2, nullptr);
    // Fields are year, month, day, hour, minute and second.
    lxw_datetime registered = {2024, 3, 1, 0, 0, 0};
    lxw_datetime signedOn = {1999, 12, 31, 0, 0, 0};
    lxw_datetime visit = {2024, 3, 1, 14, 30, 5};
    worksheet_write_datetime(houses, 1, 4, &registered, date);
    // The same kind of value under a custom format with quoted text must still read as a date.
    worksheet_write_datetime(houses, 1, 5, &signedOn, cjkDate);
    worksheet_write_datetime(houses, 1, 6, &visit, stamp);
    worksheet_write_blank(houses, 2, 0, filled);
    worksheet_write_blank(houses, 2, 3, filled);
    worksheet_write_string(houses, 3, 0, "F002", nullptr);
    worksheet_write_number(houses, 3, 2, -3, nullptr);
    worksheet_write_string(houses, 3, 4, "朝南 三室两厅", nullptr);

    lxw_worksheet *customers = workbook_add_worksheet(book, "客户 资料");
    worksheet_write_string(customers, 0, 0, "姓名", nullptr);
    worksheet_write_string(customers, 0, 1, "备注", nullptr);
    worksheet_write_string(customers, 1, 0, "张三", nullptr);
    worksheet_write_string(customers, 1, 1, "第一行\n第二行", nullptr);
    // Closing writes the file; any result other than LXW_NO_ERROR means it was not written.
    return workbook_close(book) == LXW_NO_ERROR;
}

bool writeZip(const QString &path, const std::map<QString, QByteArray> &entries)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    // std::map orders the entries by name. ok short-circuits, so after one entry fails none after
    // it are written.
    for (const auto &[name, bytes] : entries) {
        ok = ok
             && zipOpenNewFileInZip64(zip, name.toUtf8().constData(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                      Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0)
                    == ZIP_OK
             && zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())) == ZIP_OK
             && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose runs even when an entry failed, so the archive is always released.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

std::unique_ptr<SheetReader> readerOfKind(const QString &kind, const QString &path)
{
    // An empty or unknown kind leaves the choice to forFile, which decides from the content.
    if (kind == QLatin1String("xlsx"))
        return std::make_unique<XlsxSheetReader>();
    if (kind == QLatin1String("xls"))
        return std::make_unique<XlsSheetReader>();
    if (kind == QLatin1String("csv"))
        return std::make_unique<CsvSheetReader>();
    return SheetReader::forFile(path);
}

} // namespace

void TestSheetReaders::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(writeHouseWorkbook(path("shared.xlsx"), false));
    QVERIFY(writeHouseWorkbook(path("inline.xlsx"), true));
    // The shared-strings part's name is stored as plain bytes in the zip headers, so it is found
    // only in the workbook written without constant memory; the two files thus exercise both ways
    // of storing texts.
    QVERIFY(readFile(path("shared.xlsx")).contains("sharedStrings.xml"));
    QVERIFY(!readFile(path("inline.xlsx")).contains("sharedStrings.xml"));

    QStringEncoder gb18030("GB18030");
    // The GBK file below depends on this encoder being available.
    QVERIFY(gb18030.isValid());
    QVERIFY(writeFile(path("houses.csv"), HouseCsv));
    // A UTF-8 byte order mark before the same text.
    QVERIFY(writeFile(path("bom.csv"), "\xEF\xBB\xBF" + HouseCsv));
    QVERIFY(writeFile(path("gbk.csv"), gb18030.encode(QString::fromUtf8(HouseCsv))));
    // Semicolons as separators and CRLF line ends.
    QVERIFY(writeFile(path("semicolon.csv"), QByteArray(HouseCsv).replace(',', ';').replace("\n", "\r\n")));
    QVERIFY(writeFile(path("tabs.TXT"), QByteArray(HouseCsv).replace(',', '\t')));
    // The file's base name equals the second workbook sheet's name, since a text file's one sheet
    // takes its base name.
    QVERIFY(writeFile(path("客户 资料.csv"), "姓名,备注\r\n张三,\"第一行\n第二行\"\r\n"));
    // Quoted separators and quotes, an empty quoted field, a record spread
    // over two lines (the next one is still row 3), no final line break.
    QVERIFY(writeFile(path("quoted.csv"), "\"a,b\",\"say \"\"hi\"\"\",x\r\n"
                                          "\"\",,\"two\r\nlines\"\r\n"
                                          "\"tail\"  ,end"));
}

// The rows fix the number text: at most 15 significant digits, never an exponent, no trailing
// zeros and no sign on zero. Traced: 12345678901234567890 rounds to 123456789012346 in its first
// 15 digits and the rest are filled with zeros; 2/3 rounds up at the fifteenth digit.
void TestSheetReaders::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("phone number") << 13800138000.0 << "13800138000";
    QTest::newRow("half") << 12.5 << "12.5";
    QTest::newRow("binary noise") << 0.1 + 0.2 << "0.3";
    QTest::newRow("negative whole") << -3.0 << "-3";
    QTest::newRow("negative fraction") << -0.25 << "-0.25";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("1e15 in full") << 1e15 << "1000000000000000";
    QTest::newRow("beyond 1e15") << 12345678901234567890.0 << "12345678901234600000";
    QTest::newRow("a third") << 1.0 / 3 << "0.333333333333333";
    QTest::newRow("two thirds rounds") << 2.0 / 3 << "0.666666666666667";
    QTest::newRow("small, no exponent") << 0.000123 << "0.000123";
    QTest::newRow("money") << 1234567.89 << "1234567.89";
    QTest::newRow("trailing zeros") << 100.10 << "100.1";
}

void TestSheetReaders::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(sheetNumberText(value), text);
}

// In the 1900 system serial 1 is 1900-01-01 and the phantom 29 February is serial 60, so 61 is 1
// March. The 1904 system starts at 0, so 2024-03-01 is 45352 in one and 43890 in the other, 1462
// apart. The fraction is the time: 0.604224537 × 86400 ≈ 52205 seconds, which is 14:30:05. Serials
// outside 1900-01-01 to 9999-12-31 give empty text.
void TestSheetReaders::serialDateText_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<bool>("dates1904");
    QTest::addColumn<QString>("text");
    QTest::newRow("first day") << 1.0 << false << "1900-01-01";
    QTest::newRow("before the phantom day") << 59.0 << false << "1900-02-28";
    QTest::newRow("phantom day") << 60.0 << false << "1900-02-29";
    QTest::newRow("after the phantom day") << 61.0 << false << "1900-03-01";
    QTest::newRow("today's kind") << 45352.0 << false << "2024-03-01";
    QTest::newRow("with time") << 45352.604224537 << false << "2024-03-01 14:30:05";
    // 0.999999 of a day is 86399.91 seconds, which rounds to the next midnight, so the date moves
    // on a day and no time is shown.
    QTest::newRow("a second to midnight rounds up") << 45352.999999 << false << "2024-03-02";
    // Below 1 there is no date part, so only the time appears.
    QTest::newRow("time only") << 0.75 << false << "18:00:00";
    QTest::newRow("last day") << 2958465.0 << false << "9999-12-31";
    QTest::newRow("1904 day zero") << 0.0 << true << "1904-01-01";
    QTest::newRow("1904 system") << 43890.0 << true << "2024-03-01";
    QTest::newRow("1904 with time") << 43890.5 << true << "2024-03-01 12:00:00";
    QTest::newRow("negative") << -1.0 << false << "";
    QTest::newRow("absurd") << 2958466.0 << false << "";
    QTest::newRow("absurd 1904") << 1e12 << true << "";
}

void TestSheetReaders::serialDateText()
{
    QFETCH(double, serial);
    QFETCH(bool, dates1904);
    QFETCH(QString, text);
    QCOMPARE(sheetSerialDateText(serial, dates1904), text);
}

void TestSheetReaders::columnLetters()
{
    // Letters count in base 26 with no zero digit: 25 is Z and 26 is AA; 701 = 26 + 26 × 26 − 1 is
    // ZZ, the last with two letters; 16383 is XFD, a sheet's last column.
    const std::pair<int, const char *> columns[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
    for (const auto &[column, letters] : columns)
        QCOMPARE(sheetColumnLetters(column), QString::fromLatin1(letters));
}

// Built-in ids with no code are judged by id; a custom code is a date when date or time letters
// appear outside quotes, brackets and backslash escapes, so quoted units, colour brackets and
// "0\\d" stay numbers. A bracketed locale prefix does not hide the date letters after it, and the
// last row shows that a custom code decides even over a built-in date id.
void TestSheetReaders::dateFormats_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("isDate");
    QTest::newRow("built-in date") << 14 << "" << true;
    QTest::newRow("built-in time") << 21 << "" << true;
    QTest::newRow("built-in CJK date") << 31 << "" << true;
    QTest::newRow("built-in CJK month and day") << 58 << "" << true;
    QTest::newRow("built-in number") << 2 << "" << false;
    QTest::newRow("built-in text") << 49 << "" << false;
    QTest::newRow("custom date") << 164 << "yyyy-mm-dd" << true;
    QTest::newRow("custom CJK date") << 165 << "yyyy\"年\"m\"月\"d\"日\"" << true;
    QTest::newRow("custom time") << 166 << "[h]:mm:ss" << true;
    QTest::newRow("locale prefix") << 167 << "[$-804]yyyy/m/d" << true;
    QTest::newRow("letters in quotes") << 168 << "0.00\" m²\"" << false;
    QTest::newRow("letters in brackets") << 169 << "[Red]0.00;[Blue]-0.00" << false;
    QTest::newRow("escaped letter") << 170 << "0\\d" << false;
    QTest::newRow("currency") << 171 << "[$¥-804]#,##0.00" << false;
    QTest::newRow("General") << 172 << "General" << false;
    QTest::newRow("custom code over a built-in id") << 14 << "0.00" << false;
}

void TestSheetReaders::dateFormats()
{
    QFETCH(int, id);
    QFETCH(QString, code);
    QFETCH(bool, isDate);
    QCOMPARE(sheetIsDateFormat(id, code), isDate);
}

void TestSheetReaders::readsTheSameRows_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("sheets");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("rows");
    // A text file has one sheet named after its base name, as the rows for houses.csv and bom.csv
    // show.
    const QStringList book = {QStringLiteral("房源"), QStringLiteral("客户 资料")};
    QTest::newRow("xlsx, shared strings") << path("shared.xlsx") << book << book[0] << HouseRows;
    QTest::newRow("xlsx, inline strings") << path("inline.xlsx") << book << book[0] << HouseRows;
    QTest::newRow("xlsx, second sheet") << path("shared.xlsx") << book << book[1] << CustomerRows;
    QTest::newRow("xls") << fixture("sheets.xls") << book << book[0] << HouseRows;
    // The same sheets saved in the 1904 date system must read the same dates.
    QTest::newRow("xls, 1904 dates") << fixture("sheets1904.xls") << book << book[0] << HouseRows;
    QTest::newRow("xls, second sheet") << fixture("sheets.xls") << book << book[1] << CustomerRows;
    const QStringList houses = {QStringLiteral("houses")};
    QTest::newRow("csv, UTF-8") << path("houses.csv") << houses << houses[0] << HouseRows;
    QTest::newRow("csv, UTF-8 with BOM") << path("bom.csv") << QStringList{"bom"} << "bom" << HouseRows;
    QTest::newRow("csv, GBK") << path("gbk.csv") << QStringList{"gbk"} << "gbk" << HouseRows;
    QTest::newRow("csv, semicolons and CRLF") << path("semicolon.csv") << QStringList{"semicolon"} << "semicolon"
                                              << HouseRows;
    QTest::newRow("txt, tabs") << path("tabs.TXT") << QStringList{"tabs"} << "tabs" << HouseRows;
    QTest::newRow("csv, line break in quotes") << path("客户 资料.csv") << QStringList{book[1]} << book[1] << CustomerRows;
    // Traced: the quoted comma and doubled quotes stay in the first cell, the empty quoted field
    // and the empty field become empty cells, the CRLF inside quotes stays in the cell, and the
    // spaces after the closing quote of "tail" are kept.
    QTest::newRow("csv, quotes") << path("quoted.csv") << QStringList{"quoted"} << "quoted"
                                 << QStringList{"1:a,b|say \"hi\"|x", "2:||two\r\nlines", "3:tail  |end"};
}

void TestSheetReaders::readsTheSameRows()
{
    QFETCH(QString, file);
    QFETCH(QStringList, sheets);
    QFETCH(QString, sheet);
    QFETCH(QStringList, rows);
    // forFile chooses the reader, as the import does.
    const auto reader = SheetReader::forFile(file);
    QVERIFY(reader);
    QVERIFY2(reader->open(file), qPrintable(reader->errorMessage()));
    QCOMPARE(reader->sheetNames(), sheets);
    const Reading reading = readSheet(*reader, sheet);
    QVERIFY2(reading.ok, qPrintable(reader->errorMessage()));
    QCOMPARE(reading.rows, rows);
    // The last progress must be positive and no more than 1.
    QVERIFY(reading.progress.constLast() > 0);
    QVERIFY(reading.progress.constLast() <= 1);
}

// What libxlsxwriter never writes but other programs do: the 1904 date
// system, rich and phonetic text, formula results, booleans and errors,
// rows and cells without a reference, an absolute sheet target, prefixed
// element names, custom number formats; and a sheet cut short.
void TestSheetReaders::xlsxOfOtherWriters()
{
    // The spreadsheet namespace, used by every part here except the relationships and the prefixed
    // sheet.
    const QByteArray main = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    // A cell's s picks a cellXfs entry and so a numFmtId: 1 is built-in date 14, 2 the custom
    // quoted date 164, 3 and 4 number formats with quoted units or a colour, 5 built-in 58 and 6
    // date-time 22. Under the 1904 system A2's 0 reads as 1904-01-01, and E2's 43890.5 reads with
    // its noon time.
    const std::map<QString, QByteArray> entries = {
        {"xl/workbook.xml",
         "<workbook " + main + " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<workbookPr date1904=\"1\"/><sheets><sheet name=\"数据\" sheetId=\"1\" r:id=\"rId1\"/>"
         "<sheet name=\"坏表\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"worksheet\" Target=\"/xl/worksheets/data.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"worksheet\" Target=\"worksheets/broken.xml\"/></Relationships>"},
        {"xl/sharedStrings.xml",
         "<sst " + main + "><si><t>纯文本</t></si>"
         "<si><r><t>富</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">文本 </t></r>"
         "<rPh sb=\"0\" eb=\"1\"><t>フ</t></rPh><phoneticPr fontId=\"1\"/></si></sst>"},
        {"xl/styles.xml",
         "<styleSheet " + main + "><numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
         "<numFmt numFmtId=\"165\" formatCode=\"0.00&quot; m²&quot;\"/><numFmt numFmtId=\"166\" formatCode=\"[Red]0.00\"/></numFmts>"
         "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
         "<cellXfs count=\"7\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
         "<xf numFmtId=\"166\"/><xf numFmtId=\"58\"/><xf numFmtId=\"22\"/></cellXfs></styleSheet>"},
        {"xl/worksheets/data.xml",
         "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
         "<x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"B1\" t=\"s\"><x:v>1</x:v></x:c>"
         "<x:c r=\"C1\" t=\"inlineStr\"><x:is><x:r><x:t>内</x:t></x:r><x:r><x:t>联</x:t></x:r><x:rPh><x:t>ナ</x:t></x:rPh></x:is></x:c></x:row>"
         "<x:row r=\"2\"><x:c r=\"A2\" s=\"1\"><x:v>0</x:v></x:c><x:c r=\"B2\" s=\"2\"><x:v>43890</x:v></x:c>"
         "<x:c r=\"C2\" s=\"3\"><x:v>95.5</x:v></x:c><x:c r=\"D2\" s=\"4\"><x:v>-2</x:v></x:c>"
         "<x:c r=\"E2\" s=\"5\"><x:v>43890.5</x:v></x:c><x:c r=\"F2\" s=\"6\"><x:v>43890.604224537037</x:v></x:c></x:row>"
         "<x:row><x:c t=\"b\"><x:v>1</x:v></x:c><x:c t=\"b\"><x:v>0</x:v></x:c><x:c t=\"e\"><x:v>#DIV/0!</x:v></x:c>"
         "<x:c t=\"str\"><x:f>A1&amp;\"x\"</x:f><x:v>纯文本x</x:v></x:c></x:row>"
         "<x:row r=\"5\"><x:c r=\"C5\"><x:v>7</x:v></x:c><x:c r=\"E5\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"F5\" s=\"1\"/></x:row>"
         "<x:row r=\"6\"><x:c r=\"A6\" s=\"2\"/><x:c r=\"B6\" t=\"inlineStr\"><x:is><x:t></x:t></x:is></x:c></x:row>"
         "<x:row><x:c><x:v>1</x:v></x:c><x:c/><x:c><x:v>3</x:v></x:c></x:row>"
         "</x:sheetData></x:worksheet>"},
        {"xl/worksheets/broken.xml",
         "<worksheet " + main + "><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>2</v>"},
    };
    const QString file = path("others.xlsx");
    QVERIFY(writeZip(file, entries));
    XlsxSheetReader reader;
    QVERIFY2(reader.open(file), qPrintable(reader.errorMessage()));
    QCOMPARE(reader.sheetNames(), (QStringList{"数据", "坏表"}));

    const Reading data = readSheet(reader, "数据");
    QVERIFY2(data.ok, qPrintable(reader.errorMessage()));
    // Row 3 has no r, so it follows row 2, and its cells without r fill A to D. Row 5 keeps empty
    // cells before its last value but drops the styled empty F5; row 6 holds no value and gives no
    // row; the last row, with no r, becomes 7, and its empty cell stays between values. The rich
    // string joins its runs, keeps the preserved space and drops the phonetic run.
    QCOMPARE(data.rows, (QStringList{
                            "1:纯文本|富文本 |内联",
                            "2:1904-01-01|2024-03-01|95.5|-2|2024-03-01 12:00:00|2024-03-01 14:30:05",
                            "3:TRUE|FALSE|#DIV/0!|纯文本x",
                            "5:||7||纯文本",
                            "7:1||3",
                        }));

    // The broken part stops mid row, so row 1 is delivered before the reading fails.
    const Reading broken = readSheet(reader, "坏表");
    QVERIFY(!broken.ok);
    QCOMPARE(broken.rows, QStringList{"1:1"});
    // The message names the sheet and the file in the platform's separators.
    QVERIFY2(reader.errorMessage().contains("坏表") && reader.errorMessage().contains(QDir::toNativeSeparators(file)),
             qPrintable(reader.errorMessage()));
    // Damage is not reported as protection.
    QVERIFY(!reader.isProtected());

    // A name not in sheetNames fails, and the message repeats it.
    QVERIFY(!reader.readSheet("没有的表", [](const SheetRow &) { return true; }));
    QVERIFY(reader.errorMessage().contains("没有的表"));
}

// FreeXL skips formulas: their results come from the records themselves,
// the texts from the STRING record after each (one long enough to go on in
// CONTINUE records, one after a shared formula's record), a number in a
// date format as a date; a text result whose STRING record is missing marks
// its cell instead of leaving it blank.
void TestSheetReaders::xlsFormulaResults_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("problems");
    // Row 3's text result is 5000 characters long, so its STRING record needs CONTINUE records;
    // row 4's text formula has no STRING record, so its column E is left empty and carries a
    // problem.
    QTest::newRow("results of every kind")
        << "formulas.xls" << "公式"
        << QStringList{
               "1:编号|单价|面积|总价|名称|在售|均价|登记日期|备注",
               "2:F001|1246912.89012345|1|1246912.89012345|F001号房|TRUE|#DIV/0!|2024-03-01",
               "3:F001-2||2|||FALSE|#N/A||" + QString(5000, QChar(0x623f)),
               "4:F001-3|||||||2024-03-01 12:00:00",
           }
        << QStringList{"4:E:文件中没有保存公式的计算结果"};
    // Past the first sheet's records, and with no formula of its own.
    QTest::newRow("the sheet after it") << "formulas.xls" << "客户 资料" << CustomerRows << QStringList();
    // An older workbook whose texts are stored in GBK; row 3's formula in column D has no saved
    // result.
    QTest::newRow("Excel 95, texts in GBK")
        << "excel95.xls" << "公式"
        << QStringList{"1:名称|面积|日期|地址|在售", "2:东城|88.5|2024-03-01|东城区一号|TRUE", "3:西城|1246912.89012345||"}
        << QStringList{"3:D:文件中没有保存公式的计算结果"};
    // A workbook small enough for its stream to sit in the compound file's mini stream.
    QTest::newRow("a workbook in the mini stream") << "small.xls" << "表" << QStringList{"1:名称", "2:东城"} << QStringList();
}

void TestSheetReaders::xlsFormulaResults()
{
    QFETCH(QString, file);
    QFETCH(QString, sheet);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, problems);
    XlsSheetReader reader;
    QVERIFY2(reader.open(fixture(file)), qPrintable(reader.errorMessage()));
    const Reading reading = readSheet(reader, sheet);
    QVERIFY2(reading.ok, qPrintable(reader.errorMessage()));
    QCOMPARE(reading.rows, rows);
    QCOMPARE(reading.problems, problems);
    // For .xls the progress ends at exactly 1.0.
    QCOMPARE(reading.progress.constLast(), 1.0);
}

// A sheet longer than the readers' chunks: every row arrives, in order, with
// the share read growing to the whole.
void TestSheetReaders::streamsALongSheet()
{
    // Each CSV record's note holds a quoted comma and a line break, so every record takes two
    // lines.
    const int rows = 30000;
    const QString xlsx = path("long.xlsx");
    lxw_workbook_options options = {};
    options.constant_memory = true;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(xlsx).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "长表");
    QByteArray csv;
    for (int r = 0; r < rows; ++r) {
        const QByteArray name = "第" + QByteArray::number(r) + "套房";
        worksheet_write_string(sheet, lxw_row_t(r), 0, name.constData(), nullptr);
        worksheet_write_number(sheet, lxw_row_t(r), 1, r * 1.5, nullptr);
        // QByteArray::number(r * 1.5) gives the same text the reader makes of the stored number.
        csv += name + ',' + QByteArray::number(r * 1.5) + ",\"备注里有逗号,\n也有换行，让每一行长一些\"\n";
    }
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);
    QVERIFY(writeFile(path("long.csv"), csv));
    // 1 << 20 bytes is 1 MiB.
    QVERIFY(csv.size() > 1 << 20); // more than the reader's chunk

    for (const QString &file : {xlsx, path("long.csv")}) {
        const auto reader = SheetReader::forFile(file);
        QVERIFY(reader && reader->open(file));
        const Reading reading = readSheet(*reader, reader->sheetNames().constFirst());
        QVERIFY2(reading.ok, qPrintable(reader->errorMessage()));
        QCOMPARE(reading.rows.size(), rows);
        // Row numbers count records, not lines: zero-based r = 12345 is row 12346 in both files
        // though each CSV record spans two lines, and 12345 × 1.5 = 18517.5.
        QCOMPARE(reading.rows.at(12345).section(QLatin1Char('|'), 0, 1), QStringLiteral("12346:第12345套房|18517.5"));
        QVERIFY(std::is_sorted(reading.progress.cbegin(), reading.progress.cend()));
        // The first progress is under a half, so progress is reported while reading, not only at
        // the end.
        QVERIFY2(reading.progress.constFirst() < 0.5, qPrintable(QString::number(reading.progress.constFirst())));
        QCOMPARE(reading.progress.constLast(), 1.0);
    }
}

// Each row gives the bytes, the encoding asked for (empty to detect), the encoding the reader must
// report, and the last cell of the last row.
void TestSheetReaders::csvEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("lastCell");
    QStringEncoder gb18030("GB18030");
    const QByteArray gbk = gb18030.encode(QStringLiteral("朝南"));
    // 3-byte characters from an odd start, so that one straddles the
    // 1 MiB chunk the check reads in.
    const QByteArray longUtf8 = "xy" + QByteArray("房源\n").repeated(300000) + "朝南";
    QTest::newRow("UTF-8 across chunks") << longUtf8 << "" << "UTF-8" << "朝南";
    // Only the end tells GBK from UTF-8.
    QTest::newRow("GBK after a long ASCII start") << QByteArray("a\n").repeated(300000) + gbk << "" << "GB18030" << "朝南";
    QTest::newRow("asked for GBK") << gbk << "GB18030" << "GB18030" << "朝南";
    QStringDecoder asGbk("GB18030");
    // An encoding asked for wins over detection: UTF-8 bytes are decoded as GB18030, and the
    // expected cell is what that decoder makes of them.
    QTest::newRow("UTF-8 asked for GBK") << QByteArray("朝南") << "GB18030" << "GB18030"
                                         << QString(asGbk.decode(QByteArray("朝南")));
    QTest::newRow("UTF-16 from Excel's Unicode text")
        << QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(u"a\t朝南"), 8) << "" << "UTF-16LE"
        << "朝南";
}

void TestSheetReaders::csvEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, requested);
    QFETCH(QString, encoding);
    QFETCH(QString, lastCell);
    const QString file = path("encoding.csv");
    QVERIFY(writeFile(file, bytes));
    CsvSheetReader reader;
    reader.setEncoding(requested);
    QVERIFY2(reader.open(file), qPrintable(reader.errorMessage()));
    QCOMPARE(reader.encoding(), encoding);
    const Reading reading = readSheet(reader, "encoding");
    QVERIFY(reading.ok);
    // Drops the row number, then takes the text after the last separator.
    QCOMPARE(reading.rows.constLast().section(QLatin1Char(':'), 1).section(QLatin1Char('|'), -1), lastCell);
}

// forFile goes by content: workbook bytes win over any extension, and an encrypted .xlsx, stored
// as a compound file like .xls, goes to the .xls reader. Text is taken under .csv or .txt in
// either letter case but not under .xlsx, and an empty file gets no reader.
void TestSheetReaders::readerForFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("kind");
    const QByteArray xlsx = readFile(path("shared.xlsx"));
    const QByteArray xls = readFile(fixture("sheets.xls"));
    QTest::newRow("xlsx") << "a.xlsx" << xlsx << "xlsx";
    QTest::newRow("xlsx under another name") << "a.dat" << xlsx << "xlsx";
    QTest::newRow("xls") << "b.xls" << xls << "xls";
    QTest::newRow("xls named .csv") << "b.csv" << xls << "xls";
    QTest::newRow("encrypted xlsx") << "c.xlsx" << readFile(fixture("encrypted.xlsx")) << "xls";
    QTest::newRow("csv") << "d.csv" << HouseCsv << "csv";
    QTest::newRow("TXT") << "d.TXT" << HouseCsv << "csv";
    QTest::newRow("text named .xlsx") << "e.xlsx" << HouseCsv << "";
    QTest::newRow("empty .xls") << "f.xls" << QByteArray() << "";
}

void TestSheetReaders::readerForFile()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, kind);
    QVERIFY(writeFile(path(file), bytes));
    const auto reader = SheetReader::forFile(path(file));
    // "?" stands for a reader of some other class, which no row expects.
    const QString got = !reader                                            ? QString()
                        : dynamic_cast<XlsxSheetReader *>(reader.get()) ? QStringLiteral("xlsx")
                        : dynamic_cast<XlsSheetReader *>(reader.get())  ? QStringLiteral("xls")
                        : dynamic_cast<CsvSheetReader *>(reader.get())  ? QStringLiteral("csv")
                                                                         : QStringLiteral("?");
    QCOMPARE(got, kind);
}

void TestSheetReaders::refusesWhatItCannotRead_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reader"); // empty: the one forFile() picks
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("isProtected");
    // Most refusals share this message text.
    const QString notAWorkbook = QStringLiteral("不是有效的 Excel 工作簿");
    QVERIFY(writeFile(path("text.xlsx"), HouseCsv));
    QVERIFY(writeFile(path("empty.xlsx"), {}));
    QVERIFY(writeFile(path("empty.csv"), {}));
    QVERIFY(writeFile(path("text.xls"), HouseCsv));
    const QByteArray whole = readFile(path("shared.xlsx"));
    // Half of a valid workbook loses the zip's central directory at its end.
    QVERIFY(writeFile(path("truncated.xlsx"), whole.left(whole.size() / 2)));
    // A zip with no workbook part.
    QVERIFY(writeZip(path("letter.docx"), {{"word/document.xml", "<document/>"}, {"[Content_Types].xml", "<Types/>"}}));
    // A record two bytes long said to be 107: every record after it is
    // read out of step (FreeXL crashed on this very file).
    QByteArray outOfStep = readFile(fixture("small.xls"));
    // Exactly one match, so the replacement changes one record.
    QVERIFY(outOfStep.count(QByteArray("\x84\x00\x02\x00", 4)) == 1);
    outOfStep.replace(QByteArray("\x84\x00\x02\x00", 4), QByteArray("\x84\x00\x6b\x00", 4));
    QVERIFY(writeFile(path("out-of-step.xls"), outOfStep));
    // Names with CJK characters check that the message repeats non-ASCII paths.
    QFile::copy(fixture("protected.xls"), path("密码.xls"));
    QFile::copy(fixture("encrypted.xlsx"), path("加密.xlsx"));

    QTest::newRow("text named .xlsx") << path("text.xlsx") << "xlsx" << notAWorkbook << false;
    QTest::newRow("empty .xlsx") << path("empty.xlsx") << "xlsx" << notAWorkbook << false;
    QTest::newRow("truncated .xlsx") << path("truncated.xlsx") << "" << notAWorkbook << false;
    QTest::newRow("zip without a workbook") << path("letter.docx") << "" << notAWorkbook << false;
    QTest::newRow("text named .xls") << path("text.xls") << "xls" << notAWorkbook << false;
    QTest::newRow("xls, a record's length damaged") << path("out-of-step.xls") << "" << notAWorkbook << false;
    QTest::newRow("missing") << path("none.xlsx") << "xlsx" << "找不到文件" << false;
    QTest::newRow("empty .csv") << path("empty.csv") << "" << "是空的" << false;
    QTest::newRow("xls with a password") << path("密码.xls") << "" << "设有密码保护" << true;
    QTest::newRow("encrypted xlsx") << path("加密.xlsx") << "" << "设有密码保护" << true;
    QTest::newRow("encrypted xlsx, xlsx reader") << path("加密.xlsx") << "xlsx" << "设有密码保护" << true;
}

void TestSheetReaders::refusesWhatItCannotRead()
{
    QFETCH(QString, file);
    QFETCH(QString, reader);
    QFETCH(QString, message);
    QFETCH(bool, isProtected);
    // readerOfKind lets a row force a reader, testing each reader's own refusal rather than
    // forFile's choice.
    const auto sheets = readerOfKind(reader, file);
    QVERIFY(sheets);
    QVERIFY(!sheets->open(file));
    QVERIFY2(sheets->errorMessage().contains(message), qPrintable(sheets->errorMessage()));
    // Every refusal names the file in the platform's separators.
    QVERIFY2(sheets->errorMessage().contains(QDir::toNativeSeparators(file)), qPrintable(sheets->errorMessage()));
    QCOMPARE(sheets->isProtected(), isProtected);
    // A refused file leaves no sheet names.
    QVERIFY(sheets->sheetNames().isEmpty());
}

void TestSheetReaders::cancelStopsWithoutMessage_data()
{
    QTest::addColumn<QString>("file");
    // One file per reader kind.
    QTest::newRow("xlsx") << path("shared.xlsx");
    QTest::newRow("xls") << fixture("sheets.xls");
    QTest::newRow("csv") << path("houses.csv");
}

void TestSheetReaders::cancelStopsWithoutMessage()
{
    QFETCH(QString, file);
    const auto reader = SheetReader::forFile(file);
    QVERIFY(reader && reader->open(file));
    int calls = 0;
    // The callback returns true for the first row and false for the second, so reading stops after
    // two calls and readSheet returns false.
    QVERIFY(!reader->readSheet(reader->sheetNames().constFirst(), [&](const SheetRow &) { return ++calls < 2; }));
    QCOMPARE(calls, 2);
    // A cancel is not an error and leaves no message.
    QCOMPARE(reader->errorMessage(), QString());
    QVERIFY(!reader->isProtected());
    // The reader stays usable: the sheet reads again from its start.
    QCOMPARE(readSheet(*reader, reader->sheetNames().constFirst()).rows, HouseRows);
}

namespace {
// A workbook of one sheet: its rows' XML and, when given, its shared texts.
bool writeOneSheetWorkbook(const QString &path, const QByteArray &rows, const QByteArray &shared = {})
{
    const QByteArray main = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    std::map<QString, QByteArray> entries = {
        {"xl/workbook.xml",
         "<workbook " + main + " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<sheets><sheet name=\"表\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", "<worksheet " + main + "><sheetData>" + rows + "</sheetData></worksheet>"},
    };
    if (!shared.isEmpty())
        entries["xl/sharedStrings.xml"] = "<sst " + main + ">" + shared + "</sst>";
    return writeZip(path, entries);
}

// Where in an .xls file the record of a type starts whose body begins with
// the given bytes; -1 when there is none. The workbook stream of the
// fixtures lies in the file in one piece.
qsizetype xlsRecord(const QByteArray &file, quint16 type, const QByteArray &bodyStart)
{
    // A record starts with a 2-byte type and a 2-byte length, its body at +4. The search moves one
    // byte at a time, so any two bytes equal to the type match, and the body check picks the
    // record meant.
    const QByteArray typeBytes(reinterpret_cast<const char *>(&type), 2);
    for (qsizetype at = file.indexOf(typeBytes); at >= 0; at = file.indexOf(typeBytes, at + 1)) {
        if (file.mid(at + 4, bodyStart.size()) == bodyStart)
            return at;
    }
    return -1;
}

// formulas.xls with two bytes of a record's body replaced.
bool writePatchedFormulas(const QString &path, quint16 type, const QByteArray &bodyStart, int offset, quint16 value)
{
    QByteArray file = readFile(fixture("formulas.xls"));
    const qsizetype at = xlsRecord(file, type, bodyStart);
    if (at < 0)
        return false;
    // The offset counts from the body, past the 4-byte header.
    file.replace(at + 4 + offset, 2, QByteArray(reinterpret_cast<const char *>(&value), 2));
    return writeFile(path, file);
}

long peakResidentMegabytes()
{
    // The peak resident size never falls, so the difference after a reading is how far that
    // reading raised it.
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}
} // namespace

// A writer that leaves the calculation to the spreadsheet program stores the
// formula alone: the cell is marked with the reason, not passed on blank.
void TestSheetReaders::xlsxFormulaWithoutItsValueIsMarked()
{
    // A2 holds a formula with no value; C2 a text formula whose value is empty.
    QVERIFY(writeOneSheetWorkbook(path("no-values.xlsx"),
                                  "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>合计</t></is></c></row>"
                                  "<row r=\"2\"><c r=\"A2\"><f>SUM(B2:C2)</f></c><c r=\"B2\"><v>1</v></c>"
                                  "<c r=\"C2\" t=\"str\"><f>\"x\"</f><v></v></c></row>"));
    XlsxSheetReader reader;
    QVERIFY2(reader.open(path("no-values.xlsx")), qPrintable(reader.errorMessage()));
    QList<QList<SheetCellProblem>> problems;
    QStringList rows;
    QVERIFY(reader.readSheet(QStringLiteral("表"), [&](const SheetRow &row) {
        problems << row.problems;
        rows << rowText(row);
        return true;
    }));
    // A2 comes out empty, and C2, being empty at the row's end, is dropped.
    QCOMPARE(rows, (QStringList{"1:合计", "2:|1"}));
    QCOMPARE(problems.at(0).size(), 0);
    // An empty text a formula gave is a value; only the missing one is marked.
    QCOMPARE(problems.at(1).size(), 1);
    // Column 0 is A.
    QCOMPARE(problems.at(1).first().column, 0);
    QCOMPARE(problems.at(1).first().problem, QStringLiteral("文件中没有保存公式的计算结果"));
}

// Files a few kilobytes small that would grow to gigabytes as rows: each is
// refused while it is read, with a message that names the bound, and the
// memory the reading took stays small.
void TestSheetReaders::hostileFilesAreRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // The message for both the cell bound and the character bound.
    const QString tooLarge = QStringLiteral("太大，超出了导入一次能读入的上限（1000 万个单元格或 6710 万个字符）");

    // Each row's only cell at column 1,000,000: a million cells a row.
    QByteArray farRows;
    // 5000 rows, but the first already passes the last column, so the message names row 1.
    for (int r = 1; r <= 5000; ++r)
        farRows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"BDWGN" + QByteArray::number(r) + "\"><v>1</v></c></row>";
    QVERIFY(writeOneSheetWorkbook(path("far.xlsx"), farRows));
    QTest::newRow("xlsx, a cell past XFD") << path("far.xlsx") << "第 1 行有超出第 16384 列（XFD 列）的单元格";

    // Column XFD itself is a sheet's last, and allowed, but as every row's
    // cells count up to it, a few hundred rows reach the table's bound.
    QByteArray lastColumnRows;
    // Traced: 1000 rows of 16384 cells each would be 16,384,000 cells, so the 10 million cell
    // bound the message names is passed about 611 rows in.
    for (int r = 1; r <= 1000; ++r)
        lastColumnRows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"XFD" + QByteArray::number(r) + "\"><v>1</v></c></row>";
    QVERIFY(writeOneSheetWorkbook(path("xfd.xlsx"), lastColumnRows));
    QTest::newRow("xlsx, every row up to XFD") << path("xfd.xlsx") << tooLarge;

    // One text of 20,000 characters shared by every cell.
    QByteArray everyCell;
    // 5000 rows of 20 cells is 100,000 cells, far under the cell bound, but at 20,000 characters
    // each they would total 2 billion characters, far past the character bound.
    for (int r = 1; r <= 5000; ++r) {
        everyCell += "<row r=\"" + QByteArray::number(r) + "\">";
        for (int c = 0; c < 20; ++c)
            everyCell += "<c t=\"s\"><v>0</v></c>";
        everyCell += "</row>";
    }
    QVERIFY(writeOneSheetWorkbook(path("shared-text.xlsx"), everyCell,
                                  "<si><t>" + QString(20000, QChar(0x623f)).toUtf8() + "</t></si>"));
    QTest::newRow("xlsx, one long text in every cell") << path("shared-text.xlsx") << tooLarge;

    // Packed into a few kilobytes: a text of 50 million letters.
    QVERIFY(writeOneSheetWorkbook(path("bomb.xlsx"), "<row r=\"1\"><c t=\"s\"><v>0</v></c></row>",
                                  "<si><t>" + QByteArray(50'000'000, 'a') + "</t></si>"));
    QTest::newRow("xlsx, a text longer than a cell") << path("bomb.xlsx") << "有超过 32767 个字符的文字";

    // Row 1 is normal, so the refusal names row 2, which holds the 40,000-character inline text.
    QByteArray inlineText = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>"
                            + QByteArray(40'000, 'b') + "</t></is></c></row>";
    QVERIFY(writeOneSheetWorkbook(path("long-cell.xlsx"), inlineText));
    QTest::newRow("xlsx, a cell longer than a cell may be") << path("long-cell.xlsx") << "第 2 行有超过 32767 个字符的单元格";

    // FreeXL leaves formulas alone, so these reach the records' own reading.
    const QByteArray formulaE4("\x03\x00\x04\x00", 4);      // FORMULA at row 3, column 4
    const QByteArray longText("\x88\x13\x01", 3);            // STRING of 5000 characters
    // The column field at offset 2 of the FORMULA body becomes 20000, past column 16384; .xls rows
    // count from zero, so record row 3 is reported as row 4.
    QVERIFY(writePatchedFormulas(path("far-formula.xls"), 0x0006, formulaE4, 2, 20000));
    QTest::newRow("xls, a formula past XFD") << path("far-formula.xls") << "第 4 行有超出第 16384 列（XFD 列）的单元格";
    // The STRING record's length at offset 0 becomes 40000, past the cell limit, reported on the
    // formula's row.
    QVERIFY(writePatchedFormulas(path("long-formula.xls"), 0x0207, longText, 0, 40000));
    QTest::newRow("xls, a formula's text longer than a cell") << path("long-formula.xls") << "第 3 行有超过 32767 个字符的单元格";
    // The text says it is longer than its records hold.
    QVERIFY(writePatchedFormulas(path("short-formula.xls"), 0x0207, longText, 0, 30000));
    QTest::newRow("xls, a formula's text cut short") << path("short-formula.xls") << "的工作表“公式”已损坏";

    QByteArray wide = "编号,名称\n";
    // Row 2 gets 100,000 fields plus an empty one after its last comma.
    for (int c = 0; c < 100000; ++c)
        wide += "x,";
    wide += "\n";
    QVERIFY(writeFile(path("wide.csv"), wide));
    QTest::newRow("csv, 100,000 columns") << path("wide.csv") << "第 2 行有超出第 16384 列（XFD 列）的单元格";

    // One quoted field of 5 million letters on row 2.
    QVERIFY(writeFile(path("long-field.csv"), "编号,备注\n1,\"" + QByteArray(5'000'000, 'c') + "\"\n"));
    QTest::newRow("csv, a quoted field of 5 million letters") << path("long-field.csv") << "第 2 行有超过 32767 个字符的单元格";
}

void TestSheetReaders::hostileFilesAreRefused()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    // The peak is read before the file is opened.
    const long before = peakResidentMegabytes();
    const auto reader = SheetReader::forFile(file);
    QVERIFY(reader);
    SheetTable table;
    // A file may be refused when opened or while the table loads; either way the message names the
    // bound.
    const bool opened = reader->open(file);
    if (opened) {
        QVERIFY(!table.load(*reader, reader->sheetNames().value(0)));
        QVERIFY2(table.errorMessage().contains(message), qPrintable(table.errorMessage()));
        // A refused load leaves the table empty, not holding the rows read before the bound.
        QCOMPARE(table.rowCount(), 0);
        QCOMPARE(table.columnCount(), 0);
    } else {
        QVERIFY2(reader->errorMessage().contains(message), qPrintable(reader->errorMessage()));
    }
    // The peak may grow by less than 400 MB over the whole attempt.
    QVERIFY2(peakResidentMegabytes() - before < 400,
             qPrintable(QStringLiteral("peak grew by %1 MB").arg(peakResidentMegabytes() - before)));
}

namespace {
// A workbook of the given sheets, named 表1, 表2 …, each by its XML.
bool writeSheetsWorkbook(const QString &path, const QList<QByteArray> &sheets)
{
    // Sheet i, counted from 1, is named 表i with relationship rIdi and part worksheets/sheeti.xml;
    // styles and shared strings are left out.
    const QByteArray main = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    QByteArray list;
    QByteArray relations;
    std::map<QString, QByteArray> entries;
    for (int i = 1; i <= sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i);
        list += "<sheet name=\"表" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        relations += "<Relationship Id=\"rId" + n + "\" Type=\"worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        entries["xl/worksheets/sheet" + QString::number(i) + ".xml"] = sheets.at(i - 1);
    }
    entries["xl/workbook.xml"] =
        "<workbook " + main + " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets>" + list + "</sheets></workbook>";
    entries["xl/_rels/workbook.xml.rels"] =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + relations
        + "</Relationships>";
    return writeZip(path, entries);
}
} // namespace

// The sheet the import starts on: empty sheets before the data, as a
// spreadsheet program leaves them, are passed over, and so is a sheet that
// cannot be read; a file is refused only when no sheet has a row.
void TestSheetReaders::firstSheetWithRows_data()
{
    // sheet is the index firstSheetWithRows must return, -1 when none; message is text the error
    // must contain, empty when there must be no error.
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("sheet");
    QTest::addColumn<QString>("message");
    const QByteArray main = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const QByteArray empty = "<worksheet " + main + "><sheetData/></worksheet>";
    // Neither a row with no cells nor a row whose only cell is styled and empty counts as a row.
    const QByteArray blankRows = "<worksheet " + main + "><sheetData><row r=\"1\"/><row r=\"2\"><c r=\"A2\" s=\"1\"/></row>"
                                 "</sheetData></worksheet>";
    const QByteArray header = "<worksheet " + main + "><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                              "</sheetData></worksheet>";
    const QByteArray data = "<worksheet " + main + "><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                            "<row r=\"5\"><c r=\"B5\"><v>2</v></c></row></sheetData></worksheet>";
    // Ends inside a cell, so the sheet cannot be read.
    const QByteArray broken = "<worksheet " + main + "><sheetData><row r=\"1\"><c r=\"A1\"><v>1";

    QTest::newRow("xls, data on the third sheet") << fixture("empty-first.xls") << 2 << "";
    QTest::newRow("xls, every sheet empty") << fixture("all-empty.xls") << -1 << "";
    QTest::newRow("xls, data on the first sheet") << fixture("sheets.xls") << 0 << "";
    QTest::newRow("csv") << path("houses.csv") << 0 << "";
    QVERIFY(writeSheetsWorkbook(path("later.xlsx"), {empty, blankRows, header, data}));
    // Traced: the header-only third sheet is passed over for the fourth, which has a row after its
    // first; in titles.xlsx, where no sheet has more than one row, the first header-only sheet,
    // index 1, is chosen.
    QTest::newRow("xlsx, blank rows are no rows") << path("later.xlsx") << 3 << "";
    QVERIFY(writeSheetsWorkbook(path("titles.xlsx"), {empty, header, header}));
    QTest::newRow("xlsx, a header row alone") << path("titles.xlsx") << 1 << "";
    QVERIFY(writeSheetsWorkbook(path("broken-first.xlsx"), {broken, data}));
    // The damaged first sheet is passed over without an error.
    QTest::newRow("xlsx, a damaged sheet passed over") << path("broken-first.xlsx") << 1 << "";
    QVERIFY(writeSheetsWorkbook(path("broken-only.xlsx"), {empty, broken}));
    // With no readable sheet, the error names the damaged one.
    QTest::newRow("xlsx, nothing but a damaged sheet") << path("broken-only.xlsx") << -1 << "工作表“表2”已损坏";
}

void TestSheetReaders::firstSheetWithRows()
{
    QFETCH(QString, file);
    QFETCH(int, sheet);
    QFETCH(QString, message);
    const auto reader = SheetReader::forFile(file);
    QVERIFY(reader);
    QVERIFY2(reader->open(file), qPrintable(reader->errorMessage()));
    QString error;
    QCOMPARE(Quellon::firstSheetWithRows(*reader, &error), sheet);
    // An empty expectation requires no error text at all.
    QVERIFY2(message.isEmpty() ? error.isEmpty() : error.contains(message), qPrintable(error));
    // The sheet chosen reads whole afterwards.
    if (sheet >= 0)
        QVERIFY(!readSheet(*reader, reader->sheetNames().at(sheet)).rows.isEmpty());
}

QUELLON_GUILESS_TEST_MAIN(TestSheetReaders)
#include "tst_sheetreaders.moc"
