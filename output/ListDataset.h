#pragma once

#include "ColumnMasking.h"
#include "GridColumn.h"
#include "GridQuery.h"
#include "ReportDataset.h"
#include "WorkerConnection.h"

#include <QHash>
#include <QSqlQuery>
#include <QThread>
#include <QVector>


namespace Quellon {

class Database;
class GridModel;

// A printout's view of a list the user sees: the same statement, filters,
// data scope and sort, over the keys the list held when the report started
// (later reads of the list do not move the printout). Rows are read a chunk
// at a time on a connection of the dataset's own, made on the thread that
// lays the report out, and a masked operator's printout hides what his grid
// hides.
class ListDataset : public ReportDataset
{
public:
    static constexpr int ChunkSize = 300;

    // Takes the snapshot now, on the user-interface thread: the keys in
    // order, the columns' titles and the masking of the model.
    ListDataset(const QString &name, Database &db, const GridModel &model, qint64 currentKey);
    ListDataset(const QString &name, Database &db, const GridQuery &query, const QVector<qint64> &keys,
                const GridColumns &columns, const ColumnMasking &masking, qint64 currentKey);
    ~ListDataset() override;

    QString name() const override { return m_name; }
    QStringList fields() const override { return m_fields; }
    QString title(const QString &field) const override;

    bool open(Rows rows, const ReportDataset *master) override;
    bool next() override;
    QVariant value(int column) const override;
    using ReportDataset::value;
    QString errorText() const override { return m_error; }

    int rowCount() const { return int(m_keys.size()); }

private:
    bool readChunk(int first);
    bool fail(const QString &detail);

    QString m_name;
    GridQuery m_query;
    QVector<qint64> m_keys;
    qint64 m_currentKey = -1;
    ColumnMasking m_masking;
    QStringList m_fields;
    QHash<QString, QString> m_titles; // by field, lower case
    QString m_source;
    QStringList m_setup;

    WorkerConnection m_connection{QStringLiteral("report-list-")};
    QThread *m_connectionThread = nullptr;
    QVector<qint64> m_passKeys;
    int m_position = -1;
    int m_nextKey = 0; // the first key of the pass not read yet
    QVector<QVector<QVariant>> m_chunk; // the rows last read, masked
    QString m_error;
};

// Rows kept in memory, for a printout of a grid that is not a database
// list (the code lists).
class TableDataset : public ReportDataset
{
public:
    TableDataset(const QString &name, const QStringList &fields, const QStringList &titles,
                 const QList<QVariantList> &rows)
        : m_name(name), m_fields(fields), m_titles(titles), m_rows(rows)
    {
    }

    QString name() const override { return m_name; }
    QStringList fields() const override { return m_fields; }
    QString title(const QString &field) const override
    {
        const int column = indexOf(field);
        return column >= 0 && column < m_titles.size() && !m_titles.at(column).isEmpty() ? m_titles.at(column) : field;
    }
    bool open(Rows, const ReportDataset *) override
    {
        m_position = -1;
        return true;
    }
    bool next() override { return ++m_position < m_rows.size(); }
    using ReportDataset::value;
    QVariant value(int column) const override
    {
        return m_position >= 0 && m_position < m_rows.size() ? m_rows.at(m_position).value(column) : QVariant();
    }

private:
    QString m_name;
    QStringList m_fields;
    QStringList m_titles;
    QList<QVariantList> m_rows;
    int m_position = -1;
};

} // namespace Quellon
