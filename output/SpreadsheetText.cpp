/*
 * Decides whether a CSV field would be read as a formula and, if so, puts an apostrophe in front;
 * a sign before a plain number is the only leading sign that passes.
 */
#include "SpreadsheetText.h"

#include <QRegularExpression>

namespace Quellon::SpreadsheetText {

bool readAsFormula(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    if (first == QLatin1Char('\t') || first == QLatin1Char('\r') || first == QLatin1Char('=') || first == QLatin1Char('@'))
        return true;
    if (first != QLatin1Char('+') && first != QLatin1Char('-'))
        return false;
    // A sign before a number, grouped by thousands or not.
    static const QRegularExpression number(QStringLiteral("^[+-]([0-9]{1,3}(,[0-9]{3})+|[0-9]+)(\\.[0-9]+)?$"));
    // "-1,250.5" matches and stays a number; "-2+A1" does not, so it counts as a formula.
    return !number.match(text).hasMatch();
}

QString keptAsText(const QString &text)
{
    return readAsFormula(text) ? QLatin1Char('\'') + text : text;
}

} // namespace Quellon::SpreadsheetText
