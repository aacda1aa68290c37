/*
 * Turns stored cell values into the text a grid shows. formatCell is the entry point for cells:
 * showsEmpty first blanks NULLs, sentinel dates and unset money, and format then picks the path.
 * Values that are dates, by type or by "yyyy-MM-dd" text, go through formatDate and a translated
 * Qt date format. Numbers go through formatNumber, which takes the layout's number format apart
 * with numberPattern. Bools become yes or no, and anything else is shown as it stands. The
 * functions share no state.
 */
#include "DisplayFormat.h"

#include "SqlDialect.h"

#include <QLocale>
#include <QtMath>
#include <cmath>

namespace Quellon::DisplayFormat {

bool isDateFormat(const QString &format)
{
    // A '0' or '#' marks a number format, so "0 days" stays a number format even though it
    // contains 'd' and 'y'.
    if (format.contains(QLatin1Char('0')) || format.contains(QLatin1Char('#')))
        return false;
    const QString f = format.toLower();
    // Letter case is ignored. A format holding only month or minute letters ("mm:nn") is not a
    // date format.
    return f.contains(QLatin1Char('y')) || f.contains(QLatin1Char('d')) || f.contains(QLatin1Char('h'));
}

NumberPattern numberPattern(const QString &format)
{
    const auto isPattern = [](QChar c) {
        return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') || c == QLatin1Char(',');
    };
    int first = -1;
    int last = -1;
    // The pattern runs from the first to the last pattern character, with anything in between
    // included.
    for (int i = 0; i < format.size(); ++i) {
        if (isPattern(format.at(i))) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    NumberPattern p;
    // No pattern character at all: the whole format is a literal, kept in prefix.
    if (first < 0) {
        p.prefix = format;
        p.literal = true;
        return p;
    }
    // For "￥,0.00元": first is 1 and last is 5, so prefix is "￥", suffix is "元" and the pattern is
    // ",0.00". That gives thousands true, minInt 1, and minDec and maxDec both 2.
    p.prefix = format.left(first);
    p.suffix = format.mid(last + 1);
    const QString pattern = format.mid(first, last - first + 1);
    // Only the first '.' splits the pattern. A later '.' or ',' lands in decPart and counts as
    // neither a required nor an optional digit.
    const int point = pattern.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? pattern : pattern.left(point);
    const QString decPart = point < 0 ? QString() : pattern.mid(point + 1);
    p.thousands = intPart.contains(QLatin1Char(','));
    p.minInt = int(intPart.count(QLatin1Char('0')));
    p.minDec = int(decPart.count(QLatin1Char('0')));
    p.maxDec = p.minDec + int(decPart.count(QLatin1Char('#')));
    return p;
}

namespace {
bool isNumberType(const QVariant &value)
{
    // Bool and string values are not numbers here. format() handles bools in a branch of their
    // own.
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}
} // namespace

double numberOf(const QVariant &value, bool *ok)
{
    if (isNumberType(value)) {
        *ok = true;
        return value.toDouble();
    }
    if (value.metaType().id() == QMetaType::QString)
        return value.toString().trimmed().toDouble(ok);
    *ok = false;
    return 0;
}

QString formatNumber(double value, const QString &format)
{
    if (format.isEmpty())
        return QLocale::c().toString(value, 'g', 15);
    const NumberPattern p = numberPattern(format);
    if (p.literal)
        return format; // a pure literal
    const QString &prefix = p.prefix;
    const QString &suffix = p.suffix;
    const bool thousands = p.thousands;
    const int minInt = p.minInt;
    const int minDec = p.minDec;
    const int maxDec = p.maxDec;

    const bool negative = value < 0;
    // The value is rounded to the most decimals first, and trailing zeros beyond minDec are then
    // chopped. For example, 1234.5 with ",0.0#" gives "1234.50", then "1234.5", then "1,234.5".
    QString digits = QString::number(std::fabs(value), 'f', maxDec);
    QString intDigits = digits;
    QString decDigits;
    if (maxDec > 0) {
        const int dot = int(digits.indexOf(QLatin1Char('.')));
        intDigits = digits.left(dot);
        decDigits = digits.mid(dot + 1);
        while (decDigits.size() > minDec && decDigits.endsWith(QLatin1Char('0')))
            decDigits.chop(1);
    }
    // A lone 0 is dropped when no integer digit is required, so 0.5 with "#.00" gives ".50".
    if (intDigits == QLatin1String("0") && minInt == 0)
        intDigits.clear();
    while (intDigits.size() < minInt)
        intDigits.prepend(QLatin1Char('0'));
    if (thousands) {
        // Commas go in from the right, every three digits. i stays above 0, so no comma ever
        // leads.
        for (int i = int(intDigits.size()) - 3; i > 0; i -= 3)
            intDigits.insert(i, QLatin1Char(','));
    }
    // A negative value that rounds to zero (-0.001 with "0.00") shows "0.00", not "-0.00".
    const bool allZero = !std::any_of(intDigits.cbegin(), intDigits.cend(), [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); })
                         && !std::any_of(decDigits.cbegin(), decDigits.cend(), [](QChar c) { return c != QLatin1Char('0'); });
    // The sign goes before the prefix, so -5 with "￥0" gives "-￥5".
    QString out = (negative && !allZero) ? QStringLiteral("-") : QString();
    out += prefix + intDigits;
    if (!decDigits.isEmpty())
        out += QLatin1Char('.') + decDigits;
    return out + suffix;
}

namespace {
// Turns the stored date notation into Qt's: m is a month except right after
// an hour, n a minute.
QString qtDateFormat(const QString &format)
{
    QString out;
    bool afterHour = false;
    // The loop walks runs of one letter, ignoring case. "yyyy-mm-dd hh:nn" becomes
    // "yyyy'-'MM'-'dd' 'hh':'mm".
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i).toLower();
        int run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == c)
            ++run;
        if (c == QLatin1Char('y')) {
            // A run of one or two y gives a two-digit year, and three or more give four digits.
            out += QString(run <= 2 ? 2 : 4, QLatin1Char('y'));
        } else if (c == QLatin1Char('m')) {
            // afterHour survives the quoted ':' between them, so "hh:mm" keeps minutes. It is
            // cleared after use, so a later "mm" is a month again.
            out += QString(qMin(run, 2), afterHour ? QLatin1Char('m') : QLatin1Char('M'));
            afterHour = false;
        } else if (c == QLatin1Char('n')) {
            out += QString(qMin(run, 2), QLatin1Char('m'));
        } else if (c == QLatin1Char('d') || c == QLatin1Char('s')) {
            out += QString(qMin(run, 2), c);
        } else if (c == QLatin1Char('h')) {
            out += QString(qMin(run, 2), QLatin1Char('h'));
            afterHour = true;
        } else {
            // Everything else is quoted so that Qt prints it literally.
            out += QLatin1Char('\'') + format.mid(i, run) + QLatin1Char('\'');
        }
        i += run;
    }
    return out;
}
} // namespace

QDateTime storedDate(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.metaType().id() != QMetaType::QString)
        return {};
    // Only text of the "yyyy-MM-dd" shape counts as a date.
    const QString text = value.toString();
    // yyyy-MM-dd, optionally followed by a time.
    if (text.size() < 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return {};
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return {};
    QTime time(0, 0);
    // A time is read only from a full "hh:mm:ss" at position 11. Shorter text, or a time that
    // cannot be read, leaves midnight.
    if (text.size() >= 19) {
        time = QTime::fromString(text.mid(11, 8), QStringLiteral("hh:mm:ss"));
        if (!time.isValid())
            time = QTime(0, 0);
    }
    return QDateTime(date, time);
}

QString formatDate(const QDateTime &moment, const QString &format)
{
    if (!moment.isValid() || SqlDialect::displaysAsEmpty(moment.date()))
        return {};
    // Without a date format, including an empty or number format, only the date is shown and any
    // time is dropped.
    if (!isDateFormat(format))
        return moment.date().toString(QStringLiteral("yyyy-MM-dd"));
    return moment.toString(qtDateFormat(format));
}

QString format(const QVariant &value, const QString &format)
{
    if (value.isNull())
        return {};
    // The date check comes first, so date-shaped text prints as a date even in a column with a
    // number format.
    const QDateTime moment = storedDate(value);
    if (moment.isValid())
        return formatDate(moment, format);
    if (isNumberType(value)) {
        if (!format.isEmpty() && !isDateFormat(format))
            return formatNumber(value.toDouble(), format);
        // A number with no format or a date format prints plain: doubles to 15 significant digits,
        // integers as they are.
        if (value.metaType().id() == QMetaType::Double)
            return QLocale::c().toString(value.toDouble(), 'g', 15);
        return value.toString();
    }
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    return value.toString();
}

bool isMoneyField(const QString &field)
{
    const QString f = field.toLower();
    // This is a substring match that ignores case, so "F_TotalPrice" counts.
    return f.contains(QLatin1String("price")) || f.contains(QLatin1String("amount"));
}

bool isAreaField(const QString &field)
{
    // Matched anywhere in the name, ignoring case.
    return field.contains(QLatin1String("mianji"), Qt::CaseInsensitive);
}

bool showsEmpty(const QVariant &value, const QString &field)
{
    if (value.isNull())
        return true;
    const QDateTime moment = storedDate(value);
    if (moment.isValid())
        return SqlDialect::displaysAsEmpty(moment.date());
    // Only a numeric zero shows empty. The text "0" in a money column is still shown.
    return isMoneyField(field) && isNumberType(value) && value.toDouble() == 0;
}

QString formatCell(const QVariant &value, const QString &field, const QString &format)
{
    if (showsEmpty(value, field))
        return {};
    return DisplayFormat::format(value, format);
}

} // namespace Quellon::DisplayFormat
