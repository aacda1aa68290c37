#include "SqlDialect.h"

#include <algorithm>

namespace Quellon {

QVariant SqlDialect::dateValue(const QDate &date)
{
    if (!date.isValid())
        return QVariant(QMetaType(QMetaType::QString));
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QVariant SqlDialect::dateTimeValue(const QDateTime &moment)
{
    if (!moment.isValid())
        return QVariant(QMetaType(QMetaType::QString));
    return moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString SqlDialect::boolLiteral(bool value) const
{
    // SQLite (3.23+) and PostgreSQL both read the keywords.
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

SqlFragment SqlDialect::like(const QString &expr, const QString &pattern) const
{
    // On SQLite the pattern goes in as "+?": a bare parameter on the right of
    // LIKE makes the engine prepare the statement again once the value is
    // bound, in case the pattern lets an index serve; with the default
    // case-insensitive LIKE on our columns none can, so that second prepare
    // would only cost time on every typed search. "+" leaves a text as it is.
    // PostgreSQL has no LIKE for numbers and dates, which SQLite compares
    // by their text; the cast gives the server the same text to search and
    // costs nothing on a text column, whose trigram index still serves.
    // A pattern without letters that have a case (Chinese, digits) means the
    // same under the server's plain LIKE, which skips folding every value it
    // looks at: a third less time on a list's search.
    if (m_engine == PostgreSQL) {
        const bool cased = std::any_of(pattern.cbegin(), pattern.cend(),
                                       [](QChar c) { return c.toLower() != c.toUpper(); });
        return SqlFragment(QStringLiteral("CAST(%1 AS TEXT) %2 ? ESCAPE '\\'")
                               .arg(expr, cased ? QStringLiteral("ILIKE") : QStringLiteral("LIKE")),
                           {pattern});
    }
    return SqlFragment(expr + QStringLiteral(" LIKE +? ESCAPE '\\'"), {pattern});
}

QString SqlDialect::escapeLike(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

namespace {

// The server's trigram indexes (the house list's address and name) find a
// fragment of three characters or more. Given a shorter one, which holds no
// trigram, the server still takes the index: it reads all of it and then
// every row it points to, slower than reading the table alone (measured in
// bench/README.md). For such fragments the column is searched through an
// expression no index is built on.
QString searchedExpression(SqlDialect::Engine engine, const QString &expr, const QString &fragment)
{
    constexpr int TrigramLength = 3;
    if (engine == SqlDialect::PostgreSQL && fragment.toUcs4().size() < TrigramLength)
        return QStringLiteral("(%1 || '')").arg(expr);
    return expr;
}

} // namespace

QString SqlDialect::zeroPadded(const QString &column, int width) const
{
    if (m_engine == PostgreSQL)
        return QStringLiteral("lpad(cast(%1 as text), %2, '0')").arg(column).arg(width);
    return QStringLiteral("substr('%1' || %2, -%3)").arg(QString(width, QLatin1Char('0')), column).arg(width);
}

SqlFragment SqlDialect::contains(const QString &expr, const QString &value) const
{
    return like(searchedExpression(m_engine, expr, value), QLatin1Char('%') + escapeLike(value) + QLatin1Char('%'));
}

SqlFragment SqlDialect::startsWith(const QString &expr, const QString &value) const
{
    return like(expr, escapeLike(value) + QLatin1Char('%'));
}

SqlFragment SqlDialect::pathOrBelow(const QString &expr, const QString &path, const QString &separator) const
{
    // Texts compare by code point (SQLite's default, "C" collation on
    // PostgreSQL), so the path and everything below it sort within
    // [path, path + the character after the separator). Inside that range
    // lie also siblings whose names go on with a character that sorts before
    // the separator (杭州A beside 杭州): the last test leaves them out.
    const QChar last = separator.isEmpty() ? QChar() : separator.back();
    if (separator.size() != 1 || last.isSurrogate() || last.unicode() == 0xFFFF)
        return SqlFragment::equals(expr, path) || startsWith(expr, path + separator);
    const QString column = m_engine == PostgreSQL ? expr + QStringLiteral(" COLLATE \"C\"") : expr;
    const QString after = path + QChar(char16_t(last.unicode() + 1));
    return SqlFragment(QStringLiteral("(%1 >= ? and %1 < ? and (%1 = ? or %1 >= ?))").arg(column),
                       {path, after, path, path + separator});
}

QString SqlDialect::escapeEscape(const QString &typed)
{
    QString out = typed;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return out;
}

SqlFragment SqlDialect::containsTyped(const QString &expr, const QString &typed) const
{
    return like(searchedExpression(m_engine, expr, typed), QLatin1Char('%') + escapeEscape(typed) + QLatin1Char('%'));
}

SqlFragment SqlDialect::startsWithTyped(const QString &expr, const QString &typed) const
{
    return like(expr, escapeEscape(typed) + QLatin1Char('%'));
}

QStringList SqlDialect::connectionSetup() const
{
    if (m_engine == PostgreSQL)
        return {};
    return {QStringLiteral("PRAGMA journal_mode=") + journalMode().toUpper(), QStringLiteral("PRAGMA synchronous=FULL"),
            restoreMemoryMap()};
}

QString SqlDialect::releaseMemoryMap() const
{
    return m_engine == PostgreSQL ? QString() : QStringLiteral("PRAGMA mmap_size=0");
}

QString SqlDialect::restoreMemoryMap() const
{
    if (m_engine == PostgreSQL)
        return {};
    return m_networkFolder ? releaseMemoryMap() : QStringLiteral("PRAGMA mmap_size=1073741824");
}

QStringList SqlDialect::beginWriteTransaction() const
{
    // The key of the writers' lock: "QllnWrit" in ASCII, apart from the one
    // that keeps setting up the schema to one program.
    constexpr qint64 WritersLockKey = 0x516C6C6E'57726974;
    if (m_engine == PostgreSQL)
        return {QStringLiteral("BEGIN"), QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(WritersLockKey)};
    return {QStringLiteral("BEGIN IMMEDIATE")};
}

QString SqlDialect::concat(const QStringList &parts) const
{
    // "||" on both; Jet's "+" would be numeric addition here.
    return QLatin1Char('(') + parts.join(QStringLiteral(" || ")) + QLatin1Char(')');
}

QString SqlDialect::length(const QString &expr) const
{
    return QStringLiteral("length(") + expr + QLatin1Char(')');
}

QString SqlDialect::right(const QString &expr, int count) const
{
    if (m_engine == PostgreSQL)
        return QStringLiteral("right(%1, %2)").arg(expr).arg(count);
    return QStringLiteral("substr(%1, -%2)").arg(expr).arg(count);
}

bool SqlDialect::displaysAsEmpty(const QDate &date)
{
    return !date.isValid() || date < firstShownDate();
}

QString SqlDialect::displayDate(const QVariant &stored)
{
    if (stored.isNull())
        return {};
    QDate date = stored.toDate();
    if (!date.isValid())
        date = QDate::fromString(stored.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    return displaysAsEmpty(date) ? QString() : date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace Quellon
