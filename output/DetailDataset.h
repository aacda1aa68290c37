#pragma once

#include "ColumnMasking.h"
#include "GridColumn.h"
#include "GridQuery.h"
#include "ReportDataset.h"
#include "WorkerConnection.h"

#include <QHash>
#include <QSqlQuery>
#include <QThread>

#include <optional>

namespace Quellon {

class Database;

// The details of one house or client in a printout (follow-ups, deals,
// matches, pictures): the statement its detail grid runs, prepared once and
// bound again for each master row. Nested in a band of houses or clients it
// follows that band's row; on its own it takes the record current in the
// window.
class DetailDataset : public ReportDataset
{
public:
    // The grid's statement for a record's link number (see DetailQueries).
    using Statement = GridQuery (*)(qint64 linkNumber);

    // currentLink is the link number (F_mainID) of the record current in
    // the window.
    DetailDataset(const QString &name, Database &db, Statement statement, qint64 currentLink,
                  const GridColumns &columns = {}, const ColumnMasking &masking = {});
    ~DetailDataset() override;

    QString name() const override { return m_name; }
    QStringList fields() const override { return m_fields; }
    QString title(const QString &field) const override;

    bool open(Rows rows, const ReportDataset *master) override;
    bool next() override;
    QVariant value(int column) const override;
    using ReportDataset::value;
    QString errorText() const override { return m_error; }

    // For tests: how often the statement was prepared.
    int prepareCount() const { return m_prepares; }

private:
    bool fail(const QString &detail);

    QString m_name;
    Statement m_statement;
    qint64 m_currentLink;
    ColumnMasking m_masking;
    QStringList m_fields;
    QHash<QString, QString> m_titles; // by field, lower case
    QString m_source;
    QStringList m_setup;

    WorkerConnection m_connection{QStringLiteral("report-detail-")};
    QThread *m_connectionThread = nullptr;
    // Declared after the connection: it goes first.
    std::optional<QSqlQuery> m_query;
    QString m_preparedSql;
    QVector<int> m_columnOf;
    QVector<bool> m_masked;
    QVector<int> m_salespersonOf; // by field: the column whose salesperson masks it
    bool m_onRow = false;
    int m_prepares = 0;
    QString m_error;
};

} // namespace Quellon
