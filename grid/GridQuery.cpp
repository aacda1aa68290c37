/*
 * Builds every SQL statement a grid runs from one stored statement. Each statement wraps it as a
 * derived table named q, and the ordered ones share orderBy, which puts the user's sort, or else
 * the default order, first and the key column last. Sort text from the dialog is parsed into
 * SortKeys and written back the same way. Column names pass isIdentifier before they reach SQL,
 * and any name that fails is dropped or replaced by null. Rows come by a list of keys, either
 * through q or straight from the row table when one is set.
 */
#include "GridQuery.h"

#include <QRegularExpression>

namespace Quellon {

bool GridQuery::isIdentifier(const QString &name)
{
    // Accepts a bare name or one qualified once: "f_code" and "t.f_code" match, while "t.f.g",
    // "1x" and "f code" do not.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    return re.match(name).hasMatch();
}

GridQuery::Sort GridQuery::parseSort(const QString &text)
{
    Sort sort;
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        // simplified() trims and collapses spaces, so " f_code   desc " gives ["f_code", "desc"].
        // A part of only spaces gives [""], which fails isIdentifier and is skipped.
        const QStringList words = part.simplified().split(QLatin1Char(' '));
        if (words.isEmpty() || !isIdentifier(words.first()))
            continue;
        SortKey key{words.first(), true};
        if (words.size() > 1)
            key.ascending = words.at(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) != 0;
        sort << key;
    }
    return sort;
}

QString GridQuery::sortText(const Sort &sort)
{
    QString text;
    for (const SortKey &k : sort)
        text += k.field.toLower() + (k.ascending ? QStringLiteral(" ASC,") : QStringLiteral(" DESC,"));
    return text;
}

SqlFragment GridQuery::from() const
{
    // A derived table lets any statement, joins included, be ordered, counted
    // and summed alike; SQLite folds it back into the statement, so the
    // statement's indexes still serve.
    return SqlFragment(QStringLiteral(" from (")) + m_statement + SqlFragment(QStringLiteral(") q"));
}

QString GridQuery::orderBy() const
{
    QStringList terms;
    for (const SortKey &k : m_sort) {
        if (isIdentifier(k.field))
            terms << QStringLiteral("q.") + k.field.section(QLatin1Char('.'), -1) + (k.ascending ? QString() : QStringLiteral(" desc"));
    }
    // The default order goes in as written, without the identifier check.
    if (terms.isEmpty() && !m_defaultOrder.trimmed().isEmpty())
        terms << m_defaultOrder;
    // Rows that compare equal keep one order from run to run. The key runs in
    // the direction of the last term, so an index on that term still serves
    // a descending order, read backwards.
    const bool descending = !terms.isEmpty() && terms.constLast().trimmed().endsWith(QLatin1String(" desc"), Qt::CaseInsensitive);
    // The key always comes last, so equal rows keep a fixed order. For example, {f_date desc}
    // gives " order by q.f_date desc, q.F_ID desc".
    terms << QStringLiteral("q.") + m_key + (descending ? QStringLiteral(" desc") : QString());
    return QStringLiteral(" order by ") + terms.join(QStringLiteral(", "));
}

SqlFragment GridQuery::keysSql() const
{
    return SqlFragment(QStringLiteral("select q.") + m_key) + from() + SqlFragment(orderBy());
}

SqlFragment GridQuery::rowsSql(const QList<qint64> &keys) const
{
    QVariantList values;
    values.reserve(keys.size());
    for (qint64 k : keys)
        values << k;
    // With a row table the key is named without its qualifier and without q: "select * from T
    // where F_ID in (...)".
    if (!m_rowTable.isEmpty())
        return SqlFragment(QStringLiteral("select * from ") + m_rowTable + QStringLiteral(" where "))
               + SqlFragment::in(m_key.section(QLatin1Char('.'), -1), values);
    return SqlFragment(QStringLiteral("select *")) + from() + SqlFragment(QStringLiteral(" where "))
           + SqlFragment::in(QStringLiteral("q.") + m_key, values);
}

SqlFragment GridQuery::listSql() const
{
    return SqlFragment(QStringLiteral("select *")) + from() + SqlFragment(orderBy());
}

SqlFragment GridQuery::sumsSql(const QStringList &fields) const
{
    QStringList sums;
    for (const QString &f : fields)
        sums << (isIdentifier(f) ? QStringLiteral("sum(q.%1)").arg(f.section(QLatin1Char('.'), -1)) : QStringLiteral("null"));
    return SqlFragment(QStringLiteral("select ") + sums.join(QStringLiteral(", "))) + from();
}

SqlFragment GridQuery::searchSql(const SqlFragment &condition) const
{
    return SqlFragment(QStringLiteral("select q.") + m_key) + from() + SqlFragment::where(condition)
           + SqlFragment(orderBy() + QStringLiteral(" limit 1"));
}

} // namespace Quellon
