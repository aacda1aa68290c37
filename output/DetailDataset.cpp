/*
 * Reads the detail rows of one house or client for a report. The constructor learns the column
 * names by running the statement for link 0 on the main database, and keeps that connection's name
 * and setup. open picks the link: the master's link-number column when the master has one, else
 * the record current in the window. It then opens a worker connection on the calling thread,
 * prepares the statement only when its SQL text changes, and binds the values again. next walks
 * the forward-only result, and value maps each field to its result column, masking it by the row's
 * salesperson where the field is masked.
 */
#include "DetailDataset.h"

#include "Database.h"
#include "StoredNames.h"

#include <QSqlError>
#include <QSqlRecord>

namespace Quellon {

DetailDataset::DetailDataset(const QString &name, Database &db, Statement statement, qint64 currentLink,
                             const GridColumns &columns, const ColumnMasking &masking)
    : m_name(name), m_statement(statement), m_currentLink(currentLink), m_masking(masking)
{
    if (db.isConnected()) {
        // Link number 0 selects no row but names every column.
        QSqlQuery q(db.database());
        q.setForwardOnly(true);
        // If the probe query fails, m_fields stays empty and the dataset offers no fields.
        if (db.tryQuery(m_statement(0).listSql(), q)) {
            const QSqlRecord record = q.record();
            for (int i = 0; i < record.count(); ++i)
                m_fields << record.fieldName(i);
        }
        m_source = db.database().connectionName();
        m_setup = db.dialect().connectionSetup();
    }
    for (const GridColumn &column : columns) {
        // Titles are keyed by the last dotted part in lower case: "gj.F_GJdate" is stored under
        // "f_gjdate". title() lowercases its argument the same way and falls back to the field
        // name itself.
        if (!column.caption.isEmpty())
            m_titles.insert(column.field.section(QLatin1Char('.'), -1).toLower(), column.caption);
    }
}

DetailDataset::~DetailDataset()
{
    m_query.reset();
}

QString DetailDataset::title(const QString &field) const
{
    return m_titles.value(field.toLower(), field);
}

bool DetailDataset::fail(const QString &detail)
{
    qWarning().noquote() << "report rows of" << m_name << ':' << detail;
    m_error = QStringLiteral("读取报表数据失败。");
    m_onRow = false;
    return false;
}

bool DetailDataset::open(Rows, const ReportDataset *master)
{
    m_error.clear();
    m_onRow = false;
    qint64 link = m_currentLink;
    if (master && master->indexOf(Column::LinkNumber) >= 0)
        link = master->value(Column::LinkNumber).toLongLong();
    // Records from before link numbers were given out have no details.
    if (link < 1)
        return true;
    if (m_source.isEmpty())
        return fail(QStringLiteral("no database"));

    // A connection opened by another thread is closed, together with its prepared query, because a
    // Qt database connection may be used only from the thread that created it.
    if (m_connection.isOpen() && m_connectionThread != QThread::currentThread()) {
        m_query.reset();
        m_preparedSql.clear();
        m_connection.close();
    }
    QString error;
    if (!m_connection.open(m_source, m_setup, {}, {}, &error))
        return fail(error);
    m_connectionThread = QThread::currentThread();

    const SqlFragment statement = m_statement(link).listSql();
    // The same SQL text as last time reuses the prepared query: finish() releases the previous
    // result before the new values are bound.
    if (!m_query || statement.sql() != m_preparedSql) {
        m_query.emplace(m_connection.database());
        m_query->setForwardOnly(true);
        m_preparedSql.clear();
        if (!m_query->prepare(statement.sql()))
            return fail(m_query->lastError().text());
        m_preparedSql = statement.sql();
        ++m_prepares;
    } else {
        m_query->finish();
    }
    for (int i = 0; i < statement.values().size(); ++i)
        m_query->bindValue(i, statement.values().at(i));
    if (!m_query->exec())
        return fail(m_query->lastError().text());

    const QSqlRecord record = m_query->record();
    // The map is rebuilt on every open. A field missing from this result maps to -1, and value
    // then returns a null value for it.
    m_columnOf.resize(m_fields.size());
    m_masked.resize(m_fields.size());
    m_salespersonOf = QVector<int>(m_fields.size(), -1);
    for (int c = 0; c < m_fields.size(); ++c) {
        m_columnOf[c] = record.indexOf(m_fields.at(c));
        m_masked[c] = m_masking.enabled && m_masking.masksField(m_fields.at(c));
        if (m_masked[c])
            m_salespersonOf[c] = record.indexOf(m_masking.salespersonFieldOf(m_fields.at(c)));
    }
    m_onRow = true;
    return true;
}

bool DetailDataset::next()
{
    if (!m_onRow || !m_query)
        return false;
    if (m_query->next())
        return true;
    m_onRow = false;
    if (m_query->lastError().isValid())
        return fail(m_query->lastError().text());
    return false;
}

QVariant DetailDataset::value(int column) const
{
    if (!m_onRow || !m_query || !m_query->isValid() || column < 0 || column >= m_fields.size()
        || m_columnOf.at(column) < 0)
        return {};
    const QVariant stored = m_query->value(m_columnOf.at(column));
    if (!m_masked.at(column))
        return stored;
    const int salesperson = m_salespersonOf.at(column);
    // A masked field with no salesperson column in the result is passed to the masking with a null
    // salesperson.
    return m_masking.shown(salesperson >= 0 ? m_query->value(salesperson) : QVariant(), stored);
}

} // namespace Quellon
