#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace Quellon {

// The cells of an Excel workbook (BIFF8 of Excel 97 and later, BIFF5 of
// Excel 5 and 95) that FreeXL leaves out or reads as something else, taken
// from the records of its workbook stream: the
// result a spreadsheet stores with each formula (FreeXL skips FORMULA
// records, so a formula cell would come out blank), and booleans and error
// values (which FreeXL gives as the numbers 1, 0 and the error's code).
class XlsStoredCells
{
public:
    enum class Kind : quint8 {
        Number,        // a formula's number
        Text,          // a formula's text, from the STRING record after it
        EmptyText,     // a formula whose result is an empty text
        Boolean,       // a formula's TRUE or FALSE
        Error,         // a formula's error value, such as #DIV/0!
        NoResult,      // a text result without its STRING record
        UnknownResult, // a result of no type BIFF8 has
        CellBoolean,   // a cell holding TRUE or FALSE itself
        CellError,     // a cell holding an error value itself
    };
    // Sixteen bytes a cell: a sheet of formulas holds no more of them than
    // its stream has records, each of twenty bytes and more.
    struct Cell
    {
        quint16 row = 0; // from 0
        quint16 column = 0;
        quint16 format = 0; // the cell's XF record
        Kind kind = Kind::Number;
        quint8 code = 0;    // the boolean or the error's code
        double number = 0;  // the number; for a text, its place in texts()
    };
    enum class Outcome {
        Read,
        Unsupported,    // a workbook older than Excel 5: nothing is read from it
        Unreadable,     // a file that cannot be opened
        Damaged,        // records that run past the stream, a sheet not found where listed
        TooManyColumns, // a cell past the last column a sheet has
        CellTooLong,    // a text longer than a cell may be
    };

    // Reads the workbook's globals: where its sheets start, its date system
    // and which of its cell formats show dates; Damaged as well when the
    // sheets' records do not lie where the globals say.
    Outcome open(const QString &path);
    // Reads one sheet's cells in row and column order. The sheet is found
    // by its name, else by its place when FreeXL lists as many sheets.
    // failedRow is the row (from 1) of a cell too wide or too long.
    Outcome readSheet(const QString &name, int index, int sheetCount, std::vector<Cell> *cells, int *failedRow);

    // Whether the cell fills only a cell FreeXL has nothing in (a formula's
    // result), or replaces what FreeXL has (a boolean or an error value).
    static bool fillsEmptyCell(const Cell &cell) { return cell.kind < Kind::CellBoolean; }
    // The cell as the sheet shows it; empty for an empty text and for a
    // cell whose value cannot be told.
    QString text(const Cell &cell) const;
    // Why the cell's value cannot be told; empty when it can.
    static QString problem(const Cell &cell);

private:
    Outcome readWorkbookStream(QByteArray *stream) const;
    // Whether the sheets' records, from pos on, are where the workbook
    // says and within the stream.
    bool framed(const QByteArray &stream, qsizetype pos) const;
    // An Excel 95 text in the workbook's code page.
    QString bytesText(const char *at, qsizetype count) const;

    struct Sheet
    {
        QString name;
        quint32 offset = 0;
    };

    QString m_path;
    std::vector<Sheet> m_sheets;
    std::vector<bool> m_dateFormats; // per XF record
    bool m_dates1904 = false;
    bool m_biff8 = true;
    QByteArray m_codePage; // Excel 95's, as Qt names it
    QStringList m_texts; // the formula texts of the sheet read last
};

} // namespace Quellon
