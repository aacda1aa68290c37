#include "EntryDateRange.h"

#include "SqlDialect.h"

namespace Quellon {

EntryDateRange EntryDateRange::startingFor(const QDate &today)
{
    EntryDateRange range;
    range.from = QDate(today.year(), today.month(), 1);
    range.to = today;
    return range;
}

SqlFragment EntryDateRange::condition(const QString &column) const
{
    if (!enabled)
        return {};
    SqlFragment range;
    if (fromChecked && from.isValid())
        range &= SqlFragment(column + QStringLiteral(" >= ?"), {SqlDialect::dateValue(from)});
    // Below the next day rather than up to the last one: an entry date that
    // came in with a time of day (an import, another program) still belongs
    // to its day.
    if (toChecked && to.isValid())
        range &= SqlFragment(column + QStringLiteral(" < ?"), {SqlDialect::dateValue(to.addDays(1))});
    return range;
}

} // namespace Quellon
