/*
 * Builds the reminders page: three DataGrids kept in m_grids, indexed by ReminderQueries::Kind.
 * Two of them sit on a vertical splitter in the house tab and one fills the client tab, above a
 * row with the start-up check box and the refresh, print, report and close buttons. applySession
 * sets each grid's masking and calls refresh, which builds each grid's query again from
 * ReminderQueries. A relevant database change refreshes the lists at once when the page is
 * visible; otherwise it sets m_stale, and showEvent refreshes on the next show. An event filter on
 * every grid view records the grid last focused, and currentGrid uses it to choose the grid that
 * sorting and layout commands apply to.
 */
#include "RemindersPage.h"

#include "AppConfig.h"
#include "ColumnMasking.h"
#include "DataGrid.h"
#include "Database.h"
#include "GridLayoutNames.h"
#include "GridLayoutStore.h"
#include "GridModel.h"
#include "StoredNames.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace Quellon {

namespace {

// Maps a reminder kind to the name of its saved grid layout. Any value outside the three cases
// gives an empty name.
QString layoutOf(ReminderQueries::Kind kind)
{
    switch (kind) {
    case ReminderQueries::HouseFollowUps:
        return GridLayoutNames::HouseFollowUpReminders;
    case ReminderQueries::HouseDeals:
        return GridLayoutNames::HouseDealReminders;
    case ReminderQueries::ClientFollowUps:
        return GridLayoutNames::ClientFollowUpReminders;
    }
    return {};
}
} // namespace

RemindersPage::RemindersPage(Database &db, AppConfig &config, QWidget *parent)
    : QWidget(parent), m_db(db), m_config(config)
{
    setObjectName(QStringLiteral("remindersPage"));
    // A reminder set, changed or deleted, or its house or client moved to or
    // from the recycle bin, changes what is due: the lists follow when shown.
    connect(&m_db, &Database::dataChanged, this, [this](const DataChange &change) {
        // Built once, on the first change that arrives.
        static const QStringList affecting = {Table::HouseFollowUp, Table::HouseDeal, Table::ClientFollowUp,
                                              Table::House, Table::Client};
        // A change to any other table passes only when it is a Replaced change.
        if (!affecting.contains(change.table) && change.what != DataChange::Replaced)
            return;
        if (isVisible())
            refresh();
        else
            m_stale = true;
    });
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("remindersTabs"));

    auto *houseTab = new QWidget(m_tabs);
    auto *houseLayout = new QVBoxLayout(houseTab);
    houseLayout->setContentsMargins(2, 2, 2, 2);
    m_houseSplitter = new QSplitter(Qt::Vertical, houseTab);
    m_houseSplitter->setObjectName(QStringLiteral("houseRemindersSplitter"));
    m_houseSplitter->setChildrenCollapsible(false);
    // Grids in the order of ReminderQueries::Kind.
    m_houseSplitter->addWidget(titled(QStringLiteral("房源跟进记录"),
                                      addGrid(ReminderQueries::HouseFollowUps, QStringLiteral("houseFollowUpRemindersGrid")),
                                      m_houseSplitter));
    m_houseSplitter->addWidget(titled(QStringLiteral("房源成交记录"),
                                      addGrid(ReminderQueries::HouseDeals, QStringLiteral("houseDealRemindersGrid")),
                                      m_houseSplitter));
    houseLayout->addWidget(m_houseSplitter);
    m_tabs->addTab(houseTab, QStringLiteral("房源提醒"));

    auto *clientTab = new QWidget(m_tabs);
    auto *clientLayout = new QVBoxLayout(clientTab);
    clientLayout->setContentsMargins(2, 2, 2, 2);
    // The client tab has a single grid, which is added without a caption box.
    clientLayout->addWidget(addGrid(ReminderQueries::ClientFollowUps, QStringLiteral("clientFollowUpRemindersGrid")));
    m_tabs->addTab(clientTab, QStringLiteral("客户提醒"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(buildButtonRow());
}

// Creates a grid with multiple selection and sorting by title click, and watches its view so that
// FocusIn events reach eventFilter. The assertion checks that grids are made in Kind order, so
// that m_grids.at(kind) returns the grid of that kind. Creating them in another order fails it in
// debug builds.
DataGrid *RemindersPage::addGrid(ReminderQueries::Kind kind, const QString &objectName)
{
    auto *grid = new DataGrid(m_db, this);
    grid->setObjectName(objectName);
    grid->setMultiSelect(true);
    grid->setTitleClickSort(true);
    grid->view()->installEventFilter(this);
    Q_ASSERT(m_grids.size() == kind);
    m_grids << grid;
    return grid;
}

// The caption's object name follows the grid's, for example "houseDealRemindersGridTitle". The
// grid is moved into the box, so the box and not the page owns it from then on.
QWidget *RemindersPage::titled(const QString &title, DataGrid *grid, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *label = new QLabel(title, box);
    label->setObjectName(grid->objectName() + QStringLiteral("Title"));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    column->addWidget(label);
    grid->setParent(box);
    column->addWidget(grid, 1);
    return box;
}

QWidget *RemindersPage::buildButtonRow()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);

    m_startupBox = new QCheckBox(QStringLiteral("每次启动弹出提醒窗口"), bar);
    m_startupBox->setObjectName(QStringLiteral("remindersAtStartBox"));
    {
        // The blocker keeps the initial setChecked from emitting toggled, so loading the stored
        // value does not call startupToggled and save the config again. It ends with the block, so
        // later clicks by the user do emit.
        const QSignalBlocker quiet(m_startupBox);
        m_startupBox->setChecked(m_config.remindersAtStart());
    }
    connect(m_startupBox, &QCheckBox::toggled, this, &RemindersPage::startupToggled);

    // Shared maker for the four buttons: each is parented to the bar, named, and kept from
    // becoming an automatic default.
    const auto button = [bar](const QString &caption, const QString &name) {
        auto *b = new QPushButton(caption, bar);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    m_refreshButton = button(QStringLiteral("刷新(&R)"), QStringLiteral("remindersRefreshButton"));
    connect(m_refreshButton, &QPushButton::clicked, this, &RemindersPage::refresh);
    m_printButton = button(QStringLiteral("打印(&P)"), QStringLiteral("remindersPrintButton"));
    // Print and report setup pass along the tab shown at the moment of the click.
    connect(m_printButton, &QPushButton::clicked, this, [this] { emit printRequested(currentTab()); });
    m_reportButton = button(QStringLiteral("报表设置"), QStringLiteral("remindersReportButton"));
    connect(m_reportButton, &QPushButton::clicked, this, [this] { emit reportSetupRequested(currentTab()); });
    m_closeButton = button(QStringLiteral("关闭(&C)"), QStringLiteral("remindersCloseButton"));
    // Connected signal to signal: a click simply re-emits closeRequested.
    connect(m_closeButton, &QPushButton::clicked, this, &RemindersPage::closeRequested);

    row->addWidget(m_startupBox);
    row->addStretch(1);
    row->addWidget(m_refreshButton);
    row->addWidget(m_printButton);
    row->addWidget(m_reportButton);
    row->addWidget(m_closeButton);
    return bar;
}

// Index 0 is the house tab; any other index, -1 included, counts as the client tab.
ReportCatalog::ReminderTab RemindersPage::currentTab() const
{
    return m_tabs->currentIndex() == 0 ? ReportCatalog::ReminderTab::Houses : ReportCatalog::ReminderTab::Clients;
}

// Unlike the recycle bin, the lists run at once, whether or not the page is shown.
void RemindersPage::applySession(const LoginSession &session)
{
    m_session = session;
    for (ReminderQueries::Kind kind : ReminderQueries::kinds()) {
        // Contact data is hidden by the salesperson of each row's house or
        // client, not by who wrote the follow-up.
        ColumnMasking masking;
        masking.enabled = session.masked;
        masking.operatorName = session.operatorName;
        masking.maskedFields = ReminderQueries::maskedFields(kind);
        masking.salespersonField = ReminderQueries::salespersonField();
        m_grids.at(kind)->model()->setMasking(masking);
    }
    refresh();
}

// Loads the same way as the recycle bin page. A kind with no saved columns keeps its current
// columns, and the formats come from the stored session.
void RemindersPage::loadLayouts()
{
    GridLayoutStore store(m_db);
    for (ReminderQueries::Kind kind : ReminderQueries::kinds()) {
        const GridColumns columns = store.load(layoutOf(kind));
        if (!columns.isEmpty())
            m_grids.at(kind)->setColumns(GridLayoutStore::withNumberFormats(
                columns, m_session.amountFormat, m_session.priceFormat, m_session.valueFormat));
    }
}

// Refreshes only when a change arrived while the page was hidden. Otherwise the lists from the
// last refresh stay.
void RemindersPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_stale)
        refresh();
}

// Does nothing until a session is valid. The stale flag is cleared before the queries are set, so
// a change that arrives during the refresh marks the page again.
void RemindersPage::refresh()
{
    if (!m_session.isValid())
        return;
    m_stale = false;
    // Built afresh rather than run again: a program left open overnight
    // lists the new day's reminders.
    for (ReminderQueries::Kind kind : ReminderQueries::kinds())
        m_grids.at(kind)->setQuery(ReminderQueries::query(kind, m_session));
}

// True as soon as any of the three grids holds a row, in the rows the models have loaded so far.
bool RemindersPage::hasReminders() const
{
    for (DataGrid *grid : m_grids) {
        if (grid->model()->rowCount() > 0)
            return true;
    }
    return false;
}

// Falls back to the client tab whenever both house grids are empty, even if the client grid is
// empty too.
void RemindersPage::showFirstTabWithRows()
{
    const bool houses = m_grids.at(ReminderQueries::HouseFollowUps)->model()->rowCount() > 0
                        || m_grids.at(ReminderQueries::HouseDeals)->model()->rowCount() > 0;
    m_tabs->setCurrentIndex(houses ? 0 : 1);
}

QList<DataGrid *> RemindersPage::grids() const
{
    return m_grids;
}

// The focused grid wins wherever it is. Next comes the last focused grid, but only while it lies
// on the tab shown. Last comes the first grid in Kind order on that tab, which is nullptr when the
// tab has none.
DataGrid *RemindersPage::currentGrid() const
{
    QWidget *tab = m_tabs->currentWidget();
    DataGrid *first = nullptr;
    for (DataGrid *grid : m_grids) {
        if (grid->view()->hasFocus())
            return grid;
        if (!first && tab && tab->isAncestorOf(grid))
            first = grid;
    }
    // Sorting or saving the columns of a grid on a tab not shown would
    // change what the user cannot see.
    if (m_lastFocused && tab && tab->isAncestorOf(m_lastFocused))
        return m_lastFocused;
    return first;
}

// A grid's position in m_grids is its kind. A grid not in the list gives -1 and so an empty name.
QString RemindersPage::layoutNameOf(DataGrid *grid) const
{
    const int kind = m_grids.indexOf(grid);
    return kind >= 0 ? layoutOf(ReminderQueries::Kind(kind)) : QString();
}

// Records the grid whose view gained focus. The event is always passed on, never consumed.
bool RemindersPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        for (DataGrid *grid : std::as_const(m_grids)) {
            if (watched == grid->view())
                m_lastFocused = grid;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The setting is written and saved at each toggle, not when the page closes.
void RemindersPage::startupToggled(bool on)
{
    m_config.setRemindersAtStart(on);
    m_config.save();
}

} // namespace Quellon

#include "moc_RemindersPage.cpp"
