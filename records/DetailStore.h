#pragma once

#include "DetailDefinition.h"
#include "ReminderSetting.h"

#include <QVariantMap>

namespace Quellon {

class Database;

// Reads, writes and deletes the follow-ups and deals of one kind, each in a
// transaction of its own, all values bound.
class DetailStore
{
public:
    struct Values
    {
        QVariantMap fields; // by lower-case column: texts, and QDate for the record's date
        ReminderSetting reminder;
        // What the stored row held when it was loaded (empty for a new
        // record): an edit compares it with the row as it is when saving, so
        // that another workstation's change in between is reported instead
        // of overwritten.
        QByteArray storedState;
    };

    struct Result
    {
        enum Status { Saved, Refused, Failed };
        Status status = Failed;
        QString message;
        QString focusColumn;
        qint64 id = 0;
        bool ok() const { return status == Saved; }
    };

    DetailStore(Database &db, const DetailDefinition &definition);

    const DetailDefinition &definition() const { return m_definition; }

    // A new record: its date today, texts empty, no reminder.
    Values cleared(const QDate &today) const;
    // Whether values hold nothing more than other: the same texts (trimmed)
    // and the same reminder choice.
    bool isUnchanged(const Values &values, const Values &other) const;
    // The stored row with this F_ID; false (reported) when it cannot be read
    // or is gone. A reminder that is off shows today and 0 days.
    bool load(qint64 id, Values &values, const QDate &today);

    // Inserts a record under the owner's link number, or updates the row
    // with this F_ID. A link number below 1 belongs to no record: nothing is
    // stored under it. An edit of a row deleted meanwhile is a failure; one
    // of a row changed meanwhile (its state no longer the values' stored
    // state) is refused with RecordStore::changedMeanwhileMessage().
    Result save(bool edit, qint64 id, qint64 linkNumber, const Values &values, const QDate &today);
    // Deletes the row with this F_ID; a row already gone is a failure.
    Result remove(qint64 id) { return removeRow(m_db, m_definition.table, id); }
    // The same for any detail table; the table name comes from the program.
    static Result removeRow(Database &db, const QString &table, qint64 id);

    QString missingLinkMessage() const;

private:
    // The columns load() reads, in its order: the state is taken of them.
    QString columnList() const;

    Database &m_db;
    const DetailDefinition &m_definition;
};

} // namespace Quellon
