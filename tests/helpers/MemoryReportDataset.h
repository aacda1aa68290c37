/*
 * Serves a named, fixed list of rows through the ReportDataset interface for report tests. open()
 * chooses which row indices a pass walks, next() steps through them, and value() reads a column of
 * the current row. After linkTo(), a full pass keeps only the rows whose link field equals the
 * master's value for the key field. Rows::Current instead yields the single row chosen by
 * setCurrent(). failAt() makes next() fail with an error text, and opened() counts how often the
 * dataset was opened.
 */
#pragma once

#include "ReportDataset.h"

#include <QList>
#include <QVariantMap>
#include <memory>

namespace QuellonTest {

// A report dataset over rows held in memory. A detail dataset keeps the rows
// whose link field equals its master's key field.
class MemoryReportDataset : public Quellon::ReportDataset
{
public:
    MemoryReportDataset(const QString &name, const QStringList &fields, const QList<QVariantList> &rows)
        : m_name(name)
        , m_fields(fields)
        , m_rows(rows)
    {
    }

    // Columns follow the order of fields; a field missing from a map becomes an invalid QVariant.
    static std::shared_ptr<MemoryReportDataset> fromMaps(const QString &name, const QStringList &fields,
                                                         const QList<QVariantMap> &maps)
    {
        QList<QVariantList> rows;
        for (const QVariantMap &m : maps) {
            QVariantList row;
            for (const QString &f : fields)
                row << m.value(f);
            rows << row;
        }
        return std::make_shared<MemoryReportDataset>(name, fields, rows);
    }

    void linkTo(const QString &linkField, const QString &masterKey)
    {
        m_link = linkField;
        m_masterKey = masterKey;
    }
    void setCurrent(int row) { m_current = row; }
    // next() fails with an error at this row of a pass.
    void failAt(int row) { m_failAt = row; }
    int opened() const { return m_opened; }

    QString name() const override { return m_name; }
    QStringList fields() const override { return m_fields; }
    // Clears the pass, the position and the error on every call, so the same dataset can be
    // reopened once per master row.
    bool open(Rows rows, const ReportDataset *master) override
    {
        ++m_opened;
        m_pass.clear();
        m_at = -1;
        m_error.clear();
        // An out-of-range current row gives an empty pass, yet open still reports success.
        if (rows == Rows::Current) {
            if (m_current >= 0 && m_current < m_rows.size())
                m_pass << m_current;
            return true;
        }
        const int link = m_link.isEmpty() ? -1 : indexOf(m_link);
        const QVariant key = master && link >= 0 ? master->value(m_masterKey) : QVariant();
        for (int i = 0; i < m_rows.size(); ++i) {
            // Without a link field or without a master, every row is kept.
            if (link < 0 || !master || m_rows.at(i).at(link) == key)
                m_pass << i;
        }
        return true;
    }
    bool next() override
    {
        // Checked before advancing, so failAt(0) fails the first next(); the position does not
        // move, so later calls keep failing.
        if (m_failAt >= 0 && m_at + 1 == m_failAt) {
            m_error = QStringLiteral("读取数据集“%1”时出错。").arg(m_name);
            return false;
        }
        // Pre-increment: the first call moves from -1 to row 0, and once past the end value()
        // returns an invalid QVariant.
        return ++m_at < m_pass.size();
    }
    QVariant value(int column) const override
    {
        if (m_at < 0 || m_at >= m_pass.size())
            return {};
        return m_rows.at(m_pass.at(m_at)).value(column);
    }
    QString errorText() const override { return m_error; }

private:
    QString m_name;
    QStringList m_fields;
    QList<QVariantList> m_rows;
    QString m_link;
    QString m_masterKey;
    // Indices into m_rows for the current pass, in stored order.
    QList<int> m_pass;
    int m_at = -1;
    int m_current = 0;
    int m_failAt = -1;
    int m_opened = 0;
    QString m_error;
};

} // namespace QuellonTest
