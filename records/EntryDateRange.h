#pragma once

#include "SqlFragment.h"

#include <QDate>
#include <QString>

namespace Quellon {

// The "录入日期" range of the advanced queries: a box that switches the range
// on, and two ends, each with a box of its own.
struct EntryDateRange
{
    bool enabled = false;
    bool fromChecked = true;
    QDate from;
    bool toChecked = true;
    QDate to;

    // The range as the window first shows it: this month up to today, both
    // ends ticked, the range itself off.
    static EntryDateRange startingFor(const QDate &today);

    // Both ends count; empty while the range is off. A ticked end without a
    // date bounds nothing.
    SqlFragment condition(const QString &column) const;
    bool isFilled() const { return enabled && ((fromChecked && from.isValid()) || (toChecked && to.isValid())); }

    bool operator==(const EntryDateRange &other) const = default;
};

} // namespace Quellon
