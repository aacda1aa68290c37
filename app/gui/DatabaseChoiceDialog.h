#pragma once

#include "DatabaseChoice.h"
#include "DatabaseCopyJob.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace Quellon {

class AppConfig;
class Database;

// "连接网络数据库": the database file's folder or a database server, with a
// trial connection; what is checked, tried and written is DatabaseChoice's.
// Opens with the choice config.ini holds. Given the database the program
// runs on, it offers to copy that onto an empty server or, from a server,
// into a new file, and writes the choice once the copy is done.
class DatabaseChoiceDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DatabaseChoiceDialog(AppConfig &config, const Database *current = nullptr, QWidget *parent = nullptr);

    // Shown on top: why the database chosen before could not be used.
    void setReason(const QString &reason);
    DatabaseChoice::Form form() const;

    // From the menu: the choice is written on OK and used from the next start.
    static void choose(AppConfig &config, const Database *current, QWidget *parent);
    // At start, after the server could not be used: the password typed (or
    // empty text), or nothing when the user cancels.
    static std::optional<QString> chooseAtStart(AppConfig &config, const QString &reason);

private:
    void setForm(const DatabaseChoice::Form &form);
    void updateEnabled();
    void browse();
    void testConnection();
    void onOk();
    // Offers the copy onto the chosen server after a trial found it empty;
    // false when no offer was due or the user declined it.
    bool offerCopyToServer(const DatabaseChoice::Form &chosen, const DatabaseChoice::TestResult &trial);
    // Copies with the progress shown, then writes the choice and closes the
    // dialog; a cancel or failure is told and leaves everything as it was.
    void copyThenApply(const DatabaseChoice::Form &chosen, const DatabaseCopyJob::Target &target);
    // Runs the job with its progress shown until it ends.
    DatabaseCopier::Result runCopy(DatabaseCopyJob &job);
    QWidget *fieldOf(DatabaseChoice::Field field) const;

    AppConfig &m_config;
    const Database *m_current;
    // The outcome of a copy was told, which says when the choice takes effect.
    bool m_copied = false;
    QLabel *m_reasonLabel;
    QRadioButton *m_fileChoice;
    QRadioButton *m_serverChoice;
    QWidget *m_fileBox;
    QWidget *m_serverBox;
    QLineEdit *m_folderEdit;
    QPushButton *m_browseButton;
    QLineEdit *m_hostEdit;
    QLineEdit *m_portEdit;
    QLineEdit *m_databaseEdit;
    QLineEdit *m_userEdit;
    QLineEdit *m_passwordEdit;
    QCheckBox *m_rememberCheck;
    QPushButton *m_testButton;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
};

} // namespace Quellon
