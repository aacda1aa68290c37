#pragma once

#include "GridQuery.h"
#include "Outcome.h"
#include "RecordActions.h"

#include <QString>
#include <QStringList>

namespace Quellon {

class Database;
struct LoginSession;

// The recycle bin of houses or of clients: what it lists for the operator
// logged in, what the window asks before a restore or a delete for good, and
// those two writes. A write that fails, or finds the record no longer in the
// bin, is reported with a message and answers false; nothing here asks.
class RecycleBin
{
public:

    explicit RecycleBin(RecordKind kind) : m_kind(kind) {}
    RecordKind kind() const { return m_kind; }
    QString table() const;

    // F_flag of a record in the recycle bin.
    static constexpr int RecycledFlag = 2;

    // The recycled records within the operator's data scope, in code order.
    GridQuery query(const LoginSession &session) const;
    // The contact columns hidden from a masked operator on other
    // salespersons' records: the same as in the live list.
    QStringList maskedFields() const;

    // The name the questions show for the record with this F_ID, hidden as
    // the grid hides it from this operator; empty when it cannot be read.
    QString shownName(Database &db, qint64 id, const LoginSession &session) const;
    QString restoreQuestion(const QString &name) const;
    QString deleteQuestion(const QString &name) const;

    // Makes the recycled record with this F_ID live again.
    Outcome restore(Database &db, qint64 id) const;
    // Deletes the recycled record with this F_ID and, when no other record
    // of its kind holds its link number, the follow-ups, deals and pictures
    // filed under that number; all or nothing. Match rows stay: they carry
    // copies of what they show.
    Outcome deleteForGood(Database &db, qint64 id) const;

    // Shown when the record left the bin since the list was read.
    static QString goneMessage();
    // Shown when a delete for good failed and was undone.
    static QString deleteFailedMessage();

private:
    QString nameColumn() const;
    QStringList detailTables() const;

    RecordKind m_kind;
};

} // namespace Quellon
