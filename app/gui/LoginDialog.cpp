/*
 * Builds the modal operator login window and hands each OK press to a LoginService, which checks
 * the name and password and returns an outcome plus a message. The dialog passes on that message,
 * then accepts, refocuses a field or ends, depending on the outcome. The name list comes from the
 * non-empty names in OperList, with the remembered operator from AppConfig, or "admin", preset.
 * The dialog only ends through finish(), which sets m_closing so that closeEvent lets the close
 * through. In FirstLogin mode a cancel or a refusal ends with Terminated rather than Rejected.
 */
#include "LoginDialog.h"

#include "AppConfig.h"
#include "EnterMovesFocus.h"
#include "ImeRule.h"
#include "PasswordEdit.h"
#include "Database.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace Quellon {

namespace {
// Paints a fixed 64-pixel-high left-to-right blue gradient at the given width, with the title
// inset 16 pixels from the left. The constructor asks for 400 to match the dialog's fixed width.
QPixmap bannerPicture(int width)
{
    QPixmap pix(width, 64);
    QPainter p(&pix);
    QLinearGradient g(0, 0, width, 0);
    g.setColorAt(0, QColor(28, 86, 150));
    g.setColorAt(1, QColor(70, 140, 210));
    p.fillRect(pix.rect(), g);
    p.setPen(Qt::white);
    QFont f;
    f.setPointSize(15);
    f.setBold(true);
    p.setFont(f);
    p.drawText(pix.rect().adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("操作员登录"));
    return pix;
}
} // namespace

// The window flags ask for a title bar without the usual system buttons. The service gets the
// current session's operator and input method names when a session is given, and empty strings
// otherwise, as at the first login.
LoginDialog::LoginDialog(Database &dm, AppConfig *config, LoginService::Mode mode, const LoginSession *current,
                         QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_service(dm, config, mode, current ? current->operatorName : QString(), current ? current->imeName : QString())
{
    setObjectName(QStringLiteral("LoginDialog"));
    setWindowTitle(QStringLiteral("登录窗口"));
    setModal(true);

    auto *banner = new QLabel(this);
    banner->setPixmap(bannerPicture(400));
    banner->setFixedHeight(64);
    auto *hint = new QLabel(QStringLiteral("请输入正确的操作员编号及密码，系统管理员编号“admin”，系统初始密码为空："), this);
    hint->setWordWrap(true);

    m_operatorCombo = new QComboBox(this);
    m_operatorCombo->setObjectName(QStringLiteral("operatorCombo"));
    m_operatorCombo->setEditable(true);
    // Typed names are never added to the list, so the list always holds only the names read from
    // OperList.
    m_operatorCombo->setInsertPolicy(QComboBox::NoInsert);
    ImeRule::markChinese(m_operatorCombo);
    m_passwordEdit = newPasswordEdit(this, QStringLiteral("passwordEdit"));

    m_okButton = new QPushButton(QStringLiteral("确定"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_cancelButton = new QPushButton(QStringLiteral("取消"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Enter is handled by the focus chain installed below, so no button may take it as the
    // default.
    m_okButton->setAutoDefault(false);
    m_cancelButton->setAutoDefault(false);

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("姓  名："), this), 0, 0);
    form->addWidget(m_operatorCombo, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("密  码："), this), 1, 0);
    form->addWidget(m_passwordEdit, 1, 1);
    form->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(banner);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(20, 6, 20, 0);
    body->addWidget(hint);
    body->addLayout(form);
    body->addLayout(buttons);
    layout->addLayout(body);
    layout->addStretch();
    // Fixed at 400 wide so the banner picture drawn at 400 fills the top edge exactly.
    setFixedSize(400, 240);

    connect(m_okButton, &QPushButton::clicked, this, &LoginDialog::onOk);
    connect(m_cancelButton, &QPushButton::clicked, this, &LoginDialog::onCancel);
    // Enter moves from the name to the password, then to OK, then to Cancel.
    EnterMovesFocus::install(this, {m_operatorCombo, m_passwordEdit, m_okButton, m_cancelButton});

    QStringList names;
    dm.readList(QStringLiteral("select F_name from OperList where F_name <> '' "), names);
    m_operatorCombo->addItems(names);
    // A new installation has only the built-in operator: offer him.
    const bool remembered = config && config->hasLastOperatorName();
    // The remembered name is shown even when it is no longer in the list; the service decides
    // whether it is known.
    m_operatorCombo->setEditText(remembered ? config->lastOperatorName() : QStringLiteral("admin"));
    ImeRule::apply(this, config ? config->inputMethodName() : QString());
    // With a name already filled in, the user only has the password left to type.
    if (m_operatorCombo->currentText().isEmpty())
        m_operatorCombo->setFocus();
    else
        m_passwordEdit->setFocus();
}

void LoginDialog::onOk()
{
    // The service's message for the outcome is passed to tell before the switch, so each branch
    // only moves focus or ends the dialog.
    const LoginService::Outcome outcome = m_service.attempt(m_operatorCombo->currentText(), m_passwordEdit->text());
    tell(m_service.message(outcome));
    switch (outcome) {
    case LoginService::Outcome::Success:
        finish(Accepted);
        break;
    case LoginService::Outcome::EmptyName:
    case LoginService::Outcome::UnknownName:
        m_operatorCombo->setFocus();
        break;
    case LoginService::Outcome::WrongPassword:
    case LoginService::Outcome::Unavailable:
        // The whole wrong password is selected, so the next keystroke replaces it.
        m_passwordEdit->selectAll();
        m_passwordEdit->setFocus();
        break;
    case LoginService::Outcome::Refused:
        // A refusal ends the dialog just as Cancel does, with a result other than Accepted, which
        // the start-up sequence treats as quitting.
        finish(m_service.mode() == LoginService::Mode::FirstLogin ? int(Terminated) : int(Rejected));
        break;
    }
}

void LoginDialog::onCancel()
{
    finish(m_service.mode() == LoginService::Mode::FirstLogin ? int(Terminated) : int(Rejected));
}

// The flag is set before done(), so any close event raised while the dialog ends is accepted by
// closeEvent.
void LoginDialog::finish(int result)
{
    m_closing = true;
    done(result);
}

void LoginDialog::closeEvent(QCloseEvent *event)
{
    // Alt+F4 and the window manager's close do nothing: OK or Cancel decide.
    if (m_closing)
        event->accept();
    else
        event->ignore();
}

// Escape goes through onCancel instead of QDialog's own handling, so the result follows the mode
// and the closing flag is set.
void LoginDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        onCancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace Quellon

#include "moc_LoginDialog.cpp"
