/*
 * Shows a summary result as two columns of groups followed by a bold total row, sortable by label
 * or by count. setResult swaps in a result and reapplies the current sort; sort changes the sort
 * and rearranges in place. m_groups is the arranged copy the view reads, while m_result keeps
 * read's order and the total.
 */
#include "SummaryTableModel.h"

#include "SummaryPrintout.h"

#include <QFont>

#include <algorithm>

namespace Quellon {

SummaryTableModel::SummaryTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void SummaryTableModel::setResult(const SummaryResult &result)
{
    beginResetModel();
    m_result = result;
    arrange();
    endResetModel();
}

void SummaryTableModel::arrange()
{
    m_groups = m_result.groups;
    // A column of -1 keeps read's order: nulls first, then labels ascending.
    if (m_sortColumn < 0)
        return;
    const bool byCount = m_sortColumn == CountColumn;
    // Equal counts keep their labels' order, whichever way the counts go.
    std::stable_sort(m_groups.begin(), m_groups.end(), [&](const SummaryGroup &a, const SummaryGroup &b) {
        // Ties in count return false, so stable_sort keeps label order: two groups of 5 stay "A",
        // "B" either way.
        if (byCount && a.count != b.count)
            return m_sortOrder == Qt::AscendingOrder ? a.count < b.count : a.count > b.count;
        if (byCount)
            return false;
        // Ascending puts null groups first, descending puts them last.
        if (a.isNull != b.isNull)
            return (m_sortOrder == Qt::AscendingOrder) == a.isNull;
        return m_sortOrder == Qt::AscendingOrder ? a.label < b.label : b.label < a.label;
    });
}

int SummaryTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || m_groups.isEmpty())
        return 0;
    // One row more than the groups, for the total; without groups there is no total row either.
    return int(m_groups.size()) + 1;
}

int SummaryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant SummaryTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const bool total = isTotalRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == NameColumn)
            return total ? SummaryPrintout::TotalText : m_groups.at(index.row()).label;
        // The total row's count is m_result.total, summed in read.
        return total ? m_result.total : m_groups.at(index.row()).count;
    case Qt::TextAlignmentRole:
        if (index.column() == CountColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::FontRole:
        if (total) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

QVariant SummaryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == NameColumn ? QStringLiteral("行业类别") : QStringLiteral("数量");
}

void SummaryTableModel::sort(int column, Qt::SortOrder order)
{
    // Any other column returns to read's order.
    m_sortColumn = column == NameColumn || column == CountColumn ? column : -1;
    m_sortOrder = order;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    arrange();
    // Rows are told apart by nothing but their place: the selection goes.
    const QModelIndexList kept = persistentIndexList();
    // Every persistent index is mapped to an invalid one, which clears the selection and the
    // current row.
    changePersistentIndexList(kept, QModelIndexList(kept.size()));
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace Quellon

#include "moc_SummaryTableModel.cpp"
