#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace Quellon {

// Display formats of grid cells and footers, in the notation the layouts
// store: "0" a required digit, "#" an optional one, "," thousands, "." the
// decimal point, anything before or after printed as it is ("￥,0.00");
// dates as "yyyy-mm-dd hh:nn:ss" (m month, n minute).
namespace DisplayFormat {

bool isDateFormat(const QString &format);

// A number format taken apart: the text printed before and after the
// number, the digits always shown before the point and after it, the most
// shown after it, and whether thousands are grouped. A format without any
// digit is a literal printed as it stands (prefix holds it).
struct NumberPattern
{
    QString prefix;
    QString suffix;
    int minInt = 0;
    int minDec = 0;
    int maxDec = 0;
    bool thousands = false;
    bool literal = false;
};
NumberPattern numberPattern(const QString &format);
// The value as a number: numbers as they are, a text that is one (in C
// notation, blanks around ignored) read; ok false for anything else.
double numberOf(const QVariant &value, bool *ok);
QString formatNumber(double value, const QString &format);
// A date as shown: empty for the unset-date sentinel and anything before
// 1901-08-14; "yyyy-MM-dd" unless a date format says otherwise.
QString formatDate(const QDateTime &moment, const QString &format);
// A stored value as shown in a cell: dates recognised by their stored text,
// numbers with a number format, everything else as it stands.
QString format(const QVariant &value, const QString &format);
// Parses the stored text of a date or moment; invalid for anything else.
QDateTime storedDate(const QVariant &value);
// Whether a column holds money (a price or an amount), by its field name.
bool isMoneyField(const QString &field);
// Whether a column holds an area. Areas are typed as free text ("约90" is
// allowed) but nearly always hold a number of square metres.
bool isAreaField(const QString &field);
// Whether a cell of a column shows empty though it holds a value: NULL, the
// unset-date sentinel (and any date before the first shown one) and money
// never set (stored as 0).
bool showsEmpty(const QVariant &value, const QString &field);
// A cell of a column as shown: as format() does, except that the cells
// showsEmpty() names show empty, money never set rather than as a price of
// nothing.
QString formatCell(const QVariant &value, const QString &field, const QString &format);

} // namespace DisplayFormat
} // namespace Quellon
