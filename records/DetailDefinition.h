#pragma once

#include "RecordDefinition.h"
#include "StoredNames.h"

namespace Quellon {

// A kind of detail record kept under a house's or client's link number:
// follow-ups of houses or clients, and deals of houses. What its window
// shows and its save writes.
struct DetailDefinition
{
    enum Kind { HouseFollowUps, ClientFollowUps, HouseDeals };

    Kind kind;
    QString table;
    QString windowCaption;     // "房源跟进记录"
    QList<EditField> fields;   // texts, memos and the record's date
    QString dateColumn;        // the record's own date, first in the window
    QString stampColumn;       // receives the day of the save; empty: none
    QString ownerCaption;      // "房源" / "客户", for messages
    RecordKind owner = RecordKind::House;
    // Contact data shown as "*" to a masked operator on a row whose
    // salesperson (F_empName) is not he, as the detail grids show it.
    QStringList maskedColumns;
    QString salespersonColumn = Column::Salesperson;

    static const DetailDefinition &houseFollowUps();
    static const DetailDefinition &clientFollowUps();
    static const DetailDefinition &houseDeals();

    const EditField *field(const QString &column) const;
};

} // namespace Quellon
