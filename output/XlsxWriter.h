#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <memory>

namespace Quellon {

// One worksheet of a workbook file, written a row at a time so that memory
// stays the same however many rows there are: rows must come in order, and a
// row once left cannot be written again. The workbook is put together under
// a name of its own in the target's folder and only moved onto the target by
// commit(), so the target never holds half a workbook; a writer destroyed
// without commit() leaves nothing behind. The file may be read by whom a
// file the user saves may: as the file it replaces, or as the umask allows.
class XlsxWriter
{
public:
    explicit XlsxWriter(const QString &path);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    // Starts the workbook with its one sheet; the name must already be one
    // the spreadsheet accepts (see GridExport::sheetName()).
    bool open(const QString &sheetName);

    // A cell style with the given number format code ("@", "0.00",
    // "yyyy-mm-dd"); the same code gives the same style.
    int format(const QString &numberFormat);

    // Rows and columns count from 0. Text is always stored as text, never as
    // a formula, whatever it starts with (what SpreadsheetText::readAsFormula
    // names needs no apostrophe here).
    bool writeText(int row, int column, const QString &text, int format = -1);
    bool writeNumber(int row, int column, double value, int format = -1);
    bool writeDateTime(int row, int column, const QDateTime &moment, int format = -1);

    // Finishes the file and moves it onto the target; false with
    // errorString() when it could not.
    bool commit();
    // Throws away what was written; the target stays as it was.
    void discard();

    QString path() const { return m_path; }
    // Chinese, naming the file.
    QString errorString() const { return m_error; }

private:
    bool fail(const QString &why);
    bool check(int code);

    struct Workbook;
    QString m_path;
    QString m_partPath; // where the workbook is put together
    std::unique_ptr<Workbook> m_book;
    QHash<QString, int> m_formats;
    QString m_error;
};

} // namespace Quellon
