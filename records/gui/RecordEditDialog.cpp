#include "RecordEditDialog.h"

#include "CheckListPickerDialog.h"
#include "CodeListCache.h"
#include "CodeTreeWindow.h"
#include "Database.h"
#include "EnterMovesFocus.h"
#include "ImeRule.h"
#include "Messages.h"
#include "NumberEdit.h"
#include "OptionalDateEdit.h"
#include "SalespersonChoices.h"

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
#include <QStyle>
#include <QToolButton>

namespace Quellon {

namespace {
// The data scope fixes the salesperson: the field shows it in this colour.
const QColor FixedFieldColour(0, 255, 255);
} // namespace

RecordEditDialog::RecordEditDialog(Database &db, const RecordDefinition &definition, const LoginSession &session,
                                   QWidget *parent)
    : QDialog(parent), m_db(db), m_store(db, definition), m_session(session), m_record(definition)
{
    setWindowTitle(definition.windowCaption);
    auto *saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(saveKey, &QShortcut::activated, this, [this] {
        if (m_okButton && m_okButton->isEnabled())
            save();
    });
}

void RecordEditDialog::bind(const QString &column, QWidget *widget)
{
    Q_ASSERT(definition().field(column));
    widget->setObjectName(column);
    m_widgets.insert(column.toLower(), widget);
}

QLineEdit *RecordEditDialog::addLineEdit(const QString &column, bool chinese)
{
    auto *edit = new QLineEdit(this);
    if (const EditField *f = definition().field(column); f && f->width > 0)
        edit->setMaxLength(f->width);
    if (chinese)
        ImeRule::markChinese(edit);
    // Masked contact data shows as asterisks; the text itself stays, so an
    // unchanged save writes the stored value back, never the mask.
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    bind(column, edit);
    m_enterMoves << edit;
    return edit;
}

QComboBox *RecordEditDialog::addComboBox(const QString &column, bool chinese)
{
    auto *combo = new QComboBox(this);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    const EditField *f = definition().field(column);
    if (f && f->width > 0)
        combo->lineEdit()->setMaxLength(f->width);
    if (chinese)
        ImeRule::markChinese(combo);
    bind(column, combo);
    m_enterMoves << combo;
    if (f && f->codeKind == SalespersonChoices::codeKind()) {
        m_salespersonCombo = combo;
    } else if (f && !f->codeKind.isEmpty()) {
        // Another window may have changed the code list meanwhile.
        m_codeKinds.insert(combo, f->codeKind);
        combo->installEventFilter(this);
    }
    return combo;
}

QComboBox *RecordEditDialog::addFixedComboBox(const QString &column, const QStringList &items)
{
    QComboBox *combo = addComboBox(column);
    combo->addItems(items);
    combo->setEditText(QString());
    return combo;
}

QPlainTextEdit *RecordEditDialog::addMemo(const QString &column)
{
    auto *memo = new QPlainTextEdit(this);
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
    auto *edit = new QDateEdit(QDate::currentDate(), this);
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
        edit->setText(pick(edit->text()).left(edit->maxLength()));
        edit->setFocus();
    });
    return box;
}

QWidget *RecordEditDialog::addTreePicker(const QString &column, int treeMode)
{
    return addPickerField(column, [this, treeMode](const QString &text) {
        return CodeTreeWindow::selectPath(m_db, CodeTreeWindow::Mode(treeMode), text, m_session.imeName, this);
    });
}

QWidget *RecordEditDialog::addListPicker(const QString &column, const QString &caption)
{
    const QString kind = definition().field(column)->codeKind;
    return addPickerField(column, [this, caption, kind](const QString &text) {
        return CheckListPickerDialog::select(m_db, caption, kind, text.trimmed(), this);
    });
}

void RecordEditDialog::addPair(QGridLayout *grid, int row, int pair, const QString &label, QWidget *field, int span)
{
    auto *caption = new QLabel(label);
    caption->setBuddy(field);
    grid->addWidget(caption, row, pair * 2, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(field, row, pair * 2 + 1, 1, span * 2 - 1);
}

QWidget *RecordEditDialog::buildButtonBar()
{
    auto *bar = new QWidget(this);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    m_continuousBox = new QCheckBox(QStringLiteral("连续新增"), bar);
    m_continuousBox->setObjectName(QStringLiteral("continuousAddBox"));
    m_continuousBox->setChecked(true);
    layout->addWidget(m_continuousBox);

    m_navigatorBar = new QWidget(bar);
    auto *nav = new QHBoxLayout(m_navigatorBar);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(1);
    const struct
    {
        Step step;
        QStyle::StandardPixmap icon;
        const char *tip;
    } steps[] = {{Step::First, QStyle::SP_MediaSkipBackward, "第一条"},
                 {Step::Prior, QStyle::SP_MediaSeekBackward, "上一条"},
                 {Step::Next, QStyle::SP_MediaSeekForward, "下一条"},
                 {Step::Last, QStyle::SP_MediaSkipForward, "最后一条"}};
    for (const auto &s : steps) {
        auto *button = new QToolButton(m_navigatorBar);
        button->setIcon(style()->standardIcon(s.icon));
        button->setToolTip(QString::fromUtf8(s.tip));
        button->setFocusPolicy(Qt::NoFocus);
        const Step step = s.step;
        connect(button, &QToolButton::clicked, this, [this, step] { navigate(step); });
        nav->addWidget(button);
        m_navigatorButtons << button;
    }
    layout->addWidget(m_navigatorBar);
    layout->addStretch(1);

    m_okButton = new QPushButton(QStringLiteral("确定"), bar);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_cancelButton = new QPushButton(QStringLiteral("取消"), bar);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Enter moves from field to field; only a click, Ctrl+S or Enter on the
    // button itself saves.
    for (QPushButton *b : {m_okButton, m_cancelButton}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        layout->addWidget(b);
    }
    connect(m_okButton, &QPushButton::clicked, this, [this] { save(); });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    return bar;
}

QToolButton *RecordEditDialog::navigatorButton(Step step) const
{
    const int index = int(step);
    return index < m_navigatorButtons.size() ? m_navigatorButtons.at(index) : nullptr;
}

void RecordEditDialog::finishFields()
{
    EnterMovesFocus::install(this, m_enterMoves);
    updateModeDisplay();
}

bool RecordEditDialog::start(Mode mode, qint64 currentId)
{
    m_mode = mode;
    if (mode == Mode::New) {
        clearForNew(RecordStore::CodeDigits);
    } else {
        EditRecord loaded(definition());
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
    m_record.clear(QDate::currentDate());
    m_record.setValue(definition().codeColumn, m_store.nextCode(codeDigits));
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
            date->setDate(v.toDate().isValid() ? v.toDate() : QDate::currentDate());
        else if (auto *optional = qobject_cast<OptionalDateEdit *>(w))
            optional->setDate(v.toDate());
    }
    if (SalespersonChoices::isFixed(m_session) && m_salespersonCombo)
        m_salespersonCombo->setEditText(m_session.operatorName);
    recordShown();
}

EditRecord RecordEditDialog::formRecord() const
{
    EditRecord record = m_record;
    for (const EditField &f : definition().fields) {
        QWidget *w = fieldWidget(f.column);
        if (!w)
            continue;
        QVariant v;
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
        record.setValue(f.column, v);
    }
    return record;
}

void RecordEditDialog::applyMasking()
{
    const QString salesperson = m_salespersonCombo ? m_salespersonCombo->currentText()
                                                   : m_record.text(definition().salespersonColumn);
    m_masking = m_session.masked && salesperson.trimmed() != m_session.operatorName;
    for (const QString &column : definition().maskedColumns) {
        if (auto *edit = qobject_cast<QLineEdit *>(fieldWidget(column)))
            edit->setEchoMode(m_masking ? QLineEdit::Password : QLineEdit::Normal);
    }
}

void RecordEditDialog::fillSalespersons()
{
    if (!m_salespersonCombo)
        return;
    if (SalespersonChoices::isFixed(m_session)) {
        m_salespersonCombo->clear();
        m_salespersonCombo->setEditText(m_session.operatorName);
        m_salespersonCombo->setEnabled(false);
        m_salespersonCombo->setFocusPolicy(Qt::NoFocus);
        QPalette palette = m_salespersonCombo->palette();
        palette.setColor(QPalette::Base, FixedFieldColour);
        palette.setColor(QPalette::Button, FixedFieldColour);
        m_salespersonCombo->setPalette(palette);
        m_salespersonCombo->setAutoFillBackground(true);
        m_enterMoves.removeAll(m_salespersonCombo);
        return;
    }
    const QString text = m_salespersonCombo->currentText();
    m_salespersonCombo->clear();
    m_salespersonCombo->addItems(SalespersonChoices::names(m_db, m_session));
    m_salespersonCombo->setEditText(text);
}

void RecordEditDialog::refill(QComboBox *combo)
{
    QStringList names;
    CodeListCache::readNames(m_db, m_codeKinds.value(combo), names);
    names.removeDuplicates();
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(names);
    combo->setEditText(text);
}

bool RecordEditDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto *combo = qobject_cast<QComboBox *>(watched); combo && m_codeKinds.contains(combo))
            refill(combo);
    }
    return QDialog::eventFilter(watched, event);
}

void RecordEditDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (property("shownOnce").toBool())
        return;
    setProperty("shownOnce", true);
    fillSalespersons();
    ImeRule::apply(this, m_session.imeName);
    sessionApplied();
    applyMasking();
    if (QWidget *first = fieldWidget(definition().codeColumn))
        first->setFocus();
}

void RecordEditDialog::navigate(Step step)
{
    if (!m_navigator)
        return;
    const qint64 id = m_navigator(step);
    if (id < 1)
        return;
    EditRecord loaded(definition());
    if (!m_store.load(id, loaded))
        return;
    m_record = loaded;
    showRecord(m_record);
    applyMasking();
}

void RecordEditDialog::updateModeDisplay()
{
    const bool editing = m_mode == Mode::Edit;
    setWindowTitle(definition().windowCaption + (editing ? QStringLiteral(" - 修改") : QStringLiteral(" - 新增")));
    if (m_continuousBox)
        m_continuousBox->setVisible(!editing);
    if (m_navigatorBar)
        m_navigatorBar->setVisible(editing);
}

bool RecordEditDialog::save()
{
    if (m_saving)
        return false;
    m_saving = true;
    const EditRecord record = formRecord();
    const RecordStore::SaveResult result = m_store.save(m_mode, record, m_session);
    m_saving = false;
    if (!result.ok()) {
        // Everything typed stays in the window.
        showMessage(result.message,
                    result.status == RecordStore::SaveResult::Refused ? MessageKind::Information : MessageKind::Error);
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
    if (edited || !m_continuousBox->isChecked()) {
        accept();
        return true;
    }
    clearForNew(RecordStore::ContinuedCodeDigits);
    m_mode = Mode::New;
    updateModeDisplay();
    if (QWidget *name = fieldWidget(nameColumnForFocus()))
        name->setFocus();
    return true;
}

} // namespace Quellon
