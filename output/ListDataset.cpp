/*
 * Feeds a report with the rows of a list, in the order of a key snapshot taken at construction.
 * The constructor records the query, keys, masking, column titles and connection details. open()
 * chooses the keys of a pass (all of them, or only the current one) and opens a connection of its
 * own on the calling thread. next() pulls rows through readChunk() in batches of ChunkSize keys,
 * and value() reads from the current chunk. Every failure goes through fail(), which stores a
 * user-facing message and ends the pass, so next() keeps returning false until open() clears the
 * error.
 */
#include "ListDataset.h"

#include "Database.h"
#include "GridModel.h"

#include <QSqlError>
#include <QSqlRecord>

namespace Quellon {

namespace {

// The columns a statement returns, from a run that selects no row.
QStringList columnsOf(Database &db, const SqlFragment &statement)
{
    // Gives an empty list when there is no connection or the statement fails. The names come from
    // the result's record, so no row has to be fetched.
    QStringList names;
    if (!db.isConnected())
        return names;
    QSqlQuery q(db.database());
    q.setForwardOnly(true);
    if (!db.tryQuery(statement, q))
        return names;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

QString readFailure() { return QStringLiteral("读取报表数据失败。"); }

} // namespace

ListDataset::ListDataset(const QString &name, Database &db, const GridModel &model, qint64 currentKey)
    : ListDataset(name, db, model.query(), model.keys(), model.columns(), model.masking(), currentKey)
{
}

ListDataset::ListDataset(const QString &name, Database &db, const GridQuery &query, const QVector<qint64> &keys,
                         const GridColumns &columns, const ColumnMasking &masking, qint64 currentKey)
    : m_name(name), m_query(query), m_keys(keys), m_currentKey(currentKey), m_masking(masking)
{
    // rowsSql with no keys is the statement that selects no row. An empty query leaves m_fields
    // empty, and then every row read has no columns.
    if (!query.isEmpty())
        m_fields = columnsOf(db, query.rowsSql({}));
    for (const GridColumn &column : columns) {
        if (!column.caption.isEmpty())
            m_titles.insert(column.field.section(QLatin1Char('.'), -1).toLower(), column.caption);
    }
    // The connection's name and setup are kept so that open() can make its own connection later,
    // possibly on another thread. Without a connection m_source stays empty, and open() fails on
    // any pass that has keys.
    if (db.isConnected()) {
        m_source = db.database().connectionName();
        m_setup = db.dialect().connectionSetup();
    }
}

ListDataset::~ListDataset() = default;

QString ListDataset::title(const QString &field) const
{
    return m_titles.value(field.toLower(), field);
}

bool ListDataset::fail(const QString &detail)
{
    qWarning().noquote() << "report rows of" << m_name << ':' << detail;
    m_error = readFailure();
    m_chunk.clear();
    // With the chunk cleared and the position at the end of the pass, value() returns an invalid
    // QVariant until open() runs again.
    m_position = int(m_passKeys.size());
    return false;
}

bool ListDataset::open(Rows rows, const ReportDataset *)
{
    m_error.clear();
    m_chunk.clear();
    m_position = -1;
    m_nextKey = 0;
    // Rows::Current yields the current key alone, or no key when it is not in the snapshot (for
    // example -1 for no current row). That pass is empty and still succeeds.
    if (rows == Rows::Current)
        m_passKeys = m_keys.contains(m_currentKey) ? QVector<qint64>{m_currentKey} : QVector<qint64>{};
    else
        m_passKeys = m_keys;
    // An empty pass needs no connection and is not an error.
    if (m_passKeys.isEmpty())
        return true;
    if (m_source.isEmpty())
        return fail(QStringLiteral("no database"));
    // A connection serves only the thread that opened it.
    if (m_connection.isOpen() && m_connectionThread != QThread::currentThread())
        m_connection.close();
    QString error;
    if (!m_connection.open(m_source, m_setup, {}, {}, &error))
        return fail(error);
    // The thread is recorded so that a later open() from another thread closes this connection
    // first.
    m_connectionThread = QThread::currentThread();
    return true;
}

bool ListDataset::readChunk(int first)
{
    m_chunk.clear();
    // A chunk covers keys [first, last). With 650 keys and ChunkSize 300, the reads cover 0–300,
    // 300–600 and 600–650.
    const int last = qMin(first + ChunkSize, int(m_passKeys.size()));
    const QList<qint64> keys(m_passKeys.cbegin() + first, m_passKeys.cbegin() + last);
    const SqlFragment statement = m_query.rowsSql(keys);
    QSqlQuery q(m_connection.database());
    q.setForwardOnly(true);
    if (!Database::execBound(q, statement))
        return fail(q.lastError().text());

    const QSqlRecord record = q.record();
    // The key column is matched by the last dot-separated part of the key field, the way the
    // result names its columns.
    const int keyColumn = record.indexOf(m_query.keyField().section(QLatin1Char('.'), -1));
    if (keyColumn < 0)
        return fail(QStringLiteral("the rows have no column %1").arg(m_query.keyField()));
    // Each report field is mapped to its result column once per chunk, with -1 for a field the
    // result lacks, which then reads as null. A masked field also looks up the column of the
    // salesperson passed to m_masking.shown().
    QVector<int> columnOf(m_fields.size());
    QVector<bool> masked(m_fields.size(), false);
    QVector<int> salespersonOf(m_fields.size(), -1);
    for (int c = 0; c < m_fields.size(); ++c) {
        columnOf[c] = record.indexOf(m_fields.at(c));
        masked[c] = m_masking.enabled && m_masking.masksField(m_fields.at(c));
        if (masked[c])
            salespersonOf[c] = record.indexOf(m_masking.salespersonFieldOf(m_fields.at(c)));
    }

    // The keys' places, filled from the end so a key listed twice takes its
    // first place's row.
    QHash<qint64, int> position;
    for (int i = int(keys.size()) - 1; i >= 0; --i)
        position.insert(keys.at(i), i);
    QVector<QVector<QVariant>> rows(keys.size());
    QVector<bool> found(keys.size(), false);
    while (q.next()) {
        const auto at = position.constFind(q.value(keyColumn).toLongLong());
        // Rows whose key is not in this chunk are skipped, and so are later rows for a key already
        // filled.
        if (at == position.constEnd() || found.at(*at))
            continue;
        QVector<QVariant> row(m_fields.size());
        for (int c = 0; c < m_fields.size(); ++c) {
            const QVariant stored = columnOf.at(c) >= 0 ? q.value(columnOf.at(c)) : QVariant();
            const int salesperson = salespersonOf.at(c);
            row[c] = masked.at(c) ? m_masking.shown(salesperson >= 0 ? q.value(salesperson) : QVariant(), stored) : stored;
        }
        rows[*at] = std::move(row);
        found[*at] = true;
    }
    // An error that stops the row loop partway fails the whole chunk rather than printing part of
    // it.
    if (q.lastError().isValid())
        return fail(q.lastError().text());
    // Rows deleted since the list was read are left out of the printout.
    for (int i = 0; i < keys.size(); ++i) {
        // A key listed twice appears twice in the chunk; the later copy is taken from its first
        // place's row. For keys {7, 9, 7} with both rows found, the chunk is the rows of 7, 9, 7.
        if (found.at(i))
            m_chunk << rows.at(i);
        else if (found.at(position.value(keys.at(i))))
            m_chunk << rows.at(position.value(keys.at(i)));
    }
    // The pass moves on only after a chunk has been read without error.
    m_nextKey = last;
    return true;
}

bool ListDataset::next()
{
    if (!m_error.isEmpty())
        return false;
    ++m_position;
    // This is a loop rather than a single check because a chunk whose keys were all deleted comes
    // back empty. Reading then goes on to the next chunk instead of ending the pass.
    while (m_position >= m_chunk.size()) {
        if (m_nextKey >= m_passKeys.size()) {
            // The position is parked at the chunk's end so that value() returns null after the
            // last row.
            m_position = int(m_chunk.size());
            return false;
        }
        if (!readChunk(m_nextKey))
            return false;
        m_position = 0;
    }
    return true;
}

QVariant ListDataset::value(int column) const
{
    if (m_position < 0 || m_position >= m_chunk.size())
        return {};
    return m_chunk.at(m_position).value(column);
}

} // namespace Quellon
