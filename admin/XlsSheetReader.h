#pragma once

#include "SheetReader.h"
#include "XlsStoredCells.h"

namespace Quellon {

// Reads an Excel 97–2003 workbook (.xls) through FreeXL, which holds the
// whole workbook in memory once opened (such a sheet has 65536 rows at most),
// and takes what FreeXL leaves out (the results stored with formulas) from
// the workbook's records itself. Also recognises the compound document a
// password-protected .xlsx is.
class XlsSheetReader : public SheetReader
{
public:
    XlsSheetReader();
    ~XlsSheetReader() override;

    bool open(const QString &path) override;
    QStringList sheetNames() const override;
    bool readSheet(const QString &sheet, const RowHandler &handler) override;

private:
    void close();

    QString m_path;
    const void *m_handle = nullptr;
    QStringList m_sheetNames;
    XlsStoredCells m_storedCells;
    bool m_hasStoredCells = false;
};

} // namespace Quellon
