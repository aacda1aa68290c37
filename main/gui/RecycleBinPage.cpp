/*
 * Builds the recycle bin page: two tabs, each pairing a RecycleBin with a DataGrid and a count
 * label, plus two buttons that act on the tab shown. applySession sets each grid's masking and
 * only marks the lists as pending. The lists run through runPendingLists, either at once when the
 * page is visible or from showEvent when it is first shown. refresh does nothing until that first
 * run has happened. Both buttons go through act, which reads the current key, asks the bin's
 * question, has the bin do the write, reports the outcome with tell and then refreshes the grid.
 */
#include "RecycleBinPage.h"

#include "ColumnMasking.h"
#include "DataGrid.h"
#include "Database.h"
#include "GridLayoutNames.h"
#include "GridLayoutStore.h"
#include "GridModel.h"
#include "Messages.h"
#include "Outcome.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Quellon {

RecycleBinPage::RecycleBinPage(Database &db, QWidget *parent) : QWidget(parent), m_db(db)
{
    setObjectName(QStringLiteral("recycleBinPage"));
    // A house or client moved to the bin from any page shows up here.
    connect(&m_db, &Database::dataChanged, this, [this](const DataChange &change) {
        // Other kinds of change are ignored here; refresh itself still returns early while there
        // is no session or the lists wait to be shown.
        if (change.what == DataChange::Recycled || change.what == DataChange::Replaced)
            refresh();
    });
    // Filled before buildTab runs, because buildTab stores each entry's grid and count label back
    // into it. The order (houses, then clients) must match the tab order, since currentTab uses
    // the tab widget's index directly into this list.
    m_tabList = {
        {RecycleBin(RecordKind::House), GridLayoutNames::HouseRecycleBin, QStringLiteral("房产回收总数： %1 条  ")},
        {RecycleBin(RecordKind::Client), GridLayoutNames::ClientRecycleBin, QStringLiteral("客户回收总数： %1 个  ")},
    };

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("recycleBinTabs"));
    // Tab index 0 is the house bin and index 1 the client bin, the same order as m_tabList; the
    // kind string only prefixes the object names, for example "houseRecycleBinGrid".
    m_tabs->addTab(buildTab(m_tabList[0], QStringLiteral("house")), QStringLiteral("房源回收站"));
    m_tabs->addTab(buildTab(m_tabList[1], QStringLiteral("client")), QStringLiteral("客户回收站"));

    m_deleteButton = new QPushButton(QStringLiteral("彻底删除"), this);
    m_deleteButton->setObjectName(QStringLiteral("recycleBinDeleteButton"));
    // Kept from becoming an automatic default so that Enter typed elsewhere on the page does not
    // press the permanent delete.
    m_deleteButton->setAutoDefault(false);
    connect(m_deleteButton, &QPushButton::clicked, this, &RecycleBinPage::deleteCurrentForGood);
    m_restoreButton = new QPushButton(QStringLiteral("记录恢复"), this);
    m_restoreButton->setObjectName(QStringLiteral("recycleBinRestoreButton"));
    m_restoreButton->setAutoDefault(false);
    connect(m_restoreButton, &QPushButton::clicked, this, &RecycleBinPage::restoreCurrent);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_deleteButton);
    buttons->addWidget(m_restoreButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
}

// Builds one tab's grid with multiple selection and sorting by title click, above a right-aligned
// count label. The label is kept in step with the model, so it also changes after a restore or
// delete removes rows.
QWidget *RecycleBinPage::buildTab(Tab &tab, const QString &kind)
{
    auto *page = new QWidget;
    tab.grid = new DataGrid(m_db, page);
    tab.grid->setObjectName(kind + QStringLiteral("RecycleBinGrid"));
    tab.grid->setMultiSelect(true);
    tab.grid->setTitleClickSort(true);
    tab.count = new QLabel(page);
    tab.count->setObjectName(kind + QStringLiteral("RecycleBinCountLabel"));
    tab.count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The widgets are captured, not the entry: the list may move its entries.
    DataGrid *grid = tab.grid;
    QLabel *count = tab.count;
    const QString countText = tab.countText;
    // With a count text whose %1 stands for the rows and a model of 12 rows, the label shows that
    // text with 12 in place of %1.
    const auto update = [grid, count, countText] { count->setText(countText.arg(grid->model()->rowCount())); };
    connect(grid->model(), &GridModel::reloaded, this, update);
    connect(grid->model(), &QAbstractItemModel::rowsRemoved, this, update);
    // Run once now so that the label shows a count of 0 before any list has been read.
    update();

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(tab.grid, 1);
    layout->addWidget(tab.count);
    return page;
}

// Stores the session for the later queries and sets every grid's masking from the operator's name
// and the bin's masked fields. No query is set here.
void RecycleBinPage::applySession(const LoginSession &session)
{
    m_session = session;
    for (const Tab &tab : std::as_const(m_tabList)) {
        ColumnMasking masking;
        masking.enabled = session.masked;
        masking.operatorName = session.operatorName;
        masking.maskedFields = tab.bin.maskedFields();
        tab.grid->model()->setMasking(masking);
    }
    // The bin is read when it is first looked at: at the start it would only
    // compete with the house and client lists for the database (on a server,
    // for its cores). Read away from the login when shown: a large office's
    // bin must not hold up the window.
    m_listsPending = true;
    if (isVisible())
        runPendingLists();
}

// The flag is cleared first, so a later show or a second applySession call does not request the
// lists again until a new session sets it.
void RecycleBinPage::runPendingLists()
{
    if (!m_listsPending)
        return;
    m_listsPending = false;
    for (const Tab &tab : std::as_const(m_tabList))
        tab.grid->requestQuery(tab.bin.query(m_session));
}

void RecycleBinPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    runPendingLists();
}

// A layout with no saved columns leaves the grid as it is. The number formats come from m_session,
// so the layouts pick up the operator's formats only when this is called after applySession.
void RecycleBinPage::loadLayouts()
{
    GridLayoutStore store(m_db);
    for (const Tab &tab : std::as_const(m_tabList)) {
        const GridColumns columns = store.load(tab.layout);
        if (!columns.isEmpty())
            tab.grid->setColumns(GridLayoutStore::withNumberFormats(columns, m_session.amountFormat, m_session.priceFormat,
                                                                    m_session.valueFormat));
    }
}

// A grid that has never had a query gets its bin's query for the session; a grid that has one is
// refreshed in place.
void RecycleBinPage::refresh()
{
    if (!m_session.isValid() || m_listsPending)
        return;
    for (const Tab &tab : std::as_const(m_tabList)) {
        if (tab.grid->model()->query().isEmpty())
            tab.grid->requestQuery(tab.bin.query(m_session));
        else
            tab.grid->refresh();
    }
}

QList<DataGrid *> RecycleBinPage::grids() const
{
    QList<DataGrid *> all;
    for (const Tab &tab : m_tabList)
        all << tab.grid;
    return all;
}

// qBound keeps the index inside the list: an index of -1 from an empty tab widget maps to the
// first tab, and with two tabs the result is always 0 or 1.
const RecycleBinPage::Tab &RecycleBinPage::currentTab() const
{
    return m_tabList.at(qBound(0, m_tabs->currentIndex(), int(m_tabList.size()) - 1));
}

DataGrid *RecycleBinPage::currentGrid() const
{
    return currentTab().grid;
}

QString RecycleBinPage::currentLayoutName() const
{
    return currentTab().layout;
}

// Returns the label of the first tab whose bin has this kind, or nullptr when no tab has it.
QLabel *RecycleBinPage::countLabel(RecordKind kind) const
{
    for (const Tab &tab : m_tabList) {
        if (tab.bin.kind() == kind)
            return tab.count;
    }
    return nullptr;
}

void RecycleBinPage::restoreCurrent()
{
    act(Action::Restore);
}

void RecycleBinPage::deleteCurrentForGood()
{
    act(Action::Delete);
}

// Shared by both buttons. It does nothing when the grid is empty or has no current key (a negative
// key). Declining the question stops it, and so does a write that tell reports as failed; in both
// cases the grid is left unrefreshed.
void RecycleBinPage::act(Action action)
{
    const Tab &tab = currentTab();
    DataGrid *grid = tab.grid;
    const qint64 key = grid->currentKey();
    if (grid->model()->rowCount() == 0 || key < 0)
        return;
    // The name is looked up through the bin under the session, so that the question names the
    // record.
    const QString name = tab.bin.shownName(m_db, key, m_session);
    if (!confirm(action == Action::Restore ? tab.bin.restoreQuestion(name) : tab.bin.deleteQuestion(name)))
        return;
    if (!tell(action == Action::Restore ? tab.bin.restore(m_db, key) : tab.bin.deleteForGood(m_db, key)))
        return;
    // The row that moves up into the gone record's place becomes current,
    // as in the live lists, rather than the first row of the bin.
    grid->refreshKeepingRow();
}

} // namespace Quellon

#include "moc_RecycleBinPage.cpp"
