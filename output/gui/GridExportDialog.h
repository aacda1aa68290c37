#pragma once

#include "GridColumn.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

namespace Quellon {

class Database;
class DataGrid;
class ReportDataset;

// The "导出" commands: a grid written to a workbook the user names, then
// opened with the desktop's spreadsheet program if he wishes.
//
// The rows are those the grid lists when the command runs, in its order, with
// its masking, read on a thread of their own while a progress window (with
// "取消") shows; the columns are the grid's, as arranged on the screen. A
// grid whose list was never opened exports its titles alone.
// True when a file was written.
bool exportGrid(QWidget *parent, Database &db, const DataGrid &grid, const QString &sheetTitle);

// The same for rows that are not a database list (total is their number,
// for the progress); rows are read on the worker thread and then let go.
bool exportRows(QWidget *parent, const GridColumns &columns, std::unique_ptr<ReportDataset> rows, qint64 total,
                const QString &sheetTitle);

// The file name offered: the sheet title made fit for a file name, the
// date, ".xlsx", in the user's documents folder.
QString suggestedExportFile(const QString &sheetTitle);

// What opens a written file; the desktop's handler unless tests put another
// in place. Returns the previous one; an empty opener restores the desktop's.
using DocumentOpener = std::function<bool(const QUrl &file)>;
DocumentOpener setDocumentOpener(DocumentOpener opener);

} // namespace Quellon
