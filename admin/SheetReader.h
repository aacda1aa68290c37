#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Quellon {

// A cell whose value the reader could not tell, and why (in Chinese, as the
// import preview shows it). Its text in the row is empty.
struct SheetCellProblem
{
    int column = 0;
    QString problem;
};

// One row of a sheet as the reader hands it on: the cells as the text the
// sheet shows (numbers without an exponent or a trailing ".0", dates as
// "yyyy-MM-dd", date and time as "yyyy-MM-dd hh:mm:ss"). A row ends at its
// last non-empty cell, or at a cell with a problem after it; rows are not
// padded to the sheet's width.
struct SheetRow
{
    int number = 0;      // the row's number in the sheet, counted from 1
    QStringList cells;   // column A first; empty texts for empty cells
    double progress = 0; // the share of the sheet read so far, 0 to 1
    // Almost always empty, and then it costs nothing: a sheet's problems
    // are a few cells, not a list per row.
    QList<SheetCellProblem> problems; // in column order
};

// What a sheet may hold, as the spreadsheets themselves bound it. A file past
// one of them comes from no spreadsheet and is refused: a cell reference
// far to the right, or one text repeated a million times, would otherwise
// grow the rows read from a few kilobytes to gigabytes.
namespace SheetLimits {
inline constexpr int MaxColumns = 16384;        // up to column XFD
inline constexpr int MaxCellCharacters = 32767; // the most a cell takes
// The texts of all shared strings of a workbook together.
inline constexpr qsizetype MaxSharedCharacters = 64 * 1024 * 1024;
} // namespace SheetLimits

// Reads the sheets of a workbook or a text file of separated values a row at
// a time, so a sheet of any length never has to be held by the reader. The
// first row a sheet yields is its header row, whatever it holds.
class SheetReader
{
public:
    // Called for each row in order; returning false stops the reading (the
    // user cancelled), and readSheet() then returns false with no message.
    using RowHandler = std::function<bool(const SheetRow &row)>;

    virtual ~SheetReader();

    // Opens the file; false with errorMessage() when it is no workbook of
    // the reader's kind, is protected by a password, or cannot be read.
    virtual bool open(const QString &path) = 0;
    // The sheets in the workbook's order; a text file has one, named after
    // the file without its folder and suffix.
    virtual QStringList sheetNames() const = 0;
    // Streams the rows of one sheet, skipping rows with no cell at all.
    virtual bool readSheet(const QString &sheet, const RowHandler &handler) = 0;

    // Why the last open() or readSheet() failed, in Chinese, naming the file.
    QString errorMessage() const { return m_errorMessage; }
    // Whether the last failure was a password-protected workbook.
    bool isProtected() const { return m_protected; }

    // The reader for a file, chosen by its first bytes (a zip archive is
    // .xlsx, a compound document .xls) and otherwise by its suffix (".csv",
    // ".txt"); null when it is none of the three.
    static std::unique_ptr<SheetReader> forFile(const QString &path);

protected:
    void setError(const QString &message, bool isProtected = false)
    {
        m_errorMessage = message;
        m_protected = isProtected;
    }
    void clearError() { setError({}); }

private:
    QString m_errorMessage;
    bool m_protected = false;
};

// The sheet of an opened workbook an import starts on, by its place in
// sheetNames(): the first with rows under its header row, else the first
// with a header row; -1 when no sheet has a row. Each sheet is read only as
// far as its second row. A sheet that cannot be read is passed over; when
// no sheet has a row, errorMessage tells why the first of those failed.
int firstSheetWithRows(SheetReader &reader, QString *errorMessage = nullptr);

// Turns a cell's stored number into the text a sheet shows for it: whole
// numbers in full (13800138000, never 1.38E+10 or 13800138000.0), others
// with up to 15 significant digits and no trailing zeros.
QString sheetNumberText(double value);
// The date (and time, when it has one) of a spreadsheet serial number in the
// 1900 or the 1904 date system; empty when the number is no date.
QString sheetSerialDateText(double serial, bool dates1904);
// Whether a number format shows its number as a date (or a time): id is the
// format's number, code its text (empty for a built-in format). The .xlsx
// and .xls formats number their formats alike.
bool sheetIsDateFormat(int id, const QString &code);
// "A", "B", … "Z", "AA" … for column index 0, 1, …
QString sheetColumnLetters(int column);

} // namespace Quellon
