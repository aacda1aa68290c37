#pragma once

#include "Outcome.h"
#include "RecordKind.h"

#include <QString>
#include <QStringList>

namespace Quellon {

class Database;

// The agency's settings kept in KeyValue, a row each, known by position: the
// captions of the house's eleven custom fields, the decimal places of
// quantities, prices and money. And the renumbering of every code.
class CustomSettings
{
public:
    static constexpr int Rows = 15;
    static constexpr int Captions = 11;
    static constexpr int QuantityRow = 13;
    static constexpr int PriceRow = 14;
    static constexpr int MoneyRow = 15;
    static constexpr int MaxPlaces = 8;

    // The KeyValue row (1-based) of caption edit i (0-based): rows 1 to 5
    // and 7 to 12; row 6 belongs to no window and is kept as it is.
    static int rowOfCaption(int caption) { return caption < 5 ? caption + 1 : caption + 2; }

    static QStringList captions(const QStringList &settings);
    // The settings with new captions (as typed) and money places, the rest
    // kept; always Rows long.
    static QStringList edited(QStringList settings, const QStringList &captions, int moneyPlaces);

    // Writes the rows in F_ID order, in one transaction; rows missing from
    // the table are added. False (reported) when it fails, nothing written.
    static Outcome save(Database &db, const QStringList &settings);

    // Rewrites every house's or client's code as its F_ID of eight digits
    // with leading zeros, in one statement. Refuses, with *refusal set to
    // the reason in Chinese, when an F_ID has more than eight digits; false
    // (reported) when the database fails, every code then as it was.
    static bool renumber(Database &db, RecordKind kind, QString *refusal);
    static constexpr int CodeDigits = 8;
};

} // namespace Quellon
