#pragma once

#include "SummaryStatistics.h"

#include <QAbstractTableModel>

namespace Quellon {

// The " 列表式 " list of a result: a row for every group, then "合计" with
// the sum of the counts. Sorting by a title orders the groups alone; the
// total stays below them, never among them.
class SummaryTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { NameColumn, CountColumn };

    explicit SummaryTableModel(QObject *parent = nullptr);

    // The groups in the result's order (or the sort asked for last); no
    // total for a result without groups.
    void setResult(const SummaryResult &result);
    int groupCount() const { return int(m_groups.size()); }
    bool isTotalRow(int row) const { return !m_groups.isEmpty() && row == m_groups.size(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // column -1: the result's own order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void arrange();

    SummaryResult m_result;
    QList<SummaryGroup> m_groups;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace Quellon
