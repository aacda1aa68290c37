/*
 * Shows counts of houses and clients grouped in several ways, each subject on its own tab with a
 * list of groupings, a chart and a sortable table, all drawn from one SummaryResult. Picking a
 * grouping makes that tab's SummaryReader run a group statement and a house-count statement built
 * from the login session. Its finished signal brings the result back through showResult, which
 * redraws the chart and table and updates the house total in the status bar. A separate count
 * reader refreshes only the total, once at start and again on each tab change. Printing hands the
 * tab's current result and title to the report preview.
 */
#include "SummaryStatisticsDialog.h"

#include "LoginSession.h"
#include "DetailStatistics.h"
#include "Messages.h"
#include "ProductInfo.h"
#include "ReportChartView.h"
#include "ReportPreviewDialog.h"
#include "SummaryPrintout.h"
#include "SummaryReader.h"
#include "SummaryTableModel.h"
#include "WindowPlacement.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace Quellon {

namespace {
const QString HouseHeader = QStringLiteral("房源信息统计图表");
const QString ClientHeader = QStringLiteral("客户信息统计图表");
const QString HouseTotal = QStringLiteral("房源总数：");
// Minimum width in pixels of every status-bar panel.
constexpr int PanelWidth = 150;

} // namespace

SummaryStatisticsDialog::SummaryStatisticsDialog(Database &db, const LoginSession &session, QWidget *parent)
    : QDialog(parent), m_db(db), m_session(session)
{
    setWindowTitle(QStringLiteral("统计分析"));
    setObjectName(QStringLiteral("summaryStatisticsDialog"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *headerPanel = new QWidget(this);
    auto *headerLayout = new QHBoxLayout(headerPanel);
    m_header = new QLabel(HouseHeader, headerPanel);
    m_header->setObjectName(QStringLiteral("headerLabel"));
    QFont headerFont = m_header->font();
    // The header is eight points larger than the default font, and bold.
    headerFont.setPointSize(headerFont.pointSize() + 8);
    headerFont.setBold(true);
    m_header->setFont(headerFont);
    headerLayout->addWidget(m_header);
    headerLayout->addStretch(1);
    // Counts leave out what the user no longer sees in his lists.
    auto *hint = new QLabel(DetailStatistics::countedHint(), headerPanel);
    hint->setObjectName(QStringLiteral("scopeHint"));
    headerLayout->addWidget(hint);
    layout->addWidget(headerPanel);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    m_pages->setDocumentMode(true);
    // Each page record must know its subject before buildPage runs, since buildPage takes its
    // object names, groupings, initial title and chart from it.
    m_pageData[int(SummarySubject::Houses)].subject = SummarySubject::Houses;
    m_pageData[int(SummarySubject::Clients)].subject = SummarySubject::Clients;
    m_pages->addTab(buildPage(page(SummarySubject::Houses)), QStringLiteral("房源信息统计"));
    m_pages->addTab(buildPage(page(SummarySubject::Clients)), QStringLiteral("客户信息统计"));
    layout->addWidget(m_pages, 1);

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    // The last panel is right-aligned as a permanent widget and the others fill in from the left;
    // panel 2 later holds the house total and panel 3 the product title, so the array needs at
    // least four panels.
    for (int i = 0; i < int(m_panels.size()); ++i) {
        auto *panel = new QLabel(status);
        panel->setObjectName(QStringLiteral("statusPanel%1").arg(i));
        panel->setMinimumWidth(PanelWidth);
        if (i == int(m_panels.size()) - 1) {
            panel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            status->addPermanentWidget(panel);
        } else {
            status->addWidget(panel);
        }
        m_panels[i] = panel;
    }
    layout->addWidget(status);

    m_countReader = new SummaryReader(m_db, this);
    // A failure of the count-only reading is reported the same way as a page reading's, and the
    // total is then shown without a number.
    connect(m_countReader, &SummaryReader::finished, this, [this](const SummaryResult &result) {
        showHouseCount(result);
        if (!result.ok())
            showMessage(SummaryStatistics::failureMessage(result.error), MessageKind::Error);
    });
    connect(m_pages, &QTabWidget::currentChanged, this, &SummaryStatisticsDialog::pageChanged);
    m_panels[3]->setText(ProductInfo::title() + QLatin1Char(' '));
    // Starts the first count at once; the total stays blank until that reading finishes.
    refreshHouseCount();
    resize(900, 620);
}

SummaryStatisticsDialog::~SummaryStatisticsDialog() = default;

QWidget *SummaryStatisticsDialog::buildPage(Page &p)
{
    const bool houses = p.subject == SummarySubject::Houses;
    const QString prefix = houses ? QStringLiteral("house") : QStringLiteral("client");
    auto *widget = new QWidget;
    auto *layout = new QVBoxLayout(widget);
    auto *splitter = new QSplitter(Qt::Horizontal, widget);

    auto *side = new QTabWidget(splitter);
    p.groupings = new QListWidget(side);
    p.groupings->setObjectName(prefix + QStringLiteral("Groupings"));
    for (const SummaryGrouping &grouping : SummaryStatistics::groupings(p.subject))
        p.groupings->addItem(grouping.item);
    side->addTab(p.groupings, QStringLiteral("统计方式"));
    side->setMinimumWidth(110);

    p.views = new QTabWidget(splitter);
    p.views->setObjectName(prefix + QStringLiteral("Views"));
    p.title = SummaryStatistics::initialTitle(p.subject);
    p.chart = new ReportChartView(p.views);
    p.chart->setObjectName(prefix + QStringLiteral("Chart"));
    // Until a grouping is chosen, the chart is drawn from an empty result under the subject's
    // initial title.
    p.chart->setChart(SummaryStatistics::chart(p.subject, p.title, {}));
    p.views->addTab(p.chart, QStringLiteral(" 图解式 "));

    // The model is parented to the dialog rather than to the page widget.
    p.model = new SummaryTableModel(this);
    p.table = new QTableView(p.views);
    p.table->setObjectName(prefix + QStringLiteral("Table"));
    p.table->setModel(p.model);
    p.table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p.table->setSelectionBehavior(QAbstractItemView::SelectRows);
    p.table->verticalHeader()->hide();
    // A row a line, so that thirty groups fit on a screen.
    p.table->verticalHeader()->setDefaultSectionSize(p.table->fontMetrics().height() + 6);
    p.table->horizontalHeader()->setStretchLastSection(true);
    p.table->setColumnWidth(0, 220);
    // A click on a title sorts the groups; until then they stand as read.
    p.table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    p.table->setSortingEnabled(true);
    p.views->addTab(p.table, QStringLiteral(" 列表式 "));

    splitter->addWidget(side);
    splitter->addWidget(p.views);
    splitter->setStretchFactor(1, 1);
    // The two sizes add up to 900, the dialog's starting width, giving the groupings list 140
    // pixels.
    splitter->setSizes({140, 760});
    layout->addWidget(splitter, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    p.print = new QPushButton(QStringLiteral("打印"), widget);
    p.print->setObjectName(prefix + QStringLiteral("PrintButton"));
    buttons->addWidget(p.print);
    layout->addLayout(buttons);

    p.reader = new SummaryReader(m_db, this);
    // The lambdas capture the subject, not the Page reference, and look the page up again each
    // time they run.
    const SummarySubject subject = p.subject;
    connect(p.reader, &SummaryReader::finished, this,
            [this, subject](const SummaryResult &result) { showResult(page(subject), result); });
    // A grouping is chosen by a click or from the keyboard: moving through
    // the list with the arrow keys counts each one as it is reached; a click
    // on the grouping shown counts it again (the reader keeps the newest).
    connect(p.groupings, &QListWidget::currentRowChanged, this, [this, subject](int row) {
        // The row is -1 when the list loses its current item, and that case is ignored.
        if (row >= 0)
            choose(page(subject), row);
    });
    connect(p.groupings, &QListWidget::itemClicked, this, [this, subject](QListWidgetItem *item) {
        Page &shown = page(subject);
        // Only a click on the row that is already current gets here; the reading check stops a
        // click on a new row, already counted through currentRowChanged, from starting a second
        // reading while the first still runs.
        if (shown.groupings->row(item) == shown.groupings->currentRow() && !shown.reader->isReading())
            choose(shown, shown.groupings->row(item));
    });
    connect(p.print, &QPushButton::clicked, this, [this, subject] { printPage(page(subject)); });
    return widget;
}

bool SummaryStatisticsDialog::isReading() const
{
    // True while any of the three readers is busy: the count reader or either page's reader.
    return m_countReader->isReading() || page(SummarySubject::Houses).reader->isReading()
           || page(SummarySubject::Clients).reader->isReading();
}

void SummaryStatisticsDialog::choose(Page &p, int row)
{
    // The row indexes the same list that filled the widget in buildPage, so row 0 is the first
    // grouping shown; any row outside that list is ignored.
    const QList<SummaryGrouping> list = SummaryStatistics::groupings(p.subject);
    if (row < 0 || row >= list.size())
        return;
    // Kept so that showResult can word the new title after this grouping once its result arrives.
    p.chosenItem = list.at(row).item;
    // One reading brings back both the groups and the house total, so every page result also
    // refreshes the status bar.
    p.reader->read(SummaryStatistics::groupStatement(p.subject, row, m_session),
                   SummaryStatistics::houseCountStatement(m_session));
}

void SummaryStatisticsDialog::showResult(Page &p, const SummaryResult &result)
{
    p.result = result;
    // The title is derived from the chosen grouping, the previous title and the result, so it
    // relies on choose having set chosenItem first.
    p.title = SummaryStatistics::titleAfter(p.subject, p.chosenItem, p.title, result);
    p.chart->setChart(SummaryStatistics::chart(p.subject, p.title, result));
    p.model->setResult(result);
    showHouseCount(result);
    if (!result.ok())
        showMessage(SummaryStatistics::failureMessage(result.error), MessageKind::Error);
    // Emitted after the chart, table and total are updated, even when the reading failed.
    emit pageUpdated(p.subject);
}

void SummaryStatisticsDialog::pageChanged(int index)
{
    // This relies on the tab index equalling the subject's enum value, since the tabs were added
    // Houses first; any other index shows the house header.
    m_header->setText(index == int(SummarySubject::Clients) ? ClientHeader : HouseHeader);
    // The product title is set again and the total re-read on every tab change.
    m_panels[3]->setText(ProductInfo::title() + QLatin1Char(' '));
    refreshHouseCount();
}

void SummaryStatisticsDialog::refreshHouseCount()
{
    // An empty group statement asks the reader for the house total alone.
    m_countReader->read({}, SummaryStatistics::houseCountStatement(m_session));
}

void SummaryStatisticsDialog::showHouseCount(const SummaryResult &result)
{
    // A failed reading shows no number rather than an old one.
    m_panels[2]->setText(result.ok() && result.houseCount >= 0 ? HouseTotal + QString::number(result.houseCount)
                                                                : HouseTotal);
    emit houseCountShown();
}

void SummaryStatisticsDialog::printPage(Page &p)
{
    // Nothing has been counted on this page yet, or the count found no groups, so there is nothing
    // to print.
    if (p.result.groups.isEmpty()) {
        showMessage(QStringLiteral("请先在“统计方式”中选择一项，统计出结果后再打印。"), MessageKind::Information);
        return;
    }
    // The printout is built from this page's subject and current title, filled with its result's
    // data, then laid out and shown in the preview.
    previewReport(this, SummaryPrintout::build(p.subject, p.title), SummaryPrintout::data(p.result));
}

void showSummaryStatistics(QWidget *parent, Database &db, const LoginSession &session)
{
    // Modal: the dialog lives on the stack and exec blocks until it closes.
    SummaryStatisticsDialog dialog(db, session, parent);
    placeWindow(&dialog, Placement::MostOfScreen);
    dialog.exec();
}

} // namespace Quellon

#include "moc_SummaryStatisticsDialog.cpp"
