/*
 * Tests the datasets a printout reads from the house list. init seeds a fresh fixture database for
 * each test with five houses and four follow-ups. Each test builds a GridModel through houseModel
 * from a session, a search and a sort. It then wraps that model in a ListDataset, a DetailDataset
 * or a ReportData from MainReportData::build. Rows are read through open, next and value on a
 * thread of their own, and the dataset must give the same rows in the same order as the grid.
 * cleanup releases the model before the database it was built on.
 */
#include "DetailDataset.h"
#include "DetailQueries.h"
#include "GridModel.h"
#include "HouseListQuery.h"
#include "ListDataset.h"
#include "LoginSession.h"
#include "MainReportData.h"
#include "TestSupport.h"
#include "TestMain.h"

#include <QThread>
#include <QtTest>

using namespace Quellon;
using QuellonTest::FixtureDatabase;
using QuellonTest::insertRow;
using QuellonTest::keysOf;
using QuellonTest::MessageRecorder;

namespace {

// Only scope, operator name and masking are set; every other session field keeps its default, and
// masking is off unless asked for.
LoginSession session(int scope, const QString &name, bool masked = false)
{
    LoginSession s;
    s.operatorName = name;
    s.scope = scope;
    s.masked = masked;
    return s;
}

// The rows a pass gives, one field each, read on a thread of their own as a
// report's layout reads them.
QStringList readOnThread(ReportDataset &dataset, ReportDataset::Rows rows, const QString &field,
                         const ReportDataset *master = nullptr, QString *error = nullptr)
{
    QStringList values;
    QString failure;
    // Capturing by reference holds only because wait() below blocks until the thread ends, so
    // dataset, values and failure outlive the lambda. A failed open returns at once. Otherwise
    // errorText is read after the last row, so a failure part way through also reaches the caller.
    QThread *layout = QThread::create([&] {
        if (!dataset.open(rows, master)) {
            failure = dataset.errorText();
            return;
        }
        while (dataset.next())
            values << dataset.value(field).toString();
        failure = dataset.errorText();
    });
    layout->start();
    layout->wait();
    // QThread::create gives a thread with no parent, so it is deleted by hand once it has
    // finished.
    delete layout;
    // error is optional; with a null pointer the failure text is dropped, and an empty list cannot
    // be told apart from a failed read.
    if (error)
        *error = failure;
    return values;
}

} // namespace

// The datasets a printout reads: the lists as the user sees them (filters,
// scope, sort, masking), a snapshot of their keys, and details bound again
// for each house.
class TestReportData : public QObject
{
    Q_OBJECT
private slots:
    void init();
    // Runs after each test and each data row; the model goes first because it holds the database
    // it was made with.
    void cleanup()
    {
        m_model.reset();
        m_db.reset();
    }

    void listFollowsTheGrid_data();
    void listFollowsTheGrid();
    void maskedOperatorSeesColleaguesMasked();
    void currentRowOnly_data();
    void currentRowOnly();
    void keysAreASnapshot();
    void readsInChunks();
    void detailFollowsItsMaster();
    void mainDataNamesAndBoundList();

private:
    // Valid only between init and cleanup, while m_db holds a fixture.
    Database &db() { return m_db->dm(); }
    // Each call replaces m_model, so a reference it returned goes stale at the next call or at
    // cleanup.
    GridModel &houseModel(const LoginSession &s, const ListSearch &search = {}, const QString &sort = {});

    std::unique_ptr<FixtureDatabase> m_db;
    std::unique_ptr<GridModel> m_model;
};

// Four houses are listed; house 5 carries F_flag 2 and stays out of the list. The codes run out of
// F_mainID order, so a sort by code shows: HF0001 (2), HF0002 (3), HF0003 (1), HF0005 (4). The
// addresses hold percent signs and quotes for the search rows.
void TestReportData::init()
{
    m_db = std::make_unique<FixtureDatabase>();
    QVERIFY(m_db->isValid());
    const QString house = QStringLiteral("House");
    QVERIFY(insertRow(db(), house, {{"F_mainID", 1}, {"F_code", "HF0003"}, {"F_EmpName", "张三"}, {"F_LXphone", "1111"},
                                    {"F_FYaddress", "幸福路12号"}}));
    QVERIFY(insertRow(db(), house, {{"F_mainID", 2}, {"F_code", "HF0001"}, {"F_EmpName", "李四"}, {"F_LXphone", "2222"},
                                    {"F_FYaddress", "打折50%'路"}}));
    QVERIFY(insertRow(db(), house, {{"F_mainID", 3}, {"F_code", "HF0002"}, {"F_EmpName", "张三"}, {"F_LXphone", "3333"},
                                    {"F_FYaddress", "O'Brien 50%"}}));
    // No contact: the mask must not pretend there is one.
    QVERIFY(insertRow(db(), house, {{"F_mainID", 4}, {"F_code", "HF0005"}, {"F_EmpName", "李四"}, {"F_LXphone", ""},
                                    {"F_FYaddress", "空号"}}));
    // In the recycle bin: never printed with the list.
    QVERIFY(insertRow(db(), house, {{"F_mainID", 5}, {"F_code", "HF0004"}, {"F_EmpName", "张三"}, {"F_flag", 2}}));
    // Each pair is a link and a caption: two follow-ups for house 1, one for house 2, none for
    // houses 3 and 4. One row has link 0 and belongs to no house.
    for (const QVariantList &followUp : QList<QVariantList>{{1, "一"}, {1, "二"}, {2, "三"}, {0, "无主"}})
        QVERIFY(insertRow(db(), QStringLiteral("T_gjREC"),
                          {{"F_mainID", followUp.at(0)}, {"F_GJcaption", followUp.at(1)}, {"F_empName", "张三"}}));
}

GridModel &TestReportData::houseModel(const LoginSession &s, const ListSearch &search, const QString &sort)
{
    m_model = std::make_unique<GridModel>(db());
    GridColumns columns;
    // F_code comes first, so model.value(row, 0) is the code in the tests below.
    for (const auto &[field, caption] : QList<QPair<QString, QString>>{{"F_code", "编号"}, {"F_LXphone", "联系电话"}, {"F_EmpName", "业务员"}}) {
        GridColumn c;
        c.field = field;
        c.caption = caption;
        columns << c;
    }
    m_model->setColumns(columns);
    // The operator's name goes with the mask flag, so the operator's own houses stay readable and
    // only colleagues' masked fields are hidden.
    ColumnMasking masking;
    masking.enabled = s.masked;
    masking.operatorName = s.operatorName;
    masking.maskedFields = HouseListQuery::maskedFields();
    m_model->setMasking(masking);
    GridQuery query = HouseListQuery::query(search, s, db().dialect());
    // An empty sort keeps the query's own order, which the "code order" row shows to be by code.
    if (!sort.isEmpty())
        query.setSort(GridQuery::parseSort(sort));
    m_model->setQuery(query);
    return *m_model;
}

void TestReportData::listFollowsTheGrid_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QString>("address"); // typed into the address search
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QStringList>("codes");

    const int all = LoginSession::AllRecords;
    // With no sort, the four listed houses come by code; HF0004 is missing because it is in the
    // recycle bin.
    QTest::newRow("code order") << all << "admin" << "" << "" << QStringList{"HF0001", "HF0002", "HF0003", "HF0005"};
    // Phones descending: 3333 HF0002, 2222 HF0001, 1111 HF0003, then HF0005, whose empty phone
    // sorts last.
    QTest::newRow("user's sort") << all << "admin" << "" << "F_LXphone DESC"
                                 << QStringList{"HF0002", "HF0001", "HF0003", "HF0005"};
    // 张三 owns HF0003, HF0002 and the recycled HF0004; own scope leaves the first two, in code
    // order.
    QTest::newRow("own houses only") << int(LoginSession::OwnRecords) << "张三" << "" << ""
                                     << QStringList{"HF0002", "HF0003"};
    // A typed percent sign is the user's wildcard, as in the list.
    QTest::newRow("percent as typed") << all << "admin" << "50%路" << "" << QStringList{"HF0001"};
    // "50%" as a pattern still finds the literal "50%" in both "打折50%'路" (HF0001) and "O'Brien
    // 50%" (HF0002).
    QTest::newRow("percent sign matched") << all << "admin" << "50%" << "" << QStringList{"HF0001", "HF0002"};
    // The quote is matched as a character, so only "O'Brien" matches.
    QTest::newRow("quote is a quote") << all << "admin" << "O'B" << "" << QStringList{"HF0002"};
    // Text shaped like SQL is searched as plain text and matches no address.
    QTest::newRow("nothing found") << all << "admin" << "' or 1=1 --" << "" << QStringList{};
}

void TestReportData::listFollowsTheGrid()
{
    QFETCH(int, scope);
    QFETCH(QString, operatorName);
    QFETCH(QString, address);
    QFETCH(QString, sort);
    QFETCH(QStringList, codes);
    // Counts the messages shown while the test runs; the end of the test expects none.
    MessageRecorder messages;
    ListSearch search;
    if (!address.isEmpty()) {
        search.field = 8; // 房源地址
        search.text = address;
    }
    GridModel &model = houseModel(session(scope, operatorName), search, sort);
    // The grid is checked first, so a wrong count points at the query rather than at the dataset.
    QCOMPARE(model.rowCount(), codes.size());
    // The last argument is the key of the grid's current row; -1 gives none, which an All pass
    // does not need.
    ListDataset houses(MainReportData::Houses, db(), model, -1);
    QVERIFY(houses.fields().contains(QStringLiteral("F_code"), Qt::CaseInsensitive));
    // A field with a grid column takes the column caption as its title; F_FYaddress has no column
    // and falls back to its own name.
    QCOMPARE(houses.title(QStringLiteral("F_code")), QStringLiteral("编号"));
    QCOMPARE(houses.title(QStringLiteral("F_FYaddress")), QStringLiteral("F_FYaddress"));
    QString error;
    QCOMPARE(readOnThread(houses, ReportDataset::Rows::All, QStringLiteral("F_code"), nullptr, &error), codes);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The same order as the grid shows.
    QStringList shown;
    // The grid's column 0 is F_code, so this lists the codes as shown on screen.
    for (int row = 0; row < model.rowCount(); ++row)
        shown << model.value(row, 0).toString();
    QCOMPARE(shown, codes);
    QCOMPARE(messages.count(), 0);
}

void TestReportData::maskedOperatorSeesColleaguesMasked()
{
    // All records for 张三 with masking on. In code order, HF0001 (李四) has its phone masked, while
    // HF0002 and HF0003 are his own and print. HF0005 (李四) has no phone and prints empty, not as
    // the mask.
    GridModel &model = houseModel(session(LoginSession::AllRecords, QStringLiteral("张三"), true));
    ListDataset houses(MainReportData::Houses, db(), model, -1);
    QCOMPARE(readOnThread(houses, ReportDataset::Rows::All, QStringLiteral("F_LXphone")),
             (QStringList{ColumnMasking::mask(), QStringLiteral("3333"), QStringLiteral("1111"), QString()}));
    // Unmasked fields of colleagues' houses still print.
    QCOMPARE(readOnThread(houses, ReportDataset::Rows::All, QStringLiteral("F_EmpName")),
             (QStringList{"李四", "张三", "张三", "李四"}));
}

void TestReportData::currentRowOnly_data()
{
    // Row 0 in code order is HF0001 and row 3 is HF0005. -1 takes the key of the recycled HF0004,
    // which the grid does not list, so a Current pass finds nothing.
    QTest::addColumn<int>("row"); // of the grid; -1 for a key it does not list
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("first") << 0 << QStringList{"HF0001"};
    QTest::newRow("last") << 3 << QStringList{"HF0005"};
    QTest::newRow("not listed") << -1 << QStringList{};
}

void TestReportData::currentRowOnly()
{
    QFETCH(int, row);
    QFETCH(QStringList, codes);
    GridModel &model = houseModel(session(LoginSession::AllRecords, QStringLiteral("admin")));
    // HF0004 is in the recycle bin, so its key is looked up in the table rather than taken from
    // the grid.
    const qint64 recycled = db().queryInt(QStringLiteral("select F_ID from House where F_code = 'HF0004'"));
    ListDataset houses(MainReportData::Houses, db(), model, row >= 0 ? model.keyAt(row) : recycled);
    // A Current pass gives at most the one house whose key was passed in.
    QCOMPARE(readOnThread(houses, ReportDataset::Rows::Current, QStringLiteral("F_code")), codes);
    // Each pass starts again.
    QCOMPARE(readOnThread(houses, ReportDataset::Rows::Current, QStringLiteral("F_code")), codes);
    // An All pass ignores the current key and gives all four listed houses.
    QCOMPARE(readOnThread(houses, ReportDataset::Rows::All, QStringLiteral("F_code")).size(), 4);
}

void TestReportData::keysAreASnapshot()
{
    GridModel &model = houseModel(session(LoginSession::AllRecords, QStringLiteral("admin")));
    // The dataset is built before the changes below, so it keeps the keys the grid listed at that
    // moment.
    ListDataset houses(MainReportData::Houses, db(), model, -1);
    // A house added and one deleted after the report started: the keys stay,
    // a deleted row drops out rather than print empty.
    QVERIFY(insertRow(db(), QStringLiteral("House"), {{"F_mainID", 9}, {"F_code", "HF0000"}, {"F_EmpName", "张三"}}));
    QVERIFY(db().execute(QStringLiteral("delete from House where F_code = 'HF0002'")));
    // After reload the grid shows HF0000 in place of HF0002 and still counts 4. The dataset prints
    // only the three original houses still present, and never the new one.
    model.reload();
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(readOnThread(houses, ReportDataset::Rows::All, QStringLiteral("F_code")),
             (QStringList{"HF0001", "HF0003", "HF0005"}));
}

void TestReportData::readsInChunks()
{
    // Enough houses for three chunks, the last one short.
    const int extra = ListDataset::ChunkSize * 2 + 17;
    // Three digit tables, crossed, give n from 1 to 1000 (9*100+9*10+9+1). The rows with n up to
    // extra become codes HX10001 to HX(10000+extra), so extra must stay at most 1000, which means
    // a ChunkSize of at most 491. With the four seeded houses, the third chunk holds 21 rows.
    QVERIFY(db().execute(SqlFragment(
        QStringLiteral("insert into House (F_code) "
                       "select 'HX' || (10000 + n) from (select a.d * 100 + b.d * 10 + c.d + 1 as n "
                       "from (select 0 d union all select 1 union all select 2 union all select 3 union all select 4 "
                       "union all select 5 union all select 6 union all select 7 union all select 8 union all select 9) a, "
                       "(select 0 d union all select 1 union all select 2 union all select 3 union all select 4 "
                       "union all select 5 union all select 6 union all select 7 union all select 8 union all select 9) b, "
                       "(select 0 d union all select 1 union all select 2 union all select 3 union all select 4 "
                       "union all select 5 union all select 6 union all select 7 union all select 8 union all select 9) c) t "
                       "where n <= ?"),
        {extra})));
    // Every HX code sorts after every HF code, so a descending sort puts HX(10000+extra) first.
    GridModel &model = houseModel(session(LoginSession::AllRecords, QStringLiteral("admin")), {}, QStringLiteral("F_code DESC"));
    QCOMPARE(model.rowCount(), extra + 4);
    QStringList expected;
    for (int row = 0; row < model.rowCount(); ++row)
        expected << model.value(row, 0).toString();
    ListDataset houses(MainReportData::Houses, db(), model, -1);
    const QStringList printed = readOnThread(houses, ReportDataset::Rows::All, QStringLiteral("F_code"));
    // Sizes are compared first, so a chunk that is lost or read twice shows up as a count.
    QCOMPARE(printed.size(), expected.size());
    QCOMPARE(printed, expected);
    QCOMPARE(printed.first(), QStringLiteral("HX%1").arg(10000 + extra));
}

void TestReportData::detailFollowsItsMaster()
{
    // Sorting by F_mainID makes the houses come as 1, 2, 3, 4.
    GridModel &model = houseModel(session(LoginSession::AllRecords, QStringLiteral("admin")), {}, QStringLiteral("F_mainID"));
    ListDataset houses(MainReportData::Houses, db(), model, -1);
    // The last argument is the link used when there is no master: 2 gives house 2's follow-up.
    // Below, 0 gives nothing even though a follow-up with link 0 exists.
    DetailDataset followUps(MainReportData::HouseFollowUps, db(), &DetailQueries::houseFollowUps, 2);
    QVERIFY(followUps.fields().contains(QStringLiteral("F_GJcaption"), Qt::CaseInsensitive));

    // Nested in the house band: each house's own follow-ups, through one
    // prepared statement.
    QStringList perHouse;
    QThread *layout = QThread::create([&] {
        if (!houses.open(ReportDataset::Rows::All, nullptr))
            return;
        while (houses.next()) {
            QStringList captions;
            // The detail is opened again for each house, with the house dataset as its master.
            if (followUps.open(ReportDataset::Rows::All, &houses)) {
                while (followUps.next())
                    captions << followUps.value(QStringLiteral("F_GJcaption")).toString();
            }
            perHouse << houses.value(QStringLiteral("F_mainID")).toString() + QLatin1Char(':') + captions.join(QLatin1Char(','));
        }
    });
    layout->start();
    layout->wait();
    delete layout;
    // Houses 3 and 4 have no follow-ups and print empty; the row with link 0 never appears.
    QCOMPARE(perHouse, (QStringList{"1:一,二", "2:三", "3:", "4:"}));
    // One prepare for four opens shows that the statement is bound again for each house rather
    // than prepared anew.
    QCOMPARE(followUps.prepareCount(), 1);
    QVERIFY(followUps.errorText().isEmpty());

    // At the top level: the house current in the window.
    QCOMPARE(readOnThread(followUps, ReportDataset::Rows::All, QStringLiteral("F_GJcaption")), QStringList{"三"});
    DetailDataset unlinked(MainReportData::HouseFollowUps, db(), &DetailQueries::houseFollowUps, 0);
    QCOMPARE(readOnThread(unlinked, ReportDataset::Rows::All, QStringLiteral("F_GJcaption")), QStringList{});
}

void TestReportData::mainDataNamesAndBoundList()
{
    GridModel &model = houseModel(session(LoginSession::AllRecords, QStringLiteral("admin")));
    MainReportData::Lists lists;
    // keyAt(1) in code order is HF0002, whose link number is 3.
    lists.houses = {&model, model.keyAt(1)};
    const ReportData plain = MainReportData::build(db(), lists);
    QCOMPARE(plain.names(), (QStringList{"DDSmain", "DDSmain1", "DDSdetail1", "DDSdetail2", "DDSdetail3", "DDSdetail4",
                                         "DDSdetail11", "DDSdetail12", "DDSmain21", "DDSmain22", "DDSmain31",
                                         "DDSmain32", "DDSmain33"}));
    // Only the house list was given, so clients count 0.
    QCOMPARE(lists.counts().houses, 4);
    QCOMPARE(lists.counts().clients, 0);
    // A top-level detail takes the current house (HF0002, link number 3).
    QVERIFY(insertRow(db(), QStringLiteral("T_gjREC"), {{"F_mainID", 3}, {"F_GJcaption", "四"}}));
    // Built again so that the new follow-up is read; the lower-case lookup shows that dataset
    // names are matched without regard to case.
    const ReportData again = MainReportData::build(db(), lists);
    QCOMPARE(readOnThread(*again.dataset(QStringLiteral("ddsdetail2")), ReportDataset::Rows::All, QStringLiteral("F_GJcaption")),
             QStringList{"四"});

    ReportEntry reminders = ReportCatalog::reminderDesign(ReportCatalog::ReminderTab::Houses);
    lists.houseDealReminders = {&model, -1};
    // Passing a report entry adds the BoundList dataset; the plain build without one has none, as
    // the last check shows.
    const ReportData bound = MainReportData::build(db(), lists, reminders);
    ReportDataset *entryList = bound.dataset(MainReportData::BoundList);
    QVERIFY(entryList);
    // The reminder list uses the same grid with no current row, so an All pass gives its four
    // houses.
    QCOMPARE(readOnThread(*entryList, ReportDataset::Rows::All, QStringLiteral("F_code")).size(), 4);
    QVERIFY(!plain.dataset(MainReportData::BoundList));
}

QUELLON_GUILESS_TEST_MAIN(TestReportData)
#include "tst_reportdata.moc"
