/*
 * Edits the matches of one house or client. The constructor loads the stored matches into
 * m_entries and adds one table row for each, in the same order, so a table row number is also an
 * entry index. The table's current row decides which entry the salesperson box and the note edit
 * show. Picks from the other side's picker are added as entries not yet stored. takeEdits copies
 * the editors back into the shown entry before any row change, pick or save. On OK, save sends
 * unstored entries and changed stored ones to MatchStore in one call.
 */
#include "MatchDialog.h"

#include "ClientPickerDialog.h"
#include "Clock.h"
#include "CodeListCache.h"
#include "DataGrid.h"
#include "Database.h"
#include "RefillOnFocus.h"
#include "SingleLineInput.h"
#include "DisplayFormat.h"
#include "GridLayoutMenu.h"
#include "GridLayoutNames.h"
#include "GridLayoutStore.h"
#include "HousePickerDialog.h"
#include "ImeRule.h"
#include "Messages.h"
#include "SalespersonChoices.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace Quellon {

namespace {
// The match window's columns: the other side's copied particulars.
const QList<QPair<const char *, const char *>> ClientColumns{
    {"F_cltCode", "客户编号"}, {"F_cltName", "客户姓名"},     {"F_cltSex", "客户性别"},  {"F_cltphone", "联系电话"},
    {"F_cltType", "客户分类"}, {"F_cltJYtype", "交易类型"},   {"F_cltWork", "工作状况"}, {"F_cltInfo", "客户其他信息"},
    {"F_cltStatus", "状态"},   {"F_cltLaiyuan", "信息来源"},  {"F_memo1", "备    注"},  {"F_editDate", "编辑日期"},
    {"F_empName", "业务员"}};
// Used when the owner is a client, so its rows are houses; ClientColumns above serve the house
// side.
const QList<QPair<const char *, const char *>> HouseColumns{
    {"F_FYcode", "房源编号"},     {"F_fyName", "居住圈"},     {"F_fyFWtype", "房屋类型"},   {"F_fyFWHtype", "房源户型"},
    {"F_fyArea", "所在区域"},     {"F_fyLouceng", "所在楼层"}, {"F_fyJZmianji", "建筑面积"}, {"F_fyJZmem", "装修状况"},
    {"F_fyZuPrice", "租价"},      {"F_fySalePrice", "售价"},   {"F_fyStatus", "状态"},       {"F_fyLaiyuan", "信息来源"},
    {"F_fyEmpName", "经办人"},    {"F_memo1", "备注"},         {"F_editDate", "编辑日期"},   {"F_operName", "操作员"},
    {"F_empName", "业务员"}};
// Contact data of the other side, hidden from a masked operator.
const QStringList MaskedColumns{QStringLiteral("f_cltname"), QStringLiteral("f_cltphone")};
} // namespace

MatchDialog::MatchDialog(Database &db, RecordKind side, const QVariantMap &owner, const LoginSession &session,
                         QWidget *parent)
    : QDialog(parent), m_db(db), m_side(side), m_owner(owner), m_session(session)
{
    setObjectName(QStringLiteral("MatchDialog"));
    const bool houseSide = side == RecordKind::House;
    setWindowTitle(houseSide ? QStringLiteral("匹配客户记录 - 编辑") : QStringLiteral("匹配房源记录 - 编辑"));

    m_summary = new QPlainTextEdit(this);
    m_summary->setReadOnly(true);
    m_summary->setFocusPolicy(Qt::NoFocus);
    m_summary->setFixedWidth(220);

    // The saved layout of this side, or the designed columns where it has no rows.
    m_layoutName = houseSide ? GridLayoutNames::MatchEditorHouseSide : GridLayoutNames::MatchEditorClientSide;
    // A saved layout is passed through the session's amount, price and value formats before any
    // cell is formatted with it.
    m_layout = GridLayoutStore::withNumberFormats(GridLayoutStore(db).load(m_layoutName), session.amountFormat,
                                                  session.priceFormat, session.valueFormat);
    // An empty stored layout means there are no saved widths or hidden flags, so the designed
    // columns keep Qt's default widths and all stay visible.
    const bool designed = m_layout.isEmpty();
    if (designed) {
        for (const auto &[column, title] : houseSide ? ClientColumns : HouseColumns) {
            GridColumn c;
            c.field = QString::fromLatin1(column);
            c.caption = QString::fromUtf8(title);
            m_layout << c;
        }
    }
    m_table = new QTableWidget(0, int(m_layout.size()), this);
    m_table->setObjectName(QStringLiteral("matchTable"));
    QStringList titles;
    for (const GridColumn &c : std::as_const(m_layout)) {
        // Lower-cased because the rows are keyed by lower-case column names, and m_columns is
        // looked up against row keys by logical index.
        m_columns << c.field.toLower();
        titles << c.caption;
    }
    m_table->setHorizontalHeaderLabels(titles);
    // Columns can be dragged, but m_layout and m_columns stay in logical order; the layout menu
    // asks for columnsAsShown to learn the on-screen order.
    m_table->horizontalHeader()->setSectionsMovable(true);
    for (int i = 0; i < m_layout.size() && !designed; ++i) {
        m_table->setColumnWidth(i, m_layout.at(i).width);
        m_table->setColumnHidden(i, !m_layout.at(i).visible);
    }
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->setDefaultSectionSize(22);
    m_table->setContextMenuPolicy(Qt::ActionsContextMenu);

    m_addButton = new QPushButton(QStringLiteral("新增"), this);
    m_addButton->setObjectName(QStringLiteral("addButton"));
    m_addButton->setAutoDefault(false);
    auto *addAction = new QAction(QStringLiteral("新增"), m_table);
    m_table->addAction(addAction);
    // The first callback gives the columns in on-screen order for saving; the second shows or
    // hides one, and gives a column shown again with zero width its layout width back, since a
    // zero-width column would still be invisible.
    GridLayoutMenu::add(
        *m_table, db, m_layoutName, [this] { return DataGrid::columnsAsShown(*m_table->horizontalHeader(), m_layout); },
        [this](int column, bool visible) {
            m_table->setColumnHidden(column, !visible);
            if (visible && m_table->columnWidth(column) == 0)
                m_table->setColumnWidth(column, m_layout.value(column).width);
        });

    m_salesperson = new QComboBox(this);
    m_salesperson->setEditable(true);
    m_salesperson->setInsertPolicy(QComboBox::NoInsert);
    // The 50-character limit here matches the cut that takeEdits makes to the salesperson.
    SingleLineInput::apply(m_salesperson, QStringLiteral("业务员"), 50);
    // Another window may have changed the salesperson list meanwhile.
    RefillOnFocus::install(db, m_salesperson, SalespersonChoices::codeKind());
    m_note = new QPlainTextEdit(this);
    m_note->setFixedHeight(60);
    ImeRule::markChinese(m_note);
    ImeRule::markChinese(m_salesperson);

    auto *editor = new QGridLayout;
    editor->addWidget(new QLabel(QStringLiteral("业 务 员："), this), 0, 0);
    editor->addWidget(m_salesperson, 0, 1);
    editor->addWidget(m_addButton, 0, 2);
    editor->addWidget(new QLabel(QStringLiteral("跟进描述："), this), 1, 0, Qt::AlignTop);
    editor->addWidget(m_note, 1, 1, 1, 2);
    editor->setColumnStretch(1, 1);

    auto *right = new QVBoxLayout;
    right->addWidget(m_table, 1);
    right->addLayout(editor);
    auto *top = new QHBoxLayout;
    top->addWidget(m_summary);
    top->addLayout(right, 1);

    m_okButton = new QPushButton(QStringLiteral("确定"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    for (QPushButton *b : {m_okButton, cancel})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    resize(900, 520);

    connect(m_addButton, &QPushButton::clicked, this, &MatchDialog::pickRecords);
    connect(addAction, &QAction::triggered, this, &MatchDialog::pickRecords);
    connect(m_okButton, &QPushButton::clicked, this, [this] { save(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this), &QShortcut::activated, this, [this] { save(); });
    // takeEdits must come first: m_shown still names the row being left, so its edits are saved
    // into that entry before showRow overwrites the editors with the new row.
    connect(m_table, &QTableWidget::currentCellChanged, this, [this](int row) {
        takeEdits();
        showRow(row);
    });

    // The owner's f_mainid links stored matches to it; a missing key converts to 0.
    const qint64 link = owner.value(QStringLiteral("f_mainid")).toLongLong();
    for (const MatchStore::Row &row : MatchStore(db).load(side, link)) {
        // Loaded rows are marked stored and unchanged, so save writes them again only if takeEdits
        // later marks them changed.
        m_entries << Entry{row, true, false};
        appendTableRow(row);
    }
    // With no matches, showRow(-1) disables and clears both editors. Otherwise entry 0 is shown
    // before its row is selected, so a takeEdits run by the selection compares the editors with
    // entry 0's own values.
    showRow(m_table->rowCount() > 0 ? 0 : -1);
    if (m_table->rowCount() > 0)
        m_table->selectRow(0);
    ImeRule::apply(this, session.imeName);
}

void MatchDialog::setSummary(const QString &text)
{
    m_summary->setPlainText(text);
}

// Adds one table row for a match. Each cell is formatted with its layout column's display format
// and alignment, and m_layout and m_columns are read at the same index c.
void MatchDialog::appendTableRow(const MatchStore::Row &row)
{
    const int r = m_table->rowCount();
    m_table->insertRow(r);
    const QString salesperson = row.value(QStringLiteral("f_empname")).toString();
    for (int c = 0; c < m_columns.size(); ++c) {
        const GridColumn &column = m_layout.at(c);
        QString text = DisplayFormat::formatCell(row.value(m_columns.at(c)), column.field, column.displayFormat);
        // Name and phone go through the session's contact mask, and the row's own salesperson is
        // passed along with the text.
        if (MaskedColumns.contains(m_columns.at(c)))
            text = m_session.maskContact(salesperson, text);
        auto *item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignVCenter
                               | (column.alignment == GridColumn::AlignCenter  ? Qt::AlignHCenter
                                  : column.alignment == GridColumn::AlignRight ? Qt::AlignRight
                                                                               : Qt::AlignLeft));
        m_table->setItem(r, c, item);
    }
}

// Writes the editors back into the shown entry. It does nothing when no valid entry is shown, or
// when the trimmed salesperson (cut to 50) and the trimmed note equal the stored values. Example:
// a row with salesperson "张三" and typed text "张三 " trims to the same value, so nothing is marked
// changed.
void MatchDialog::takeEdits()
{
    if (m_shown < 0 || m_shown >= m_entries.size())
        return;
    Entry &entry = m_entries[m_shown];
    const QString salesperson = m_salesperson->currentText().trimmed().left(50);
    const QString note = m_note->toPlainText().trimmed();
    if (entry.row.value(QStringLiteral("f_empname")).toString() == salesperson
        && entry.row.value(QStringLiteral("f_memo1")).toString() == note)
        return;
    entry.row.insert(QStringLiteral("f_empname"), salesperson);
    entry.row.insert(QStringLiteral("f_memo1"), note);
    // The changed flag matters only for stored entries; save sends unstored ones as added whether
    // changed or not.
    entry.changed = true;
    const int memo = int(m_columns.indexOf(QStringLiteral("f_memo1")));
    const int agent = int(m_columns.indexOf(QStringLiteral("f_empname")));
    // indexOf gives -1 when a saved layout lacks the column, so the cell update is skipped and
    // only the entry keeps the new value.
    if (memo >= 0)
        m_table->item(m_shown, memo)->setText(note);
    if (agent >= 0)
        m_table->item(m_shown, agent)->setText(salesperson);
}

void MatchDialog::showRow(int index)
{
    // m_shown is set before the editors are filled, so the next takeEdits writes into this entry.
    m_shown = index;
    const bool valid = index >= 0 && index < m_entries.size();
    m_salesperson->setEnabled(valid);
    m_note->setEnabled(valid);
    m_salesperson->setEditText(valid ? m_entries.at(index).row.value(QStringLiteral("f_empname")).toString() : QString());
    m_note->setPlainText(valid ? m_entries.at(index).row.value(QStringLiteral("f_memo1")).toString() : QString());
}

// Adds a match with a record of the other side. Pending edits of the shown row are taken first.
// MatchStore::build is given the house first and the client second, so the owner and the picked
// record swap places with the side. Selecting the new last row makes the row-change handler show
// it in the editors.
void MatchDialog::addMatch(const QVariantMap &record)
{
    takeEdits();
    const bool houseSide = m_side == RecordKind::House;
    const MatchStore::Row row = houseSide ? MatchStore::build(m_owner, record, m_session.operatorName, Clock::today())
                                          : MatchStore::build(record, m_owner, m_session.operatorName, Clock::today());
    // New matches start unstored, which puts them in save's added list and in the pending set of
    // the next pick.
    m_entries << Entry{row, false, false};
    appendTableRow(row);
    m_table->selectRow(m_table->rowCount() - 1);
}

// Opens the other side's picker for this owner. The links of the picks not yet stored are
// collected first and handed to the picker as pending.
void MatchDialog::pickRecords()
{
    const qint64 link = m_owner.value(QStringLiteral("f_mainid")).toLongLong();
    QSet<qint64> pending;
    const QString otherLink = m_side == RecordKind::House ? QStringLiteral("f_cltid") : QStringLiteral("f_fyid");
    for (const Entry &e : std::as_const(m_entries)) {
        if (!e.stored)
            pending.insert(e.row.value(otherLink).toLongLong());
    }
    // The picker lives only until exec returns. Each pick made while it is open reaches addMatch
    // through the picked signal.
    std::unique_ptr<RecordPickerDialog> picker;
    if (m_side == RecordKind::House)
        picker = std::make_unique<ClientPickerDialog>(m_db, m_session, link, this);
    else
        picker = std::make_unique<HousePickerDialog>(m_db, m_session, link, this);
    picker->setPending(pending);
    picker->runQuery();
    connect(picker.get(), &RecordPickerDialog::picked, this, &MatchDialog::addMatch);
    placeWindow(picker.get(), Placement::OverActiveWindow);
    picker->exec();
}

// Collects the edits of the shown row first, then sorts the entries into added (unstored) and
// changed (stored and edited). Both lists go to MatchStore in one call. Success closes the window
// with accept.
bool MatchDialog::save()
{
    takeEdits();
    QList<MatchStore::Row> added;
    QList<MatchStore::Row> changed;
    for (const Entry &e : std::as_const(m_entries)) {
        if (!e.stored)
            added << e.row;
        else if (e.changed)
            changed << e.row;
    }
    QString message;
    if (!MatchStore(m_db).save(added, changed, &message)) {
        // The picks stay pending in the window.
        showMessage(message, MessageKind::Error);
        return false;
    }
    accept();
    return true;
}

} // namespace Quellon

#include "moc_MatchDialog.cpp"
