#pragma once

#include "GridColumn.h"
#include "LoginSession.h"
#include "MatchStore.h"

#include <QDialog>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace Quellon {

class Database;

// The matches of the current house (its clients) or of the current client
// (its houses): picks are added from the other side's pick dialog and, with
// the salesperson and note of each match, written in one batch on OK.
// Cancel writes nothing.
class MatchDialog : public QDialog
{
    Q_OBJECT
public:
    // owner: the current house or client, keyed by lower-case column.
    MatchDialog(Database &db, RecordKind side, const QVariantMap &owner, const LoginSession &session,
                QWidget *parent = nullptr);

    void setSummary(const QString &text);
    // Adds a match with this record of the other side.
    void addMatch(const QVariantMap &record);
    // Opens the pick dialog of the other side.
    void pickRecords();
    bool save();

    int pendingCount() const { return int(m_added.size()); }
    QTableWidget *table() const { return m_table; }
    QComboBox *salespersonCombo() const { return m_salesperson; }
    QPlainTextEdit *noteEdit() const { return m_note; }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *okButton() const { return m_okButton; }

protected:

private:
    struct Entry
    {
        MatchStore::Row row;
        bool stored = false;
        bool changed = false;
    };
    void showRow(int index);
    void takeEdits();
    void appendTableRow(const MatchStore::Row &row);

    Database &m_db;
    RecordKind m_side;
    QVariantMap m_owner;
    LoginSession m_session;
    QList<Entry> m_entries;
    QList<MatchStore::Row> m_added;
    QString m_layoutName;
    GridColumns m_layout; // the table's columns by logical index
    QStringList m_columns; // their fields, lower case
    int m_shown = -1;
    QPlainTextEdit *m_summary;
    QTableWidget *m_table;
    QComboBox *m_salesperson;
    QPlainTextEdit *m_note;
    QPushButton *m_addButton;
    QPushButton *m_okButton;
};

} // namespace Quellon
