#include "SummaryStatisticsDialog.h"

#include "LoginSession.h"
#include "DetailStatistics.h"
#include "Messages.h"
#include "ProductInfo.h"
#include "ReportChart.h"
#include "ReportPreviewDialog.h"
#include "SummaryPrintout.h"
#include "SummaryReader.h"
#include "WindowPlacement.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QValueAxis>
#include <QVBoxLayout>

namespace Quellon {

namespace {
const QString HouseHeader = QStringLiteral("房源信息统计图表");
const QString ClientHeader = QStringLiteral("客户信息统计图表");
const QString HouseTotal = QStringLiteral("房源总数：");
constexpr int PanelWidth = 150;

// The chart draws its title as rich text, which would fold the blanks
// inside "状    态" into one.
QString shownTitle(const QString &title)
{
    return QString(title).replace(QLatin1Char(' '), QChar(0x00A0));
}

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
    m_pageData[int(SummarySubject::Houses)].subject = SummarySubject::Houses;
    m_pageData[int(SummarySubject::Clients)].subject = SummarySubject::Clients;
    m_pages->addTab(buildPage(page(SummarySubject::Houses)), QStringLiteral("房源信息统计"));
    m_pages->addTab(buildPage(page(SummarySubject::Clients)), QStringLiteral("客户信息统计"));
    layout->addWidget(m_pages, 1);

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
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
    connect(m_countReader, &SummaryReader::finished, this, [this](const SummaryResult &result) {
        showHouseCount(result);
        if (!result.ok())
            showMessage(SummaryStatistics::failureMessage(result.error), MessageKind::Error);
    });
    connect(m_pages, &QTabWidget::currentChanged, this, &SummaryStatisticsDialog::pageChanged);
    m_panels[3]->setText(ProductInfo::title() + QLatin1Char(' '));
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
    p.chart = new QChart;
    p.title = SummaryStatistics::initialTitle(p.subject);
    p.chart->setTitle(shownTitle(p.title));
    QFont titleFont = p.chart->titleFont();
    titleFont.setPointSize(titleFont.pointSize() + 3);
    titleFont.setBold(true);
    p.chart->setTitleFont(titleFont);
    if (houses) {
        p.chart->legend()->hide();
    } else {
        p.chart->legend()->setAlignment(Qt::AlignRight);
        p.chart->setBackgroundVisible(false);
    }
    p.chartView = new QChartView(p.chart, p.views);
    p.chartView->setRenderHint(QPainter::Antialiasing);
    p.views->addTab(p.chartView, QStringLiteral(" 图解式 "));

    p.model = new QStandardItemModel(0, 2, this);
    p.model->setHorizontalHeaderLabels({QStringLiteral("行业类别"), QStringLiteral("数量")});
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
    p.views->addTab(p.table, QStringLiteral(" 列表式 "));

    splitter->addWidget(side);
    splitter->addWidget(p.views);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({140, 760});
    layout->addWidget(splitter, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    p.print = new QPushButton(QStringLiteral("打印"), widget);
    p.print->setObjectName(prefix + QStringLiteral("PrintButton"));
    buttons->addWidget(p.print);
    layout->addLayout(buttons);

    p.reader = new SummaryReader(m_db, this);
    const SummarySubject subject = p.subject;
    connect(p.reader, &SummaryReader::finished, this,
            [this, subject](const SummaryResult &result) { showResult(page(subject), result); });
    // A grouping is chosen by a click or from the keyboard: moving through
    // the list with the arrow keys counts each one as it is reached; a click
    // on the grouping shown counts it again (the reader keeps the newest).
    connect(p.groupings, &QListWidget::currentRowChanged, this, [this, subject](int row) {
        if (row >= 0)
            choose(page(subject), row);
    });
    connect(p.groupings, &QListWidget::itemClicked, this, [this, subject](QListWidgetItem *item) {
        Page &shown = page(subject);
        if (shown.groupings->row(item) == shown.groupings->currentRow() && !shown.reader->isReading())
            choose(shown, shown.groupings->row(item));
    });
    connect(p.print, &QPushButton::clicked, this, [this, subject] { printPage(page(subject)); });
    return widget;
}

bool SummaryStatisticsDialog::isReading() const
{
    return m_countReader->isReading() || page(SummarySubject::Houses).reader->isReading()
           || page(SummarySubject::Clients).reader->isReading();
}

void SummaryStatisticsDialog::choose(Page &p, int row)
{
    const QList<SummaryGrouping> list = SummaryStatistics::groupings(p.subject);
    if (row < 0 || row >= list.size())
        return;
    p.chosenItem = list.at(row).item;
    p.reader->read(SummaryStatistics::groupStatement(p.subject, row, m_session),
                   SummaryStatistics::houseCountStatement(m_session));
}

void SummaryStatisticsDialog::showResult(Page &p, const SummaryResult &result)
{
    p.result = result;
    p.title = SummaryStatistics::titleAfter(p.subject, p.chosenItem, p.title, result);
    p.chart->setTitle(shownTitle(p.title));
    fillChart(p);
    fillList(p);
    showHouseCount(result);
    if (!result.ok())
        showMessage(SummaryStatistics::failureMessage(result.error), MessageKind::Error);
    emit pageUpdated(p.subject);
}

void SummaryStatisticsDialog::fillChart(Page &p)
{
    p.chart->removeAllSeries();
    const QList<QAbstractAxis *> axes = p.chart->axes();
    for (QAbstractAxis *axis : axes) {
        p.chart->removeAxis(axis);
        delete axis;
    }
    if (p.result.groups.isEmpty())
        return;
    const QStringList labels = p.result.distinctLabels();
    if (p.subject == SummarySubject::Houses) {
        auto *set = new QBarSet(QStringLiteral("数量"));
        set->setColor(Qt::red);
        set->setBorderColor(Qt::darkRed);
        set->setLabelColor(Qt::black);
        qint64 highest = 0;
        for (const SummaryGroup &group : std::as_const(p.result.groups)) {
            *set << double(group.count);
            highest = qMax(highest, group.count);
        }
        auto *series = new QBarSeries;
        series->append(set);
        p.chart->addSeries(series);
        auto *categories = new QBarCategoryAxis;
        categories->append(labels);
        categories->setLabelsAngle(ReportChart::labelAngle(int(labels.size())));
        categories->setTruncateLabels(false);
        p.chart->addAxis(categories, Qt::AlignBottom);
        series->attachAxis(categories);
        auto *values = new QValueAxis;
        const CountScale scale = ReportChart::countScale(highest);
        values->setRange(0, double(scale.maximum));
        values->setTickType(QValueAxis::TicksDynamic);
        values->setTickAnchor(0);
        values->setTickInterval(double(scale.step));
        values->setLabelFormat(QStringLiteral("%d"));
        p.chart->addAxis(values, Qt::AlignLeft);
        series->attachAxis(values);
        series->setLabelsFormat(QStringLiteral("@value"));
        series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        series->setLabelsVisible(true);
        return;
    }
    auto *series = new QPieSeries;
    series->setPieSize(0.6);
    const int slices = int(p.result.groups.size());
    for (int i = 0; i < slices; ++i) {
        const SummaryGroup &group = p.result.groups.at(i);
        const double percent = p.result.total > 0 ? 100.0 * double(group.count) / double(p.result.total) : 0;
        QPieSlice *slice = series->append(
            QStringLiteral("%1 %2%").arg(labels.at(i).trimmed(), QString::number(percent, 'f', 1)), double(group.count));
        slice->setColor(ReportChart::sliceColor(i));
        slice->setLabelVisible(ReportChart::sliceLabelShown(slices, percent));
    }
    p.chart->addSeries(series);
    // A long legend in a smaller hand still fits beside the pie.
    QFont legendFont = p.chart->legend()->font();
    legendFont.setPointSizeF(slices > 16 ? 7 : 9);
    p.chart->legend()->setFont(legendFont);
}

void SummaryStatisticsDialog::fillList(Page &p)
{
    p.model->removeRows(0, p.model->rowCount());
    for (const SummaryGroup &group : std::as_const(p.result.groups)) {
        auto *name = new QStandardItem(group.label);
        auto *count = new QStandardItem;
        count->setData(group.count, Qt::DisplayRole);
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        p.model->appendRow({name, count});
    }
}

void SummaryStatisticsDialog::pageChanged(int index)
{
    m_header->setText(index == int(SummarySubject::Clients) ? ClientHeader : HouseHeader);
    m_panels[3]->setText(ProductInfo::title() + QLatin1Char(' '));
    refreshHouseCount();
}

void SummaryStatisticsDialog::refreshHouseCount()
{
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
    if (p.result.groups.isEmpty()) {
        showMessage(QStringLiteral("请先在“统计方式”中选择一项，统计出结果后再打印。"), MessageKind::Information);
        return;
    }
    // The chart as it stands on the screen. A result that arrived just now
    // is laid out by events still queued; they go first.
    QCoreApplication::sendPostedEvents();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    p.chartView->grab().save(&buffer, "PNG");
    previewReport(this, SummaryPrintout::build(p.title, true), SummaryPrintout::data(p.result, png));
}

void showSummaryStatistics(QWidget *parent, Database &db, const LoginSession &session)
{
    SummaryStatisticsDialog dialog(db, session, parent);
    placeWindow(&dialog, Placement::MostOfScreen);
    dialog.exec();
}

} // namespace Quellon

#include "moc_SummaryStatisticsDialog.cpp"
