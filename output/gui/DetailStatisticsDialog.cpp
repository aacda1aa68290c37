/*
 * Builds and runs a modal statistics window for one kind of detail statistic: a toolbar, a
 * condition panel laid out from the kind's configuration, a list grid and a status bar with a row
 * count. runQuery() checks the panel's conditions and hands the query to the grid; when the grid's
 * model reports a finished reload, listRead() sets the count and tells m_navigation how many rows
 * there are. The four navigation actions go through m_navigation, which picks the move and which
 * buttons stay enabled. Rows chosen in the grid directly are reported to it as steps too, with
 * m_moving keeping the dialog's own moves from counting twice. An application-wide event filter
 * maps Page Up, Page Down, Home and End in the panel's controls to those actions.
 */
#include "DetailStatisticsDialog.h"

#include "Clock.h"
#include "DataGrid.h"
#include "Database.h"
#include "EnterMovesFocus.h"
#include "GridExportDialog.h"
#include "GridLayoutMenu.h"
#include "GridLayoutStore.h"
#include "GridModel.h"
#include "ImeRule.h"
#include "ListDataset.h"
#include "Messages.h"
#include "OptionalDateEdit.h"
#include "ProductInfo.h"
#include "ReportPreviewDialog.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace Quellon {

namespace {
// Each panel line holds this many caption-and-control slots; slot n takes grid columns 2n for its
// caption and 2n+1 for its control.
constexpr int SlotsPerRow = 4;
} // namespace

DetailStatisticsDialog::DetailStatisticsDialog(Database &db, const LoginSession &session, DetailStatistics::Kind kind,
                                               QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_session(session)
    , m_config(DetailStatistics::config(kind))
    , m_fields(this, db, session, false)
{
    setWindowTitle(m_config.caption);
    setObjectName(QStringLiteral("detailStatistics"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    // buildToolBar() sets m_toolBar and the navigation actions that the layout below and
    // updateNavigation() use.
    buildToolBar();
    auto *panel = new QGroupBox(this);
    buildPanel(panel);

    m_grid = new DataGrid(db, this);
    m_grid->setObjectName(QStringLiteral("statisticsGrid"));
    m_grid->setTitleClickSort(true);
    m_grid->setMultiSelect(true);
    // The configuration's default columns are set first; a saved layout, when there is one,
    // replaces them, with the session's amount, price and value number formats applied.
    m_grid->setColumns(m_config.defaultColumns);
    const GridColumns saved = GridLayoutStore(db).load(m_config.layoutName);
    if (!saved.isEmpty())
        m_grid->setColumns(
            GridLayoutStore::withNumberFormats(saved, session.amountFormat, session.priceFormat, session.valueFormat));
    // The model's masking depends on both the statistic's kind and the logged-in session.
    m_grid->model()->setMasking(DetailStatistics::masking(kind, session));
    GridLayoutMenu::add(*m_grid, db, m_config.layoutName,
                        {QStringLiteral("显示字段列表"), QStringLiteral("保存当前设置")});
    connect(m_grid->model(), &GridModel::reloaded, this, &DetailStatisticsDialog::listRead);
    // rowChosen() ignores current-row changes made while navigate() has m_moving set.
    connect(m_grid, &DataGrid::currentKeyChanged, this, &DetailStatisticsDialog::rowChosen);

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(true);
    // Three status panes: pane 0 holds the counted-scope hint, pane 2 the row count; nothing here
    // writes to pane 1.
    const QList<int> widths{150, 150, 100};
    QList<QLabel *> panels;
    for (int width : widths) {
        auto *label = new QLabel(status);
        label->setMinimumWidth(width);
        status->addWidget(label);
        panels << label;
    }
    m_count = panels.at(2);
    m_count->setObjectName(QStringLiteral("countLabel"));
    panels.at(0)->setText(DetailStatistics::countedHint());
    panels.at(0)->setObjectName(QStringLiteral("scopeHint"));
    status->addPermanentWidget(new QLabel(ProductInfo::title() + QStringLiteral("  "), status));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    layout->addWidget(m_toolBar);
    layout->addWidget(panel);
    layout->addWidget(m_grid, 1);
    layout->addWidget(status);

    m_fields.fillSalespersons();
    ImeRule::apply(this, session.imeName);
    // Installed on the whole application, so eventFilter() sees key presses aimed at any control
    // before the control does; the filter itself narrows them to this window.
    qApp->installEventFilter(this);
    placeWindow(this, Placement::MostOfScreen);
}

void DetailStatisticsDialog::buildToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Creates a text-only toolbar action, names it so action() can find it, connects its trigger
    // to slot (a member pointer or a lambda) and returns it.
    const auto add = [this](const char *text, const char *name, auto slot) {
        QAction *a = m_toolBar->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    m_query = add("查询", "queryAction", &DetailStatisticsDialog::runQuery);
    // Added to the dialog as well as the toolbar, with a window-wide context, so Ctrl+Q runs the
    // query wherever the focus is in this window.
    m_query->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_query->setShortcutContext(Qt::WindowShortcut);
    addAction(m_query);
    m_toolBar->addSeparator();
    // Each navigation action passes its own button to navigate(), which decides the actual move.
    m_first = add("首项", "firstAction", [this] { navigate(ListNavigation::Move::First); });
    m_prior = add("前项", "priorAction", [this] { navigate(ListNavigation::Move::Prior); });
    m_next = add("后项", "nextAction", [this] { navigate(ListNavigation::Move::Next); });
    m_last = add("末项", "lastAction", [this] { navigate(ListNavigation::Move::Last); });
    m_toolBar->addSeparator();
    add("打印", "printAction", &DetailStatisticsDialog::print);
    add("设置", "designAction", &DetailStatisticsDialog::design);
    add("导出", "exportAction", &DetailStatisticsDialog::exportList);
    m_toolBar->addSeparator();
    // Exit rejects the dialog, which ends exec() in showDetailStatistics().
    add("退出", "closeAction", &QDialog::reject);
}

void DetailStatisticsDialog::buildPanel(QWidget *panel)
{
    auto *grid = new QGridLayout(panel);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // Focus widgets gathered in final panel order, for Enter to step through.
    QList<QWidget *> enterMoves;
    // The fields take their places on the panel's lines; their conditions
    // are joined in the configuration's order.
    struct Placed
    {
        int row;
        int slot;
        QWidget *caption;
        QWidget *control;
        QList<QWidget *> focus;
    };
    QList<Placed> placed;
    // The widget laid out is what add() returns, while the caption's buddy and the Enter focus use
    // the last entry of controls() after that add.
    for (const DetailStatistics::Field &f : m_config.fields) {
        QWidget *control = m_fields.add(f.query, f.name);
        auto *caption = new QLabel(f.query.caption, panel);
        caption->setBuddy(m_fields.controls().constLast());
        placed.append({f.row, f.slot, caption, control, {m_fields.controls().constLast()}});
    }

    m_from = new OptionalDateEdit(panel);
    m_from->setObjectName(QStringLiteral("fromDate"));
    m_to = new OptionalDateEdit(panel);
    m_to->setObjectName(QStringLiteral("toDate"));
    // Both ends show this month so far, unticked: no period until one is ticked.
    m_from->setDate(DetailStatistics::firstFrom(Clock::today()));
    m_from->checkBox()->setChecked(false);
    m_to->setDate(Clock::today());
    m_to->checkBox()->setChecked(false);
    auto *dates = new QWidget(panel);
    auto *datesLayout = new QHBoxLayout(dates);
    datesLayout->setContentsMargins(0, 0, 0, 0);
    datesLayout->addWidget(m_from, 1);
    datesLayout->addWidget(new QLabel(QStringLiteral("至"), dates));
    datesLayout->addWidget(m_to, 1);
    auto *dateCaption = new QLabel(m_config.dateCaption, panel);
    // The period's caption is the buddy of the from tick box, so its shortcut lands on the first
    // tick.
    dateCaption->setBuddy(m_from->checkBox());
    // The period always takes slot 0 of its configured row; its focus runs from-tick, from-date,
    // to-tick, to-date.
    placed.append({m_config.dateRow, 0, dateCaption, dates,
                   {m_from->checkBox(), m_from->dateEdit(), m_to->checkBox(), m_to->dateEdit()}});

    // Orders by (row, slot) so the layout and Enter focus follow the panel's lines, while equal
    // positions keep configuration order; fields at (1,0), (0,1), (0,0) end up as (0,0), (0,1),
    // (1,0).
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed &a, const Placed &b) { return std::pair(a.row, a.slot) < std::pair(b.row, b.slot); });
    for (const Placed &p : std::as_const(placed)) {
        // A field in slot 2 puts its caption in column 4 and its control in column 5.
        grid->addWidget(p.caption, p.row, p.slot * 2, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(p.control, p.row, p.slot * 2 + 1);
        enterMoves << p.focus;
    }
    // Only control columns stretch, for every slot whether used or not, so captions keep their
    // natural width.
    for (int slot = 0; slot < SlotsPerRow; ++slot)
        grid->setColumnStretch(slot * 2 + 1, 1);
    EnterMovesFocus::install(this, enterMoves);
}

QAction *DetailStatisticsDialog::action(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

DetailStatistics::Conditions DetailStatisticsDialog::conditions() const
{
    DetailStatistics::Conditions c;
    // A salesperson fixed by the scope still searches the detail's own.
    c.texts = m_fields.texts(true);
    c.from = m_from->date();
    c.to = m_to->date();
    return c;
}

void DetailStatisticsDialog::runQuery()
{
    // Conditions are read once, so the checks and the query see the same values.
    const DetailStatistics::Conditions asked = conditions();
    const QList<QueryField> fields = m_config.queryFields();
    // A non-negative result is the index of a searched field the masked session may not search;
    // its caption names it in the refusal.
    const int masked = QueryField::maskedFieldSearched(fields, asked.texts, m_session.masked, m_config.maskedFields);
    if (masked >= 0) {
        showMessage(QueryField::maskedSearchRefusal(fields.at(masked).caption), MessageKind::Warning);
        return;
    }
    // An empty list would pass for "none in that period".
    if (const QString problem = asked.problem(); !problem.isEmpty()) {
        showMessage(problem, MessageKind::Warning);
        // After a period problem the focus goes to the end date.
        m_to->dateEdit()->setFocus();
        return;
    }
    // The count pane shows a busy text until listRead() replaces it.
    m_count->setText(QStringLiteral("正在查询…"));
    // The query is built from the kind, the checked conditions, the session and the database's SQL
    // dialect.
    m_grid->requestQuery(DetailStatistics::query(m_config.kind, asked, m_session, m_db.dialect()));
}

void DetailStatisticsDialog::listRead()
{
    GridModel *model = m_grid->model();
    // A reload signal that arrives while the model is still loading changes nothing; only a
    // finished load updates the count and navigation.
    if (model->isLoading())
        return;
    // A failed query empties the list, and the count says so.
    const int rows = model->isOpen() ? model->rowCount() : 0;
    m_count->setText(DetailStatistics::countText(rows));
    // m_row is reset to the grid's current row, so later steps compare against the new list.
    m_navigation.opened(rows);
    m_row = m_grid->currentRow();
}

void DetailStatisticsDialog::navigate(ListNavigation::Move button)
{
    // press() turns the button into the move to make, or None when nothing should move; an empty
    // list also skips the move, but the buttons are still refreshed.
    const ListNavigation::Move move = m_navigation.press(button);
    if (move != ListNavigation::Move::None && m_grid->model()->rowCount() > 0) {
        const int before = m_grid->currentRow();
        // Set around stepCurrent so rowChosen() skips the change it causes; the step is reported
        // below instead.
        m_moving = true;
        switch (move) {
        case ListNavigation::Move::First:
            m_grid->stepCurrent(DataGrid::Step::First);
            break;
        case ListNavigation::Move::Prior:
            m_grid->stepCurrent(DataGrid::Step::Prior);
            break;
        case ListNavigation::Move::Next:
            m_grid->stepCurrent(DataGrid::Step::Next);
            break;
        case ListNavigation::Move::Last:
            m_grid->stepCurrent(DataGrid::Step::Last);
            break;
        case ListNavigation::Move::None:
            break;
        }
        m_moving = false;
        m_row = m_grid->currentRow();
        // Only Prior and Next report whether the row really changed: if Next leaves the current
        // row at 7, stepped(Next, false) is reported.
        if (move == ListNavigation::Move::Prior || move == ListNavigation::Move::Next)
            m_navigation.stepped(move, m_row != before);
    }
    updateNavigation();
}

void DetailStatisticsDialog::rowChosen()
{
    if (m_moving)
        return;
    const int row = m_grid->currentRow();
    // A row chosen directly counts as a step by its direction: moving from row 5 to row 2 reports
    // Prior; nothing is reported when either row is -1.
    if (row >= 0 && m_row >= 0 && row != m_row)
        m_navigation.stepped(row < m_row ? ListNavigation::Move::Prior : ListNavigation::Move::Next, true);
    m_row = row;
}

void DetailStatisticsDialog::updateNavigation()
{
    const ListNavigation::Buttons &b = m_navigation.buttons();
    m_first->setEnabled(b.first);
    m_prior->setEnabled(b.prior);
    m_next->setEnabled(b.next);
    m_last->setEnabled(b.last);
}

void DetailStatisticsDialog::print()
{
    GridModel *model = m_grid->model();
    // Nothing listed, nothing printed, nothing said.
    if (!model->isOpen() || model->rowCount() == 0)
        return;
    showReport(this, m_config.templateName, reportData());
}

void DetailStatisticsDialog::design()
{
    // Unlike print(), design opens the template even with an empty list.
    designReport(this, m_config.templateName, reportData());
}

// The list as the printout's main dataset, and the period it covers.
ReportData DetailStatisticsDialog::reportData() const
{
    ReportData data;
    const QString name = DetailStatistics::reportDataset();
    // The dataset reads the grid's model, given the grid's current key.
    data.add(std::make_shared<ListDataset>(name, m_db, *m_grid->model(), m_grid->currentKey()));
    data.setMainDataset(name);
    // MemoDate holds the period text for the kind and both date ends.
    data.setText(QStringLiteral("MemoDate"), DetailStatistics::periodText(m_config.kind, m_from->date(), m_to->date()));
    // The template store is chosen by database and operator name.
    data.setTemplates(ReportTemplateStore::forDatabase(m_db, m_session.operatorName));
    return data;
}

void DetailStatisticsDialog::exportList()
{
    // The exported sheet takes its title from the configuration.
    exportGrid(this, m_db, *m_grid, m_config.sheetTitle);
}

bool DetailStatisticsDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The window sees the navigation keys before its controls, and the key
    // still reaches the control. The list moves its own current row on them,
    // which counts as a step already.
    if (event->type() != QEvent::KeyPress || !isActiveWindow() || watched != QApplication::focusWidget())
        return QDialog::eventFilter(watched, event);
    auto *widget = qobject_cast<QWidget *>(watched);
    // Keys in other windows, or in the grid's view or any of its descendants, are not mapped.
    if (!widget || widget->window() != this || widget == m_grid->view() || m_grid->view()->isAncestorOf(widget))
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Any modifier other than the keypad one leaves the key alone, so Ctrl+Home or Shift+End keep
    // their usual meaning in the control.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return QDialog::eventFilter(watched, event);
    QAction *button = nullptr;
    switch (key->key()) {
    case Qt::Key_PageUp:
        button = m_prior;
        break;
    case Qt::Key_PageDown:
        button = m_next;
        break;
    case Qt::Key_Home:
        button = m_first;
        break;
    case Qt::Key_End:
        button = m_last;
        break;
    default:
        break;
    }
    // The mapped action runs navigate() as a toolbar click would; a disabled action ignores the
    // key.
    if (button && button->isEnabled())
        button->trigger();
    return QDialog::eventFilter(watched, event);
}

void showDetailStatistics(QWidget *parent, Database &db, const LoginSession &session, DetailStatistics::Kind kind)
{
    // The dialog lives on the stack: exec() blocks until it closes, and it is destroyed on return.
    DetailStatisticsDialog dialog(db, session, kind, parent);
    dialog.exec();
}

} // namespace Quellon

#include "moc_DetailStatisticsDialog.cpp"
