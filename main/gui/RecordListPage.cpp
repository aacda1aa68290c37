/*
 * Shows the records of one table, house or client, as a list filtered by a search bar, a region
 * tree and transaction radio buttons, with detail tabs of fields, grids or pictures underneath. A
 * search edit restarts a pause timer; runQuery builds the list query from searchState and the
 * session and hands it to the grid. The grid's current key flows to currentChanged, which reads
 * the whole record into m_current, fills the field views and reloads the detail tab shown.
 * Database announcements rerun the tree, list or detail. Nothing is queried until applySession has
 * set a valid session, and m_filling stops combo refills from starting searches of their own.
 */
#include "RecordListPage.h"

#include "ClientListQuery.h"
#include "HouseListQuery.h"

#include "ClientQueryDialog.h"
#include "ColumnMasking.h"
#include "DataGrid.h"
#include "Database.h"
#include "DisplayFormat.h"
#include "GridLayoutStore.h"
#include "GridModel.h"
#include "HouseQueryDialog.h"
#include "Messages.h"
#include "Outcome.h"
#include "PictureStrip.h"
#include "RecordActions.h"
#include "RecordEditDialog.h"
#include "SearchValues.h"
#include "StoredNames.h"
#include "TreeIcons.h"
#include "TreeLoader.h"
#include "TreeNodeItem.h"
#include "TreePath.h"
#include "WindowPlacement.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSplitter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTableView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace Quellon {

namespace {
// Typing runs the list again; a short pause lets a fast typist finish a word
// before a list of 200,000 houses is searched for each of its letters.
constexpr int SearchPauseMs = 150;
} // namespace

// Builds the tree, list grid, detail area and search bar. In the data handler, only the detail
// table of the entry now shown reloads the detail; other detail grids catch up through
// showDetailEntry.
RecordListPage::RecordListPage(Database &db, RecordPageConfig config, QWidget *parent)
    : QWidget(parent), m_db(db), m_config(std::move(config))
{
    // Every object name on the page carries the configuration's prefix, so the widgets of the
    // house page and the client page stay apart by name.
    setObjectName(m_config.objectPrefix() + QStringLiteral("Page"));
    // Every write to this table shows in the list through its announcement,
    // from this page's commands or from elsewhere (a record back from the
    // recycle bin, later an import); the command that wrote only picks the
    // row. A detail record written or deleted shows in the detail list of its
    // kind, on both pages for a match.
    connect(&m_db, &Database::dataChanged, this, [this](const DataChange &change) {
        // Trees, codes and records may all be new; reading the tree again
        // reads the list under its node again.
        if (change.what == DataChange::Replaced || change.table == Table::TreeCode)
            reloadTree();
        else if (change.table == m_config.table)
            showChangedRecords(change);
        else if (!change.table.isEmpty()
                 && change.table == DetailActions::table(m_config.detailTabs.value(m_detailEntry).kind))
            refreshDetail();
    });
    // Each change restarts this single-shot timer, so keys typed less than 150 ms apart end in one
    // query. For example, "abc" typed at 0, 100 and 200 ms runs the list once, at 350 ms.
    m_searchPause.setSingleShot(true);
    m_searchPause.setInterval(SearchPauseMs);
    connect(&m_searchPause, &QTimer::timeout, this, &RecordListPage::runQuery);

    // The tree only selects and lists; its nodes are never edited in place.
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(m_config.objectPrefix() + QStringLiteral("Tree"));
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double-click lists the node at once, with no pause.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { treeActivated(item); });
    // Enter on a node lists it as a double-click does, so the region filter
    // is in reach of the keyboard. A single click still only selects.
    m_tree->installEventFilter(this);
    // Both ends of the change are refreshed because the icon depends on selection; either pointer
    // is null when there was or is no current node.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem *current, QTreeWidgetItem *previous) {
        // The picture of a node follows its selection.
        if (previous)
            TreeIcons::refresh(previous);
        if (current)
            TreeIcons::refresh(current);
    });

    m_grid = new DataGrid(db, this);
    m_grid->setObjectName(m_config.objectPrefix() + QStringLiteral("Grid"));
    m_grid->setTitleClickSort(true);
    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(m_config.objectPrefix() + QStringLiteral("CountLabel"));
    m_countLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Only a full reload emits rowCountChanged. A removal by key (see showChangedRecords) updates
    // the count label without emitting it.
    connect(m_grid->model(), &GridModel::reloaded, this, [this] {
        m_countLabel->setText(m_config.countText.arg(m_grid->model()->rowCount()));
        emit rowCountChanged(m_grid->model()->rowCount());
    });
    connect(m_grid->model(), &QAbstractItemModel::rowsRemoved, this, [this] {
        m_countLabel->setText(m_config.countText.arg(m_grid->model()->rowCount()));
    });
    // Every change of the current record reads its fields and its shown detail again.
    connect(m_grid, &DataGrid::currentKeyChanged, this, &RecordListPage::currentChanged);
    // The page only announces the wish to edit; whoever connects decides what opens.
    connect(m_grid, &DataGrid::rowActivated, this, [this] { emit editRequested(); });

    auto *listArea = new QWidget(this);
    auto *listLayout = new QVBoxLayout(listArea);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(2);
    listLayout->addWidget(m_grid, 1);
    listLayout->addWidget(m_countLabel);

    // List above details at a 3:2 share of any extra height.
    auto *rightSplitter = new QSplitter(Qt::Vertical, this);
    rightSplitter->addWidget(listArea);
    rightSplitter->addWidget(buildDetailArea());
    rightSplitter->setStretchFactor(0, 3);
    rightSplitter->setStretchFactor(1, 2);

    // Tree beside the list at 1:4, starting at 200 and 800 pixels; setTreeShown hides the left
    // side.
    m_treeSplitter = new QSplitter(Qt::Horizontal, this);
    m_treeSplitter->addWidget(m_tree);
    m_treeSplitter->addWidget(rightSplitter);
    m_treeSplitter->setStretchFactor(0, 1);
    m_treeSplitter->setStretchFactor(1, 4);
    m_treeSplitter->setSizes({200, 800});

    // The search bar sits above the splitter and keeps its own height; the splitter takes all the
    // rest.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(buildSearchBar());
    layout->addWidget(m_treeSplitter, 1);
}

QWidget *RecordListPage::buildSearchBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);

    // Holds the offered search fields; each item's data is the field's index in searchFields(),
    // not its row in the combo.
    m_fieldCombo = new QComboBox(bar);
    m_fieldCombo->setObjectName(m_config.objectPrefix() + QStringLiteral("FieldCombo"));
    m_fieldCombo->setMinimumWidth(110);
    auto *fieldLabel = new QLabel(QStringLiteral("搜索(&V)"), bar);
    fieldLabel->setBuddy(m_fieldCombo);
    // A new field swaps the value widget and clears both values.
    connect(m_fieldCombo, &QComboBox::currentIndexChanged, this, &RecordListPage::fieldChanged);

    m_textEdit = new QLineEdit(bar);
    m_textEdit->setObjectName(m_config.objectPrefix() + QStringLiteral("SearchEdit"));
    m_textEdit->setClearButtonEnabled(true);
    // Typing and choosing a value both go through the search pause.
    connect(m_textEdit, &QLineEdit::textChanged, this, &RecordListPage::searchChanged);
    m_valueCombo = new QComboBox(bar);
    m_valueCombo->setObjectName(m_config.objectPrefix() + QStringLiteral("ValueCombo"));
    connect(m_valueCombo, &QComboBox::currentTextChanged, this, &RecordListPage::searchChanged);
    // Delete belongs to the search bar while it has the focus: it never
    // reaches the window's delete command from there.
    m_fieldCombo->installEventFilter(this);
    m_valueCombo->installEventFilter(this);
    // Page 0 is the free-text edit, page 1 the value list; fieldChanged picks which one shows.
    m_valueStack = new QStackedWidget(bar);
    m_valueStack->addWidget(m_textEdit);
    m_valueStack->addWidget(m_valueCombo);
    m_valueStack->setMinimumWidth(160);
    // Keeps the stack as tall as a line edit, so the row does not grow when the combo shows.
    m_valueStack->setMaximumHeight(m_textEdit->sizeHint().height() + 4);
    auto *valueLabel = new QLabel(QStringLiteral("值(&V)"), bar);
    valueLabel->setBuddy(m_textEdit);

    // Find and F3 query at once, bypassing the pause. The shortcut fires only while the focus is
    // inside this page, so the two pages' F3 keys do not clash.
    auto *find = new QPushButton(QStringLiteral("查找(F3)"), bar);
    find->setObjectName(m_config.objectPrefix() + QStringLiteral("FindButton"));
    find->setAutoDefault(false);
    connect(find, &QPushButton::clicked, this, &RecordListPage::runQuery);
    auto *findKey = new QShortcut(QKeySequence(Qt::Key_F3), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(findKey, &QShortcut::activated, this, &RecordListPage::runQuery);

    // Each radio's id is its caption index, and the first one starts checked. A click queries at
    // once.
    m_transactionGroup = new QButtonGroup(bar);
    auto *radios = new QHBoxLayout;
    for (int i = 0; i < m_config.transactionCaptions.size(); ++i) {
        auto *radio = new QRadioButton(m_config.transactionCaptions.at(i), bar);
        radio->setObjectName(m_config.objectPrefix() + QStringLiteral("Transaction%1").arg(i));
        m_transactionGroup->addButton(radio, i);
        radios->addWidget(radio);
        if (i == 0)
            radio->setChecked(true);
    }
    connect(m_transactionGroup, &QButtonGroup::idClicked, this, &RecordListPage::runQuery);

    // The page only asks for a toggle; the tree is hidden or shown through setTreeShown by whoever
    // handles the request.
    m_treeButton = new QToolButton(bar);
    m_treeButton->setObjectName(m_config.objectPrefix() + QStringLiteral("TreeButton"));
    m_treeButton->setText(QStringLiteral("导航树"));
    m_treeButton->setToolTip(QStringLiteral("显示或隐藏导航树"));
    connect(m_treeButton, &QToolButton::clicked, this, &RecordListPage::treeToggleRequested);

    // Checkable so the pressed look marks that the list shows an advanced result.
    m_advancedButton = new QPushButton(QStringLiteral("高级查找..."), bar);
    m_advancedButton->setObjectName(m_config.objectPrefix() + QStringLiteral("AdvancedButton"));
    m_advancedButton->setCheckable(true);
    m_advancedButton->setAutoDefault(false);
    // Stays pressed while the advanced result is shown: a click presses it
    // (and asks), the next one releases it.
    connect(m_advancedButton, &QPushButton::clicked, this, &RecordListPage::advancedClicked);

    row->addWidget(fieldLabel);
    row->addWidget(m_fieldCombo);
    row->addWidget(valueLabel);
    row->addWidget(m_valueStack);
    row->addWidget(find);
    row->addSpacing(12);
    row->addLayout(radios);
    row->addStretch();
    row->addWidget(m_treeButton);
    row->addWidget(m_advancedButton);
    return bar;
}

// Lays three caption/editor pairs per grid row across columns 0–5; a multi-line field takes a row
// of its own, spanning columns 1–5. For example, fields A, B, memo M, C give: row 0 A and B; M
// forces row 1, spanning; C starts row 2 at column 0.
QWidget *RecordListPage::buildFieldTab(const RecordPageConfig::DetailTab &tab)
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(6, 6, 6, 6);
    int row = 0;
    int column = 0;
    for (const RecordPageConfig::Field &field : tab.fields) {
        auto *label = new QLabel(field.caption, page);
        QWidget *editor;
        // Read-only views: changes go through the edit window with its checks.
        if (field.multiLine) {
            auto *memo = new QPlainTextEdit(page);
            memo->setReadOnly(true);
            memo->setMaximumHeight(60);
            editor = memo;
        } else {
            auto *edit = new QLineEdit(page);
            edit->setReadOnly(true);
            editor = edit;
        }
        editor->setObjectName(m_config.objectPrefix() + QStringLiteral("Detail_") + field.column);
        // Keyed by lower-cased column to match the lower-cased field names that loadCurrentRecord
        // stores in m_current.
        m_fieldEditors.insert(field.column.toLower(), editor);
        if (field.multiLine) {
            if (column != 0) {
                ++row;
                column = 0;
            }
            grid->addWidget(label, row, 0);
            grid->addWidget(editor, row, 1, 1, 5);
            ++row;
            continue;
        }
        grid->addWidget(label, row, column * 2);
        grid->addWidget(editor, row, column * 2 + 1);
        if (++column == 3) {
            column = 0;
            ++row;
        }
    }
    // An empty stretch row below the last one takes spare height, and the three editor columns 1,
    // 3 and 5 share the width equally.
    grid->setRowStretch(row + 1, 1);
    for (int c = 1; c < 6; c += 2)
        grid->setColumnStretch(c, 1);
    return page;
}

// Each configured tab adds a list entry and a stack page in the same order, so list row, stack
// index and entry number agree. A tab with fields becomes a field view, one with a grid query a
// grid with a tool bar, and any other the picture strip, whose entry is kept in m_pictureEntry.
QWidget *RecordListPage::buildDetailArea()
{
    auto *area = new QWidget(this);
    auto *layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    m_detailList = new QListWidget(area);
    m_detailList->setObjectName(m_config.objectPrefix() + QStringLiteral("DetailList"));
    m_detailList->setMaximumWidth(110);
    m_detailStack = new QStackedWidget(area);
    for (int i = 0; i < m_config.detailTabs.size(); ++i) {
        const RecordPageConfig::DetailTab &tab = m_config.detailTabs.at(i);
        m_detailList->addItem(tab.entry);
        if (!tab.fields.isEmpty()) {
            QWidget *fields = buildFieldTab(tab);
            m_fieldTabs << fields;
            m_detailStack->addWidget(fields);
        } else if (tab.gridQuery) {
            auto *grid = new DataGrid(m_db, m_detailStack);
            grid->setObjectName(m_config.objectPrefix() + QStringLiteral("DetailGrid%1").arg(i));
            grid->setMultiSelect(tab.multiSelect);
            grid->setTitleClickSort(true);
            m_detailGrids.insert(i, grid);
            m_detailStack->addWidget(withToolBar(i, grid));
        } else {
            m_pictureStrip = new PictureStrip(m_db, m_detailStack);
            m_pictureStrip->setObjectName(m_config.objectPrefix() + QStringLiteral("PictureStrip"));
            m_pictureEntry = i;
            m_detailStack->addWidget(withToolBar(i, m_pictureStrip));
        }
        // The grid is null for non-grid tabs and the strip is passed only for the picture entry.
        // When create returns null the tab has no DetailTab behaviour of its own.
        if (DetailTab *detail = DetailTab::create(tab.kind, m_db, *this, m_detailGrids.value(i),
                                                  i == m_pictureEntry ? m_pictureStrip : nullptr, this)) {
            m_detailTabs.insert(i, detail);
            connect(detail, &DetailTab::matchedRecordRequested, this, &RecordListPage::matchedRecordRequested);
        }
    }
    // The first entry is chosen from the start, as its tab is the one shown.
    m_detailList->setCurrentRow(0);
    // Connected only after the first row is set, so building the area neither refreshes details
    // nor emits detailEntryChanged before any session exists.
    connect(m_detailList, &QListWidget::currentRowChanged, this, &RecordListPage::showDetailEntry);
    layout->addWidget(m_detailList);
    layout->addWidget(m_detailStack, 1);
    return area;
}

// Puts a tool bar above a detail view and records it by entry, so the tab's commands can be added
// to it later.
QWidget *RecordListPage::withToolBar(int entry, QWidget *content)
{
    auto *page = new QWidget;
    auto *bar = new QToolBar(page);
    bar->setObjectName(m_config.objectPrefix() + QStringLiteral("DetailToolBar%1").arg(entry));
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_detailToolBars.insert(entry, bar);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(content, 1);
    return page;
}

QList<DataGrid *> RecordListPage::detailGrids() const
{
    return m_detailGrids.values();
}

// The first tab of that kind; null when no tab has it or that tab is not a grid.
DataGrid *RecordListPage::detailGrid(DetailActions::Tab kind) const
{
    for (int entry = 0; entry < m_config.detailTabs.size(); ++entry) {
        if (m_config.detailTabs.at(entry).kind == kind)
            return m_detailGrids.value(entry);
    }
    return nullptr;
}

// Null while the entry shown is a field tab or the picture strip.
DataGrid *RecordListPage::currentDetailGrid() const
{
    return m_detailGrids.value(m_detailEntry);
}

// Masks contact columns in the list by the page's masked fields. Each detail grid gets its own
// masked fields and is told which column names the salesperson. The offered search fields are
// refilled next.
void RecordListPage::applySession(const LoginSession &session)
{
    m_session = session;
    // Other salespersons' contact data stays hidden in every grid of the page.
    ColumnMasking masking;
    masking.enabled = session.masked;
    masking.operatorName = session.operatorName;
    masking.maskedFields = m_config.maskedFields();
    m_grid->model()->setMasking(masking);
    for (auto it = m_detailGrids.cbegin(); it != m_detailGrids.cend(); ++it) {
        ColumnMasking detail = masking;
        detail.maskedFields = m_config.detailTabs.at(it.key()).maskedFields;
        detail.salespersonField = Column::Salesperson;
        it.value()->model()->setMasking(detail);
    }
    m_offered = m_config.offeredFields(session);
    {
        m_filling = true;
        // The previous choice is found again by field index, so it survives when the offered set
        // shrinks or reorders; if it is no longer offered, the first field is chosen.
        const int previous = m_fieldCombo->currentData().toInt();
        m_fieldCombo->clear();
        const QList<SearchField> &fields = m_config.searchFields();
        for (int index : std::as_const(m_offered))
            m_fieldCombo->addItem(fields.at(index).caption, index);
        const int keep = m_fieldCombo->findData(previous);
        m_fieldCombo->setCurrentIndex(keep >= 0 ? keep : 0);
        m_filling = false;
    }
    // One explicit fieldChanged after the guarded refill. It starts the pause, and the runQuery at
    // the end of reloadTree stops it again, so a login runs the list once.
    fieldChanged();
    reloadTree();
}

// Reloads the tree from the database, then selects the node with the same path again. If that path
// is gone, or was empty or the root, the root stays current. Ends by rerunning the list under the
// chosen node.
void RecordListPage::reloadTree()
{
    const QString selectedPath = TreeNodeItem::data(m_tree->currentItem()).path;
    QTreeWidgetItem *root = TreeLoader::load(m_tree, m_config.treeRootCaption, m_config.treeFlag, m_db);
    root->setExpanded(true);
    m_tree->setCurrentItem(root);
    // The node chosen before stays chosen when it still exists.
    if (!selectedPath.isEmpty() && selectedPath != TreePath::rootPath()) {
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
            if (TreeNodeItem::data(*it).path == selectedPath) {
                m_tree->setCurrentItem(*it);
                break;
            }
        }
    }
    runQuery();
}

// Applies stored column layouts; an empty layout leaves the grid's columns as they are. The main
// grid's columns take the session's amount, price and value formats, so this needs the session
// applied first. Detail grids get their layouts unchanged.
void RecordListPage::loadLayouts()
{
    GridLayoutStore store(m_db);
    const GridColumns columns = store.load(m_config.gridLayout);
    if (!columns.isEmpty())
        m_grid->setColumns(GridLayoutStore::withNumberFormats(columns, m_session.amountFormat, m_session.priceFormat,
                                                               m_session.valueFormat));
    for (auto it = m_detailGrids.cbegin(); it != m_detailGrids.cend(); ++it) {
        const GridColumns detail = store.load(m_config.detailTabs.at(it.key()).gridLayout);
        if (!detail.isEmpty())
            it.value()->setColumns(detail);
    }
}

// Skipped during refills. A field that is not a text box offers a blank first item, meaning no
// value, followed by the values SearchValues reads for the operator. An index outside the field
// list falls back to the text edit.
void RecordListPage::fieldChanged()
{
    if (m_filling)
        return;
    const int index = m_fieldCombo->currentData().toInt();
    const QList<SearchField> &fields = m_config.searchFields();
    m_filling = true;
    m_textEdit->clear();
    m_valueCombo->clear();
    if (index >= 0 && index < fields.size() && fields.at(index).input != SearchField::TextBox) {
        m_valueCombo->addItem(QString());
        m_valueCombo->addItems(SearchValues::values(m_db, fields.at(index), m_session));
        m_valueStack->setCurrentWidget(m_valueCombo);
    } else {
        m_valueStack->setCurrentWidget(m_textEdit);
    }
    m_filling = false;
    searchChanged();
}

// Ignored until a session is valid and while combos are being refilled.
void RecordListPage::searchChanged()
{
    if (m_filling || !m_session.isValid())
        return;
    m_searchPause.start();
}

// Field is -1 when nothing is offered. Text and value are both read, but fieldChanged has cleared
// the hidden one, so only the widget shown counts. No checked radio gives checkedId -1, read as
// transaction 0.
ListSearch RecordListPage::searchState() const
{
    ListSearch search;
    search.field = m_fieldCombo->currentIndex() >= 0 ? m_fieldCombo->currentData().toInt() : -1;
    search.text = m_textEdit->text().trimmed();
    search.value = m_valueCombo->currentText().trimmed();
    search.treePath = TreeNodeItem::data(m_tree->currentItem()).path;
    search.transaction = qMax(0, m_transactionGroup->checkedId());
    return search;
}

// Stopping the timer keeps a pending pause from running the same search a second time.
void RecordListPage::runQuery()
{
    if (!m_session.isValid())
        return;
    m_searchPause.stop();
    // The list is read away from the typing: a newer keystroke overtakes a
    // search still running on a large office's houses.
    m_grid->requestQuery(m_config.listQuery(searchState(), m_session, m_db.dialect()));
}

// A release returns to the search bar's list and emits advancedQueryReleased. A press opens the
// query dialog of the page's kind; cancelling it unpresses the button.
void RecordListPage::advancedClicked(bool pressed)
{
    if (!pressed) {
        showAdvancedState(false);
        runQuery();
        emit advancedQueryReleased();
        return;
    }
    SqlFragment condition;
    bool accepted = false;
    // Each press asks afresh, with every field empty: a value left over from
    // the last query would narrow the next one without the agent seeing why.
    if (m_config.kind == RecordKind::House) {
        HouseQueryDialog dialog(m_db, m_session, this);
        if ((accepted = dialog.exec() == QDialog::Accepted))
            condition = dialog.query().condition();
    } else {
        ClientQueryDialog dialog(m_db, m_session, this);
        if ((accepted = dialog.exec() == QDialog::Accepted))
            condition = dialog.query().condition();
    }
    if (!accepted) {
        showAdvancedState(false);
        return;
    }
    // A query with nothing filled in lists the whole data scope.
    ListSearch search;
    search.advanced = condition.isEmpty() ? SqlFragment(QStringLiteral("1=1")) : condition;
    showAdvancedState(true);
    m_searchPause.stop();
    m_grid->setQuery(m_config.listQuery(search, m_session, m_db.dialect()));
    refreshDetail();
    emit advancedQueryRun(rowCount());
}

// Sets the checked state as well as the red text, so a call from code keeps the button's look and
// state in step.
void RecordListPage::showAdvancedState(bool shown)
{
    m_advancedButton->setChecked(shown);
    m_advancedButton->setStyleSheet(shown ? QStringLiteral("QPushButton { color: red; }") : QString());
}

bool RecordListPage::isAdvancedShown() const
{
    return m_advancedButton->isChecked();
}

// With no query yet the list is built from the search bar; otherwise the grid reruns the query it
// holds, so an advanced result stays in force.
void RecordListPage::refresh()
{
    if (m_grid->model()->query().isEmpty())
        runQuery();
    else
        m_grid->refresh();
    refreshDetail();
}

// A null item is ignored; otherwise the node is made current, so searchState reads its path.
void RecordListPage::treeActivated(QTreeWidgetItem *item)
{
    if (!item)
        return;
    m_tree->setCurrentItem(item);
    runQuery();
}

// Reports the tree's own setting relative to the page, so the answer holds even while the page
// itself is hidden.
bool RecordListPage::isTreeShown() const
{
    return m_tree->isVisibleTo(this);
}

void RecordListPage::setTreeShown(bool shown)
{
    m_tree->setVisible(shown);
}

qint64 RecordListPage::currentKey() const
{
    return m_grid->currentKey();
}

int RecordListPage::rowCount() const
{
    return m_grid->model()->rowCount();
}

void RecordListPage::currentChanged(qint64 key)
{
    loadCurrentRecord(key);
    refreshDetail();
}

// Reads the whole row by F_ID into m_current with lower-cased field names. A negative key, a
// failed query or a missing row leaves m_current empty. The field views are refilled either way;
// the cursor goes to 0 so a long value shows its start.
void RecordListPage::loadCurrentRecord(qint64 key)
{
    m_current.clear();
    if (key >= 0) {
        QSqlQuery q;
        q.setForwardOnly(true);
        // The table name comes from the page's configuration, never from input.
        if (m_db.tryQuery(SqlFragment(QStringLiteral("select * from %1 where F_ID = ?").arg(m_config.table), {key}), q)
            && q.next()) {
            const QSqlRecord record = q.record();
            for (int i = 0; i < record.count(); ++i)
                m_current.insert(record.fieldName(i).toLower(), q.value(i));
        }
    }
    for (auto it = m_fieldEditors.cbegin(); it != m_fieldEditors.cend(); ++it) {
        const QString text = shownValue(it.key());
        if (auto *edit = qobject_cast<QLineEdit *>(it.value())) {
            edit->setText(text);
            edit->setCursorPosition(0);
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(it.value())) {
            memo->setPlainText(text);
        }
    }
}

// Turns a stored value into display text. A column whose name contains "date" in any case goes
// through displayDate. Doubles show without decimals when whole, else with two: 1250.0 gives
// "1250" and 1250.5 gives "1250.50"; a 0 in a money field shows empty.
QString RecordListPage::shownValue(const QString &column) const
{
    const QVariant stored = m_current.value(column.toLower());
    QString text = stored.toString();
    // Dates show as yyyy-MM-dd, the unset date as nothing.
    if (column.contains(QLatin1String("date"), Qt::CaseInsensitive))
        text = SqlDialect::displayDate(stored);
    else if (stored.typeId() == QMetaType::Double && stored.toDouble() == 0 && DisplayFormat::isMoneyField(column))
        text.clear(); // a price never set
    else if (stored.typeId() == QMetaType::Double)
        text = QString::number(stored.toDouble(), 'f', stored.toDouble() == qRound64(stored.toDouble()) ? 0 : 2);
    // Masked columns are masked against the record's salesperson in f_empname, after formatting.
    const QStringList masked = m_config.maskedFields();
    for (const QString &field : masked) {
        if (field.compare(column, Qt::CaseInsensitive) == 0)
            return m_session.maskContact(m_current.value(QStringLiteral("f_empname")).toString(), text);
    }
    return text;
}

// An entry outside the tabs, such as -1 from a cleared list, falls back to 0. The list row is set
// only when it differs, keeping list and stack in step.
void RecordListPage::showDetailEntry(int entry)
{
    if (entry < 0 || entry >= m_config.detailTabs.size())
        entry = 0;
    m_detailEntry = entry;
    m_detailStack->setCurrentIndex(entry);
    if (m_detailList->currentRow() != entry)
        m_detailList->setCurrentRow(entry);
    refreshDetail();
    emit detailEntryChanged(entry);
}

// Both the picture strip and the grids are keyed by the record's f_mainid; with no current record
// that reads as 0.
void RecordListPage::refreshDetail()
{
    if (m_pictureStrip && m_detailEntry == m_pictureEntry)
        m_pictureStrip->setHouse(m_current.value(QStringLiteral("f_mainid")).toLongLong());
    // Only the grid shown follows the current record; the others catch up
    // when they are shown.
    DataGrid *grid = m_detailGrids.value(m_detailEntry);
    if (!grid)
        return;
    const qint64 mainId = m_current.value(QStringLiteral("f_mainid")).toLongLong();
    grid->setQuery(m_config.detailTabs.at(m_detailEntry).gridQuery(mainId));
}

// Enter lists the tree's current node and is consumed. Accepting the ShortcutOverride of a plain
// Delete hands the key to the combo as an ordinary key press instead of to a shortcut. Only the
// two combos are watched for this.
bool RecordListPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_tree->currentItem()) {
            treeActivated(m_tree->currentItem());
            return true;
        }
    }
    if (event->type() == QEvent::ShortcutOverride && (watched == m_fieldCombo || watched == m_valueCombo)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Does nothing without a current row. RecordActions may refuse by session and the record's
// salesperson; the refusal is shown as information. Otherwise the operator confirms by the
// record's name, and the outcome of the move is reported through tell.
void RecordListPage::deleteCurrent()
{
    const qint64 key = currentKey();
    if (rowCount() == 0 || key < 0)
        return;
    const RecordActions actions(m_config.kind);
    const QString refusal = actions.deleteRefusal(m_session, m_current.value(QStringLiteral("f_empname")).toString());
    if (!refusal.isEmpty()) {
        showMessage(refusal, MessageKind::Information);
        return;
    }
    const QString name = m_current.value(m_config.nameColumn.toLower()).toString();
    if (!confirm(actions.deleteQuestion(name)))
        return;
    // The announcement of the move takes the row out of the list.
    tell(actions.moveToRecycleBin(m_db, key));
}

// Empty means copying is allowed; the flag tells RecordActions there is no current record.
QString RecordListPage::copyRefusal() const
{
    return RecordActions(m_config.kind)
        .copyRefusal(m_session, m_current.value(QStringLiteral("f_empname")).toString(), rowCount() == 0 || currentKey() < 0);
}

// Called after the edit dialog saves, with the saved record's id.
void RecordListPage::showSaved(qint64 key)
{
    // The save's announcement has run the list again.
    m_grid->setCurrentKeyOrLast(key);
    // The current row may be the same record as before: its fields and
    // details are read again all the same.
    currentChanged(currentKey());
}

// Key and row are taken before the list changes, so keepPlace can compare. Only a recycle or
// delete that names its ids, arriving while no load is running, is applied locally; every other
// change reruns the grid's query.
void RecordListPage::showChangedRecords(const DataChange &change)
{
    const qint64 key = currentKey();
    const int row = m_grid->currentRow();
    // Records that left the list leave it by key, and the row that moves up
    // into the current place (or the one above, at the end) becomes current,
    // without reading the keys of the whole list again. Keys still on their
    // way may predate the change: then the list is read again.
    const bool leaving = change.what == DataChange::Recycled || change.what == DataChange::Deleted;
    if (leaving && !change.ids.isEmpty() && !m_grid->model()->isLoading()) {
        for (qint64 id : change.ids)
            m_grid->model()->removeKey(id);
    } else {
        m_grid->refresh();
    }
    // The user's place is kept: the same record where it is still listed,
    // else the row that moved into its place; selected as well as current,
    // as a click would leave it.
    m_grid->keepPlace(key, row);
    // The record shown may be the one that changed: its fields and details
    // are read again.
    if (currentKey() == key && (change.ids.isEmpty() || change.ids.contains(key)))
        currentChanged(key);
}

// Gives the keyboard to the list's view rather than to the grid's frame.
void RecordListPage::focusList()
{
    m_grid->view()->setFocus();
}

// A copy needs no refusal, and an edit needs a key of 1 or more, so 0 and negative keys do
// nothing; any other mode goes ahead. The dialog is made for each call and destroyed when exec
// returns. Its navigator moves the grid's current row, and each save reselects the record and
// emits recordSaved.
void RecordListPage::editRecord(RecordStore::Mode mode)
{
    if (mode == RecordStore::Mode::Copy) {
        const QString refusal = copyRefusal();
        if (!refusal.isEmpty()) {
            showMessage(refusal, MessageKind::Information);
            return;
        }
    } else if (mode == RecordStore::Mode::Edit && currentKey() < 1) {
        return;
    }
    const std::unique_ptr<RecordEditDialog> dialog = RecordEditDialog::create(m_config.kind, m_db, m_session, this);
    dialog->setNavigator([this](RecordEditDialog::Step step) { return m_grid->stepCurrent(step); });
    connect(dialog.get(), &RecordEditDialog::saved, this, [this](qint64 id) {
        showSaved(id);
        emit recordSaved();
    });
    // A false start ends the call without showing the dialog.
    if (!dialog->start(mode, currentKey()))
        return;
    placeWindow(dialog.get(), Placement::OverActiveWindow);
    dialog->exec();
}

// Masks a copy of m_current the way shownValue does, then builds the summary text for the page's
// kind.
QString RecordListPage::currentSummary() const
{
    QVariantMap shown = m_current;
    const QString salesperson = m_current.value(QStringLiteral("f_empname")).toString();
    for (const QString &column : m_config.maskedFields()) {
        const QString key = column.toLower();
        if (shown.contains(key))
            shown.insert(key, m_session.maskContact(salesperson, shown.value(key).toString()));
    }
    return m_config.kind == RecordKind::House ? HouseListQuery::summaryText(shown)
                                                     : ClientListQuery::summaryText(shown);
}

} // namespace Quellon

#include "moc_RecordListPage.cpp"
