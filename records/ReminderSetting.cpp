/*
 * Converts the reminder's three stored columns to a ReminderSetting and back. A reminder loads as
 * on only when its flag is set and the stored last day reads as a valid date. The stored* values
 * are the empty date and 0 whenever it is off, with days ahead clamped to 0..MaxDaysAhead.
 */
#include "ReminderSetting.h"

#include "DisplayFormat.h"
#include "SqlDialect.h"

namespace Quellon {

ReminderSetting ReminderSetting::fromStored(const QVariant &wanted, const QVariant &lastDay, const QVariant &daysAhead,
                                            const QDate &today)
{
    ReminderSetting r;
    // A true flag or the text "-1" counts as on.
    r.wanted = wanted.toBool() || wanted.toString() == QLatin1String("-1");
    const QDate stored = DisplayFormat::storedDate(lastDay).date();
    if (r.wanted && stored.isValid()) {
        r.lastDay = stored;
        r.daysAhead = qBound(0, daysAhead.toInt(), MaxDaysAhead);
    } else {
        // This branch always ends off: either the flag was clear or the date unreadable, and the
        // controls show today and 0.
        r.wanted = r.wanted && stored.isValid();
        r.lastDay = today;
        r.daysAhead = 0;
    }
    return r;
}

QVariant ReminderSetting::storedLastDay() const
{
    return SqlDialect::dateValue(wanted ? lastDay : SqlDialect::emptyDate());
}

QVariant ReminderSetting::storedDaysAhead() const
{
    return wanted ? qBound(0, daysAhead, MaxDaysAhead) : 0;
}

QVariant ReminderSetting::storedFirstDay() const
{
    // With daysAhead 40 the first day lies 31 days before the last day, the same clamp
    // storedDaysAhead applies.
    return SqlDialect::dateValue(wanted ? lastDay.addDays(-qBound(0, daysAhead, MaxDaysAhead)) : SqlDialect::emptyDate());
}

} // namespace Quellon
