#pragma once

#include <QDate>
#include <QVariant>

namespace Quellon {

// The optional reminder of a follow-up or deal: a last day and how many days
// before it the reminder starts. Stored as three columns, all "no reminder"
// values when it is off, whatever the greyed controls still show.
struct ReminderSetting
{
    bool wanted = false;
    QDate lastDay;
    int daysAhead = 0;

    static constexpr int MaxDaysAhead = 31;

    // The first day the reminders page lists the record.
    QDate firstDay() const { return lastDay.addDays(-daysAhead); }

    // From the stored F_IFawoke, F_awokeDate and F_TSnum: off shows today and 0.
    static ReminderSetting fromStored(const QVariant &wanted, const QVariant &lastDay, const QVariant &daysAhead,
                                      const QDate &today);
    // The values bound for F_awokeDate, F_TSnum and F_SJdate.
    QVariant storedLastDay() const;
    QVariant storedDaysAhead() const;
    QVariant storedFirstDay() const;
};

} // namespace Quellon
