/*
 * Lays out a query window from a list of QueryField descriptions, two caption-and-control pairs
 * per row, with an entry-date range and clear, query and close buttons below. QueryFieldControls
 * builds and reads the field controls; this class keeps the last shown or accepted query in
 * m_keptTexts and m_keptRange so that Cancel can put it back. accept refuses a search on a masked
 * contact column for a masked operator, reports it and focuses that field; reject restores the
 * kept query before closing. Enter moves the focus along m_enterMoves in the order collected here:
 * fields, date controls, then the query and close buttons.
 */
#include "RecordQueryDialog.h"

#include "Clock.h"
#include "CodeTreeWindow.h"
#include "Database.h"
#include "RefillOnFocus.h"
#include "SalespersonCombo.h"
#include "EnterMovesFocus.h"
#include "ImeRule.h"
#include "Messages.h"
#include "OptionalDateEdit.h"
#include "SalespersonChoices.h"
#include "WindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace Quellon {

namespace {
// Caption-and-control pairs per grid row; the grid then uses four columns, captions in 0 and 2 and
// controls in 1 and 3.
constexpr int FieldsPerRow = 2;
} // namespace

RecordQueryDialog::RecordQueryDialog(Database &db, const LoginSession &session, const QString &title,
                                     const QList<QueryField> &fields, const QStringList &maskedColumns,
                                     bool refillSalespersonsOnFocus, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_session(session)
    , m_fields(fields)
    , m_maskedColumns(maskedColumns)
    , m_fieldControls(this, db, session, refillSalespersonsOnFocus)
{
    setWindowTitle(title);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    int row = 0;
    int pair = 0;
    for (const QueryField &f : std::as_const(m_fields)) {
        // field is what goes into the grid, while the last entry of controls() is the control that
        // takes the focus, which Enter moves through and the caption's mnemonic targets.
        QWidget *field = m_fieldControls.add(f);
        m_enterMoves << m_fieldControls.controls().constLast();
        auto *caption = new QLabel(f.caption, this);
        caption->setBuddy(m_fieldControls.controls().constLast());
        // A tree path runs from the top level down: it takes a row of its
        // own, so that the whole of it can be read.
        const bool wide = f.control == QueryField::TreePicker;
        // Fields A, B, tree, C: A and B fill row 0, the tree spans columns 1 to 3 of row 1, C
        // starts row 2. With A, tree: A sits alone on row 0 because the tree first moves on to row
        // 1.
        if (wide && pair != 0) {
            ++row;
            pair = 0;
        }
        grid->addWidget(caption, row, pair * 2, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(field, row, pair * 2 + 1, 1, wide ? FieldsPerRow * 2 - 1 : 1);
        if (wide || ++pair == FieldsPerRow) {
            ++row;
            pair = 0;
        }
    }
    // Only the control columns stretch; the captions keep their width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    m_rangeBox = new QCheckBox(QStringLiteral("录入日期：自"), this);
    m_rangeBox->setObjectName(QStringLiteral("dateRangeBox"));
    m_from = new OptionalDateEdit(this);
    m_from->setObjectName(QStringLiteral("fromDate"));
    m_toLabel = new QLabel(QStringLiteral("至"), this);
    m_to = new OptionalDateEdit(this);
    m_to->setObjectName(QStringLiteral("toDate"));
    // The order here is the order Enter follows after the last field.
    m_enterMoves << m_rangeBox << m_from->checkBox() << m_from->dateEdit() << m_to->checkBox() << m_to->dateEdit();
    auto *dates = new QHBoxLayout;
    dates->addWidget(m_rangeBox);
    dates->addWidget(m_from);
    dates->addWidget(m_toLabel);
    dates->addWidget(m_to);
    dates->addStretch(1);
    connect(m_rangeBox, &QCheckBox::toggled, this, &RecordQueryDialog::updateRangeControls);

    m_clearButton = new QPushButton(QStringLiteral("清空(&L)"), this);
    m_clearButton->setObjectName(QStringLiteral("clearButton"));
    m_queryButton = new QPushButton(QStringLiteral("查询(&P)"), this);
    m_queryButton->setObjectName(QStringLiteral("queryButton"));
    m_closeButton = new QPushButton(QStringLiteral("关闭(&C)"), this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_clearButton);
    buttons->addStretch(1);
    for (QPushButton *button : {m_queryButton, m_closeButton}) {
        // Enter moves from field to field; it presses a button only when the
        // button itself has the focus.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    // The clear button is not in m_enterMoves, so Enter passes over it.
    m_clearButton->setAutoDefault(false);
    m_enterMoves << m_queryButton << m_closeButton;
    connect(m_clearButton, &QPushButton::clicked, this, &RecordQueryDialog::clearFields);
    connect(m_queryButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // accept is virtual, so Ctrl+S goes through the override below and its masked-field check,
    // like 查询.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this), &QShortcut::activated, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(dates);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    // Installed only after every control has been collected, since the list is passed here.
    EnterMovesFocus::install(this, m_enterMoves);
    m_fieldControls.fillSalespersons();
    // Showing an empty query also sets the kept query, so Cancel before any query returns to this
    // starting state.
    showQuery(QStringList(), EntryDateRange::startingFor(Clock::today()));
    adjustSize();
    placeWindow(this, Placement::OverActiveWindow);
}

QWidget *RecordQueryDialog::fieldWidget(const QString &column) const
{
    // controls() holds one control per field in field order, so the field's index is the control's
    // index; the column is matched case-insensitively.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).column.compare(column, Qt::CaseInsensitive) == 0)
            return m_fieldControls.controls().at(i);
    }
    return nullptr;
}

QStringList RecordQueryDialog::texts() const
{
    // A salesperson fixed by the scope is pinned by the scope already.
    return m_fieldControls.texts(false);
}

EntryDateRange RecordQueryDialog::range() const
{
    // Reads the controls as they stand, dates included even when their boxes are unchecked.
    EntryDateRange range;
    range.enabled = m_rangeBox->isChecked();
    range.fromChecked = m_from->checkBox()->isChecked();
    range.from = m_from->dateEdit()->date();
    range.toChecked = m_to->checkBox()->isChecked();
    range.to = m_to->dateEdit()->date();
    return range;
}

void RecordQueryDialog::showQuery(const QStringList &texts, const EntryDateRange &range)
{
    m_fieldControls.setTexts(texts);
    // Ends never set show the window's first range.
    const EntryDateRange first = EntryDateRange::startingFor(Clock::today());
    m_rangeBox->setChecked(range.enabled);
    m_from->dateEdit()->setDate(range.from.isValid() ? range.from : first.from);
    m_from->checkBox()->setChecked(range.fromChecked);
    m_to->dateEdit()->setDate(range.to.isValid() ? range.to : first.to);
    m_to->checkBox()->setChecked(range.toChecked);
    updateRangeControls();
    // The kept query is read back from the controls, not from the arguments, so Cancel restores
    // what was shown, with any invalid dates already replaced.
    m_keptTexts = this->texts();
    m_keptRange = this->range();
}

const SqlDialect &RecordQueryDialog::dialect() const
{
    return m_db.dialect();
}

void RecordQueryDialog::clearFields()
{
    // The dates stay as they were; unchecking the range box disables them through its toggled
    // signal.
    m_fieldControls.clear();
    m_rangeBox->setChecked(false);
    if (!m_fieldControls.controls().isEmpty())
        m_fieldControls.controls().constFirst()->setFocus();
}

void RecordQueryDialog::updateRangeControls()
{
    const bool on = m_rangeBox->isChecked();
    m_from->setEnabled(on);
    m_toLabel->setEnabled(on);
    m_to->setEnabled(on);
}

void RecordQueryDialog::accept()
{
    // masked is an index into m_fields, or negative when no masked field is searched.
    const int masked = QueryField::maskedFieldSearched(m_fields, texts(), m_session.masked, m_maskedColumns);
    if (masked >= 0) {
        showMessage(QueryField::maskedSearchRefusal(m_fields.at(masked).caption), MessageKind::Warning);
        m_fieldControls.controls().at(masked)->setFocus();
        return;
    }
    // The kept query changes only when a query is accepted.
    m_keptTexts = texts();
    m_keptRange = range();
    QDialog::accept();
}

void RecordQueryDialog::reject()
{
    // The copies keep the arguments apart from the members that showQuery rewrites at its end.
    const QStringList keptTexts = m_keptTexts;
    const EntryDateRange keptRange = m_keptRange;
    showQuery(keptTexts, keptRange);
    QDialog::reject();
}

void RecordQueryDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The input method marks and the first field's focus are applied on every show.
    ImeRule::apply(this, m_session.imeName);
    if (!m_fieldControls.controls().isEmpty())
        m_fieldControls.controls().constFirst()->setFocus();
}

} // namespace Quellon

#include "moc_RecordQueryDialog.cpp"
