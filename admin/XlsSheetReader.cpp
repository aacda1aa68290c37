/*
 * Reads an .xls workbook for the import. `open()` rejects missing and encrypted files, lets
 * `XlsStoredCells` read the workbook stream before FreeXL sees it, then opens the file with FreeXL
 * and keeps its sheet names. `readSheet()` builds each row from FreeXL's cell values, then lays
 * over them the stored formula cells of that row, taken from a list sorted by row and column.
 * Every non-empty row is passed to the handler. `readSheet()` depends on a successful `open()`.
 */
#include "XlsSheetReader.h"

#include "SheetReaderFiles.h"

#include <freexl.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace Quellon {

XlsSheetReader::XlsSheetReader() = default;

XlsSheetReader::~XlsSheetReader()
{
    // Frees the FreeXL handle if one is open.
    close();
}

void XlsSheetReader::close()
{
    if (m_handle)
        freexl_close(m_handle);
    m_handle = nullptr;
    m_sheetNames.clear();
    m_hasStoredCells = false;
}

bool XlsSheetReader::open(const QString &path)
{
    close();
    clearError();
    m_path = path;
    if (!QFileInfo(path).isFile()) {
        setError(SheetReaderFiles::notFound(path));
        return false;
    }
    if (SheetReaderFiles::isEncryptedPackage(path)) {
        setError(SheetReaderFiles::protectedWorkbook(path), true);
        return false;
    }
    // Checked first: FreeXL trusts the records' lengths, and has been seen
    // to crash on a file where one of them is damaged.
    switch (m_storedCells.open(path)) {
    case XlsStoredCells::Outcome::Read:
        m_hasStoredCells = true;
        break;
    // No "Workbook" or "Book" stream, or a BIFF version other than 5 or 8: FreeXL still reads the
    // file, without stored formula results.
    case XlsStoredCells::Outcome::Unsupported:
        break;
    case XlsStoredCells::Outcome::Unreadable:
        setError(SheetReaderFiles::unreadable(path));
        return false;
    // Damaged, or any other outcome.
    default:
        setError(SheetReaderFiles::notAWorkbook(path));
        return false;
    }
    const int opened = freexl_open(QFile::encodeName(path).constData(), &m_handle);
    unsigned int password = FREEXL_BIFF_PLAIN;
    unsigned int sheets = 0;
    if (opened != FREEXL_OK || freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &password) != FREEXL_OK
        || freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK) {
        close();
        // The file was checked to exist, so FreeXL failing to find it means it could not be
        // opened.
        setError(opened == FREEXL_FILE_NOT_FOUND ? SheetReaderFiles::unreadable(path)
                                                 : SheetReaderFiles::notAWorkbook(path));
        return false;
    }
    // FreeXL still parses a workbook with a password, but what it reads
    // past the FILEPASS record is ciphertext.
    if (password == FREEXL_BIFF_OBFUSCATED) {
        close();
        setError(SheetReaderFiles::protectedWorkbook(path), true);
        return false;
    }
    for (unsigned int i = 0; i < sheets; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &name) != FREEXL_OK || !name) {
            close();
            setError(SheetReaderFiles::notAWorkbook(path));
            return false;
        }
        // `readSheet()` uses a name's place in this list both as FreeXL's sheet index and as the
        // fallback for the stored cells.
        m_sheetNames << QString::fromUtf8(name);
    }
    if (m_sheetNames.isEmpty()) {
        close();
        setError(SheetReaderFiles::notAWorkbook(path));
        return false;
    }
    return true;
}

QStringList XlsSheetReader::sheetNames() const
{
    return m_sheetNames;
}

bool XlsSheetReader::readSheet(const QString &sheet, const RowHandler &handler)
{
    clearError();
    const qsizetype index = m_sheetNames.indexOf(sheet);
    // A null handle means `open()` failed or was never called.
    if (!m_handle || index < 0) {
        setError(SheetReaderFiles::noSuchSheet(m_path, sheet));
        return false;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index)) != FREEXL_OK
        || freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK) {
        setError(SheetReaderFiles::damagedSheet(m_path, sheet));
        return false;
    }
    std::vector<XlsStoredCells::Cell> stored;
    if (m_hasStoredCells) {
        int failedRow = 0;
        // The index and count let the stored cells fall back to a sheet's position when their
        // decoded name differs from FreeXL's.
        switch (m_storedCells.readSheet(sheet, int(index), int(m_sheetNames.size()), &stored, &failedRow)) {
        case XlsStoredCells::Outcome::Read:
        case XlsStoredCells::Outcome::Unsupported:
            break;
        case XlsStoredCells::Outcome::TooManyColumns:
            setError(SheetReaderFiles::tooManyColumns(m_path, sheet, failedRow));
            return false;
        case XlsStoredCells::Outcome::CellTooLong:
            setError(SheetReaderFiles::cellTooLong(m_path, sheet, failedRow));
            return false;
        case XlsStoredCells::Outcome::Unreadable:
            setError(SheetReaderFiles::unreadable(m_path));
            return false;
        case XlsStoredCells::Outcome::Damaged:
            setError(SheetReaderFiles::damagedSheet(m_path, sheet));
            return false;
        }
    }
    // FreeXL's size of the sheet counts the cells it read; the formulas'
    // may lie beyond them.
    const unsigned int allRows = stored.empty() ? rows : std::max<unsigned int>(rows, stored.back().row + 1u);
    auto next = stored.cbegin();
    SheetRow row;
    for (unsigned int r = 0; r < allRows; ++r) {
        row.number = int(r) + 1;
        row.cells.clear();
        row.problems.clear();
        // Rows past FreeXL's count get only stored cells.
        for (unsigned short c = 0; r < rows && c < columns; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(m_handle, r, c, &cell) != FREEXL_OK) {
                setError(SheetReaderFiles::damagedSheet(m_path, sheet));
                return false;
            }
            QString text;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                text = QString::number(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = sheetNumberText(cell.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            // FreeXL gives dates as "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss" and
            // "hh:mm:ss", and honours the 1904 date system itself.
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                text = QString::fromUtf8(cell.value.text_value);
                break;
            default:
                break;
            }
            // Empty values are skipped and the row is padded only up to the next value, so it
            // holds no trailing empty cells.
            if (text.isEmpty())
                continue;
            // For example, values in columns 0 and 3 give ["x", "", "", "y"].
            while (row.cells.size() < c)
                row.cells << QString();
            row.cells << text;
        }
        // The stored cells are sorted by row, so one pass of `next` over all rows visits each
        // exactly once.
        for (; next != stored.cend() && next->row == r; ++next) {
            const int c = next->column;
            // A cell for which `fillsEmptyCell()` holds does not replace a value FreeXL already
            // gave.
            if (XlsStoredCells::fillsEmptyCell(*next) && c < row.cells.size() && !row.cells.at(c).isEmpty())
                continue;
            const QString text = m_storedCells.text(*next);
            const QString problem = XlsStoredCells::problem(*next);
            if (text.isEmpty() && problem.isEmpty())
                continue; // a formula whose result is an empty text
            while (row.cells.size() <= c)
                row.cells << QString();
            // Otherwise the stored result replaces FreeXL's value.
            row.cells[c] = text;
            if (!problem.isEmpty())
                row.problems.append({c, problem});
        }
        // Empty rows never reach the handler, but `row.number` keeps each row's true place in the
        // sheet.
        if (row.cells.isEmpty())
            continue;
        // For example, r = 49 of 100 rows gives 0.5.
        row.progress = double(r + 1) / allRows;
        // A false from the handler stops the reading without setting an error.
        if (!handler(row))
            return false;
    }
    return true;
}

} // namespace Quellon
