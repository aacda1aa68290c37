#pragma once

#include "SheetReader.h"

namespace Quellon {

// Reads a text file of separated values (.csv, or .txt as Excel saves it) as
// a workbook of one sheet. Fields follow RFC 4180: a field in double quotes
// may hold separators, line breaks and doubled quotes. The separator is the
// one of comma, semicolon and tab the first line uses most; the encoding is
// taken from a byte order mark, else UTF-8 when the whole file is valid
// UTF-8, else GB18030 (which covers GBK and GB2312, as Chinese Windows
// saves text).
class CsvSheetReader : public SheetReader
{
public:
    bool open(const QString &path) override;
    QStringList sheetNames() const override;
    bool readSheet(const QString &sheet, const RowHandler &handler) override;

    // The encoding to read the file in, by name ("UTF-8", "GB18030"…); an
    // empty name lets open() detect it. Takes effect on the next open().
    void setEncoding(const QString &name) { m_requestedEncoding = name; }
    // The encoding the open file is read in.
    QString encoding() const { return m_encoding; }
    QChar separator() const { return m_separator; }

private:
    // Sets the message for a bound the splitter met (an int, as the
    // splitter's type is the source file's own); false either way.
    bool refuseBound(int bound, const QString &sheet, int row);
    QString m_path;
    QString m_requestedEncoding;
    QString m_encoding;
    QChar m_separator = u',';
    qint64 m_skip = 0; // the byte order mark's bytes
};

} // namespace Quellon
