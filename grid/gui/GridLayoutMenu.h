#pragma once

#include "ColumnChooserDialog.h"
#include "GridColumn.h"

#include <QString>

#include <functional>

class QTableView;

namespace Quellon {

class DataGrid;
class Database;

// The pop-up entries a dialog's table offers for its columns: "显示字段选择"
// and "保存当前网格", which asks first and then stores the columns as shown
// under the table's layout name.
namespace GridLayoutMenu {

// shownColumns: the columns in screen order with their present widths and
// visibility, as the layout store keeps them.
// The entries' captions, where a window names them its own way.
struct Captions
{
    QString chooseColumns = QStringLiteral("显示字段选择");
    QString saveLayout = QStringLiteral("保存当前网格");
};

void add(QTableView &view, Database &db, const QString &layout, std::function<GridColumns()> shownColumns,
         ColumnChooserDialog::SetVisible setVisible, const Captions &captions = {});
void add(DataGrid &grid, Database &db, const QString &layout, const Captions &captions = {});

// "保存当前网格" of any grid: asks, then stores the columns under the layout
// name. True when they were stored.
bool saveAfterQuestion(Database &db, const QString &layout, const GridColumns &columns);

} // namespace GridLayoutMenu
} // namespace Quellon
