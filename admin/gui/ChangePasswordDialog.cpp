/*
 * Lets the logged-in operator change their own password. The constructor builds three password
 * fields under a header naming the operator, and OK calls change(). change() hands all three texts
 * to OperatorStore::changePassword, which decides the outcome. It then shows whatever message the
 * store returns and reacts to the returned status: it closes on success or when there is no
 * operator, and otherwise puts focus back where the user must retype. manage() builds the dialog,
 * places it and runs it modally.
 */
#include "ChangePasswordDialog.h"

#include "EnterMovesFocus.h"
#include "Messages.h"
#include "OperatorStore.h"
#include "PasswordEdit.h"
#include "WindowPlacement.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Quellon {

ChangePasswordDialog::ChangePasswordDialog(Database &db, const QString &operatorName, QWidget *parent)
    : QDialog(parent), m_db(db), m_operatorName(operatorName)
{
    setObjectName(QStringLiteral("changePasswordDialog"));
    setWindowTitle(QStringLiteral("更改密码"));
    auto *header = new QLabel(QStringLiteral("当前操作员：") + operatorName + QLatin1Char(' '), this);
    header->setObjectName(QStringLiteral("lblOperator"));

    auto *group = new QGroupBox(QStringLiteral("更改登录密码"), this);
    auto *form = new QFormLayout(group);
    m_old = newPasswordEdit(group, QStringLiteral("edtOldPassword"));
    m_new = newPasswordEdit(group, QStringLiteral("edtNewPassword"));
    m_repeated = newPasswordEdit(group, QStringLiteral("edtRepeatPassword"));
    form->addRow(QStringLiteral("旧 密 码："), m_old);
    form->addRow(QStringLiteral("新 密 码："), m_new);
    form->addRow(QStringLiteral("再输一遍："), m_repeated);

    auto *ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    auto *cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Auto-default is off, so Enter is left to the focus chain installed below instead of clicking
    // whichever button has focus.
    for (QPushButton *button : {ok, cancel}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &ChangePasswordDialog::change);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter steps through old, new and repeated password, then OK and Cancel.
    EnterMovesFocus::install(this, {m_old, m_new, m_repeated, ok, cancel});
    m_old->setFocus();
}

void ChangePasswordDialog::change()
{
    using Change = OperatorStore::PasswordChange;
    // The dialog passes the raw texts and does no checks of its own. Matching the two new entries,
    // length and the old password are all judged by the store, as the statuses below show.
    const auto changed = OperatorStore(m_db).changePassword(m_operatorName, m_old->text(), m_new->text(), m_repeated->text());
    // An empty message shows no box, but the status is still acted on below.
    if (!changed.message.isEmpty())
        showMessage(changed.message, changed.kind);
    switch (changed.status) {
    case Change::Changed:
        accept();
        break;
    // With no operator to change, retrying cannot help, so the dialog closes as rejected.
    case Change::NoOperator:
        reject();
        break;
    // Only the old password is selected for retyping. The new entries are kept.
    case Change::WrongOldPassword:
        m_old->setFocus();
        m_old->selectAll();
        break;
    // Both new entries are cleared so they are typed again together. The old password stays.
    case Change::Mismatch:
    case Change::TooLong:
        m_new->clear();
        m_repeated->clear();
        m_new->setFocus();
        break;
    // Every field is left as it is, so OK can simply be pressed again. The message above, if any,
    // is the only feedback.
    case Change::Failed:
        break;
    }
}

// Runs modally over the active window. The result is not returned to the caller.
void ChangePasswordDialog::manage(Database &db, const QString &operatorName, QWidget *parent)
{
    ChangePasswordDialog dialog(db, operatorName, parent);
    placeWindow(&dialog, Placement::OverActiveWindow);
    dialog.exec();
}

} // namespace Quellon

#include "moc_ChangePasswordDialog.cpp"
