#pragma once

#include "EntryDateRange.h"
#include "QueryField.h"
#include "SqlDialect.h"
#include "SqlFragment.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace Quellon {

// What a query window asks for and the condition it makes of it: every
// filled field, AND-ed with the entry-date range. The house and client
// queries differ only in their values and in the table tying each field to
// its value; the data scope and the recycle state are the list page's.
template<typename V>
class FieldQuery
{
public:
    using Values = V;
    using Member = QString V::*;
    using Table = QList<std::pair<QueryField, Member>>;

    Values &values() { return m_values; }
    const Values &values() const { return m_values; }
    void setValues(const Values &values) { m_values = values; }
    const SqlDialect &dialect() const { return m_dialect; }
    void setDialect(const SqlDialect &dialect) { m_dialect = dialect; }

    // The texts of the fields in the window's order.
    QStringList texts() const
    {
        QStringList list;
        for (const auto &[field, member] : *m_table)
            list << m_values.*member;
        return list;
    }
    void setTexts(const QStringList &texts)
    {
        for (int i = 0; i < m_table->size(); ++i)
            m_values.*(m_table->at(i).second) = i < texts.size() ? texts.at(i) : QString();
    }

    // Whether any field or the date range asks for something.
    bool isFilled() const { return QueryField::anyFilled(texts()) || m_values.entered.isFilled(); }
    // The AND of every filled field's condition; empty when nothing is.
    SqlFragment condition() const
    {
        return QueryField::allOf(fieldsOf(*m_table), texts(), m_dialect) && m_values.entered.condition(entryDateColumn());
    }

    static QString entryDateColumn() { return QStringLiteral("F_editDate"); }

protected:
    FieldQuery(const Table &table, const SqlDialect &dialect) : m_table(&table), m_dialect(dialect) {}

    static QList<QueryField> fieldsOf(const Table &table)
    {
        QList<QueryField> list;
        for (const auto &entry : table)
            list << entry.first;
        return list;
    }

private:
    const Table *m_table;
    Values m_values;
    SqlDialect m_dialect;
};

} // namespace Quellon
