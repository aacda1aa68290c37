#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace Quellon {

class SheetReader;
struct SheetCellProblem;

// One sheet of a workbook held in memory for the import: its header row and
// its other rows. Each row is kept as one text, its cells joined by a
// separator no cell holds, so 100,000 rows of thirty cells cost a few tens of
// megabytes rather than a string object a cell.
class SheetTable
{
public:
    // The most one sheet may hold here, checked as it is read: every cell up
    // to each row's last counts, empty or not, and the texts together.
    static constexpr qsizetype MaxCells = 10'000'000;
    static constexpr qsizetype MaxCharacters = 64 * 1024 * 1024;

    // Reads the sheet through the reader; progress (0 to 1) is offered to
    // the callback, which stops the reading by returning false. False when
    // the reading failed or was stopped, and nothing is held then.
    bool load(SheetReader &reader, const QString &sheet, const std::function<bool(double)> &progress = {});
    // Why the last load() failed, in Chinese; empty when the user stopped it.
    QString errorMessage() const { return m_errorMessage; }
    // For tests and other sources: the first row is the header row.
    void setRows(const QList<QStringList> &rows);
    void clear();

    // The header of every column the sheet uses, as the mapping offers them:
    // an empty header is named by its column letter ("C"), and a header
    // repeated is named with its column letter after it, so the first of
    // them keeps the plain name.
    QStringList headers() const { return m_headers; }
    // The column of a header; -1 when the sheet has none so named.
    int column(const QString &header) const;
    int columnCount() const { return m_headers.size(); }

    int rowCount() const { return m_rows.size(); }
    // The data row's number in the sheet (the header row is row 1 or later).
    int sheetRowNumber(int row) const { return m_numbers.at(row); }
    QStringView cell(int row, int column) const;
    QStringList cells(int row) const;
    // Why the reader could not tell a data cell's value (its text is empty
    // then); empty when it could.
    QString cellProblem(int row, int column) const;
    bool hasCellProblems() const { return !m_problems.isEmpty(); }

private:
    struct Problem
    {
        int row = 0; // as rowCount() counts
        int column = 0;
        QString problem;
    };

    void addRow(int number, const QStringList &cells, const QList<SheetCellProblem> &problems = {});
    void setHeaderRow(const QStringList &cells);

    QStringList m_headers;
    QList<QString> m_rows;
    QList<int> m_numbers;
    QList<Problem> m_problems; // in row and column order: a sheet has few
    QString m_errorMessage;
};

} // namespace Quellon
