#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace Quellon {

class Database;

// "更改密码": the logged-in operator's old password and the new one twice.
class ChangePasswordDialog : public QDialog
{
    Q_OBJECT
public:
    ChangePasswordDialog(Database &db, const QString &operatorName, QWidget *parent = nullptr);

    // OK: changes the password and closes, or says why not and stays open.
    void change();

    static void manage(Database &db, const QString &operatorName, QWidget *parent);

private:
    Database &m_db;
    QString m_operatorName;
    QLineEdit *m_old;
    QLineEdit *m_new;
    QLineEdit *m_repeated;
};

} // namespace Quellon
