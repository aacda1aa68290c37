#pragma once

#include "OperatorStore.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace Quellon {

class Database;
struct LoginSession;

// "操作员权限管理": the operators, with their masking flag and description
// shown beside the list, and the commands that add, change and delete them.
class OperatorsWindow : public QDialog
{
    Q_OBJECT
public:
    OperatorsWindow(Database &db, const LoginSession &session, QWidget *parent = nullptr);

    // Reads the list again and moves to the operator of that name (the first
    // row when there is none).
    bool reload(const QString &name = {});
    QTableWidget *list() const { return m_list; }
    // The operator of the current row; none (id 0) in an empty list.
    Operator current() const;

    void addOperator();
    void changeOperator();
    void deleteOperator();

    static void manage(Database &db, const LoginSession &session, QWidget *parent);

private:
    void showCurrent();

    Database &m_db;
    QString m_loggedIn;
    QString m_imeName;
    QList<Operator> m_operators;
    QTableWidget *m_list;
    QCheckBox *m_showDisabled;
    QCheckBox *m_masked;
    QPlainTextEdit *m_description;
};

} // namespace Quellon
