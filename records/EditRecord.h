#pragma once

#include "RecordDefinition.h"

#include <QDate>
#include <QVariant>
#include <QVariantMap>

namespace Quellon {

class SqlDialect;

// The house or client being edited: one value per field of its definition
// (text, number, flag or date) and, once loaded, the stored row it came from.
// The window shows these values; the save binds them.
class EditRecord
{
public:
    explicit EditRecord(const RecordDefinition &definition);

    const RecordDefinition &definition() const { return *m_definition; }

    QVariant value(const QString &column) const;
    QString text(const QString &column) const { return value(column).toString(); }
    void setValue(const QString &column, const QVariant &value);

    // A new record: texts empty, boxes unchecked, numbers 0, the entry date
    // today, no optional dates. Forgets the stored row.
    void clear(const QDate &today);
    // The values of a stored row (as RecordStore reads it). A house's
    // transaction type decides its boxes and which prices count; a type that
    // is none of the three takes boxes and prices as stored.
    void load(const QVariantMap &stored);

    // The stored row last loaded: its F_ID, link number and salesperson.
    qint64 storedId() const { return m_storedId; }
    qint64 storedLinkNumber() const { return m_storedLinkNumber; }
    QString storedSalesperson() const { return m_storedSalesperson; }
    // What the stored row held when it was loaded, as RecordStore reads it
    // (empty for a record not loaded from the database): a save compares it
    // with the row as it is then, so that another workstation's change in
    // between is reported instead of overwritten.
    QByteArray storedState() const { return m_storedState; }
    void setStoredState(const QByteArray &state) { m_storedState = state; }

    // The value bound for a field when saving: texts trimmed (the agency's
    // own text items as typed), an optional date without a date as the
    // empty-date sentinel, the house's transaction type from its boxes.
    QVariant boundValue(const EditField &field) const;

    // A text longer than its column takes: the field, or null when all fit.
    const EditField *overlongField() const;
    // A date too early to be shown again (it would come back empty and be
    // saved as the empty-date sentinel): the field, or null.
    const EditField *tooEarlyDate() const;
    // A price or area below zero: the field, or null.
    const EditField *negativeField() const;
    // Nothing typed: every field but the code, the entry date and the
    // salesperson (which the window fills in itself) is empty, 0 or unticked.
    bool isBlank() const;

private:
    const RecordDefinition *m_definition;
    QVariantMap m_values; // by lower-case column
    qint64 m_storedId = 0;
    qint64 m_storedLinkNumber = 0;
    QString m_storedSalesperson;
    QByteArray m_storedState;
};

} // namespace Quellon
