#pragma once

#include "GridQuery.h"
#include "StoredNames.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace Quellon {

class Database;
struct LoginSession;

// What the reminders page lists for the operator logged in: follow-ups and
// deals whose reminder runs today, from its first day to its last, each with
// the house or client it belongs to, within his data scope on that house or
// client. "Today" is the program's clock.
class ReminderQueries
{
public:
    enum Kind { HouseFollowUps, HouseDeals, ClientFollowUps };
    static QList<Kind> kinds() { return {HouseFollowUps, HouseDeals, ClientFollowUps}; }

    static GridQuery query(Kind kind, const LoginSession &session);
    // The same on a given day.
    static GridQuery queryOn(Kind kind, const LoginSession &session, const QDate &day);

    // Whether any of the lists has a row today; false too when it could not
    // be read (which was reported to the user).
    static bool anyDue(Database &db, const LoginSession &session);

    // Contact columns hidden from a masked operator on rows of another
    // salesperson's house or client, and the column naming that salesperson.
    static QStringList maskedFields(Kind kind);
    static QString salespersonField() { return Column::Salesperson; }
};

} // namespace Quellon
