#pragma once

#include <QDialog>

#include <functional>

class QListWidget;
class QTableView;

namespace Quellon {

class DataGrid;

// The field chooser: a table's columns as a check list, in the order shown,
// ticked when shown.
class ColumnChooserDialog : public QDialog
{
    Q_OBJECT
public:
    // Shows or hides one column, by its logical index.
    using SetVisible = std::function<void(int column, bool visible)>;

    explicit ColumnChooserDialog(DataGrid &grid, QWidget *parent = nullptr);
    // For a table that is not a data grid; its titles come from its model.
    ColumnChooserDialog(QTableView &view, SetVisible setVisible, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }

    // Shows the chooser for a grid; on OK shows and hides its columns.
    static void chooseFields(DataGrid &grid, QWidget *parent = nullptr);
    static void chooseFields(QTableView &view, SetVisible setVisible, QWidget *parent = nullptr);

private:
    void apply();

    SetVisible m_setVisible;
    QListWidget *m_list;
};

} // namespace Quellon
