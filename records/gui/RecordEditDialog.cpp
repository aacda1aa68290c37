/*
 * Base of the house and client edit dialogs. A subclass builds its form with the add* methods,
 * which bind each widget to its column and collect the order in which Enter moves focus; it then
 * calls finishFields. start() either clears the form for a new record or loads one. showRecord and
 * formRecord move values between the EditRecord and the widgets, choosing the conversion by widget
 * type. save() writes through RecordStore, then either closes the dialog or clears it for the next
 * record when continuous add is checked. Masking of contact columns is worked out again whenever a
 * record or the salesperson list changes.
 */
#include "RecordEditDialog.h"

#include "CheckListPickerDialog.h"
#include "ClientEditDialog.h"
#include "Clock.h"
#include "CodeListCache.h"
#include "CodeTreeWindow.h"
#include "Database.h"
#include "EditButtonBar.h"
#include "EnterMovesFocus.h"
#include "HouseEditDialog.h"
#include "ImeRule.h"
#include "Messages.h"
#include "NumberEdit.h"
#include "OptionalDateEdit.h"
#include "RefillOnFocus.h"
#include "SalespersonCombo.h"
#include "SalespersonChoices.h"
#include "SingleLineInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

namespace Quellon {

// House gets a HouseEditDialog, and any other kind gets a ClientEditDialog.
std::unique_ptr<RecordEditDialog> RecordEditDialog::create(RecordKind kind, Database &db, const LoginSession &session,
                                                           QWidget *parent)
{
    if (kind == RecordKind::House)
        return std::make_unique<HouseEditDialog>(db, session, parent);
    return std::make_unique<ClientEditDialog>(db, session, parent);
}

RecordEditDialog::RecordEditDialog(Database &db, const RecordDefinition &definition, const LoginSession &session,
                                   QWidget *parent)
    : QDialog(parent), m_db(db), m_store(db, definition), m_session(session), m_record(definition)
{
    setWindowTitle(definition.windowCaption);
    auto *saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    // Ctrl+S acts as the OK button, but only once the button bar exists and while OK is enabled,
    // which it is not during a save.
    connect(saveKey, &QShortcut::activated, this, [this] {
        if (m_okButton && m_okButton->isEnabled())
            save();
    });
}

void RecordEditDialog::bind(const QString &column, QWidget *widget)
{
    // The column must be in the definition; the assertion checks this in debug builds only.
    Q_ASSERT(definition().field(column));
    widget->setObjectName(column);
    // Widgets are stored under the lowercased column name.
    m_widgets.insert(column.toLower(), widget);
}

QLineEdit *RecordEditDialog::addLineEdit(const QString &column, bool chinese)
{
    auto *edit = new QLineEdit(this);
    // Caption and width come from the field's definition when the column is defined.
    if (const EditField *f = definition().field(column))
        SingleLineInput::apply(edit, f->caption, f->width);
    if (chinese)
        ImeRule::markChinese(edit);
    // Masked contact data shows as asterisks; the text itself stays, so an
    // unchanged save writes the stored value back, never the mask.
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    bind(column, edit);
    // Fields join the Enter order in the order they are added.
    m_enterMoves << edit;
    return edit;
}

QComboBox *RecordEditDialog::addComboBox(const QString &column, bool chinese)
{
    auto *combo = new QComboBox(this);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    const EditField *f = definition().field(column);
    if (f)
        SingleLineInput::apply(combo, f->caption, f->width);
    if (chinese)
        ImeRule::markChinese(combo);
    bind(column, combo);
    m_enterMoves << combo;
    // The salesperson drop-down gets no code-list refill; fillSalespersons fills it on first show.
    if (f && f->codeKind == SalespersonChoices::codeKind()) {
        m_salespersonCombo = combo;
    } else if (f && !f->codeKind.isEmpty()) {
        RefillOnFocus::install(m_db, combo, f->codeKind);
    }
    return combo;
}

QComboBox *RecordEditDialog::addFixedComboBox(const QString &column, const QStringList &items)
{
    QComboBox *combo = addComboBox(column);
    combo->addItems(items);
    // The edit text is emptied after adding the items, so no item starts out picked.
    combo->setEditText(QString());
    return combo;
}

QPlainTextEdit *RecordEditDialog::addMemo(const QString &column)
{
    auto *memo = new QPlainTextEdit(this);
    // Tab leaves the memo. The memo is not in the Enter order.
    memo->setTabChangesFocus(true);
    ImeRule::markChinese(memo);
    bind(column, memo);
    return memo;
}

NumberEdit *RecordEditDialog::addNumberEdit(const QString &column)
{
    auto *edit = new NumberEdit(this);
    // Numbers take no input method.
    edit->setProperty(ImeRule::ModeProperty, int(ImeRule::ImeDisable));
    bind(column, edit);
    m_enterMoves << edit;
    return edit;
}

QCheckBox *RecordEditDialog::addCheckBox(const QString &column, const QString &caption)
{
    auto *box = new QCheckBox(caption, this);
    bind(column, box);
    m_enterMoves << box;
    return box;
}

QDateEdit *RecordEditDialog::addDateEdit(const QString &column)
{
    // A date field starts at today's date, and a record with no date also shows today.
    auto *edit = new QDateEdit(Clock::today(), this);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    edit->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    bind(column, edit);
    return edit;
}

OptionalDateEdit *RecordEditDialog::addOptionalDate(const QString &column)
{
    auto *edit = new OptionalDateEdit(this);
    bind(column, edit);
    // Both parts of an optional date join the Enter order, the check box before the date.
    m_enterMoves << edit->checkBox() << edit->dateEdit();
    return edit;
}

QWidget *RecordEditDialog::addPickerField(const QString &column, std::function<QString(const QString &)> pick)
{
    auto *box = new QWidget(this);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    QLineEdit *edit = addLineEdit(column);
    auto *button = new QToolButton(box);
    button->setText(QStringLiteral("…"));
    button->setObjectName(column + QStringLiteral("Picker"));
    button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    connect(button, &QToolButton::clicked, this, [edit, pick] {
        // The picked text is cut to the edit's maximum length before it replaces what was typed.
        edit->setText(pick(edit->text()).left(edit->maxLength()));
        edit->setFocus();
    });
    return box;
}

QWidget *RecordEditDialog::addTreePicker(const QString &column, int treeMode)
{
    return addPickerField(column, [this, treeMode](const QString &text) {
        // The int tree mode is cast back to CodeTreeWindow's mode.
        return CodeTreeWindow::selectPath(m_db, CodeTreeWindow::Mode(treeMode), text, m_session.imeName, this);
    });
}

QWidget *RecordEditDialog::addListPicker(const QString &column, const QString &caption)
{
    // The column must be a defined field, because its code kind is read without a check.
    const QString kind = definition().field(column)->codeKind;
    return addPickerField(column, [this, caption, kind](const QString &text) {
        return CheckListPickerDialog::select(m_db, caption, kind, text.trimmed(), this);
    });
}

// Pair p puts its label in grid column 2p and its field from column 2p + 1 across 2 * span - 1
// columns. For example, pair 1 with span 2 has the label in column 2 and the field across columns
// 3 to 5.
void RecordEditDialog::addPair(QGridLayout *grid, int row, int pair, const QString &label, QWidget *field, int span)
{
    auto *caption = new QLabel(label);
    caption->setBuddy(field);
    grid->addWidget(caption, row, pair * 2, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(field, row, pair * 2 + 1, 1, span * 2 - 1);
}

QWidget *RecordEditDialog::buildButtonBar()
{
    m_buttonBar = new EditButtonBar(this);
    // Continuous add starts checked, so a new record saved with OK leaves the window open for the
    // next one.
    m_buttonBar->continuousAddBox()->setChecked(true);
    m_continuousBox = m_buttonBar->continuousAddBox();
    m_navigatorBar = m_buttonBar->navigator();
    m_okButton = m_buttonBar->okButton();
    m_cancelButton = m_buttonBar->cancelButton();
    // The bar's int step is cast to Step.
    connect(m_buttonBar, &EditButtonBar::navigate, this, [this](int step) { navigate(Step(step)); });
    connect(m_okButton, &QPushButton::clicked, this, [this] { save(); });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    return m_buttonBar;
}

QToolButton *RecordEditDialog::navigatorButton(Step step) const
{
    return m_buttonBar ? m_buttonBar->navigatorButton(int(step)) : nullptr;
}

void RecordEditDialog::finishFields()
{
    // Must be called after every add*, so the Enter order is installed with all the fields.
    EnterMovesFocus::install(this, m_enterMoves);
    updateModeDisplay();
}

bool RecordEditDialog::start(Mode mode, qint64 currentId)
{
    m_mode = mode;
    if (mode == Mode::New) {
        // A new record gets a fresh code with CodeDigits digits.
        clearForNew(RecordStore::CodeDigits);
    } else {
        EditRecord loaded(definition());
        // A record that can no longer be loaded leaves the form as it was and returns false.
        if (!m_store.load(currentId, loaded)) {
            showMessage(QStringLiteral("当前记录已不存在，可能已被其他用户删除。"), MessageKind::Information);
            return false;
        }
        m_record = loaded;
        if (mode == Mode::Copy)
            m_record.setValue(definition().codeColumn, m_store.nextCode(RecordStore::CodeDigits));
        showRecord(m_record);
    }
    updateModeDisplay();
    applyMasking();
    return true;
}

void RecordEditDialog::clearForNew(int codeDigits)
{
    // Clearing takes today's date.
    m_record.clear(Clock::today());
    m_record.setValue(definition().codeColumn, m_store.nextCode(codeDigits));
    // When the scope fixes the salesperson, a new record is filed under the operator.
    if (SalespersonChoices::isFixed(m_session))
        m_record.setValue(definition().salespersonColumn, m_session.operatorName);
    showRecord(m_record);
    applyMasking();
}

void RecordEditDialog::showRecord(const EditRecord &record)
{
    for (const EditField &f : definition().fields) {
        QWidget *w = fieldWidget(f.column);
        if (!w)
            continue;
        const QVariant v = record.value(f.column);
        // The widget's type decides the conversion. A QDateEdit shows today for an invalid date,
        // while an OptionalDateEdit is given the date as it is.
        if (auto *number = qobject_cast<NumberEdit *>(w))
            number->setValue(v.toDouble());
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->setText(v.toString());
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            combo->setEditText(v.toString());
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
            memo->setPlainText(v.toString());
        else if (auto *box = qobject_cast<QCheckBox *>(w))
            box->setChecked(v.toBool());
        else if (auto *date = qobject_cast<QDateEdit *>(w))
            date->setDate(v.toDate().isValid() ? v.toDate() : Clock::today());
        else if (auto *optional = qobject_cast<OptionalDateEdit *>(w))
            optional->setDate(v.toDate());
    }
    // Under a fixed scope, the drop-down always shows the operator, whatever the record holds.
    if (SalespersonChoices::isFixed(m_session) && m_salespersonCombo)
        m_salespersonCombo->setEditText(m_session.operatorName);
    recordShown();
}

EditRecord RecordEditDialog::formRecord() const
{
    // Starting from m_record keeps the values of columns that have no widget.
    EditRecord record = m_record;
    for (const EditField &f : definition().fields) {
        QWidget *w = fieldWidget(f.column);
        if (!w)
            continue;
        QVariant v;
        // While the number edit has focus, its typed text is converted directly, and text that
        // does not parse gives 0. Otherwise value() is used.
        if (auto *number = qobject_cast<NumberEdit *>(w))
            v = number->hasFocus() ? number->text().toDouble() : number->value();
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            v = edit->text();
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            v = combo->currentText();
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
            v = memo->toPlainText();
        else if (auto *box = qobject_cast<QCheckBox *>(w))
            v = box->isChecked();
        else if (auto *date = qobject_cast<QDateEdit *>(w))
            v = date->date();
        else if (auto *optional = qobject_cast<OptionalDateEdit *>(w))
            v = optional->date();
        // Every bound column is overwritten. A widget of none of these types writes an empty
        // QVariant.
        record.setValue(f.column, v);
    }
    return record;
}

void RecordEditDialog::applyMasking()
{
    // Without a salesperson drop-down, the salesperson stored in the record decides masking.
    const QString salesperson = m_salespersonCombo ? m_salespersonCombo->currentText()
                                                   : m_record.text(definition().salespersonColumn);
    // Masking applies when the session masks and the trimmed salesperson is not the operator. For
    // example, operator A looking at B's record sees asterisks.
    m_masking = m_session.masked && salesperson.trimmed() != m_session.operatorName;
    for (const QString &column : definition().maskedColumns) {
        if (auto *edit = qobject_cast<QLineEdit *>(fieldWidget(column)))
            edit->setEchoMode(m_masking ? QLineEdit::Password : QLineEdit::Normal);
    }
}

void RecordEditDialog::fillSalespersons()
{
    // When fill reports true, the drop-down leaves the Enter order.
    if (SalespersonCombo::fill(m_salespersonCombo, m_db, m_session))
        m_enterMoves.removeAll(m_salespersonCombo);
}

void RecordEditDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dynamic property makes this setup run only on the first show, not each time the dialog
    // is shown again.
    if (property("shownOnce").toBool())
        return;
    setProperty("shownOnce", true);
    fillSalespersons();
    ImeRule::apply(this, m_session.imeName);
    sessionApplied();
    // Masking is worked out again after the salesperson list is filled and the session is applied.
    applyMasking();
    if (QWidget *first = fieldWidget(definition().codeColumn))
        first->setFocus();
}

void RecordEditDialog::navigate(Step step)
{
    if (!m_navigator)
        return;
    // The navigator returns the id to show; an id below 1 means there is nothing in that
    // direction.
    const qint64 id = m_navigator(step);
    if (id < 1)
        return;
    EditRecord loaded(definition());
    // A record that fails to load leaves the current record on show.
    if (!m_store.load(id, loaded))
        return;
    m_record = loaded;
    showRecord(m_record);
    applyMasking();
}

void RecordEditDialog::updateModeDisplay()
{
    // Copy and New both show the new-record title.
    const bool editing = m_mode == Mode::Edit;
    setWindowTitle(definition().windowCaption + (editing ? QStringLiteral(" - 修改") : QStringLiteral(" - 新增")));
    if (m_buttonBar)
        m_buttonBar->setEditing(editing);
}

bool RecordEditDialog::save()
{
    // Blocks a second save while one is still running.
    if (m_saving)
        return false;
    const EditRecord record = formRecord();
    // The second click of a double-click on "确定" arrives just after a
    // continuous-add save has emptied the window: it is not a request to
    // save the empty record, so it does nothing.
    if (m_clearedAt.isValid() && m_clearedAt.elapsed() < QApplication::doubleClickInterval() && record.isBlank())
        return false;
    m_saving = true;
    // OK stays disabled during the store's save, so neither a click nor Ctrl+S can start another.
    m_okButton->setEnabled(false);
    const RecordStore::SaveResult result = m_store.save(m_mode, record, m_session);
    m_okButton->setEnabled(true);
    m_saving = false;
    // Any attempt to save ends the double-click window started by the last clear.
    m_clearedAt.invalidate();
    if (!result.ok()) {
        // Everything typed stays in the window.
        showMessage(result.message,
                    result.status == RecordStore::SaveResult::Refused ? MessageKind::Information : MessageKind::Error);
        // The store names the column to correct; its widget takes focus and, if it is a line edit,
        // has its text selected.
        if (QWidget *w = fieldWidget(result.focusColumn)) {
            w->setFocus();
            if (auto *edit = qobject_cast<QLineEdit *>(w))
                edit->selectAll();
        }
        return false;
    }
    const bool edited = m_mode == Mode::Edit;
    m_record = record;
    emit saved(result.id, edited);
    // An edit always closes the dialog, and so does a new record when continuous add is unchecked;
    // otherwise the window is cleared for the next record.
    if (edited || !m_continuousBox->isChecked()) {
        accept();
        return true;
    }
    // Records added in a row get their codes with ContinuedCodeDigits digits.
    clearForNew(RecordStore::ContinuedCodeDigits);
    m_clearedAt.start();
    // A copy that was saved continues as plain New entry.
    m_mode = Mode::New;
    updateModeDisplay();
    // Focus goes to the column the subclass names for typing the next record.
    if (QWidget *name = fieldWidget(nameColumnForFocus()))
        name->setFocus();
    return true;
}

} // namespace Quellon

#include "moc_RecordEditDialog.cpp"
