#pragma once

#include "SheetReader.h"

#include <QHash>

#include <vector>

class QXmlStreamReader;

namespace Quellon {

// Reads an Excel 2007 workbook (.xlsx): a zip of XML files. The texts every
// sheet shares and the cell formats are read on open(); a sheet's XML is
// parsed as it is unpacked, so its rows never sit in memory all at once.
// The zip is read with the system's minizip, the library libxlsxwriter
// writes with: QuaZip carries its own, incompatible copy of minizip's
// functions under the same names, and a program loading both has
// libxlsxwriter call QuaZip's (and crash).
class XlsxSheetReader : public SheetReader
{
public:
    XlsxSheetReader();
    ~XlsxSheetReader() override;

    bool open(const QString &path) override;
    QStringList sheetNames() const override;
    bool readSheet(const QString &sheet, const RowHandler &handler) override;

    // What a cell's "t" attribute says its value is.
    enum class CellType { Number, Shared, Inline, Boolean, Date, Text };

private:
    void close();
    bool readWorkbook();
    bool readSharedStrings();
    bool readStyles();
    // *noResult: the cell holds a formula and no value it gave (a writer that
    // leaves the calculation to the spreadsheet program).
    QString cellText(QXmlStreamReader &xml, CellType type, int style, bool *noResult);

    QString m_path;
    void *m_zip = nullptr; // minizip's unzFile
    QStringList m_sheetNames;
    QStringList m_sheetEntries; // the zip entry of each sheet, in the same order
    QStringList m_sharedStrings;
    std::vector<bool> m_dateStyles; // by cell format index
    bool m_dates1904 = false;
};

} // namespace Quellon
