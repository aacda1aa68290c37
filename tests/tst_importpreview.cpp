/*
 * Drives the import path end to end against a fixture database made anew for each test.
 * ImportMapping reads the stored column mapping, and SheetTable holds the raw sheet rows.
 * ImportPreview builds checked, editable rows from those two, and ImportWriter writes the chosen
 * rows and reports a Result. Between build and write the preview is edited: setValue re-checks a
 * cell, removeRows deletes rows but keeps their sheet row numbers, findExisting marks rows that
 * match stored records, and region cells are matched against the tree given with setRegionTree.
 * SheetReader and XlsxWriter bring real files into a SheetTable, and ImportTemplates writes the
 * template a sheet can be made from.
 */
#include "Clock.h"
#include "Database.h"
#include "ImportMapping.h"
#include "ImportTemplates.h"
#include "ImportPreview.h"
#include "ImportWriter.h"
#include "LoginSession.h"
#include "RecordStore.h"
#include "SheetReader.h"
#include "SheetTable.h"
#include "StoredNames.h"
#include "TestSupport.h"
#include "XlsxWriter.h"
#include "TestMain.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Quellon;
using namespace QuellonTest;

using Rows = QList<QStringList>;

namespace {
// Only the operator's name is set. The write tests expect that name wherever a record gets no
// salesperson or operator from the sheet.
LoginSession operatorSession()
{
    LoginSession s;
    s.operatorName = QStringLiteral("王小明");
    return s;
}

// The mapping of a kind with every default header replaced: `headers` maps
// a column to the header that fills it, all others are left unmapped.
QList<ImportColumn> mappingOf(Database &db, RecordKind kind, const QHash<QString, QString> &headers)
{
    QList<ImportColumn> columns = ImportMapping::read(db, kind);
    // QHash::value gives an empty header for a column missing from headers, and an empty header
    // leaves that column unmapped, as the nothing-mapped row of previewRows shows.
    for (ImportColumn &c : columns)
        c.header = headers.value(c.column());
    return columns;
}

// Finds a column's position among the preview's columns by its database column name, or returns -1
// when the mapping left that column out.
int columnOf(const ImportPreview &preview, const QString &column)
{
    for (int c = 0; c < preview.columnCount(); ++c) {
        if (preview.columns().at(c).column() == column)
            return c;
    }
    return -1;
}

// A row for each kind of record, told apart by the column "houses".
void houseAndClientRows()
{
    // Shared by the tests that run once for houses and once for clients.
    QTest::addColumn<bool>("houses");
    QTest::newRow("houses") << true;
    QTest::newRow("clients") << false;
}

QString joined(Database &db, const QString &sql)
{
    // The query is bound to the fixture's connection before openQuery runs the text on it.
    QSqlQuery q(db.database());
    QStringList rows;
    // A query that cannot be opened yields a marker text, so the comparison fails on that marker
    // instead of matching an empty result.
    if (!db.openQuery(sql, q))
        return QStringLiteral("<failed>");
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.value(i).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    // Cells are joined with '|' and rows with ';', so a whole result becomes one string. A query
    // with no rows gives an empty string.
    return rows.join(QLatin1Char(';'));
}
} // namespace

class TestImportPreview : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void storedMappingIsOffered();
    void damagedMappingRowsArePassedOver();
    void previewRows_data();
    void previewRows();
    void cellChecks_data();
    void cellChecks();
    void editsAndDeletionsFollowTheRows();
    void salespersonsWithinTheOperatorsScope_data();
    void salespersonsWithinTheOperatorsScope();
    void existingPhonesAndAddressesAreMarked();
    void sameFileAgainIsMarkedByItsCodes();
    void sameListingsAgainAreMarkedByTheirSourceLinks_data();
    void sameListingsAgainAreMarkedByTheirSourceLinks();
    void regionsAreMatchedToTheTree_data();
    void regionsAreMatchedToTheTree();
    void regionFixReachesEveryRowOfItsText_data();
    void regionFixReachesEveryRowOfItsText();
    void regionsAreCheckedAgainstTheTreeReadAgain();
    void importedHousesAreWholeRecords();
    void importedClientsCarryTheOperator();
    void refusedRowLeavesNothingWritten();
    void importAndItsLogEntryGoTogether();
    void rowsWithBadCellsAreNotWritten();
    void filesThroughTheReaders_data();
    void filesThroughTheReaders();
    void excel97WorkbookThroughItsReader();
    void formulaWithoutResultIsABadCell();
    void templatesCarryTheMappedHeaders_data();
    void templatesCarryTheMappedHeaders();

private:
    Database &db() { return m_fixture->dm(); }

    // Made anew in init and dropped in cleanup, so each test starts from a fixture built for it
    // alone.
    std::unique_ptr<FixtureDatabase> m_fixture;
    // Created before the fixture and reset after it, so it lives through the fixture's whole
    // lifetime.
    std::unique_ptr<MessageRecorder> m_messages;
};

void TestImportPreview::init()
{
    m_messages = std::make_unique<MessageRecorder>();
    m_fixture = std::make_unique<FixtureDatabase>();
    // When the fixture does not come up, init fails and Qt Test then skips the test function.
    QVERIFY(m_fixture->isValid());
}

void TestImportPreview::cleanup()
{
    m_fixture.reset();
    m_messages.reset();
}

void TestImportPreview::storedMappingIsOffered()
{
    bool ok = false;
    // The ok flag reports whether the stored mapping could be read, and both kinds check it.
    const QList<ImportColumn> houses = ImportMapping::read(db(), RecordKind::House, &ok);
    QVERIFY(ok);
    QVERIFY(houses.size() >= 30);
    QCOMPARE(houses.first().column(), QStringLiteral("F_code"));
    QCOMPARE(houses.first().caption, QStringLiteral("编号"));
    // Out of the box each column's header equals its caption.
    QCOMPARE(houses.first().header, QStringLiteral("编号"));
    const QStringList headers = ImportMapping::templateHeaders(houses);
    QVERIFY(headers.contains(QStringLiteral("房源地址")));
    QVERIFY(headers.contains(QStringLiteral("租价")));

    const QList<ImportColumn> clients = ImportMapping::read(db(), RecordKind::Client, &ok);
    QVERIFY(ok);
    QCOMPARE(clients.at(1).column(), QStringLiteral("F_cltName"));
    QCOMPARE(clients.at(1).header, QStringLiteral("客户姓名"));

    // Both end on the source link, which no edit window has.
    for (const QList<ImportColumn> &columns : {houses, clients}) {
        QCOMPARE(columns.last().column(), Column::SourceLink);
        QCOMPARE(columns.last().caption, QStringLiteral("来源链接"));
        QCOMPARE(columns.last().header, QStringLiteral("来源链接"));
        // The field is compared by address, because both kinds share the one source-link field of
        // ImportMapping.
        QCOMPARE(columns.last().field, &ImportMapping::sourceLinkField());
    }
}

void TestImportPreview::damagedMappingRowsArePassedOver()
{
    // A row naming no column of the table, or naming SQL, never reaches a
    // statement; a row switched off is not offered.
    const int before = int(ImportMapping::read(db(), RecordKind::House).size());
    // Each target is inserted switched on (F_iFlag 1): an unknown column, a column name followed
    // by SQL, and F_IFzu. F_IFzu is a column that House does have, yet it is still not offered.
    for (const QString &target : {QStringLiteral("F_bogus"), QStringLiteral("F_name; drop table House"),
                                  QStringLiteral("F_IFzu")})
        QVERIFY(insertRow(db(), QStringLiteral("cfg_import"),
                          {{"F_tablename", "House"}, {"F_iFlag", 1}, {"F_FieldName", "坏"}, {"F_field", "坏"},
                           {"S_Field", target}}));
    // Switching off F_memo3 by its column removes one entry that was offered before.
    QVERIFY(db().execute(SqlFragment(QStringLiteral("update cfg_import set F_iFlag = 0 where S_Field = ?"),
                                     {QStringLiteral("F_memo3")})));
    const QList<ImportColumn> columns = ImportMapping::read(db(), RecordKind::House);
    // The three inserted rows add nothing and the switched-off row takes one away, hence before -
    // 1.
    QCOMPARE(columns.size(), before - 1);
    for (const ImportColumn &c : columns)
        QVERIFY(c.caption != QStringLiteral("坏") && c.column() != QStringLiteral("F_memo3"));
}

void TestImportPreview::previewRows_data()
{
    QTest::addColumn<Rows>("sheet");
    QTest::addColumn<QStringList>("mapped"); // "column=header"
    QTest::addColumn<QStringList>("expected"); // per preview row: code|name|phone

    const QStringList defaults{"F_code=编号", "F_name=居住圈", "F_LXphone=联系电话"};
    // The first data row is sheet row 2. Each expected entry gives code, name and phone joined by
    // '|'.
    QTest::newRow("headers as the template")
        << Rows{{"编号", "居住圈", "联系电话"}, {"A1", "东城", "13800138000"}, {"A2", "西城", "010-1234"}} << defaults
        << QStringList{"A1|东城|13800138000", "A2|西城|010-1234"};
    // Rows of only blanks are left out, and so is a row whose one filled cell lies past the
    // headers. The short row A2 is padded with empty cells.
    QTest::newRow("blank rows left out")
        << Rows{{"编号", "居住圈", "联系电话"}, {"", " ", ""}, {"A1", "东城", ""}, {"", "", "", "不对应的列"}, {"A2"}}
        << defaults << QStringList{"A1|东城|", "A2||"};
    // An empty header cell is reached by its column letter, here B for the second column.
    QTest::newRow("empty header named by its letter")
        << Rows{{"编号", "", "联系电话"}, {"A1", "东城", "139"}} << QStringList{"F_code=编号", "F_name=B", "F_LXphone=联系电话"}
        << QStringList{"A1|东城|139"};
    // A header found twice maps to its first column, so the phone takes 'first' while the name
    // stays empty.
    QTest::newRow("first of repeated headers")
        << Rows{{"编号", "联系电话", "联系电话"}, {"A1", "first", "second"}}
        << QStringList{"F_code=编号", "F_LXphone=联系电话"} << QStringList{"A1||first"};
    // A header followed by a column letter in full-width brackets picks that column among the
    // repeats. Here it picks C, so the phone takes 'second'.
    QTest::newRow("later of repeated headers by its letter")
        << Rows{{"编号", "联系电话", "联系电话"}, {"A1", "first", "second"}}
        << QStringList{"F_code=编号", "F_LXphone=联系电话（C）"} << QStringList{"A1||second"};
    // A header the sheet lacks leaves the column empty in each row, and the build does not fail.
    QTest::newRow("header the sheet lacks")
        << Rows{{"编号", "名称"}, {"A1", "东城"}} << defaults << QStringList{"A1||"};
    // With no column mapped, the preview has no rows at all.
    QTest::newRow("nothing mapped") << Rows{{"编号"}, {"A1"}} << QStringList{} << QStringList{};
    // A letter may name a column past the header row's width, so row A1's third cell still reaches
    // the phone.
    QTest::newRow("cells beyond the header row")
        << Rows{{"编号"}, {"A1", "", "139"}} << QStringList{"F_code=编号", "F_LXphone=C"} << QStringList{"A1||139"};
    // Cells are trimmed at both ends, while quotes and a percent sign inside are kept as typed.
    QTest::newRow("values trimmed, text kept")
        << Rows{{"编号", "居住圈"}, {" A1 ", "O'Brien路 100%"}} << defaults << QStringList{"A1|O'Brien路 100%|"};
}

void TestImportPreview::previewRows()
{
    QFETCH(Rows, sheet);
    QFETCH(QStringList, mapped);
    QFETCH(QStringList, expected);
    SheetTable table;
    table.setRows(sheet);
    QHash<QString, QString> headers;
    // section(0, 0) is the text before the first '=' and section(1) is all text after it, so a
    // header may itself contain '='.
    for (const QString &m : mapped)
        headers.insert(m.section(QLatin1Char('='), 0, 0), m.section(QLatin1Char('='), 1));
    ImportPreview preview(RecordDefinition::houses());
    preview.build(table, mappingOf(db(), RecordKind::House, headers));
    // hasMappedColumn is true exactly when the test gave at least one header.
    QCOMPARE(preview.hasMappedColumn(), !mapped.isEmpty());
    QStringList rows;
    for (int r = 0; r < preview.rowCount(); ++r)
        rows << QStringList{preview.value(r, columnOf(preview, "F_code")), preview.value(r, columnOf(preview, "F_name")),
                            preview.value(r, columnOf(preview, "F_LXphone"))}
                    .join(QLatin1Char('|'));
    QCOMPARE(rows, expected);
}

void TestImportPreview::cellChecks_data()
{
    QTest::addColumn<bool>("houses");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");   // as written
    QTest::addColumn<QString>("problem"); // empty: none

    // Each row puts one cell under a chosen column, and gives both the value the preview would
    // write and the problem text the cell should show.
    QTest::newRow("price") << true << "F_zuPrice" << "3500" << "3500" << "";
    // Grouping commas are stripped from a price.
    QTest::newRow("price with separators") << true << "F_salePrice" << "1,200,000" << "1200000" << "";
    QTest::newRow("price negotiable") << true << "F_zuPrice" << "面议" << "面议" << "不是数字";
    // A price column refuses a negative value, while the custom number F_SZ1 in the next row takes
    // it.
    QTest::newRow("price below zero") << true << "F_SJprice1" << "-5" << "-5" << "不能为负数";
    QTest::newRow("custom number below zero") << true << "F_SZ1" << "-5" << "-5" << "";
    QTest::newRow("date with dashes") << true << "F_editDate" << "2024-01-05" << "2024-01-05" << "";
    // Slashes, Chinese date marks, a time part and the compact eight-digit form all end as
    // yyyy-MM-dd, with the time dropped.
    QTest::newRow("date with slashes") << true << "F_editDate" << "2024/1/5" << "2024-01-05" << "";
    QTest::newRow("date in Chinese") << true << "F_editDate" << "2024年1月5日" << "2024-01-05" << "";
    QTest::newRow("date and time") << true << "F_editDate" << "2024-01-05 13:45:00" << "2024-01-05" << "";
    QTest::newRow("date compact") << true << "F_editDate" << "20240105" << "2024-01-05" << "";
    QTest::newRow("no date") << true << "F_editDate" << "明天" << "明天" << "不是有效的日期";
    // A date that does not exist keeps the typed text as its value and carries a problem.
    QTest::newRow("impossible date") << true << "F_editDate" << "2024-02-30" << "2024-02-30" << "不是有效的日期";
    // Dates before 1901-08-14 are refused, and 1900-08-14 is among them.
    QTest::newRow("date too early") << true << "F_editDate" << "1900-08-14" << "1900-08-14" << "不能早于1901-08-14";
    QTest::newRow("transaction type") << true << "F_JYtype" << "租售" << "租售" << "";
    // A house's transaction type must be one of three words. A client's transaction type, in the
    // last row, is free text.
    QTest::newRow("unknown transaction type") << true << "F_JYtype" << "出让" << "出让" << "应为“出租”、“出售”或“租售”";
    // F_LXphone takes 50 characters: 50 pass, and 51 get the width problem.
    QTest::newRow("text at its width") << true << "F_LXphone" << QString(50, QLatin1Char('1')) << QString(50, QLatin1Char('1')) << "";
    QTest::newRow("text beyond its width") << true << "F_LXphone" << QString(51, QLatin1Char('1')) << QString(51, QLatin1Char('1'))
                                           << "超过50个字符";
    // F_memo3 has no width limit, so 3000 characters pass.
    QTest::newRow("memo without limit") << true << "F_memo3" << QString(3000, QChar(0x623F)) << QString(3000, QChar(0x623F)) << "";
    // A blank client name is trimmed to empty and refused as a required value.
    QTest::newRow("client name empty") << false << "F_cltName" << " " << "" << "不能为空";
    QTest::newRow("client transaction type free") << false << "F_JYtype" << "求租" << "求租" << "";
}

void TestImportPreview::cellChecks()
{
    QFETCH(bool, houses);
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(QString, problem);
    const RecordDefinition &d = houses ? RecordDefinition::houses() : RecordDefinition::clients();
    SheetTable table;
    table.setRows({{"编号", "值"}, {"X1", text}});
    QList<ImportColumn> columns;
    // A hand-made two-column mapping puts the code first and the column under test second, so the
    // tested cell is preview column 1.
    columns.append({QStringLiteral("编号"), d.field(QStringLiteral("F_code")), QStringLiteral("编号")});
    columns.append({QStringLiteral("值"), d.field(column), QStringLiteral("值")});
    ImportPreview preview(d);
    preview.build(table, columns);
    QCOMPARE(preview.rowCount(), 1);
    // value is what the writer would store, and it is reported even when the cell has a problem.
    QCOMPARE(preview.value(0, 1), value);
    QCOMPARE(preview.problem(0, 1), problem);
    QCOMPARE(preview.hasProblem(0), !problem.isEmpty());
    QCOMPARE(preview.badRowCount(), problem.isEmpty() ? 0 : 1);
    if (!problem.isEmpty()) {
        const QList<ImportPreview::BadCell> bad = preview.badCells();
        QCOMPARE(bad.size(), 1);
        // The header is sheet row 1, so the one data row is sheet row 2.
        QCOMPARE(bad.first().sheetRow, 2);
        QCOMPARE(bad.first().caption, QStringLiteral("值"));
        QCOMPARE(bad.first().problem, problem);
        // A row with any bad cell is never among goodRows.
        QVERIFY(preview.goodRows().isEmpty());
    }
}

void TestImportPreview::editsAndDeletionsFollowTheRows()
{
    SheetTable table;
    // Rows A1 and A2 start bad with a price that is not a number, while A3 is good.
    table.setRows({{"编号", "租价"}, {"A1", "面议"}, {"A2", "面议"}, {"A3", "3000"}});
    ImportPreview preview(RecordDefinition::houses());
    preview.build(table, mappingOf(db(), RecordKind::House, {{"F_code", "编号"}, {"F_zuPrice", "租价"}}));
    const int price = columnOf(preview, "F_zuPrice");
    QCOMPARE(preview.badRowCount(), 2);
    // setValue re-checks the cell, so the bad-row count follows the edit.
    preview.setValue(0, price, QStringLiteral("2500"));
    QCOMPARE(preview.badRowCount(), 1);
    QCOMPARE(preview.value(0, price), QStringLiteral("2500"));
    // Removing index 1 (A2) shifts A3 up to index 1, but sheetRowNumber still reports A3's place
    // in the sheet, row 4.
    preview.removeRows({1});
    QCOMPARE(preview.badRowCount(), 0);
    QCOMPARE(preview.rowCount(), 2);
    QCOMPARE(preview.value(1, columnOf(preview, "F_code")), QStringLiteral("A3"));
    QCOMPARE(preview.sheetRowNumber(1), 4);
    // A value made bad again counts again.
    preview.setValue(1, price, QStringLiteral("面议"));
    QCOMPARE(preview.badRowCount(), 1);
    QCOMPARE(preview.goodRows(), QList<int>{0});
}

void TestImportPreview::salespersonsWithinTheOperatorsScope_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QList<int>>("good"); // rows of 王小明, 李四, 张三, none
    // good lists row indices: 0 is the operator's own row, 1 the listed salesperson, 2 a
    // salesperson outside any list, and 3 a blank salesperson. All records allows every row, own
    // records allows only the operator's row and the blank one, and listed salespersons adds the
    // listed row.
    QTest::newRow("all records") << int(LoginSession::AllRecords) << QStringList{} << QList<int>{0, 1, 2, 3};
    QTest::newRow("own records") << int(LoginSession::OwnRecords) << QStringList{} << QList<int>{0, 3};
    QTest::newRow("listed salespersons") << int(LoginSession::ListedSalespersons) << QStringList{"李四"}
                                         << QList<int>{0, 1, 3};
}

void TestImportPreview::salespersonsWithinTheOperatorsScope()
{
    // A record given to a salesperson outside the operator's scope would
    // vanish from his own lists the moment it is written.
    QFETCH(int, scope);
    QFETCH(QStringList, listed);
    QFETCH(QList<int>, good);
    LoginSession session = operatorSession();
    session.scope = scope;
    session.salespersons = listed;
    SheetTable table;
    table.setRows({{"居住圈", "业务员"}, {"一", "王小明"}, {"二", "李四"}, {"三", "张三"}, {"四", ""}});
    ImportPreview preview(RecordDefinition::houses());
    // The allowed names come from the session's scope and listed salespersons, and they are handed
    // to the preview before it builds its rows.
    preview.setAllowedSalespersons(ImportPreview::allowedSalespersons(session));
    preview.build(table, ImportMapping::read(db(), RecordKind::House));
    QCOMPARE(preview.goodRows(), good);
    // Whenever row 2 is refused, its problem sits on the salesperson column.
    if (good.size() < 4)
        QCOMPARE(preview.problem(2, columnOf(preview, "F_EmpName")), QStringLiteral("不在您的数据范围内"));
}

void TestImportPreview::existingPhonesAndAddressesAreMarked()
{
    // The stored address holds a quote, blanks and a percent sign, and the sheet's copy must still
    // match it exactly.
    const QString address = QStringLiteral("O'Brien路 5号 100%");
    QVERIFY(insertRow(db(), QStringLiteral("House"),
                      {{"F_mainID", 1}, {"F_code", "00000001"}, {"F_FYaddress", address}, {"F_LXphone", "13900000000"}}));
    SheetTable table;
    table.setRows({{"编号", "房源地址", "联系电话"},
                   {"B1", address, ""},
                   {"B2", "新地址", "13900000000"},
                   {"B3", "新地址二", "13900000001"}});
    ImportPreview preview(RecordDefinition::houses());
    preview.build(table, mappingOf(db(), RecordKind::House,
                                   {{"F_code", "编号"}, {"F_FYaddress", "房源地址"}, {"F_LXphone", "联系电话"}}));
    // Row 0 is not marked until findExisting has looked the rows up.
    QVERIFY(!preview.isDuplicate(0));
    QVERIFY(preview.findExisting(db()));
    // Row 0 matches by address and row 1 by telephone, while row 2 has neither.
    QVERIFY(preview.isDuplicate(0));
    QVERIFY(preview.isDuplicate(1));
    QVERIFY(!preview.isDuplicate(2));
    QCOMPARE(preview.duplicateRowCount(), 2);
    // An edited telephone is looked at again; a deleted row counts no more.
    preview.setValue(1, columnOf(preview, "F_LXphone"), QStringLiteral("13900000009"));
    QVERIFY(!preview.isDuplicate(1));
    // Blanks around a telephone are trimmed before the lookup, so row 2 now matches.
    preview.setValue(2, columnOf(preview, "F_LXphone"), QStringLiteral(" 13900000000 "));
    QVERIFY(preview.isDuplicate(2));
    // Removing row 0 drops its mark, and the old row 2 keeps its mark at index 1.
    preview.removeRows({0});
    QCOMPARE(preview.duplicateRowCount(), 1);
    QVERIFY(preview.isDuplicate(1));
}

// The same listing file imported a second time: its rows hold the codes the
// first import stored, whatever else they lack.
void TestImportPreview::sameFileAgainIsMarkedByItsCodes()
{
    // Only the code is shared with the stored record, and that alone marks the row.
    QVERIFY(insertRow(db(), QStringLiteral("House"), {{"F_mainID", 1}, {"F_code", "A-17"}, {"F_name", "阳光花园"}}));
    SheetTable table;
    table.setRows({{"编号", "居住圈"}, {"A-17", "阳光花园"}, {"A-18", "月光花园"}});
    ImportPreview preview(RecordDefinition::houses());
    preview.build(table, mappingOf(db(), RecordKind::House, {{"F_code", "编号"}, {"F_name", "居住圈"}}));
    QVERIFY(preview.findExisting(db()));
    QVERIFY(preview.isDuplicate(0));
    QVERIFY(!preview.isDuplicate(1));
}

void TestImportPreview::sameListingsAgainAreMarkedByTheirSourceLinks_data()
{
    houseAndClientRows();
}

// Listings taken from another program carry no codes of this one: the
// second import of the same sheet is known by the links alone.
void TestImportPreview::sameListingsAgainAreMarkedByTheirSourceLinks()
{
    QFETCH(bool, houses);
    const RecordKind kind = houses ? RecordKind::House : RecordKind::Client;
    const RecordDefinition &definition = RecordDefinition::of(kind);
    // Only the name column and the link are mapped, so no code reaches the records.
    const QHash<QString, QString> headers{{definition.nameColumn, "名称"}, {Column::SourceLink, "来源链接"}};
    // The link holds query characters, quotes and an escaped blank, all of which must be stored as
    // typed.
    const QString link = QStringLiteral("https://fang.example.com/view?id=7&t='a'%20b");
    // The longest link the column takes, on either engine.
    const QString longest(500, QLatin1Char('x'));
    SheetTable first;
    // An empty link and a link of only blanks are stored as unset, not as empty text.
    first.setRows({{"名称", "来源链接"}, {"甲", link}, {"乙", ""}, {"丙", "K-2"}, {"丁", "  "}, {"戊", longest}});
    ImportPreview once(definition);
    once.build(first, mappingOf(db(), kind, headers));
    QVERIFY(once.findExisting(db()));
    // A first import of these links finds nothing to match.
    QCOMPARE(once.duplicateRowCount(), 0);
    QCOMPARE(once.badRowCount(), 0);
    // goodRows is every row here, since no cell is bad.
    const ImportWriter::Result written = ImportWriter(db(), operatorSession()).write(once, once.goodRows());
    QVERIFY2(written.ok, qPrintable(written.message));
    QSqlQuery q(db().database());
    QVERIFY(db().openQuery(QStringLiteral("select %1 from %2 order by F_ID").arg(Column::SourceLink, definition.table), q));
    QStringList stored;
    while (q.next())
        stored << (q.value(0).isNull() ? QStringLiteral("<unset>") : q.value(0).toString());
    // Ordering by F_ID follows sheet order. Rows 2 and 4 had no link text.
    QCOMPARE(stored, (QStringList{link, "<unset>", "K-2", "<unset>", longest}));
    // A record some other tool left with a blank link.
    QVERIFY(insertRow(db(), definition.table, {{"F_mainID", 99}, {definition.nameColumn, "旧"}, {Column::SourceLink, ""}}));

    // Every other value differs, and the sheet has no codes.
    SheetTable again;
    // Row 0 repeats a stored link, and row 1's empty link does not match the blank stored one. Row
    // 2 matches after trimming. '%' and '_' are not wildcards, and a change of case is no match.
    again.setRows({{"名称", "来源链接"}, {"戊", link}, {"己", ""}, {"庚", " K-2 "}, {"辛", "K%"}, {"壬", "k-2"}, {"癸", "K_2"}});
    ImportPreview twice(definition);
    twice.build(again, mappingOf(db(), kind, headers));
    QVERIFY(twice.findExisting(db()));
    QList<int> marked;
    for (int row = 0; row < twice.rowCount(); ++row) {
        if (twice.isDuplicate(row))
            marked << row;
    }
    QCOMPARE(marked, (QList<int>{0, 2}));
    // duplicateCaptions names the columns that matched, and an unmatched row gives none.
    QCOMPARE(twice.duplicateCaptions(0), QStringList{"来源链接"});
    QCOMPARE(twice.duplicateCaptions(1), QStringList());
    // A link typed over is looked at again.
    const int links = columnOf(twice, Column::SourceLink);
    // Row 3 now holds a stored link exactly, so it is marked.
    twice.setValue(3, links, QStringLiteral("K-2"));
    QVERIFY(twice.isDuplicate(3));
    // One character past the 500 the column takes gives the width problem.
    twice.setValue(4, links, longest + QLatin1Char('x'));
    QCOMPARE(twice.problem(4, links), QStringLiteral("超过500个字符"));
}

// A region cell becomes a node's path, so that the tree lists the house:
// given as a path, or by a name (or a path's end) that names one node.
void TestImportPreview::regionsAreMatchedToTheTree_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("stored"); // empty: the cell is bad
    QTest::addColumn<QString>("problem");
    // Paths start with a root of two backslashes and use single backslashes between parts, as in
    // the tree given below.
    QTest::newRow("a full path") << "\\\\杭州\\拱墅区" << "\\\\杭州\\拱墅区" << "";
    QTest::newRow("a node's name") << "拱墅区" << "\\\\杭州\\拱墅区" << "";
    // A name is trimmed before it is looked up.
    QTest::newRow("a name with blanks") << " 拱墅区 " << "\\\\杭州\\拱墅区" << "";
    QTest::newRow("a path without the root") << "杭州\\拱墅区" << "\\\\杭州\\拱墅区" << "";
    // Forward slashes are read as backslashes, and the root is put in front.
    QTest::newRow("slashes") << "杭州/西湖" << "\\\\杭州\\西湖" << "";
    // A path the tree lacks still matches when its last part names exactly one node.
    QTest::newRow("the end of a path elsewhere") << "浙江\\拱墅区" << "\\\\杭州\\拱墅区" << "";
    QTest::newRow("a first-level node") << "宁波" << "\\\\宁波" << "";
    QTest::newRow("no such node") << "滨江区" << "" << "区域不在区域树中";
    // This name exists under both first-level nodes, so the name alone names no single node.
    QTest::newRow("two nodes of that name") << "新区" << "" << "区域名称不唯一";
    // An empty cell is no problem, and the region stays unset.
    QTest::newRow("nothing") << "" << "" << "";
}

void TestImportPreview::regionsAreMatchedToTheTree()
{
    QFETCH(QString, cell);
    QFETCH(QString, stored);
    QFETCH(QString, problem);
    SheetTable table;
    table.setRows({{"居住圈", "所在地区"}, {"阳光花园", cell}});
    ImportPreview preview(RecordDefinition::houses());
    preview.setRegionTree({"\\\\", "\\\\杭州", "\\\\杭州\\拱墅区", "\\\\杭州\\西湖", "\\\\杭州\\新区", "\\\\宁波",
                           "\\\\宁波\\新区"});
    preview.build(table, mappingOf(db(), RecordKind::House, {{"F_name", "居住圈"}, {"F_area", "所在地区"}}));
    const int region = columnOf(preview, "F_area");
    QCOMPARE(preview.problem(0, region), problem);
    // The stored path is checked only for cells without a problem.
    if (problem.isEmpty())
        QCOMPARE(preview.value(0, region), stored);
    // Picking the node fixes a bad cell.
    if (!problem.isEmpty()) {
        // Setting a full path that the tree holds clears the problem.
        preview.setValue(0, region, QStringLiteral("\\\\宁波\\新区"));
        QCOMPARE(preview.problem(0, region), QString());
    }
}

namespace {
// The tree holds 滨江 but not 滨江区, and it holds one name under both first-level nodes, so some of
// the sheet texts below find no node or more than one.
const QStringList RegionTree{"\\\\", "\\\\杭州", "\\\\杭州\\拱墅区", "\\\\杭州\\滨江", "\\\\杭州\\新区",
                             "\\\\宁波", "\\\\宁波\\新区"};
} // namespace

// Choosing a node for one region cell fixes every row that wrote the same
// region the same way, and only those.
void TestImportPreview::regionFixReachesEveryRowOfItsText_data()
{
    QTest::addColumn<QList<int>>("chosen");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("regions"); // every row's region after the fix
    QTest::addColumn<QList<int>>("bad");      // rows whose region is still bad

    const QString gongshu = QStringLiteral("\\\\杭州\\拱墅区");
    const QString binjiang = QStringLiteral("\\\\杭州\\滨江");
    const QString ningboNew = QStringLiteral("\\\\宁波\\新区");
    // Rows 0, 2 and 5 write the same missing name (row 2 with blanks around it). Row 3 writes an
    // ambiguous name, row 4 nothing, and rows 1 and 6 two spellings of the same node. Choosing row
    // 0 sets all three rows of its text, and row 3 stays bad.
    QTest::newRow("a name the tree lacks")
        << QList<int>{0} << binjiang << QStringList{binjiang, gongshu, binjiang, "新区", "", binjiang, gongshu}
        << QList<int>{3};
    // Two chosen rows with different texts bring along the rows of both texts, leaving no bad
    // region.
    QTest::newRow("two texts at once")
        << QList<int>{2, 3} << ningboNew << QStringList{ningboNew, gongshu, ningboNew, ningboNew, "", ningboNew, gongshu}
        << QList<int>{};
    // Only the blank row changes, and the bad rows keep their trimmed text.
    QTest::newRow("a blank cell is fixed alone")
        << QList<int>{4} << "\\\\宁波" << QStringList{"滨江区", gongshu, "滨江区", "新区", "\\\\宁波", "滨江区", gongshu}
        << QList<int>{0, 2, 3, 5};
    // Rows 1 and 6 were typed differently but matched the same node, so choosing row 6 moves both
    // of them.
    QTest::newRow("a good cell takes its rows along")
        << QList<int>{6} << binjiang << QStringList{"滨江区", binjiang, "滨江区", "新区", "", "滨江区", binjiang}
        << QList<int>{0, 2, 3, 5};
    // The rows still take a path the tree lacks, and they stay bad.
    QTest::newRow("a path the tree lacks stays bad")
        << QList<int>{5} << "\\\\杭州\\滨江区"
        << QStringList{"\\\\杭州\\滨江区", gongshu, "\\\\杭州\\滨江区", "新区", "", "\\\\杭州\\滨江区", gongshu}
        << QList<int>{0, 2, 3, 5};
    // Indices outside the rows are passed over, and nothing changes.
    QTest::newRow("rows out of range") << QList<int>{-1, 7} << binjiang
                                       << QStringList{"滨江区", gongshu, "滨江区", "新区", "", "滨江区", gongshu}
                                       << QList<int>{0, 2, 3, 5};
}

void TestImportPreview::regionFixReachesEveryRowOfItsText()
{
    QFETCH(QList<int>, chosen);
    QFETCH(QString, path);
    QFETCH(QStringList, regions);
    QFETCH(QList<int>, bad);
    SheetTable table;
    table.setRows({{"居住圈", "所在地区", "租价"},
                   {"一", "滨江区", "面议"},
                   {"二", "拱墅区", ""},
                   {"三", " 滨江区 ", ""},
                   {"四", "新区", ""},
                   {"五", "", ""},
                   {"六", "滨江区", ""},
                   {"七", "杭州/拱墅区", ""}});
    ImportPreview preview(RecordDefinition::houses());
    preview.setRegionTree(RegionTree);
    preview.build(table, mappingOf(db(), RecordKind::House, {{"F_name", "居住圈"}, {"F_area", "所在地区"}, {"F_zuPrice", "租价"}}));
    // regionColumn gives the preview column of the region field, the column setRegion writes.
    const int region = preview.regionColumn();
    QCOMPARE(region, columnOf(preview, "F_area"));
    QCOMPARE(preview.problem(0, region), QStringLiteral("区域不在区域树中"));
    QCOMPARE(preview.problem(3, region), QStringLiteral("区域名称不唯一"));

    // setRegion returns the rows it changed, and each of them must now hold the chosen path.
    const QList<int> changed = preview.setRegion(chosen, path);
    QStringList after;
    QList<int> stillBad;
    for (int row = 0; row < preview.rowCount(); ++row) {
        after << preview.value(row, region);
        if (!preview.problem(row, region).isEmpty())
            stillBad << row;
    }
    QCOMPARE(after, regions);
    QCOMPARE(stillBad, bad);
    for (int row : changed)
        QCOMPARE(preview.value(row, region), path);
    // The other bad cell of the first row is no region's and stays.
    QCOMPARE(preview.problem(0, columnOf(preview, "F_zuPrice")), QStringLiteral("不是数字"));
    // Row 0 stays bad through its price, so the bad-row count includes it along with the rows
    // whose region is still bad.
    QCOMPARE(preview.badRowCount(), int(QSet<int>(bad.cbegin(), bad.cend()).unite({0}).size()));
}

// The picker can add and delete nodes: the preview then checks its region
// cells against the tree as it is, keeping what the user typed.
void TestImportPreview::regionsAreCheckedAgainstTheTreeReadAgain()
{
    SheetTable table;
    table.setRows({{"居住圈", "所在地区"}, {"一", "滨江区"}, {"二", "拱墅区"}, {"三", "新区"}});
    ImportPreview preview(RecordDefinition::houses());
    preview.setRegionTree(RegionTree);
    preview.build(table, mappingOf(db(), RecordKind::House, {{"F_name", "居住圈"}, {"F_area", "所在地区"}}));
    const int region = preview.regionColumn();
    const int name = columnOf(preview, "F_name");
    // Candidates list the tree paths a cell's text could mean: none for a missing name, one for a
    // unique name and two for the ambiguous one.
    QCOMPARE(preview.regionCandidates(0), QStringList());
    QCOMPARE(preview.regionCandidates(1), QStringList{"\\\\杭州\\拱墅区"});
    QCOMPARE(preview.regionCandidates(2), (QStringList{"\\\\杭州\\新区", "\\\\宁波\\新区"}));
    // This edit is made before the tree changes and must survive the re-check.
    preview.setValue(0, name, QStringLiteral("一号"));

    QStringList changed = RegionTree;
    changed.removeAll(QStringLiteral("\\\\杭州\\拱墅区"));
    changed.removeAll(QStringLiteral("\\\\宁波\\新区"));
    changed << QStringLiteral("\\\\杭州\\滨江区");
    // After two nodes are removed and one is added, updateRegionTree re-checks the region cells
    // from the typed text. Row 0 now finds the new node, row 1 loses its node, and row 2's name
    // becomes unique.
    preview.updateRegionTree(changed);
    QCOMPARE(preview.value(0, region), QStringLiteral("\\\\杭州\\滨江区"));
    QCOMPARE(preview.problem(0, region), QString());
    QCOMPARE(preview.value(0, name), QStringLiteral("一号"));
    QCOMPARE(preview.problem(1, region), QStringLiteral("区域不在区域树中"));
    QCOMPARE(preview.value(2, region), QStringLiteral("\\\\杭州\\新区"));
    QCOMPARE(preview.goodRows(), (QList<int>{0, 2}));

    // A client import has no region tree to fix against.
    ImportPreview clients(RecordDefinition::clients());
    clients.build(table, ImportMapping::read(db(), RecordKind::Client));
    QCOMPARE(clients.regionColumn(), -1);
    QVERIFY(clients.setRegion({0}, QStringLiteral("\\\\杭州")).isEmpty());
}

void TestImportPreview::importedHousesAreWholeRecords()
{
    // One house there already, with its follow-up; the sheet repeats its code.
    QVERIFY(insertRow(db(), QStringLiteral("House"), {{"F_mainID", 7}, {"F_code", "00000005"}, {"F_name", "旧"}}));
    SheetTable table;
    // Row 0 repeats the stored code with a grouped price. Row 1 has no code, both transaction
    // kinds, a slashed date and a salesperson. Rows 2 and 3 share a new code.
    table.setRows({{"编号", "居住圈", "交易类型", "租价", "录入日期", "业务员", "联系电话"},
                   {"00000005", "东城", "出租", "3,500", "", "", "13800138000"},
                   {"", "西城", "租售", "", "2023/2/1", "李四", ""},
                   {"X-9", "南城", "", "", "", "", ""},
                   {"X-9", "北城", "", "", "", "", ""}});
    ImportPreview preview(RecordDefinition::houses());
    preview.build(table, ImportMapping::read(db(), RecordKind::House));
    QCOMPARE(preview.rowCount(), 4);
    QCOMPARE(preview.badRowCount(), 0);
    const LoginSession session = operatorSession();
    // The spy counts dataChanged signals: one for the whole import, not one per row.
    QSignalSpy announced(&db(), &Database::dataChanged);
    const ImportWriter::Result result = ImportWriter(db(), session).write(preview, {0, 1, 2, 3});
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(result.written, 4);
    QCOMPARE(announced.size(), 1);

    // Clock::today gives the date that fills an empty entry date.
    const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    QSqlQuery q(db().database());
    QVERIFY(db().openQuery(QStringLiteral("select F_code, F_name, F_JYtype, F_IFzu, F_IFsale, F_zuPrice, F_editDate, "
                                          "F_EmpName, F_mainID, F_LXphone from House where F_name <> '旧' order by F_ID"),
                           q));
    QStringList codes;
    QSet<qint64> links;
    QStringList rows;
    while (q.next()) {
        codes << q.value(0).toString();
        links << q.value(8).toLongLong();
        QVERIFY2(q.value(8).toLongLong() > 7, "a link number above those in use");
        // F_IFzu and F_IFsale follow the transaction type: renting sets the first, the combined
        // word sets both, and no type sets neither.
        rows << QStringList{q.value(1).toString(), q.value(2).toString(), q.value(3).toBool() ? "租" : "-",
                            q.value(4).toBool() ? "售" : "-", QString::number(q.value(5).toDouble()),
                            q.value(6).toString().left(10), q.value(7).toString(), q.value(9).toString()}
                    .join(QLatin1Char('|'));
    }
    // An empty price is stored as 0, an empty date as today, and an empty salesperson as the
    // operator.
    QCOMPARE(rows, (QStringList{"东城|出租|租|-|3500|" + today + "|王小明|13800138000",
                                "西城|租售|租|售|0|2023-02-01|李四|", "南城||-|-|0|" + today + "|王小明|",
                                "北城||-|-|0|" + today + "|王小明|"}));
    // Each imported house gets its own link number.
    QCOMPARE(links.size(), 4);
    // The repeated code and the missing one come from the numbering; the
    // sheet's own code is kept once.
    QCOMPARE(codes.at(2), QStringLiteral("X-9"));
    QCOMPARE(QSet<QString>(codes.cbegin(), codes.cend()).size(), 4);
    QVERIFY(!codes.contains(QStringLiteral("00000005")));
    // Row 0's code was already taken by the stored house, so row 0 got a numbered code of the same
    // form.
    QVERIFY(codes.at(0).startsWith(QStringLiteral("0000000")));

    // A follow-up added to one imported house is not another's.
    const qint64 first = *std::min_element(links.cbegin(), links.cend());
    // A follow-up row joins a house through F_mainID, so only the house with the smallest link may
    // count it.
    QVERIFY(insertRow(db(), QStringLiteral("T_gjREC"), {{"F_mainID", first}, {"F_memo1", "看房"}}));
    for (qint64 link : std::as_const(links))
        QCOMPARE(db().queryInt(SqlFragment(QStringLiteral("select count(*) from T_gjREC where F_mainID = ?"), {link})),
                 link == first ? 1 : 0);
    // The next house the edit window adds gets a number of its own too.
    QVERIFY(RecordStore(db(), RecordDefinition::houses()).nextLinkNumber() > *std::max_element(links.cbegin(), links.cend()));
}

void TestImportPreview::importedClientsCarryTheOperator()
{
    SheetTable table;
    table.setRows({{"客户姓名", "联系电话"}, {"张三", "13800138000"}, {"李四", ""}});
    ImportPreview preview(RecordDefinition::clients());
    preview.build(table, ImportMapping::read(db(), RecordKind::Client));
    const ImportWriter::Result result = ImportWriter(db(), operatorSession()).write(preview, {0, 1});
    QVERIFY2(result.ok, qPrintable(result.message));
    // The operator fills both the operator and the salesperson of each client.
    QCOMPARE(joined(db(), QStringLiteral("select F_cltName, F_cltPhone, F_operName, F_empName from Client order by F_ID")),
             QStringLiteral("张三|13800138000|王小明|王小明;李四||王小明|王小明"));
    // Each client gets its own positive link number and its own code, though the sheet has no code
    // column.
    QCOMPARE(db().queryInt(QStringLiteral("select count(distinct F_mainID) from Client where F_mainID > 0")), 2);
    QCOMPARE(db().queryInt(QStringLiteral("select count(distinct F_code) from Client")), 2);
}

void TestImportPreview::refusedRowLeavesNothingWritten()
{
    // The database refuses one row well after the first statement: the
    // rows before it must not stay.
    if (m_fixture->onServer()) {
        // On the server the refusal is a PostgreSQL trigger function. The other branch uses an
        // SQLite trigger.
        QVERIFY(db().execute(QStringLiteral(
            "create function refuse_bad() returns trigger as $$ begin if new.F_name = '坏' then "
            "raise exception 'refused'; end if; return new; end $$ language plpgsql")));
        QVERIFY(db().execute(QStringLiteral(
            "create trigger refuse_bad before insert on House for each row execute function refuse_bad()")));
    } else {
        QVERIFY(db().execute(QStringLiteral("create trigger refuse_bad before insert on House when new.F_name = '坏' "
                                            "begin select raise(abort, 'refused'); end")));
    }
    Rows rows{{"居住圈"}};
    // The row at index 180 is the one refused.
    for (int i = 0; i < 250; ++i)
        rows << QStringList{i == 180 ? QStringLiteral("坏") : QStringLiteral("第%1个").arg(i)};
    SheetTable table;
    table.setRows(rows);
    ImportPreview preview(RecordDefinition::houses());
    preview.build(table, ImportMapping::read(db(), RecordKind::House));
    QCOMPARE(preview.rowCount(), 250);
    const ImportWriter::Result result = ImportWriter(db(), operatorSession()).write(preview, preview.goodRows());
    QVERIFY(!result.ok);
    QVERIFY(result.message.startsWith(ImportWriter::failedMessage()));
    // Not one of the rows inserted before the refused one is left.
    QCOMPARE(db().queryInt(QStringLiteral("select count(*) from House")), 0);
    // No transaction is left open after the failure.
    QCOMPARE(db().transactionDepth(), 0);
    // Pressing "完成" again after taking the row out writes every other row once.
    preview.removeRows({180});
    const ImportWriter::Result again = ImportWriter(db(), operatorSession()).write(preview, preview.goodRows());
    QVERIFY2(again.ok, qPrintable(again.message));
    // 249 rows means each row went in once, and nothing is left from the failed attempt.
    QCOMPARE(db().queryInt(QStringLiteral("select count(*) from House")), 249);
}

// The log's entry is a statement of the import: an import that cannot be
// logged writes nothing, and one that is written is logged.
void TestImportPreview::importAndItsLogEntryGoTogether()
{
    SheetTable table;
    table.setRows(Rows{{"居住圈"}, {"甲"}, {"乙"}});
    ImportPreview preview(RecordDefinition::houses());
    preview.build(table, ImportMapping::read(db(), RecordKind::House));
    // refuseWrites under the name nolog makes inserts into LogRec fail.
    QVERIFY(QuellonTest::refuseWrites(db(), QStringLiteral("nolog"), QStringLiteral("insert"), QStringLiteral("LogRec")));
    const ImportWriter::Result refused = ImportWriter(db(), operatorSession()).write(preview, preview.goodRows());
    QVERIFY(!refused.ok);
    // With the log entry refused, no house is written either.
    QCOMPARE(db().queryInt(QStringLiteral("select count(*) from House")), 0);
    QVERIFY(QuellonTest::allowWrites(db(), QStringLiteral("nolog"), QStringLiteral("LogRec")));
    const ImportWriter::Result written = ImportWriter(db(), operatorSession()).write(preview, preview.goodRows());
    QVERIFY2(written.ok, qPrintable(written.message));
    QCOMPARE(db().queryInt(QStringLiteral("select count(*) from House")), 2);
    const QString logged = QuellonTest::joinedRows(db(), QStringLiteral("select F_OperType from LogRec where F_OperType like '导入%'"));
    // The entry begins with the kind and the count, and it holds no comma.
    QVERIFY2(logged.startsWith(QStringLiteral("导入房源2条")) && !logged.contains(QLatin1Char(',')), qPrintable(logged));
}

void TestImportPreview::rowsWithBadCellsAreNotWritten()
{
    SheetTable table;
    table.setRows({{"居住圈", "租价"}, {"东城", "3000"}, {"西城", "面议"}});
    ImportPreview preview(RecordDefinition::houses());
    preview.build(table, ImportMapping::read(db(), RecordKind::House));
    // Writing a list that holds a bad row fails as a whole.
    const ImportWriter::Result all = ImportWriter(db(), operatorSession()).write(preview, {0, 1});
    QVERIFY(!all.ok);
    // The message names the bad row by its sheet number: the second data row is sheet row 3.
    QVERIFY(all.message.contains(QStringLiteral("第3行")));
    QCOMPARE(db().queryInt(QStringLiteral("select count(*) from House")), 0);
    const ImportWriter::Result good = ImportWriter(db(), operatorSession()).write(preview, preview.goodRows());
    QVERIFY(good.ok);
    QCOMPARE(joined(db(), QStringLiteral("select F_name from House")), QStringLiteral("东城"));
    // The user is told how many went in and how many were left out.
    QCOMPARE(ImportWriter::successMessage(3, 1), QStringLiteral("导入完成：已导入 3 条记录，另有 1 行因数据有误未导入。请检查资料表核对！"));
}

void TestImportPreview::filesThroughTheReaders_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("xlsx") << "xlsx";
    QTest::newRow("csv utf-8") << "utf8.csv";
    QTest::newRow("csv gbk") << "gbk.csv";
}

void TestImportPreview::filesThroughTheReaders()
{
    // A sheet as an office makes it: a phone and a date stored as numbers,
    // blank formatted rows, Chinese text.
    QFETCH(QString, kind);
    QTemporaryDir dir;
    // The extension is the part after the last dot, so both CSV kinds give a .csv file.
    const QString path = dir.filePath(QStringLiteral("房源.") + kind.section(QLatin1Char('.'), -1));
    if (kind == QLatin1String("xlsx")) {
        XlsxWriter w(path);
        QVERIFY(w.open(QStringLiteral("房源表")));
        const int date = w.format(QStringLiteral("yyyy-mm-dd"));
        const QStringList headers{"编号", "居住圈", "联系电话", "录入日期", "租价"};
        for (int c = 0; c < headers.size(); ++c)
            QVERIFY(w.writeText(0, c, headers.at(c)));
        QVERIFY(w.writeText(1, 0, QStringLiteral("A1")));
        QVERIFY(w.writeText(1, 1, QStringLiteral("东城")));
        // The phone is stored as a number and must come back as its plain digits.
        QVERIFY(w.writeNumber(1, 2, 13800138000.0));
        // The date is a date cell with the yyyy-mm-dd format registered above.
        QVERIFY(w.writeDateTime(1, 3, QDateTime(QDate(2024, 1, 5), QTime(0, 0)), date));
        QVERIFY(w.writeNumber(1, 4, 3500));
        // An empty cell with a format makes row 2 exist in the file, yet the preview must still
        // leave that row out.
        QVERIFY(w.writeText(2, 0, QString(), date)); // formatted, empty
        QVERIFY(w.writeText(3, 0, QStringLiteral("A2")));
        QVERIFY(w.writeText(3, 1, QStringLiteral("西城")));
        QVERIFY(w.commit());
    } else {
        // The CSV has a line of empty fields and a quoted field that holds a comma.
        const QString text = QStringLiteral("编号,居住圈,联系电话,录入日期,租价\r\nA1,东城,13800138000,2024/1/5,3500\r\n,,,,\r\n"
                                            "A2,\"西城, 北段\",,,\r\n");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (kind.startsWith(QLatin1String("gbk"))) {
            // GB18030 encodes GBK's characters with the same bytes, so this writes a GBK file.
            QStringEncoder gbk("GB18030");
            QVERIFY(gbk.isValid());
            f.write(gbk.encode(text));
        } else {
            f.write(text.toUtf8());
        }
    }
    // forFile picks a reader for the path, and open reports its errors through errorMessage.
    std::unique_ptr<SheetReader> reader = SheetReader::forFile(path);
    QVERIFY(reader);
    QVERIFY2(reader->open(path), qPrintable(reader->errorMessage()));
    SheetTable table;
    QVERIFY2(table.load(*reader, reader->sheetNames().value(0)), qPrintable(reader->errorMessage()));
    ImportPreview preview(RecordDefinition::houses());
    preview.build(table, ImportMapping::read(db(), RecordKind::House));
    QCOMPARE(preview.rowCount(), 2);
    QCOMPARE(preview.badRowCount(), 0);
    QStringList rows;
    for (int r = 0; r < preview.rowCount(); ++r)
        rows << QStringList{preview.value(r, columnOf(preview, "F_code")), preview.value(r, columnOf(preview, "F_LXphone")),
                            preview.value(r, columnOf(preview, "F_editDate")), preview.value(r, columnOf(preview, "F_zuPrice"))}
                    .join(QLatin1Char('|'));
    // The expected rows hold the phone digits, the normalised date and the price. The second row
    // has only a code and a name, and the blank row is gone.
    QCOMPARE(rows, (QStringList{"A1|13800138000|2024-01-05|3500", "A2|||"}));
    // startsWith is used here; the quoted name's comma must not split the cell.
    QVERIFY(preview.value(1, columnOf(preview, "F_name")).startsWith(QStringLiteral("西城")));
}

void TestImportPreview::excel97WorkbookThroughItsReader()
{
    // A workbook of the older format: a phone and dates stored as numbers,
    // a formatted empty row, a text where a date belongs.
    const QString path = QStringLiteral(QUELLON_FIXTURES_DIR "/sheets.xls");
    std::unique_ptr<SheetReader> reader = SheetReader::forFile(path);
    QVERIFY(reader && reader->open(path));
    SheetTable table;
    QVERIFY(table.load(*reader, QStringLiteral("房源")));
    ImportPreview preview(RecordDefinition::houses());
    preview.build(table, mappingOf(db(), RecordKind::House,
                                   {{"F_code", "编号"}, {"F_LXphone", "电话"}, {"F_editDate", "登记日期"}}));
    // Two rows remain, because the formatted empty row is dropped; that is why row 1 is sheet row
    // 4.
    QCOMPARE(preview.rowCount(), 2);
    const int code = columnOf(preview, "F_code");
    const int phone = columnOf(preview, "F_LXphone");
    const int date = columnOf(preview, "F_editDate");
    QCOMPARE((QStringList{preview.value(0, code), preview.value(0, phone), preview.value(0, date)}),
             (QStringList{"F001", "13800138000", "2024-03-01"}));
    QCOMPARE(preview.value(1, code), QStringLiteral("F002"));
    // The text in the date column gives the date problem, so only row 0 is good.
    QCOMPARE(preview.problem(1, date), QStringLiteral("不是有效的日期"));
    QCOMPARE(preview.sheetRowNumber(1), 4);
    QCOMPARE(preview.goodRows(), QList<int>{0});
}

void TestImportPreview::formulaWithoutResultIsABadCell()
{
    // A formula whose text result the workbook did not store is no blank:
    // the cell stays bad with the reason until a value is typed in, and its
    // row is kept even when nothing else of it is mapped.
    const QString path = QStringLiteral(QUELLON_FIXTURES_DIR "/formulas.xls");
    std::unique_ptr<SheetReader> reader = SheetReader::forFile(path);
    QVERIFY(reader && reader->open(path));
    SheetTable table;
    QVERIFY2(table.load(*reader, QStringLiteral("公式")), qPrintable(table.errorMessage()));
    ImportPreview preview(RecordDefinition::houses());
    preview.build(table, mappingOf(db(), RecordKind::House,
                                   {{"F_code", "编号"}, {"F_FYaddress", "名称"}, {"F_editDate", "登记日期"}}));
    const int code = columnOf(preview, "F_code");
    const int address = columnOf(preview, "F_FYaddress");
    const int date = columnOf(preview, "F_editDate");
    // Three rows remain: the second has a code only, and the third has a formula address with no
    // stored result.
    QCOMPARE(preview.rowCount(), 3);
    QStringList rows;
    for (int r = 0; r < preview.rowCount(); ++r)
        rows << QStringList{preview.value(r, code), preview.value(r, address), preview.value(r, date)}.join(QLatin1Char('|'));
    QCOMPARE(rows, (QStringList{"F001|F001号房|2024-03-01", "F001-2||", "F001-3||2024-03-01"}));
    const QString noResult = QStringLiteral("文件中没有保存公式的计算结果");
    // The formula cell shows empty but carries its problem.
    QCOMPARE(preview.problem(2, address), noResult);
    QCOMPARE(preview.badRowCount(), 1);
    const QList<ImportPreview::BadCell> bad = preview.badCells();
    QCOMPARE(bad.size(), 1);
    // Sheet row 4 is the third data row.
    QCOMPARE(bad.constFirst().sheetRow, 4);
    QCOMPARE(bad.constFirst().problem, noResult);
    // A row with only a code is good.
    QCOMPARE(preview.goodRows(), (QList<int>{0, 1}));

    preview.setValue(2, address, QStringLiteral("东城区一号"));
    QCOMPARE(preview.problem(2, address), QString());
    QCOMPARE(preview.goodRows(), (QList<int>{0, 1, 2}));
    // Cleared again, the cell is an ordinary empty one now.
    preview.setValue(2, address, QString());
    QCOMPARE(preview.problem(2, address), QString());

    // When the preview is built again with only the address mapped, the code-only row is left out,
    // while the formula row stays and is still bad.
    preview.build(table, mappingOf(db(), RecordKind::House, {{"F_FYaddress", "名称"}}));
    QCOMPARE(preview.rowCount(), 2);
    QCOMPARE(preview.sheetRowNumber(1), 4);
    QCOMPARE(preview.problem(1, columnOf(preview, "F_FYaddress")), noResult);
}

void TestImportPreview::templatesCarryTheMappedHeaders_data()
{
    houseAndClientRows();
}

void TestImportPreview::templatesCarryTheMappedHeaders()
{
    // A sheet made from the template is mapped whole without help, and an
    // office that changed a default header gets it in its template.
    QFETCH(bool, houses);
    const RecordKind kind = houses ? RecordKind::House : RecordKind::Client;
    // The stored header of this kind's phone column is changed.
    QVERIFY(db().execute(SqlFragment(QStringLiteral("update cfg_import set F_field = ? where S_Field = ? and F_tablename = ?"),
                                     {QStringLiteral("电话（办公室）"), houses ? QStringLiteral("F_LXphone") : QStringLiteral("F_cltPhone"),
                                      ImportMapping::tableName(kind)})));
    QTemporaryDir dir;
    // The template path under the Files folder names the file by kind.
    const QString path = ImportTemplates::path(dir.filePath(QStringLiteral("Files")), kind);
    QCOMPARE(QFileInfo(path).fileName(), houses ? QStringLiteral("sample1.xlsx") : QStringLiteral("sample2.xlsx"));
    QString error;
    QVERIFY2(ImportTemplates::write(db(), kind, path, &error), qPrintable(error));

    std::unique_ptr<SheetReader> reader = SheetReader::forFile(path);
    QVERIFY(reader && reader->open(path));
    QCOMPARE(reader->sheetNames(), QStringList{houses ? QStringLiteral("房源") : QStringLiteral("客户")});
    SheetTable table;
    QVERIFY(table.load(*reader, reader->sheetNames().first()));
    const QList<ImportColumn> columns = ImportMapping::read(db(), kind);
    // The template's header row equals the mapped headers, including the changed one.
    QCOMPARE(table.headers(), ImportMapping::templateHeaders(columns));
    QVERIFY(table.headers().contains(QStringLiteral("电话（办公室）")));
    for (const ImportColumn &c : columns)
        QVERIFY2(table.column(c.header) >= 0, qPrintable(c.caption));
}

QUELLON_GUILESS_TEST_MAIN(TestImportPreview)
#include "tst_importpreview.moc"
