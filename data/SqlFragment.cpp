/*
 * Builds SQL text with "?" placeholders together with the list of values bound to them, keeping
 * the values in the same order as their marks. Static builders make insert, update, equality and
 * in-list pieces. The logical operators join two conditions, each in parentheses, and drop an
 * empty side. The += operator and where() put pieces together into one statement.
 */
#include "SqlFragment.h"

namespace Quellon {

SqlFragment SqlFragment::insert(const QString &table, const QStringList &columns, const QVariantList &values)
{
    // Columns and values pair one to one; for example columns {a, b} with values {1, 2} give
    // "insert into t (a, b) values (?, ?)".
    Q_ASSERT(columns.size() == values.size());
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return SqlFragment(QStringLiteral("insert into %1 (%2) values (%3)")
                           .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                       values);
}

SqlFragment SqlFragment::update(const QString &table, const QStringList &columns, const QVariantList &values,
                                const QString &keyColumn, const QVariant &key)
{
    Q_ASSERT(columns.size() == values.size());
    QStringList assignments;
    for (const QString &c : columns)
        assignments << c + QStringLiteral(" = ?");
    // The key is bound last because its "?" in the where clause follows every assignment's "?".
    QVariantList bound = values;
    bound << key;
    return SqlFragment(QStringLiteral("update %1 set %2 where %3 = ?")
                           .arg(table, assignments.join(QStringLiteral(", ")), keyColumn),
                       bound);
}

SqlFragment SqlFragment::equals(const QString &column, const QVariant &value)
{
    return SqlFragment(column + QStringLiteral(" = ?"), {value});
}

SqlFragment SqlFragment::in(const QString &column, const QVariantList &values)
{
    // An empty list gives the condition no row meets, rather than an "in ()" with no marks.
    if (values.isEmpty())
        return never();
    QString marks;
    marks.reserve(values.size() * 2);
    // Three values give "?,?,?".
    for (int i = 0; i < values.size(); ++i)
        marks += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    return SqlFragment(column + QStringLiteral(" in (") + marks + QLatin1Char(')'), values);
}

SqlFragment SqlFragment::in(const QString &column, const QStringList &values)
{
    QVariantList list;
    list.reserve(values.size());
    for (const QString &v : values)
        list << v;
    return in(column, list);
}

SqlFragment SqlFragment::operator&&(const SqlFragment &other) const
{
    if (other.isEmpty())
        return *this;
    if (isEmpty())
        return other;
    // This side's values come before the other side's, matching the order of their marks in the
    // text.
    return SqlFragment(QLatin1Char('(') + m_sql + QStringLiteral(") and (") + other.m_sql + QLatin1Char(')'),
                       m_values + other.m_values);
}

SqlFragment SqlFragment::operator||(const SqlFragment &other) const
{
    if (other.isEmpty())
        return *this;
    if (isEmpty())
        return other;
    return SqlFragment(QLatin1Char('(') + m_sql + QStringLiteral(") or (") + other.m_sql + QLatin1Char(')'),
                       m_values + other.m_values);
}

SqlFragment &SqlFragment::operator+=(const SqlFragment &other)
{
    // Nothing is put between the two texts, so any needed space must already be in one of them.
    m_sql += other.m_sql;
    m_values += other.m_values;
    return *this;
}

SqlFragment SqlFragment::where(const SqlFragment &condition)
{
    // With no condition the result is empty, so adding it to a statement leaves the statement
    // unfiltered.
    if (condition.isEmpty())
        return {};
    return SqlFragment(QStringLiteral(" where (") + condition.m_sql + QLatin1Char(')'), condition.m_values);
}

} // namespace Quellon
