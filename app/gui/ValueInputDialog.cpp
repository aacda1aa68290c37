/*
 * A modal prompt for one line of text. ask() builds it, applies an optional length limit through
 * SingleLineInput, fills in the initial text and returns what was typed. OK, Ctrl+S and Return in
 * the field all reach onOk, which refuses text that is blank after trimming. An accepted dialog
 * therefore never returns empty or all-space text, so an empty result always means the user
 * cancelled.
 */
#include "ValueInputDialog.h"

#include "EnterMovesFocus.h"
#include "ImeRule.h"
#include "Messages.h"
#include "SingleLineInput.h"
#include "WindowPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace Quellon {

ValueInputDialog::ValueInputDialog(const QString &prompt, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ValueInputDialog"));
    setWindowTitle(QStringLiteral("提示 "));

    m_promptLabel = new QLabel(prompt, this);
    m_promptLabel->setObjectName(QStringLiteral("promptLabel"));
    m_valueEdit = new QLineEdit(this);
    m_valueEdit->setObjectName(QStringLiteral("valueEdit"));
    ImeRule::markChinese(m_valueEdit);
    m_okButton = new QPushButton(QStringLiteral("确定"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_cancelButton = new QPushButton(QStringLiteral("取消"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Enter is handled by the focus chain, so no button may take it as the default.
    m_okButton->setAutoDefault(false);
    m_cancelButton->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_promptLabel);
    layout->addWidget(m_valueEdit);
    layout->addLayout(buttons);
    resize(340, 120);

    connect(m_okButton, &QPushButton::clicked, this, &ValueInputDialog::onOk);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Ctrl+S answers the dialog just as OK does, and it passes the same blank check.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this), &QShortcut::activated, this,
            &ValueInputDialog::onOk);
    // One value to type: Return in it answers the dialog at once.
    connect(m_valueEdit, &QLineEdit::returnPressed, this, &ValueInputDialog::onOk);
    // The value field stays out of the focus chain because its Return is wired straight to onOk.
    EnterMovesFocus::install(this, {m_okButton, m_cancelButton});
    // Width 0 with no caption sets no limit; setMaxLength applies the rule again with real values
    // when a limit is wanted.
    SingleLineInput::apply(m_valueEdit, QString(), 0);
}

void ValueInputDialog::setMaxLength(int width, const QString &caption)
{
    SingleLineInput::apply(m_valueEdit, caption, width);
}

void ValueInputDialog::setText(const QString &text)
{
    m_valueEdit->setText(text);
}

QString ValueInputDialog::text() const
{
    return m_valueEdit->text();
}

void ValueInputDialog::onOk()
{
    if (m_valueEdit->text().trimmed().isEmpty()) {
        showMessage(QStringLiteral("当前输入不能为空！"), MessageKind::Information);
        m_valueEdit->setFocus();
        return;
    }
    accept();
}

// On every show the field takes focus with its text selected, so typing replaces the initial
// value.
void ValueInputDialog::showEvent(QShowEvent *event)
{
    m_valueEdit->setFocus();
    m_valueEdit->selectAll();
    QDialog::showEvent(event);
}

QString ValueInputDialog::ask(QWidget *parent, const QString &prompt, const QString &initial, int maxLength,
                             const QString &caption)
{
    ValueInputDialog dialog(prompt, parent);
    // Zero or a negative maxLength keeps the unlimited rule set in the constructor.
    if (maxLength > 0)
        dialog.setMaxLength(maxLength, caption);
    dialog.setText(initial);
    placeWindow(&dialog, Placement::OverActiveWindow);
    return dialog.exec() == QDialog::Accepted ? dialog.text() : QString();
}

} // namespace Quellon

#include "moc_ValueInputDialog.cpp"
