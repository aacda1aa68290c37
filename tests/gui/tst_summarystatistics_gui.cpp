/*
 * Drives SummaryStatisticsDialog against a fixture database seeded with five houses and three
 * clients. The tests click grouping items, switch tabs, sort the list and print, then read back
 * the chart, table, titles and status panels. init() builds the database before each test, and
 * cleanup() drops the dialog before the database it was built on. open() waits for
 * houseCountShown, and click() waits for pageUpdated and for isReading() to turn false, because
 * the dialog reads in the background and its chart and table change only when a reading comes
 * back. points() and tableRows() flatten the chart and table into label=value strings so whole
 * results compare in one step.
 */
#include "LoginSession.h"
#include "OfficeBuilder.h"
#include "ProductInfo.h"
#include "ReportChartView.h"
#include "ReportPreviewDialog.h"
#include "ReportPage.h"
#include "ReportRun.h"
#include "SummaryStatisticsDialog.h"
#include "TestSupport.h"
#include "WhenModal.h"
#include "TestMain.h"

#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace Quellon;
using QuellonTest::FixtureDatabase;
using QuellonTest::MessageRecorder;
using QuellonTest::OfficeBuilder;
using QuellonTest::WhenModal;

namespace {

// Short names for the two pages, passed to every per-subject accessor of the dialog.
const SummarySubject Houses = SummarySubject::Houses;
const SummarySubject Clients = SummarySubject::Clients;

// A session with only the operator name set, given to the dialog on construction.
LoginSession admin()
{
    LoginSession s;
    s.operatorName = QStringLiteral("admin");
    return s;
}

QStringList points(const ReportChart &chart)
{
    QStringList out;
    for (const ChartPoint &p : chart.points)
        out << p.label + QLatin1Char('=') + ReportChart::valueText(p.value);
    return out;
}

QStringList tableRows(const QTableView *table)
{
    QStringList rows;
    const QAbstractItemModel *model = table->model();
    for (int r = 0; r < model->rowCount(); ++r)
        rows << model->index(r, 0).data().toString() + QLatin1Char('=') + model->index(r, 1).data().toString();
    return rows;
}

} // namespace

// "统计分析" driven as a user does: items clicked, pages switched, printed.
class TestSummaryStatisticsGui : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup()
    {
        // The dialog goes first, since it was built on m_db->dm().
        m_dialog.reset();
        m_db.reset();
    }

    void opensWithTotalAndInitialTitles();
    void clickedItemDrawsBarsAndList();
    void keysChooseTheGroupings();
    void clientPageDrawsPieAndKeepsHouseTotal();
    void emptyHouseTableLeavesTitle();
    void failedReadingClearsAndTells();
    void thirtyGroupsTurnTheirLabels();
    void printShowsChartAndList();
    void closingWhileReadingIsSafe();

private:
    void open();
    bool click(SummarySubject subject, const QString &item);
    QString title(SummarySubject subject) const;

    std::unique_ptr<FixtureDatabase> m_db;
    LoginSession m_session = admin();
    std::unique_ptr<SummaryStatisticsDialog> m_dialog;
};

void TestSummaryStatisticsGui::init()
{
    m_db = std::make_unique<FixtureDatabase>();
    QVERIFY(m_db->isValid());
    OfficeBuilder office(m_db->dm());
    // Five houses: four for 张三 and one for 李四; status 在售 twice, empty text once, unset once and 已售
    // once. The 已售 house, with F_flag 2, is the one left out of every count, which is why the
    // totals below read 4.
    QVERIFY(office.house({{"F_Status", "在售"}, {"F_empName", "张三"}}) > 0);
    QVERIFY(office.house({{"F_Status", "在售"}, {"F_empName", "李四"}}) > 0);
    QVERIFY(office.house({{"F_Status", ""}, {"F_empName", "张三"}}) > 0);
    QVERIFY(office.house({{"F_empName", "张三"}}) > 0);
    QVERIFY(office.house({{"F_Status", "已售"}, {"F_empName", "张三"}, {"F_flag", 2}}) > 0);
    // Three clients: two for 张三 and one for 李四, as the pie later shows.
    QVERIFY(office.client({{"F_empName", "张三"}}) > 0);
    QVERIFY(office.client({{"F_empName", "张三"}}) > 0);
    QVERIFY(office.client({{"F_empName", "李四"}}) > 0);
}

void TestSummaryStatisticsGui::open()
{
    m_dialog = std::make_unique<SummaryStatisticsDialog>(m_db->dm(), m_session);
    // The spy is made before show() so a count emitted while showing is not missed; the check
    // accepts one already caught or waits up to 30 s.
    QSignalSpy counted(m_dialog.get(), &SummaryStatisticsDialog::houseCountShown);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    QVERIFY(counted.count() > 0 || counted.wait(30000));
}

bool TestSummaryStatisticsGui::click(SummarySubject subject, const QString &item)
{
    QListWidget *list = m_dialog->groupingList(subject);
    // Exactly one item with that text must exist, otherwise false is returned without clicking.
    const QList<QListWidgetItem *> found = list->findItems(item, Qt::MatchExactly);
    if (found.size() != 1)
        return false;
    QSignalSpy updated(m_dialog.get(), &SummaryStatisticsDialog::pageUpdated);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    // A pageUpdated within 30 s is not enough on its own: the reading must also be over, so the
    // chart and table are final.
    return updated.wait(30000) && !m_dialog->isReading();
}

void TestSummaryStatisticsGui::keysChooseTheGroupings()
{
    open();
    if (QTest::currentTestFailed())
        return;
    m_dialog->activateWindow();
    QListWidget *list = m_dialog->groupingList(Houses);
    // Tabbing into the list chooses its first grouping, the arrow keys the next.
    QSignalSpy updated(m_dialog.get(), &SummaryStatisticsDialog::pageUpdated);
    // Focus arrives with TabFocusReason, the reason a Tab press gives, without walking the
    // window's focus chain.
    list->setFocus(Qt::TabFocusReason);
    QVERIFY(updated.wait(30000));
    QTRY_VERIFY(!m_dialog->isReading());
    QCOMPARE(title(Houses), QStringLiteral("房屋类型/房源数分析图"));
    QTest::keyClick(list, Qt::Key_Down);
    QVERIFY(updated.wait(30000));
    QTRY_VERIFY(!m_dialog->isReading());
    QCOMPARE(title(Houses), QStringLiteral("房屋户型/房源数分析图"));
}

// The chart's title as drawn, when it is the one the window names.
QString TestSummaryStatisticsGui::title(SummarySubject subject) const
{
    // Compares the chart's drawn title with the dialog's own name for it. On a mismatch both go
    // into one string, so QCOMPARE shows where they part.
    const QString drawn = m_dialog->chart(subject)->chart().title;
    return drawn == m_dialog->chartTitle(subject) ? drawn : QStringLiteral("drawn %1, named %2").arg(drawn, m_dialog->chartTitle(subject));
}

void TestSummaryStatisticsGui::opensWithTotalAndInitialTitles()
{
    open();
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("统计分析"));
    QCOMPARE(m_dialog->headerLabel()->text(), QStringLiteral("房源信息统计图表"));
    QCOMPARE(m_dialog->pages()->tabText(0), QStringLiteral("房源信息统计"));
    QCOMPARE(m_dialog->pages()->tabText(1), QStringLiteral("客户信息统计"));
    QCOMPARE(m_dialog->views(Houses)->tabText(0), QStringLiteral(" 图解式 "));
    QCOMPARE(m_dialog->views(Houses)->tabText(1), QStringLiteral(" 列表式 "));
    // The recycled house is not counted.
    QCOMPARE(m_dialog->statusPanel(2)->text(), QStringLiteral("房源总数：4"));
    // The fourth panel shows the product title followed by one space.
    QCOMPARE(m_dialog->statusPanel(3)->text(), ProductInfo::title() + QLatin1Char(' '));
    QCOMPARE(m_dialog->groupingList(Houses)->count(), 8);
    QCOMPARE(m_dialog->groupingList(Clients)->count(), 6);
    // Item 6 is the padded label with four spaces, which click() must match exactly.
    QCOMPARE(m_dialog->groupingList(Houses)->item(6)->text(), QStringLiteral("状    态"));
    // Before any grouping is chosen, the titles are the starting ones and both chart and list are
    // empty.
    QCOMPARE(title(Houses), QStringLiteral("合同数分析图"));
    QCOMPARE(title(Clients), QStringLiteral("房源数分析图"));
    QVERIFY(m_dialog->chart(Houses)->chart().points.isEmpty());
    QCOMPARE(m_dialog->table(Houses)->model()->rowCount(), 0);
    QCOMPARE(m_dialog->table(Houses)->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("行业类别"));
    QCOMPARE(m_dialog->table(Houses)->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("数量"));
}

void TestSummaryStatisticsGui::clickedItemDrawsBarsAndList()
{
    open();
    MessageRecorder messages;
    QVERIFY(click(Houses, QStringLiteral("状    态")));
    QCOMPARE(title(Houses), QStringLiteral("状    态/房源数分析图"));
    // Shaded bars, null first, then the empty text, each its own bar.
    const ReportChart &bars = m_dialog->chart(Houses)->chart();
    QCOMPARE(bars.type, ChartType::Bar);
    QVERIFY(bars.shaded);
    // The counts 1, 1 and 2 add up to the panel's 4; the 已售 house forms no bar at all.
    QCOMPARE(points(bars), (QStringList{"=1", "=1", "在售=2"}));
    // The list ends with the total of the counts.
    QCOMPARE(tableRows(m_dialog->table(Houses)), (QStringList{"=1", "=1", "在售=2", "合计=4"}));
    QVERIFY(m_dialog->table(Houses)->editTriggers() == QAbstractItemView::NoEditTriggers);
    QCOMPARE(m_dialog->statusPanel(2)->text(), QStringLiteral("房源总数：4"));
    QCOMPARE(messages.count(), 0);

    // A click on the count's title sorts the groups by it; the total stays last.
    QHeaderView *header = m_dialog->table(Houses)->horizontalHeader();
    // The list page is made current first, so the header has a size and a position to click.
    m_dialog->views(Houses)->setCurrentIndex(1);
    // Clicks 10 pixels into the second column's header. The first click sorts ascending and leaves
    // 1, 1, 2 as it was; the second sorts descending and moves 在售=2 to the top, while the two
    // groups of 1 keep their order.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
    QCOMPARE(tableRows(m_dialog->table(Houses)), (QStringList{"=1", "=1", "在售=2", "合计=4"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
    QCOMPARE(tableRows(m_dialog->table(Houses)), (QStringList{"在售=2", "=1", "=1", "合计=4"}));

    // The next item replaces the bars.
    QVERIFY(click(Houses, QStringLiteral("业 务 员")));
    QCOMPARE(title(Houses), QStringLiteral("业 务 员/房源数分析图"));
    // 张三=3 is 张三's four houses less the recycled one; 李四 has one.
    QCOMPARE(points(m_dialog->chart(Houses)->chart()), (QStringList{"张三=3", "李四=1"}));
    QCOMPARE(tableRows(m_dialog->table(Houses)).last(), QStringLiteral("合计=4"));
}

void TestSummaryStatisticsGui::clientPageDrawsPieAndKeepsHouseTotal()
{
    open();
    // A fresh spy, since showing the client page must report the house total again.
    QSignalSpy counted(m_dialog.get(), &SummaryStatisticsDialog::houseCountShown);
    QTabBar *tabs = m_dialog->pages()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QCOMPARE(m_dialog->pages()->currentIndex(), 1);
    QCOMPARE(m_dialog->headerLabel()->text(), QStringLiteral("客户信息统计图表"));
    QVERIFY(counted.wait(30000));
    QCOMPARE(m_dialog->statusPanel(2)->text(), QStringLiteral("房源总数：4"));

    QVERIFY(click(Clients, QStringLiteral("业 务 员")));
    QCOMPARE(title(Clients), QStringLiteral("业 务 员/客户数分析图"));
    const ReportChart &pie = m_dialog->chart(Clients)->chart();
    QCOMPARE(pie.type, ChartType::Pie);
    // Client counts: two for 张三 and one for 李四, taken from the same seeded rows.
    QCOMPARE(points(pie), (QStringList{"张三=2", "李四=1"}));
    // The house page was left as it was.
    QCOMPARE(title(Houses), QStringLiteral("合同数分析图"));

    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    QCOMPARE(m_dialog->headerLabel()->text(), QStringLiteral("房源信息统计图表"));
}

void TestSummaryStatisticsGui::emptyHouseTableLeavesTitle()
{
    // Every house row is deleted before opening, so the total reads 0.
    QVERIFY(m_db->dm().execute(QStringLiteral("delete from House")));
    open();
    QCOMPARE(m_dialog->statusPanel(2)->text(), QStringLiteral("房源总数：0"));
    QVERIFY(click(Houses, QStringLiteral("房屋类型")));
    // With no rows, clicking a grouping leaves the starting title and an empty chart and list.
    QCOMPARE(title(Houses), QStringLiteral("合同数分析图"));
    QVERIFY(m_dialog->chart(Houses)->chart().points.isEmpty());
    QCOMPARE(m_dialog->table(Houses)->model()->rowCount(), 0);
}

void TestSummaryStatisticsGui::failedReadingClearsAndTells()
{
    open();
    QVERIFY(click(Houses, QStringLiteral("状    态")));
    // Created after the first successful click, so only the failure's message is counted.
    MessageRecorder messages;
    // Renaming the table makes the next reading fail.
    QVERIFY(m_db->dm().execute(QStringLiteral("alter table House rename to HouseGone")));
    QVERIFY(click(Houses, QStringLiteral("房屋类型")));
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.lastKind(), int(MessageKind::Error));
    QVERIFY(messages.lastText().startsWith(QStringLiteral("打开操作失败，请检查数据连接... ")));
    // Nothing of the reading before stays to pass for this one's.
    QCOMPARE(title(Houses), QStringLiteral("状    态/房源数分析图"));
    QVERIFY(m_dialog->chart(Houses)->chart().points.isEmpty());
    QCOMPARE(m_dialog->table(Houses)->model()->rowCount(), 0);
    // After a failed reading the total panel keeps its caption with no number after it.
    QCOMPARE(m_dialog->statusPanel(2)->text(), QStringLiteral("房源总数："));
}

void TestSummaryStatisticsGui::thirtyGroupsTurnTheirLabels()
{
    OfficeBuilder office(m_db->dm());
    // Thirty new houses each get a distinct source, 来源00 to 来源29.
    for (int i = 0; i < 30; ++i)
        QVERIFY(office.house({{"F_LaiYuan", QStringLiteral("来源%1").arg(i, 2, 10, QLatin1Char('0'))}}) > 0);
    open();
    QVERIFY(click(Houses, QStringLiteral("信息来源")));
    // The four houses without a source are one group.
    QCOMPARE(m_dialog->chart(Houses)->chart().points.size(), 31);
    // Drawn at the window's size, the bars leave the white of the chart red.
    const QImage drawn = m_dialog->chart(Houses)->grab().toImage();
    int red = 0;
    // Samples every second pixel in both directions and counts strongly red ones (red above 150,
    // green and blue below 120). More than 100 such pixels means the bars were drawn at the
    // window's size.
    for (int y = 0; y < drawn.height(); y += 2) {
        for (int x = 0; x < drawn.width(); x += 2) {
            const QColor c = drawn.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 120 && c.blue() < 120;
        }
    }
    QVERIFY2(red > 100, qPrintable(QString::number(red)));
}

void TestSummaryStatisticsGui::printShowsChartAndList()
{
    open();
    QVERIFY(click(Houses, QStringLiteral("业 务 员")));
    QList<ReportChart> charts;
    QStringList texts;
    WhenModal<ReportPreviewDialog> preview([&](ReportPreviewDialog *dialog) {
        // The handler waits for the run before reading page 0, since the preview may still be
        // laying it out.
        dialog->run().waitForFinished();
        for (const PageElement &e : dialog->run().page(0).elements) {
            if (e.kind == PageElement::Kind::Chart)
                charts << e.chart;
            else if (e.kind == PageElement::Kind::Text)
                texts << e.text;
        }
        dialog->reject();
    });
    QTest::mouseClick(m_dialog->printButton(Houses), Qt::LeftButton);
    QCOMPARE(preview.seen, 1);
    QCOMPARE(charts.size(), 1);
    QCOMPARE(charts.first().points, m_dialog->chart(Houses)->chart().points);
    QVERIFY(charts.first().shaded);
    QVERIFY(texts.contains(QStringLiteral("业 务 员/房源数分析图")));
    QVERIFY(texts.contains(QStringLiteral("张三")));
    QVERIFY(texts.contains(QStringLiteral("3")));
    // The last two texts on the first page are the total row: 合计 and 4.
    QCOMPARE(texts.mid(texts.size() - 2), (QStringList{QStringLiteral("合计"), QStringLiteral("4")}));

    // Nothing chosen on the client page: nothing to print.
    MessageRecorder messages;
    m_dialog->pages()->setCurrentIndex(1);
    QTest::mouseClick(m_dialog->printButton(Clients), Qt::LeftButton);
    // seen stays 1 because no second preview opens; an information message is shown instead.
    QCOMPARE(preview.seen, 1);
    QCOMPARE(messages.lastKind(), int(MessageKind::Information));
}

void TestSummaryStatisticsGui::closingWhileReadingIsSafe()
{
    open();
    MessageRecorder messages;
    QListWidget *list = m_dialog->groupingList(Houses);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    // The reading has started and not yet finished when the dialog is destroyed.
    QVERIFY(m_dialog->isReading());
    // The worker's thread ends with the window, its reading dropped unreported.
    m_dialog.reset();
    // A short wait gives any late result or error a chance to arrive; none may show a message.
    QTest::qWait(50);
    QCOMPARE(messages.count(), 0);
    // A new dialog on the same database must then read normally.
    open();
    QVERIFY(click(Houses, QStringLiteral("业 务 员")));
    QCOMPARE(title(Houses), QStringLiteral("业 务 员/房源数分析图"));
}

QUELLON_TEST_MAIN(TestSummaryStatisticsGui)
#include "tst_summarystatistics_gui.moc"
