#pragma once

#include "LoginSession.h"
#include "QueryField.h"

#include <QList>
#include <QStringList>

class QComboBox;
class QWidget;

namespace Quellon {

class Database;

// The controls of a query window's fields, one per field: a line edit (with
// a tree picker beside it for a tree path), or a drop-down over a code
// list, fixed items or the salespersons the operator may pick. Texts go in
// and out in field order.
class QueryFieldControls
{
public:
    // refillSalespersonsOnFocus: read the salesperson list again whenever
    // the field takes the focus, rather than once.
    QueryFieldControls(QWidget *form, Database &db, const LoginSession &session, bool refillSalespersonsOnFocus);

    // Makes the control of the next field, named by objectName (the field's
    // column when empty), and returns what the form places: the control, or
    // for a tree path the edit with its picker button.
    QWidget *add(const QueryField &field, const QString &objectName = {});

    // The controls that take the texts, in field order.
    const QList<QWidget *> &controls() const { return m_controls; }
    QComboBox *salesperson() const { return m_salesperson; }
    // Puts the salespersons into their drop-down: his own name, fixed, when
    // the scope shows him only his own records.
    void fillSalespersons();
    // Whether the scope fixed the salesperson field to the operator.
    bool salespersonFixed() const;

    // The fields' texts as typed. A salesperson fixed by the scope counts
    // only where asked (it may search another salesperson than the scope's).
    QStringList texts(bool withFixedSalesperson) const;
    // Fills the fields in order, leaving a fixed salesperson as it is.
    void setTexts(const QStringList &texts);
    void clear() { setTexts({}); }

private:
    QWidget *m_form;
    Database &m_db;
    LoginSession m_session;
    bool m_refillSalespersonsOnFocus;
    QList<QWidget *> m_controls;
    QComboBox *m_salesperson = nullptr;
};

} // namespace Quellon
