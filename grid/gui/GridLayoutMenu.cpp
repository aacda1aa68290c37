/*
 * Adds two pop-up entries to a table view: the column chooser and saving the columns as shown
 * after a yes/no question. The QTableView overload does the work; the DataGrid overload feeds it
 * the grid's columns() and setColumnVisible as callbacks. The actions are children of the view, so
 * they go with it, while the lambdas hold the view, the database and the grid by reference, so
 * these must outlive the view.
 */
#include "GridLayoutMenu.h"

#include "DataGrid.h"
#include "GridLayoutStore.h"
#include "Outcome.h"
#include "Messages.h"

#include <QAction>
#include <QTableView>

namespace Quellon::GridLayoutMenu {

void add(QTableView &view, Database &db, const QString &layout, std::function<GridColumns()> shownColumns,
         ColumnChooserDialog::SetVisible setVisible, const Captions &captions)
{
    // With ActionsContextMenu the right-click menu lists the view's actions in the order they are
    // added.
    view.setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *chooseColumns = new QAction(captions.chooseColumns, &view);
    chooseColumns->setObjectName(QStringLiteral("chooseColumnsAction"));
    auto *saveLayout = new QAction(captions.saveLayout, &view);
    saveLayout->setObjectName(QStringLiteral("saveLayoutAction"));
    view.addAction(chooseColumns);
    view.addAction(saveLayout);
    QObject::connect(chooseColumns, &QAction::triggered, &view, [&view, setVisible] {
        ColumnChooserDialog::chooseFields(view, setVisible, view.window());
    });
    // The layout name is copied into the lambda, and shownColumns is called only when the entry is
    // chosen, so the columns saved are those of that moment.
    QObject::connect(saveLayout, &QAction::triggered, &view,
                     [&db, layout, shownColumns] { saveAfterQuestion(db, layout, shownColumns()); });
}

bool saveAfterQuestion(Database &db, const QString &layout, const GridColumns &columns)
{
    // The store runs only when the question is answered yes; the result is true only when confirm
    // and tell both return true.
    return confirm(QStringLiteral("真的要保存当前网格设置吗？")) && tell(GridLayoutStore(db).save(layout, columns));
}

void add(DataGrid &grid, Database &db, const QString &layout, const Captions &captions)
{
    add(*grid.view(), db, layout, [&grid] { return grid.columns(); },
        [&grid](int column, bool visible) { grid.setColumnVisible(column, visible); }, captions);
}

} // namespace Quellon::GridLayoutMenu
