#pragma once

#include "SheetReader.h"

namespace Quellon {

// Reads an Excel 97–2003 workbook (.xls) through FreeXL, which holds the
// whole workbook in memory once opened (such a sheet has 65536 rows at most).
// Also recognises the compound document a password-protected .xlsx is.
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
};

} // namespace Quellon
