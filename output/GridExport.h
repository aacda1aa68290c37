#pragma once

#include "GridColumn.h"

#include <QString>

#include <functional>

namespace Quellon {

class ReportDataset;

// A grid's contents written to a workbook of one sheet: the titles in row 1
// and the rows from row 2, each column at its place in the grid (a hidden
// column leaves its sheet column empty), the rows in the grid's order.
// Numbers and dates of a column with a display format keep that format as
// the cell's; other columns are written as text, so codes like 000123 keep
// their zeros. The unset date (1900-08-14) leaves its cell empty.
namespace GridExport {

// Rows written and rows in all; false stops the export.
using Progress = std::function<bool(qint64 done, qint64 total)>;

enum class Outcome { Written, Cancelled, Failed };

// The sheet title as a sheet may be named: / \ ? * [ ] : become "_", at
// most 31 characters, never empty, not starting or ending with a quote.
QString sheetName(const QString &title);

// Our display format in the spreadsheet's notation ("nn" minutes become
// "mm", literals quoted); "@" (text) for an empty format.
QString numberFormat(const QString &displayFormat);

// Writes columns (in the grid's order, hidden ones included) over the rows
// of rows, which is opened and read here, on the calling thread; rows may be
// null for a list that was never opened (the titles alone are written).
// total is what the progress counts to. The file is replaced only by a
// complete workbook; on Failed, error says why in Chinese.
Outcome write(const QString &path, const QString &sheetTitle, const GridColumns &columns, ReportDataset *rows,
              qint64 total, const Progress &progress, QString *error);

} // namespace GridExport
} // namespace Quellon
