#pragma once

#include "GridColumn.h"

#include <QString>

#include <functional>

namespace Quellon {

class ReportDataset;

// A grid's contents written to a workbook of one sheet: the titles in row 1
// and the rows from row 2, each column at its place in the grid (a hidden
// column leaves its sheet column empty), the rows in the grid's order.
// Numbers are numbers and dates dates, with the column's display format as
// the cell's: values stored as numbers or dates wherever they are, texts
// that read as a number in a column with a number format or of an area.
// Other texts stay text, so codes like 000123 keep their zeros. A cell the
// grid shows empty is empty: NULL, an empty text, the unset date
// (1900-08-14) and money never set (0).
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
