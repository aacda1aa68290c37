#pragma once

#include "OperatorStore.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

namespace Quellon {

class Database;

// "操作员": one operator's name, password (typed twice), description, flags,
// permissions and data scope. Adding stays open for the next operator after
// each save; changing closes after its save.
class OperatorDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Add, Change };

    // id names the operator to change; loggedIn is who is doing it.
    OperatorDialog(Database &db, Mode mode, qint64 id, const QString &loggedIn, const QString &imeName,
                   QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    // The operator as the form shows him.
    Operator shown() const;
    void showOperator(const Operator &op);
    // Saves what the form shows; false when refused or failed (the form
    // keeps its entries and the focus goes to the field at fault).
    bool save();
    void checkAll(bool checked);
    void pickSalespersons();

signals:
    // After a committed save, with the operator's name.
    void saved(const QString &name);

private:
    int scopeChoice() const;
    void showScope(int scope);

    Database &m_db;
    Mode m_mode;
    qint64 m_id = 0;
    QString m_loggedIn;
    QComboBox *m_name;
    QLineEdit *m_password;
    QLineEdit *m_confirmation;
    QPlainTextEdit *m_description;
    QCheckBox *m_masked;
    QCheckBox *m_disabled;
    QListWidget *m_permissions;
    QRadioButton *m_scopes[3];
    QWidget *m_salespersonRow;
    QLineEdit *m_salespersons;
    QToolButton *m_pick;
    QPushButton *m_save;
};

} // namespace Quellon
