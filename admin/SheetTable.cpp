/*
 * Keeps one sheet in memory for the import: `load()` drives the reader's `readSheet()` with a
 * callback that counts cells and characters against the limits, hands the first row to
 * `setHeaderRow()` and every later one to `addRow()`, and offers progress every 256 rows. Each row
 * is stored as one text joined by the separator, with its sheet row number alongside. `cell()` and
 * `cells()` cut that text apart again. Cell problems are stored in row and column order, so
 * `cellProblem()` can find one by binary search.
 */
#include "SheetTable.h"

#include "SheetReader.h"

#include <algorithm>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace Quellon {

namespace {
// The unit separator: no text a user types holds it.
constexpr QChar Separator(0x1f);
// A sheet given up on leaves a heap of small freed blocks that the C library
// keeps for the process; handed back, the memory shows free again at once.
void releaseFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
} // namespace

// Leaves `m_errorMessage` alone, so `load()` can drop the rows after a failure and still report
// why.
void SheetTable::clear()
{
    // Assigned afresh rather than cleared, so that their room goes too.
    m_headers = {};
    m_rows = {};
    m_numbers = {};
    m_problems = {};
}

void SheetTable::setHeaderRow(const QStringList &cells)
{
    m_headers.clear();
    for (int c = 0; c < cells.size(); ++c) {
        // `simplified()` trims and collapses spaces, and `column()` does the same, so a header "
        // Name " is found as "Name".
        QString name = cells.at(c).simplified();
        // For example, a second "Name" in the third column becomes "Name（C）".
        if (name.isEmpty())
            name = sheetColumnLetters(c);
        else if (m_headers.contains(name))
            name += QStringLiteral("（%1）").arg(sheetColumnLetters(c));
        m_headers << name;
    }
}

void SheetTable::addRow(int number, const QStringList &cells, const QList<SheetCellProblem> &problems)
{
    // The row index is taken before the row is appended, so it is this row's. Rows arrive in
    // order, which keeps `m_problems` sorted by row for `cellProblem()`.
    for (const SheetCellProblem &problem : problems)
        m_problems.append({int(m_rows.size()), problem.column, problem.problem});
    QString joined;
    // One character per cell covers the separators, so `joined` grows without reallocating.
    qsizetype length = cells.size();
    for (const QString &cell : cells)
        length += cell.size();
    joined.reserve(length);
    for (int c = 0; c < cells.size(); ++c) {
        if (c > 0)
            joined += Separator;
        QString cell = cells.at(c);
        // A separator inside a cell would split it into two cells and shift every later column.
        cell.replace(Separator, QLatin1Char(' '));
        joined += cell;
    }
    // Cells beyond the header row have no name to be mapped by; the header
    // row grows to name them by their letters.
    while (m_headers.size() < cells.size())
        m_headers << sheetColumnLetters(m_headers.size());
    m_rows.append(joined);
    m_numbers.append(number);
}

bool SheetTable::load(SheetReader &reader, const QString &sheet, const std::function<bool(double)> &progress)
{
    clear();
    m_errorMessage.clear();
    bool header = true;
    int sinceReport = 0;
    qsizetype cells = 0;
    qsizetype characters = 0;
    const bool read = reader.readSheet(sheet, [&](const SheetRow &row) {
        cells += row.cells.size();
        for (const QString &cell : row.cells)
            characters += cell.size();
        for (const SheetCellProblem &problem : row.problems)
            characters += problem.problem.size();
        // The header row counts toward the limits as well, and the check runs before the row is
        // stored.
        if (cells > MaxCells || characters > MaxCharacters) {
            m_errorMessage = QStringLiteral("工作表“%1”太大，超出了导入一次能读入的上限（%2 万个单元格或 %3 万个字符）。"
                                            "请把表格分成几个较小的文件后分别导入。")
                                 .arg(sheet)
                                 .arg(MaxCells / 10000)
                                 .arg(MaxCharacters / 10000);
            return false;
        }
        if (header) {
            setHeaderRow(row.cells);
            header = false;
        } else {
            addRow(row.number, row.cells, row.problems);
        }
        // `progress()` returning false becomes the handler's false, which stops the reader.
        if (progress && ++sinceReport >= 256) {
            sinceReport = 0;
            return progress(row.progress);
        }
        return true;
    });
    if (!read) {
        // Our own size message comes first; otherwise the reader's message is used.
        if (m_errorMessage.isEmpty())
            m_errorMessage = reader.errorMessage();
        clear();
        releaseFreedMemory();
    }
    // Drops the spare capacity that the lists kept while growing.
    m_rows.squeeze();
    m_numbers.squeeze();
    m_problems.squeeze();
    return read;
}

void SheetTable::setRows(const QList<QStringList> &rows)
{
    clear();
    for (int r = 0; r < rows.size(); ++r) {
        // Data row r gets sheet number r + 1; for example, `rows.at(1)` is sheet row 2.
        if (r == 0)
            setHeaderRow(rows.at(0));
        else
            addRow(r + 1, rows.at(r));
    }
}

int SheetTable::column(const QString &header) const
{
    const QString wanted = header.simplified();
    return wanted.isEmpty() ? -1 : int(m_headers.indexOf(wanted));
}

QStringView SheetTable::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0)
        return {};
    const QString &joined = m_rows.at(row);
    qsizetype start = 0;
    // Walks past one separator per column. In "a␟b␟c", column 2 starts at index 4, and the end
    // falls back to the size, 5, giving "c". A column past the row's last cell gives an empty
    // view.
    for (int c = 0; c < column; ++c) {
        start = joined.indexOf(Separator, start);
        if (start < 0)
            return {};
        ++start;
    }
    qsizetype end = joined.indexOf(Separator, start);
    if (end < 0)
        end = joined.size();
    // The view points into `m_rows`, so it lives only as long as the table is left unchanged.
    return QStringView(joined).mid(start, end - start);
}

QString SheetTable::cellProblem(int row, int column) const
{
    if (m_problems.isEmpty())
        return {};
    // Finds the first problem at or after (row, column); it is a match only when both agree.
    const auto at = std::lower_bound(m_problems.cbegin(), m_problems.cend(), std::pair(row, column),
                                     [](const Problem &p, const std::pair<int, int> &cell) {
                                         return std::pair(p.row, p.column) < cell;
                                     });
    return at != m_problems.cend() && at->row == row && at->column == column ? at->problem : QString();
}

QStringList SheetTable::cells(int row) const
{
    QStringList out;
    if (row < 0 || row >= m_rows.size())
        return out;
    for (QStringView cell : QStringView(m_rows.at(row)).split(Separator))
        out << cell.toString();
    return out;
}

} // namespace Quellon
