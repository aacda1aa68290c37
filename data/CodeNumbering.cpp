#include "CodeNumbering.h"

#include "Database.h"

#include <QSqlQuery>

namespace Quellon {

QString CodeNumbering::after(const QString &maxCode, int digits, bool *ok)
{
    if (ok)
        *ok = true;
    if (digits <= 0)
        digits = 1;
    QString prefix;
    QString counter;
    if (maxCode.isEmpty()) {
        counter = QString(digits, QLatin1Char('0'));
    } else {
        const int len = maxCode.size();
        prefix = len > digits ? maxCode.left(len - digits) : QString();
        counter = len > digits ? maxCode.right(digits) : maxCode;
    }
    for (const QChar c : counter) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            if (ok)
                *ok = false;
            return prefix + counter;
        }
    }
    // Add one in decimal, keeping the counter's width and leading zeros; a
    // counter of all nines wraps round to zeros.
    QString next = counter;
    for (int i = next.size() - 1; i >= 0; --i) {
        if (next[i] == QLatin1Char('9')) {
            next[i] = QLatin1Char('0');
        } else {
            next[i] = QChar(next[i].unicode() + 1);
            break;
        }
    }
    return prefix + next.right(digits);
}

bool CodeNumbering::endsInCounter(const QString &code, int digits)
{
    if (digits <= 0)
        digits = 1;
    if (code.size() < digits)
        return false;
    for (int i = code.size() - digits; i < code.size(); ++i) {
        if (code.at(i) < QLatin1Char('0') || code.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString CodeNumbering::next(const SqlFragment &codesDescending, int digits, bool *ok)
{
    // Codes come from their index largest first, and the first that ends in
    // a counter is usually the first row. They are asked for a page at a
    // time: a server's driver fetches a whole result before handing over its
    // first row, which for every code of 200,000 houses took tens of
    // milliseconds inside each save's write transaction.
    constexpr qint64 Page = 64;
    QString largest;
    for (qint64 offset = 0; largest.isEmpty(); offset += Page) {
        QSqlQuery q(m_db.database());
        q.setForwardOnly(true);
        if (!m_db.openQuery(codesDescending + SqlFragment(QStringLiteral(" limit ? offset ?"), {Page, offset}), q)) {
            if (ok)
                *ok = false;
            return {};
        }
        qint64 rows = 0;
        while (q.next()) {
            ++rows;
            const QString code = q.value(0).toString();
            if (endsInCounter(code, digits)) {
                largest = code;
                break;
            }
        }
        if (rows < Page)
            break;
    }
    return after(largest, digits, ok);
}

} // namespace Quellon
