#pragma once

#include <QAbstractTableModel>

namespace Quellon {

class ImportPreview;
class SheetTable;

// A sheet as read, for the wizard's look at the source: its header row as
// column titles, the sheet's row numbers down the side.
class SheetTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SheetTableModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setSheet(const SheetTable *sheet);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const SheetTable *m_sheet = nullptr;
};

// The import preview, editable: a bad cell in red with the reason as its
// tip, a row whose code, telephone, address or source link the table holds
// already in yellow, with what it shares as its tip.
class ImportPreviewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ImportPreviewModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    // The preview is rebuilt outside; reset() tells the views.
    void setPreview(ImportPreview *preview);
    void reset();
    // Sets a column of several rows at once.
    void setColumnValue(const QList<int> &rows, int column, const QString &value);
    // The region tree read again, then the batch fix of a region: see
    // ImportPreview::setRegion. Returns how many rows took the path.
    int setRegion(const QList<int> &rows, const QString &path, const QStringList &tree);
    void removeRows(const QList<int> &rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // The count of bad rows may have changed.
    void checked();

private:
    ImportPreview *m_preview = nullptr;
};

} // namespace Quellon
