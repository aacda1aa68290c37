/*
 * Asks at start for the database server's password, showing the given reason and the server's
 * display name. ask() returns the typed password and the remember choice, or nothing on cancel. OK
 * and Return in the password field both go through onOk, which refuses an empty password. Enter
 * elsewhere moves through the remember box and the buttons.
 */
#include "ServerPasswordDialog.h"

#include "EnterMovesFocus.h"
#include "Messages.h"
#include "WindowPlacement.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Quellon {

ServerPasswordDialog::ServerPasswordDialog(const QString &reason, const ServerAddress &server, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ServerPasswordDialog"));
    setWindowTitle(QStringLiteral("数据库服务器密码"));

    m_reasonLabel = new QLabel(reason, this);
    m_reasonLabel->setObjectName(QStringLiteral("reasonLabel"));
    m_reasonLabel->setWordWrap(true);
    auto *serverLabel = new QLabel(server.displayName(), this);
    serverLabel->setObjectName(QStringLiteral("serverLabel"));
    // The server name can be selected and copied, but not edited.
    serverLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_rememberCheck = new QCheckBox(QStringLiteral("记住密码"), this);
    m_rememberCheck->setObjectName(QStringLiteral("rememberCheck"));
    m_okButton = new QPushButton(QStringLiteral("确定"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_cancelButton = new QPushButton(QStringLiteral("取消"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Enter is handled by the focus chain, so no button may take it as the default.
    m_okButton->setAutoDefault(false);
    m_cancelButton->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("服务器："), serverLabel);
    form->addRow(QStringLiteral("密码："), m_passwordEdit);
    // An empty label puts the check box in the field column, under the password.
    form->addRow(QString(), m_rememberCheck);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_reasonLabel);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    connect(m_okButton, &QPushButton::clicked, this, &ServerPasswordDialog::onOk);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // One value to type: Return in it answers the dialog at once.
    connect(m_passwordEdit, &QLineEdit::returnPressed, this, &ServerPasswordDialog::onOk);
    // The password field stays out of the chain because its Return is wired straight to onOk.
    EnterMovesFocus::install(this, {m_rememberCheck, m_okButton, m_cancelButton});
    m_passwordEdit->setFocus();
    adjustSize();
}

// Reads the widgets as they are when called; ask() calls it only after the dialog was accepted.
StartupController::ServerPassword ServerPasswordDialog::answer() const
{
    return {m_passwordEdit->text(), m_rememberCheck->isChecked()};
}

void ServerPasswordDialog::onOk()
{
    // Without one the server says the same again.
    if (m_passwordEdit->text().isEmpty()) {
        showMessage(QStringLiteral("请输入密码。"), MessageKind::Information);
        m_passwordEdit->setFocus();
        return;
    }
    accept();
}

std::optional<StartupController::ServerPassword> ServerPasswordDialog::ask(const QString &reason,
                                                                           const ServerAddress &server, QWidget *parent)
{
    ServerPasswordDialog dialog(reason, server, parent);
    // The start-up hook calls ask with no parent, so there the dialog is centred on the screen; a
    // caller with a parent gets it over the active window.
    placeWindow(&dialog, parent ? Placement::OverActiveWindow : Placement::CentredOnScreen);
    // Cancel, Escape and closing the window all count as not accepted and give nullopt.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.answer();
}

} // namespace Quellon

#include "moc_ServerPasswordDialog.cpp"
