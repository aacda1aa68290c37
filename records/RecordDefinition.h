#pragma once

#include "RecordKind.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Quellon {

// One stored column of a record as its edit window shows and saves it.
struct EditField
{
    enum Kind {
        Text,         // one line, saved trimmed, at most `width` characters
        RawText,      // the agency's own text items: saved exactly as typed
        Memo,         // several lines, saved trimmed
        Number,       // a floating-point value
        Flag,         // a check box
        EntryDate,    // the day the record was entered
        OptionalDate, // a date or none (stored as the empty-date sentinel)
    };

    QString column;  // as the schema spells it; fixed, never typed
    Kind kind;
    int width;       // most characters the column takes; 0 = unlimited
    QString caption; // for messages, without the colon
    QString codeKind; // t_code kind of its drop-down or picker, if any
};

// What differs between the house and the client edit windows, as data: the
// table and its columns, the link-number holders, the checks and messages.
struct RecordDefinition
{
    RecordKind kind;
    QString table;
    QString windowCaption;        // "房源信息"
    QString countCaption;         // "房源总数："
    QList<EditField> fields;
    // Columns shown as "*" to a masked operator on another salesperson's record.
    QStringList maskedColumns;
    // Every (table, column) that refers to a record by its link number: a
    // new number is larger than any of them holds.
    QList<QPair<QString, QString>> linkHolders;

    QString codeColumn;
    QString nameColumn;
    QString addressColumn;        // empty: addresses may repeat
    QString salespersonColumn;
    QString operatorColumn;       // receives the operator's name; empty: none
    bool nameRequired = false;
    // Prices and areas: a value below zero is refused.
    QStringList nonNegativeColumns;

    QString notOwnerMessage;
    QString emptyCodeMessage;
    QString emptyNameMessage;
    QString duplicateNameMessage; // also for a repeated address
    QString emptyRecordMessage;   // nothing typed in any field

    static const RecordDefinition &houses();
    static const RecordDefinition &clients();
    static const RecordDefinition &of(RecordKind kind) { return kind == RecordKind::House ? houses() : clients(); }

    const EditField *field(const QString &column) const;
    // The statement giving the largest code in use.
    QString maxCodeStatement() const;
    // Every code in use, largest first, for CodeNumbering::next.
    QString codesDescendingStatement() const;
};

// The rent and sale boxes of a house and the one text F_JYtype stores for them.
namespace TransactionType {
inline const QString Rent = QStringLiteral("出租");
inline const QString Sale = QStringLiteral("出售");
inline const QString Both = QStringLiteral("租售");

// Empty when neither box is checked.
QString text(bool rent, bool sale);
// Whether text is one of the three; *rent and *sale receive its boxes.
bool parse(const QString &text, bool *rent, bool *sale);
} // namespace TransactionType

} // namespace Quellon
