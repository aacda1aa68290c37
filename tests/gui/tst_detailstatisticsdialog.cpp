/*
 * Drives the follow-up statistics dialog through its widgets and actions against a fixture
 * database holding two houses and three follow-ups, checking the count label, the navigation
 * buttons, the printed report and the exported workbook. init() builds a fresh database before
 * each test and cleanup() drops it, and every test builds its own dialog, so counts always start
 * from the same three follow-ups. A query is started by a key, by an action or by runQuery(), and
 * waitForList() polls the count label before results are read. Modal windows are answered through
 * WhenModal and MessageRecorder, and the file chooser is replaced by a lambda for the export.
 */
#include "DataGrid.h"
#include "FileChooser.h"
#include "DetailStatisticsDialog.h"
#include "GridModel.h"
#include "OfficeBuilder.h"
#include "OptionalDateEdit.h"
#include "ReportPreviewDialog.h"
#include "ReportRun.h"
#include "TestSupport.h"
#include "WhenModal.h"
#include "XlsxReader.h"
#include "TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace Quellon;
using QuellonTest::FixtureDatabase;
using QuellonTest::MessageRecorder;
using QuellonTest::OfficeBuilder;
using QuellonTest::WhenModal;

namespace {

// Sets only the operator name and the record scope; every test uses the defaults except the
// own-records one, which passes 张三 so the scope has a salesperson to match.
LoginSession session(int scope = LoginSession::AllRecords, const QString &name = QStringLiteral("admin"))
{
    LoginSession s;
    s.operatorName = name;
    s.scope = scope;
    return s;
}

} // namespace

// The statistics window as a user works it: conditions typed, Ctrl+Q, the
// count, navigation by buttons and keys, a query that fails, and the
// printout of what is listed.
class TestDetailStatisticsDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void typedConditionsListAndCount();
    void failedQueryCountsNothing();
    void ownRecordsOperatorHasHisNameFixed();
    void navigationButtonsFollowTheMarks();
    void printsWithThePeriodOnlyWhatIsListed();
    void exportsTheListUnderItsSheetName();

private:
    Database &db() { return m_db->dm(); }
    static bool waitForList(DetailStatisticsDialog &dialog)
    {
        // Polls until the count label starts with its count prefix; the label is empty before the
        // first query. Returns false when the default five-second timeout of QTest::qWaitFor runs
        // out, so QVERIFY fails instead of reading a list that never came.
        return QTest::qWaitFor([&] { return dialog.countLabel()->text().startsWith(QStringLiteral("记录数/")); });
    }

    std::unique_ptr<FixtureDatabase> m_db;
};

void TestDetailStatisticsDialog::init()
{
    m_db = std::make_unique<FixtureDatabase>();
    QVERIFY(m_db->isValid());
    OfficeBuilder office(db());
    // Two houses, F0001 for 张三 and F0002 for 李四. h1 gets two follow-ups and h2 one, which gives
    // the counts below: 2 for code 0001, 2 for subject 看 and 3 with no condition.
    const qint64 h1 = office.house({{"F_code", QStringLiteral("F0001")}, {"F_empName", QStringLiteral("张三")}});
    const qint64 h2 = office.house({{"F_code", QStringLiteral("F0002")}, {"F_empName", QStringLiteral("李四")}});
    const qint64 l1 = office.linkOf(QStringLiteral("House"), h1);
    const qint64 l2 = office.linkOf(QStringLiteral("House"), h2);
    office.houseFollowUp(l1, {{"F_GJdate", QStringLiteral("2024-03-01")}, {"F_GJcaption", QStringLiteral("看房")},
                              {"F_empName", QStringLiteral("张三")}});
    // Only the first follow-up of h1 names 张三 as its writer, so an own-records login as 张三 counts
    // 1 of the 2 follow-ups on his house.
    office.houseFollowUp(l1, {{"F_GJdate", QStringLiteral("2024-03-02")}, {"F_GJcaption", QStringLiteral("议价")}});
    office.houseFollowUp(l2, {{"F_GJdate", QStringLiteral("2024-03-03")}, {"F_GJcaption", QStringLiteral("看房")}});
}

void TestDetailStatisticsDialog::cleanup()
{
    m_db.reset();
}

void TestDetailStatisticsDialog::typedConditionsListAndCount()
{
    DetailStatisticsDialog dialog(db(), session(), DetailStatistics::HouseFollowUps);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Nothing is listed until asked.
    QCOMPARE(dialog.grid()->model()->rowCount(), 0);
    QCOMPARE(dialog.countLabel()->text(), QString());
    QCOMPARE(dialog.fromDate()->date(), QDate());

    auto *code = dialog.findChild<QLineEdit *>(QStringLiteral("houseCode"));
    QVERIFY(code);
    code->setFocus();
    // Part of the code, 0001, is enough to find F0001, and its two follow-ups give the count of 2;
    // Ctrl+Q pressed inside the field starts the query.
    QTest::keyClicks(code, QStringLiteral("0001"));
    QTest::keyClick(code, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(waitForList(dialog));
    QCOMPARE(dialog.countLabel()->text(), QStringLiteral("记录数/2"));

    // A subject chosen, the code cleared: both houses' viewings.
    code->clear();
    auto *subject = dialog.findChild<QComboBox *>(QStringLiteral("followUpSubject"));
    QVERIFY(subject);
    // The subject is typed into the combo's editable text rather than picked from its list; 看
    // matches the 看房 follow-up of each house, 2 in all, and leaves out 议价.
    subject->setEditText(QStringLiteral("看"));
    dialog.action(QStringLiteral("queryAction"))->trigger();
    QVERIFY(waitForList(dialog));
    QCOMPARE(dialog.countLabel()->text(), QStringLiteral("记录数/2"));

    // A period with nothing in it.
    dialog.fromDate()->checkBox()->setChecked(true);
    // With the start date 2030-01-01 switched on, every follow-up from March 2024 falls outside
    // the period, so the list is empty but still counted.
    dialog.fromDate()->dateEdit()->setDate(QDate(2030, 1, 1));
    dialog.action(QStringLiteral("queryAction"))->trigger();
    QVERIFY(waitForList(dialog));
    QCOMPARE(dialog.countLabel()->text(), QStringLiteral("记录数/0"));

    // A period that ends before it starts is refused, not listed as empty.
    MessageRecorder messages;
    dialog.toDate()->checkBox()->setChecked(true);
    // 2029-12-31 is one day before the start date, which is still 2030-01-01, so the period is
    // refused.
    dialog.toDate()->dateEdit()->setDate(QDate(2029, 12, 31));
    dialog.action(QStringLiteral("queryAction"))->trigger();
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.lastKind(), int(MessageKind::Warning));
    QVERIFY2(messages.lastText().contains(QStringLiteral("晚于结束日期")), qPrintable(messages.lastText()));
    QCOMPARE(dialog.countLabel()->text(), QStringLiteral("记录数/0"));
    QVERIFY(!dialog.grid()->model()->isLoading());
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("scopeHint"))->text(), DetailStatistics::countedHint());
}

void TestDetailStatisticsDialog::failedQueryCountsNothing()
{
    MessageRecorder messages;
    DetailStatisticsDialog dialog(db(), session(), DetailStatistics::HouseFollowUps);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.runQuery();
    QVERIFY(waitForList(dialog));
    QCOMPARE(dialog.countLabel()->text(), QStringLiteral("记录数/3"));

    // The follow-ups are gone from under the window: the next query fails,
    // says so, and the count does not keep the old number.
    QVERIFY(db().execute(QStringLiteral("drop table T_gjREC")));
    dialog.runQuery();
    QVERIFY(waitForList(dialog));
    QCOMPARE(dialog.countLabel()->text(), QStringLiteral("记录数/0"));
    // The error message is waited for rather than counted at once, so the check holds whether the
    // message appears during runQuery() or after it returns.
    QVERIFY(QTest::qWaitFor([&] { return messages.count() > 0; }));
    QCOMPARE(messages.lastKind(), int(MessageKind::Error));
}

void TestDetailStatisticsDialog::ownRecordsOperatorHasHisNameFixed()
{
    DetailStatisticsDialog dialog(db(), session(LoginSession::OwnRecords, QStringLiteral("张三")),
                                  DetailStatistics::HouseFollowUps);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *salesperson = dialog.findChild<QComboBox *>(QStringLiteral("salesperson"));
    QVERIFY(salesperson);
    // For an own-records login the salesperson combo shows the operator's name and is disabled, so
    // the window offers no way to change that condition.
    QCOMPARE(salesperson->currentText(), QStringLiteral("张三"));
    QVERIFY(!salesperson->isEnabled());
    // His houses' follow-ups, and of those only the ones he wrote.
    dialog.runQuery();
    QVERIFY(waitForList(dialog));
    QCOMPARE(dialog.countLabel()->text(), QStringLiteral("记录数/1"));

    auto *code = dialog.findChild<QLineEdit *>(QStringLiteral("houseCode"));
    // Quotes and SQL words typed into the code field are matched as plain text; no house code
    // contains this string, so the count is 0 rather than every follow-up.
    code->setText(QStringLiteral("' or 1=1 or m.F_code like '"));
    dialog.runQuery();
    QVERIFY(waitForList(dialog));
    QCOMPARE(dialog.countLabel()->text(), QStringLiteral("记录数/0"));
}

void TestDetailStatisticsDialog::navigationButtonsFollowTheMarks()
{
    DetailStatisticsDialog dialog(db(), session(), DetailStatistics::HouseFollowUps);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.runQuery();
    QVERIFY(waitForList(dialog));
    QAction *first = dialog.action(QStringLiteral("firstAction"));
    QAction *prior = dialog.action(QStringLiteral("priorAction"));
    QAction *next = dialog.action(QStringLiteral("nextAction"));
    QAction *last = dialog.action(QStringLiteral("lastAction"));
    // Lists the states as first, prior, next, last, the order used by every comparison below.
    const auto enabled = [&] {
        return QList<bool>{first->isEnabled(), prior->isEnabled(), next->isEnabled(), last->isEnabled()};
    };
    QCOMPARE(enabled(), (QList<bool>{true, true, true, true}));

    // At the beginning mark a step back only greys the buttons out.
    prior->trigger();
    QCOMPARE(enabled(), (QList<bool>{false, false, true, true}));
    // One prior press at row 0 right after a query is enough to grey first and prior, and the row
    // does not move; at the end, two presses are needed.
    QCOMPARE(dialog.grid()->currentRow(), 0);

    next->trigger();
    QCOMPARE(dialog.grid()->currentRow(), 1);
    QCOMPARE(enabled(), (QList<bool>{true, true, true, true}));

    // End from a field: the window sees the key first.
    auto *code = dialog.findChild<QLineEdit *>(QStringLiteral("houseCode"));
    code->setFocus();
    QTest::keyClick(code, Qt::Key_End);
    QCOMPARE(dialog.grid()->currentRow(), 2);
    // Reaching the last row with End greys next and last at once, with no extra press.
    QCOMPARE(enabled(), (QList<bool>{true, true, false, false}));

    // Page Up steps back; the end mark is gone, Page Down moves again.
    QTest::keyClick(code, Qt::Key_PageUp);
    QCOMPARE(dialog.grid()->currentRow(), 1);
    QCOMPARE(enabled(), (QList<bool>{true, true, true, true}));
    next->trigger();
    QCOMPARE(dialog.grid()->currentRow(), 2);
    // A step that finds no later row sets the mark; the next press greys out.
    next->trigger();
    QCOMPARE(dialog.grid()->currentRow(), 2);
    QCOMPARE(enabled(), (QList<bool>{true, true, true, true}));
    next->trigger();
    QCOMPARE(enabled(), (QList<bool>{true, true, false, false}));

    // First moves to row 0 and greys first and prior in the same step.
    first->trigger();
    QCOMPARE(dialog.grid()->currentRow(), 0);
    QCOMPARE(enabled(), (QList<bool>{false, false, true, true}));
}

void TestDetailStatisticsDialog::printsWithThePeriodOnlyWhatIsListed()
{
    DetailStatisticsDialog dialog(db(), session(), DetailStatistics::HouseFollowUps);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QString period;
    int pages = 0;
    bool codeShown = false;
    // Runs when the preview opens modally: it waits for the report run, keeps the page count and
    // whether page 0 holds the period line and the code F0001, then rejects so that print()
    // returns.
    WhenModal<ReportPreviewDialog> preview([&](ReportPreviewDialog *p) {
        p->run().waitForFinished();
        pages = p->run().pageCount();
        // Only presence matters: period becomes found when page 0 holds the start date 2024-03-01
        // followed by the fixed wording printed when no end date is set.
        period = p->run().find(0, QStringLiteral("跟进日期：自 2024-03-01 至 记帐最后一天")).isEmpty() ? QString() : QStringLiteral("found");
        codeShown = !p->run().find(0, QStringLiteral("F0001")).isEmpty();
        p->reject();
    });
    // Before a query there is nothing to print, and nothing is said.
    dialog.print();
    QCOMPARE(preview.seen, 0);

    dialog.fromDate()->checkBox()->setChecked(true);
    dialog.fromDate()->dateEdit()->setDate(QDate(2024, 3, 1));
    dialog.runQuery();
    QVERIFY(waitForList(dialog));
    dialog.print();
    QCOMPARE(preview.seen, 1);
    QVERIFY(pages >= 1);
    QCOMPARE(period, QStringLiteral("found"));
    QVERIFY(codeShown);
}

void TestDetailStatisticsDialog::exportsTheListUnderItsSheetName()
{
    MessageRecorder messages;
    QTemporaryDir dir;
    // The chooser lambda returns this path inside the temporary directory, with the first filter
    // offered, instead of showing a save dialog.
    const QString file = dir.filePath(QStringLiteral("统计.xlsx"));
    const FileChooser::Chooser previous = FileChooser::setChooser(
        [&](QWidget *, bool, const QString &, const QStringList &filters) { return FileChooser::Choice{file, filters.value(0)}; });
    DetailStatisticsDialog dialog(db(), session(), DetailStatistics::HouseFollowUps);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.runQuery();
    QVERIFY(waitForList(dialog));
    messages.answerNext(AnswerNo); // not opened now
    dialog.action(QStringLiteral("exportAction"))->trigger();
    // The previous chooser is put back before the assertions, because the installed lambda refers
    // to file, a local that goes out of scope when this function ends.
    FileChooser::setChooser(previous);

    const auto sheet = QuellonTest::readXlsx(file);
    QVERIFY2(sheet.ok, qPrintable(sheet.error));
    QCOMPARE(sheet.name, QStringLiteral("房源跟进记录统计列表"));
    // The titles and a row for each follow-up listed, in list order.
    QCOMPARE(sheet.cells.value(QStringLiteral("A1")).value, QStringLiteral("房源编号"));
    // Row 1 holds the titles, rows 2 and 3 the two follow-ups of F0001, and row 4 the one of
    // F0002, so no fifth row exists.
    QCOMPARE(sheet.cells.value(QStringLiteral("A2")).value, QStringLiteral("F0001"));
    QCOMPARE(sheet.cells.value(QStringLiteral("A4")).value, QStringLiteral("F0002"));
    QVERIFY(!sheet.has(QStringLiteral("A5")));
}

QUELLON_TEST_MAIN(TestDetailStatisticsDialog)
#include "tst_detailstatisticsdialog.moc"
