#pragma once

#include "LoginSession.h"
#include "MatchStore.h"

#include <QDialog>
#include <QSet>
#include <QVariantMap>

class QComboBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;

namespace Quellon {

class DataGrid;
class Database;

// What the house and client pick dialogs of the match window share: the
// tree, a search bar of three fields, and the list of records not yet matched
// to the owner. A double-click picks a record, which then leaves the list.
class RecordPickerDialog : public QDialog
{
    Q_OBJECT
public:
    // side: the side of the match window, whose other side is listed here.
    RecordPickerDialog(Database &db, RecordKind side, const LoginSession &session, qint64 ownerLink,
                       QWidget *parent = nullptr);

    // Records picked in the match window before this dialog opened.
    void setPending(const QSet<qint64> &links);
    // Runs the list with the search bar and the tree.
    void runQuery();

    DataGrid *grid() const { return m_grid; }
    QTreeWidget *tree() const { return m_tree; }
    QLineEdit *firstEdit() const { return m_first; }
    QWidget *secondField() const { return m_second; }
    QWidget *thirdField() const { return m_third; }

signals:
    // A record was picked, keyed by lower-case column as stored.
    void picked(const QVariantMap &record);

protected:
    QString fieldText(QWidget *field) const;

private:
    void pick(qint64 id);

    Database &m_db;
    RecordKind m_side;
    LoginSession m_session;
    qint64 m_ownerLink;
    QSet<qint64> m_pending;
    QLineEdit *m_first;
    QWidget *m_second;
    QWidget *m_third;
    QTreeWidget *m_tree;
    DataGrid *m_grid;
};

} // namespace Quellon
