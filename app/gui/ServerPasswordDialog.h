#pragma once

#include "ServerAddress.h"
#include "StartupController.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Quellon {

// Asks at start for the database server's password, under the reason the
// server gave (none given, or the one given refused).
class ServerPasswordDialog : public QDialog
{
    Q_OBJECT
public:
    ServerPasswordDialog(const QString &reason, const ServerAddress &server, QWidget *parent = nullptr);

    StartupController::ServerPassword answer() const;

    // Shows the dialog modally: the password and whether to remember it, or
    // nothing when the user cancels.
    static std::optional<StartupController::ServerPassword> ask(const QString &reason, const ServerAddress &server,
                                                                QWidget *parent = nullptr);

private:
    void onOk();

    QLabel *m_reasonLabel;
    QLineEdit *m_passwordEdit;
    QCheckBox *m_rememberCheck;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
};

} // namespace Quellon
