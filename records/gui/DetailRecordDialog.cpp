/*
 * Runs the window for one detail row such as a deal. A read-only summary sits beside one widget
 * per field of the DetailDefinition, followed by a reminder row and the shared button bar. start()
 * loads the row, or cleared values for a new one, and remembers its stored state. navigate() moves
 * to another row through the caller's navigator. save() reads the widgets into DetailStore::Values
 * and hands them to the store with that state, then closes the window or, in continuous add,
 * empties it for the next record. Widgets and values share lower-cased column keys.
 */
#include "DetailRecordDialog.h"

#include "Clock.h"
#include "ColumnMasking.h"
#include "CodeListCache.h"
#include "Database.h"
#include "EditButtonBar.h"
#include "EnterMovesFocus.h"
#include "ImeRule.h"
#include "Messages.h"
#include "RefillOnFocus.h"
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
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace Quellon {

DetailRecordDialog::DetailRecordDialog(Database &db, const DetailDefinition &definition, const LoginSession &session,
                                       const QStringList &labels, QWidget *parent)
    : QDialog(parent), m_db(db), m_store(db, definition), m_session(session)
{
    m_summary = new QPlainTextEdit(this);
    m_summary->setObjectName(QStringLiteral("summaryBox"));
    m_summary->setReadOnly(true);
    // Not focusable, so Tab and the Enter order pass over the summary.
    m_summary->setFocusPolicy(Qt::NoFocus);
    m_summary->setFixedWidth(230);

    auto *grid = new QGridLayout;
    QList<QWidget *> enterMoves;
    int row = 0;
    for (int i = 0; i < definition.fields.size(); ++i) {
        const EditField &f = definition.fields.at(i);
        QWidget *w = nullptr;
        // The widget follows the field: a date for the entry date, a memo, an editable combo when
        // the field names a code kind, otherwise a line edit; all but memos join the Enter order.
        if (f.kind == EditField::EntryDate) {
            auto *date = new QDateEdit(this);
            date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            date->setCalendarPopup(true);
            w = date;
            enterMoves << date;
        } else if (f.kind == EditField::Memo) {
            auto *memo = new QPlainTextEdit(this);
            memo->setTabChangesFocus(true);
            memo->setFocusPolicy(Qt::ClickFocus); // not a tab stop
            ImeRule::markChinese(memo);
            w = memo;
        } else if (!f.codeKind.isEmpty()) {
            auto *combo = new QComboBox(this);
            combo->setEditable(true);
            // Typed text stays as the edit text but is never added to the combo's list.
            combo->setInsertPolicy(QComboBox::NoInsert);
            SingleLineInput::apply(combo, f.caption, f.width);
            ImeRule::markChinese(combo);
            RefillOnFocus::install(db, combo, f.codeKind);
            w = combo;
            enterMoves << combo;
        } else {
            auto *edit = new QLineEdit(this);
            SingleLineInput::apply(edit, f.caption, f.width);
            // Masked contact data shows as asterisks; the text itself stays,
            // so a save writes the stored value back, never the mask.
            edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
            ImeRule::markChinese(edit);
            w = edit;
            enterMoves << edit;
        }
        w->setObjectName(f.column);
        // Stored under the lower-cased column, the same key showValues and formValues use in
        // values.fields.
        m_widgets.insert(f.column.toLower(), w);
        // A field beyond the given captions gets its own caption plus the colon.
        auto *label = new QLabel(labels.value(i, f.caption + QStringLiteral("：")), this);
        label->setBuddy(w);
        grid->addWidget(label, row, 0, f.kind == EditField::Memo ? Qt::AlignRight | Qt::AlignTop : Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(w, row, 1);
        // Memo rows take the window's extra height.
        if (f.kind == EditField::Memo)
            grid->setRowStretch(row, 1);
        ++row;
    }

    m_reminderBox = new QCheckBox(QStringLiteral("是否需要提醒"), this);
    m_reminderBox->setObjectName(QStringLiteral("reminderBox"));
    m_reminderDate = new QDateEdit(this);
    m_reminderDate->setObjectName(QStringLiteral("reminderDate"));
    m_reminderDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_reminderDate->setCalendarPopup(true);
    m_daysAhead = new QSpinBox(this);
    m_daysAhead->setObjectName(QStringLiteral("daysAhead"));
    // The spin box stops at the same maximum the stored values are clamped to.
    m_daysAhead->setRange(0, ReminderSetting::MaxDaysAhead);
    auto *reminderRow = new QHBoxLayout;
    reminderRow->addWidget(m_reminderBox);
    reminderRow->addSpacing(12);
    reminderRow->addWidget(new QLabel(QStringLiteral("提醒日期："), this));
    reminderRow->addWidget(m_reminderDate);
    reminderRow->addSpacing(12);
    reminderRow->addWidget(new QLabel(QStringLiteral("提前"), this));
    reminderRow->addWidget(m_daysAhead);
    reminderRow->addWidget(new QLabel(QStringLiteral("天提醒"), this));
    reminderRow->addStretch(1);
    grid->addLayout(reminderRow, row, 0, 1, 2);
    // The reminder controls follow the fields in the Enter order.
    enterMoves << m_reminderBox << m_reminderDate << m_daysAhead;
    connect(m_reminderBox, &QCheckBox::toggled, this, &DetailRecordDialog::updateReminderControls);

    auto *fields = new QHBoxLayout;
    fields->addWidget(m_summary);
    fields->addLayout(grid, 1);

    m_buttonBar = new EditButtonBar(this);
    m_continuousBox = m_buttonBar->continuousAddBox();
    m_navigatorBar = m_buttonBar->navigator();
    m_okButton = m_buttonBar->okButton();
    connect(m_buttonBar, &EditButtonBar::navigate, this, [this](int step) { navigate(Step(step)); });
    connect(m_okButton, &QPushButton::clicked, this, [this] { save(); });
    connect(m_buttonBar->cancelButton(), &QPushButton::clicked, this, &QDialog::reject);
    auto *saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(saveKey, &QShortcut::activated, this, [this] { save(); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addWidget(m_buttonBar);
    EnterMovesFocus::install(this, enterMoves);
    resize(720, 420);
    // Sets title and buttons before start() is called; start() sets them again for its mode.
    updateModeDisplay();
}

QToolButton *DetailRecordDialog::navigatorButton(Step step) const
{
    return m_buttonBar->navigatorButton(int(step));
}

void DetailRecordDialog::setSummary(const QString &text)
{
    m_summary->setPlainText(text);
}

bool DetailRecordDialog::start(bool edit, qint64 id, qint64 linkNumber)
{
    m_edit = edit;
    m_id = id;
    m_linkNumber = linkNumber;
    // A new record starts from the store's cleared values dated today; an edit replaces them with
    // the loaded row.
    DetailStore::Values values = m_store.cleared(Clock::today());
    if (edit && !m_store.load(id, values, Clock::today())) {
        showMessage(QStringLiteral("当前记录已不存在，可能已被其他用户删除。"), MessageKind::Information);
        return false;
    }
    // Kept for save(), which hands it back so the store can compare it with the row as read at
    // save time.
    m_storedState = values.storedState;
    showValues(values);
    updateModeDisplay();
    return true;
}

void DetailRecordDialog::showValues(const DetailStore::Values &values)
{
    for (const EditField &f : m_store.definition().fields) {
        QWidget *w = fieldWidget(f.column);
        const QVariant v = values.fields.value(f.column.toLower());
        // The same widget types the constructor made, so each field lands in exactly one branch.
        if (auto *date = qobject_cast<QDateEdit *>(w))
            date->setDate(v.toDate());
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            combo->setEditText(v.toString());
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->setText(v.toString());
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
            memo->setPlainText(v.toString());
    }
    // Masking follows the text so the echo mode is decided from the row just shown.
    applyMasking(values);
    m_reminderBox->setChecked(values.reminder.wanted);
    m_reminderDate->setDate(values.reminder.lastDay);
    m_daysAhead->setValue(values.reminder.daysAhead);
    // setChecked with an unchanged value emits no toggled, so the enabled state is set here
    // directly.
    updateReminderControls();
}

// Reads the widgets back into values; storedState is left empty here and filled by save().
DetailStore::Values DetailRecordDialog::formValues() const
{
    DetailStore::Values values;
    for (const EditField &f : m_store.definition().fields) {
        QWidget *w = fieldWidget(f.column);
        QVariant v;
        if (auto *date = qobject_cast<QDateEdit *>(w))
            v = date->date();
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            v = combo->currentText();
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            v = edit->text();
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
            v = memo->toPlainText();
        values.fields.insert(f.column.toLower(), v);
    }
    // The date and days are read even when unticked; ReminderSetting stores "no reminder" for them
    // then.
    values.reminder.wanted = m_reminderBox->isChecked();
    values.reminder.lastDay = m_reminderDate->date();
    values.reminder.daysAhead = m_daysAhead->value();
    return values;
}

void DetailRecordDialog::applyMasking(const DetailStore::Values &values)
{
    const DetailDefinition &d = m_store.definition();
    ColumnMasking masking;
    masking.enabled = m_session.masked;
    masking.operatorName = m_session.operatorName;
    // A new record has no salesperson yet and hides nothing from its writer.
    const QVariant salesperson = values.fields.value(d.salespersonColumn.toLower());
    // Masks only an edited row of a masked session whose salesperson isOwnRow does not match.
    m_masking = m_session.masked && m_edit && !masking.isOwnRow(salesperson);
    // Switching back to Normal matters because navigate and continuous add reuse the same widgets.
    for (const QString &column : d.maskedColumns) {
        if (auto *edit = qobject_cast<QLineEdit *>(fieldWidget(column)))
            edit->setEchoMode(m_masking ? QLineEdit::Password : QLineEdit::Normal);
    }
}

void DetailRecordDialog::updateReminderControls()
{
    // Unticking keeps what the controls show; the save stores "no reminder".
    m_reminderDate->setEnabled(m_reminderBox->isChecked());
    m_daysAhead->setEnabled(m_reminderBox->isChecked());
}

void DetailRecordDialog::updateModeDisplay()
{
    setWindowTitle(m_store.definition().windowCaption + (m_edit ? QStringLiteral(" - 修改") : QStringLiteral(" - 新增")));
    m_buttonBar->setEditing(m_edit);
}

void DetailRecordDialog::navigate(Step step)
{
    // Without a navigator the navigation buttons do nothing.
    if (!m_navigator)
        return;
    const qint64 id = m_navigator(step);
    DetailStore::Values values;
    // A step with no row (id below 1) or a row that fails to load leaves the window as it was,
    // with no message.
    if (id < 1 || !m_store.load(id, values, Clock::today()))
        return;
    m_id = id;
    // Later saves compare against the row now shown, not the first one loaded.
    m_storedState = values.storedState;
    showValues(values);
}

bool DetailRecordDialog::save()
{
    // Stops a second save while one runs and Ctrl+S while OK is disabled.
    if (m_saving || !m_okButton->isEnabled())
        return false;
    DetailStore::Values values = formValues();
    values.storedState = m_storedState;
    // The second click of a double-click on "确定" just after a continuous
    // add emptied the window is not a second record.
    if (m_clearedAt.isValid() && m_clearedAt.elapsed() < QApplication::doubleClickInterval()
        && m_store.isUnchanged(values, m_store.cleared(Clock::today())))
        return false;
    m_clearedAt.invalidate();
    m_saving = true;
    // OK stays disabled during the store's save and is enabled again on either outcome.
    m_okButton->setEnabled(false);
    const DetailStore::Result result = m_store.save(m_edit, m_id, m_linkNumber, values, Clock::today());
    m_okButton->setEnabled(true);
    m_saving = false;
    if (!result.ok()) {
        // Everything typed stays in the window.
        showMessage(result.message, result.status == DetailStore::Result::Refused ? MessageKind::Information
                                                                                  : MessageKind::Error);
        // Focus goes to the field the result names, when the window has one.
        if (QWidget *w = fieldWidget(result.focusColumn))
            w->setFocus();
        return false;
    }
    // Emitted before the window closes or clears, so listeners see every saved row.
    emit saved(result.id, m_edit);
    // Continuous add keeps m_edit false and m_linkNumber as it was, so the next OK saves another
    // new record under the same link number.
    if (m_edit || !m_continuousBox->isChecked()) {
        accept();
        return true;
    }
    showValues(m_store.cleared(Clock::today()));
    // Starts the clock the double-click check above reads.
    m_clearedAt.start();
    if (QWidget *date = fieldWidget(m_store.definition().dateColumn))
        date->setFocus();
    return true;
}

void DetailRecordDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The property lets the input method and first focus be set on the first show only.
    if (property("shownOnce").toBool())
        return;
    setProperty("shownOnce", true);
    ImeRule::apply(this, m_session.imeName);
    if (QWidget *date = fieldWidget(m_store.definition().dateColumn))
        date->setFocus();
}

} // namespace Quellon

#include "moc_DetailRecordDialog.cpp"
