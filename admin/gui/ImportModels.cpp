/*
 * Adapts two data holders to Qt's table views: SheetTableModel shows a loaded sheet read-only, and
 * ImportPreviewModel shows the import preview and writes edits back into it. Both models keep only
 * a pointer to data owned elsewhere and reset themselves around each pointer change. With no
 * pointer set, they report zero rows and columns. Every change made through ImportPreviewModel
 * ends by emitting checked(), so a listener can recount bad and duplicate rows after a cell edit,
 * a batch fill, a region fix or a row removal.
 */
#include "ImportModels.h"

#include "ImportPreview.h"
#include "SheetTable.h"

#include <QColor>

namespace Quellon {

void SheetTableModel::setSheet(const SheetTable *sheet)
{
    // The reset has to bracket the pointer change, so views drop their cached rows before the old
    // sheet is let go.
    beginResetModel();
    m_sheet = sheet;
    endResetModel();
}

int SheetTableModel::rowCount(const QModelIndex &parent) const
{
    // The model is flat: any valid parent has no children, which keeps views from nesting rows.
    return parent.isValid() || !m_sheet ? 0 : m_sheet->rowCount();
}

int SheetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_sheet ? 0 : m_sheet->columnCount();
}

QVariant SheetTableModel::data(const QModelIndex &index, int role) const
{
    if (!m_sheet || !index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    // The tooltip repeats the cell text, so a value wider than its column can still be read in
    // full.
    return m_sheet->cell(index.row(), index.column()).toString();
}

QVariant SheetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_sheet || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return m_sheet->headers().value(section);
    // The side header shows the sheet's own row number rather than the model row, so it matches
    // the spreadsheet. Sections past the end give no number.
    return section < m_sheet->rowCount() ? m_sheet->sheetRowNumber(section) : QVariant();
}

void ImportPreviewModel::setPreview(ImportPreview *preview)
{
    beginResetModel();
    m_preview = preview;
    endResetModel();
}

// The preview has been rebuilt in place: the pointer is unchanged, but every row and column may
// differ.
void ImportPreviewModel::reset()
{
    beginResetModel();
    endResetModel();
    emit checked();
}

int ImportPreviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_preview ? 0 : m_preview->rowCount();
}

int ImportPreviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_preview ? 0 : m_preview->columnCount();
}

QVariant ImportPreviewModel::data(const QModelIndex &index, int role) const
{
    if (!m_preview || !index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_preview->value(index.row(), index.column());
    case Qt::ToolTipRole: {
        // A cell problem outranks the row's duplicate mark, both for the tip here and for the
        // colour below. For example, in a duplicate row with one bad cell, that cell shows red and
        // the others show yellow.
        const QString why = m_preview->problem(index.row(), index.column());
        if (!why.isEmpty())
            return QStringLiteral("%1：%2").arg(m_preview->columns().at(index.column()).caption, why);
        if (m_preview->isDuplicate(index.row()))
            return QStringLiteral("该行的%1已在系统中存在")
                .arg(m_preview->duplicateCaptions(index.row()).join(QStringLiteral("、")));
        return {};
    }
    case Qt::BackgroundRole:
        if (!m_preview->problem(index.row(), index.column()).isEmpty())
            return QColor(255, 190, 190);
        if (m_preview->isDuplicate(index.row()))
            return QColor(255, 244, 190);
        return {};
    default:
        return {};
    }
}

bool ImportPreviewModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_preview || !index.isValid() || role != Qt::EditRole)
        return false;
    // The value is stored as text, whatever type the view's editor handed over.
    m_preview->setValue(index.row(), index.column(), value.toString());
    // The duplicate mark may change the whole row's colour.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    emit checked();
    return true;
}

void ImportPreviewModel::setColumnValue(const QList<int> &rows, int column, const QString &value)
{
    if (!m_preview || rows.isEmpty())
        return;
    for (int row : rows)
        m_preview->setValue(row, column, value);
    // The rows may be scattered, so one signal covers the whole table.
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit checked();
}

int ImportPreviewModel::setRegion(const QList<int> &rows, const QString &path, const QStringList &tree)
{
    if (!m_preview)
        return 0;
    // The tree goes in before the path is set, so nodes added or renamed in the picker count for
    // every row.
    m_preview->updateRegionTree(tree);
    const int changed = int(m_preview->setRegion(rows, path).size());
    // Other rows' marks may have gone with the tree read again.
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit checked();
    return changed;
}

void ImportPreviewModel::removeRows(const QList<int> &rows)
{
    if (!m_preview || rows.isEmpty())
        return;
    // Removing rows shifts the indexes of all later rows, so the views are reset rather than told
    // about each row.
    beginResetModel();
    m_preview->removeRows(rows);
    endResetModel();
    emit checked();
}

Qt::ItemFlags ImportPreviewModel::flags(const QModelIndex &index) const
{
    // Every valid cell is editable, including duplicate and problem-free ones.
    return QAbstractTableModel::flags(index) | (index.isValid() ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_preview)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_preview->columns().value(section).caption;
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    // The number comes from the preview's sheetRowNumber, not from the model position, so after
    // rows are removed the two can differ.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return m_preview->sheetRowNumber(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace Quellon

#include "moc_ImportModels.cpp"
