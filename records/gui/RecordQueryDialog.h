#pragma once

#include "EntryDateRange.h"
#include "LoginSession.h"
#include "QueryField.h"
#include "QueryFieldControls.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace Quellon {

class Database;
class OptionalDateEdit;
class SqlDialect;

// The many-field query window of a list page: one control per field, the
// entry-date range, "查询(&P)" and "关闭(&C)". It only wires controls; the
// query classes make the condition.
class RecordQueryDialog : public QDialog
{
    Q_OBJECT
public:
    // The control of a field, by its column; nullptr for none.
    QWidget *fieldWidget(const QString &column) const;
    QCheckBox *dateRangeBox() const { return m_rangeBox; }
    OptionalDateEdit *fromDate() const { return m_from; }
    OptionalDateEdit *toDate() const { return m_to; }
    QPushButton *queryButton() const { return m_queryButton; }
    QPushButton *closeButton() const { return m_closeButton; }
    QPushButton *clearButton() const { return m_clearButton; }

    // Cancel puts back what the window held when it was last filled or
    // accepted, so the page can reopen it with its last query.
    void reject() override;
    void accept() override;

protected:
    // refillSalespersonsOnFocus: the house window rereads the salesperson
    // list whenever the field takes the focus, the client window only once.
    // maskedColumns: the record's contact columns, which a masked operator
    // may not search by.
    RecordQueryDialog(Database &db, const LoginSession &session, const QString &title, const QList<QueryField> &fields,
                      const QStringList &maskedColumns, bool refillSalespersonsOnFocus, QWidget *parent);

    // The fields' texts in field order; a salesperson fixed by the data scope
    // is left out, the scope pins it already.
    QStringList texts() const;
    EntryDateRange range() const;
    // Shows a query and keeps it for Cancel.
    void showQuery(const QStringList &texts, const EntryDateRange &range);
    const SqlDialect &dialect() const;

    void showEvent(QShowEvent *event) override;

private:
    void clearFields();
    void updateRangeControls();

    Database &m_db;
    LoginSession m_session;
    QList<QueryField> m_fields;
    QStringList m_maskedColumns;
    QueryFieldControls m_fieldControls;
    QList<QWidget *> m_enterMoves;
    QCheckBox *m_rangeBox;
    OptionalDateEdit *m_from;
    QLabel *m_toLabel;
    OptionalDateEdit *m_to;
    QPushButton *m_clearButton;
    QPushButton *m_queryButton;
    QPushButton *m_closeButton;
    QStringList m_keptTexts;
    EntryDateRange m_keptRange;
};

} // namespace Quellon
