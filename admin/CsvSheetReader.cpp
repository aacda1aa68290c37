/*
 * Reads a file of separated values as a workbook of one sheet named after the file. open() must
 * succeed before readSheet(), because it fixes the path, the encoding, the number of byte order
 * mark bytes to skip and the separator. readSheet() opens the file again, decodes it in chunks
 * with one stateful decoder and passes the text to RecordSplitter. RecordSplitter's state machine
 * keeps a half-read field or record from one chunk to the next and hands each finished record to
 * the caller's handler. The splitter stops at a column or cell-length limit, and refuseBound()
 * turns that stop into an error message naming the row.
 */
#include "CsvSheetReader.h"

#include "SheetReaderFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace Quellon {

namespace {

using namespace Qt::StringLiterals;

// 1 MiB per read, both for the UTF-8 check and for reading rows.
constexpr qint64 ChunkSize = 1 << 20;

// Reads from the current position to the end. Lead bytes C2–DF, E0–EF and F0–F4 expect one, two
// and three continuation bytes (10xxxxxx). Any other byte of 0x80 or more outside a sequence fails
// the file.
bool isValidUtf8(QFile &file)
{
    // Checked byte by byte: a sequence may straddle two chunks.
    int pending = 0; // continuation bytes still due
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(ChunkSize);
        for (const char byte : chunk) {
            const uchar c = uchar(byte);
            if (pending > 0) {
                if ((c & 0xC0) != 0x80)
                    return false;
                --pending;
            } else if (c >= 0xF0 && c <= 0xF4) {
                pending = 3;
            } else if (c >= 0xE0 && c <= 0xEF) {
                pending = 2;
            } else if (c >= 0xC2 && c <= 0xDF) {
                pending = 1;
            } else if (c >= 0x80) {
                return false;
            }
        }
    }
    // A file that ends inside a sequence is not UTF-8.
    return pending == 0;
}

// The separator the first line uses most, outside quoted fields.
QChar detectSeparator(const QString &start)
{
    int commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (const QChar c : start) {
        // A doubled quote inside a quoted field flips the flag twice and leaves it as it was.
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u'\n')
            break;
        else if (c == u',')
            ++commas;
        else if (c == u';')
            ++semicolons;
        else if (c == u'\t')
            ++tabs;
    }
    // Tabs win only when there are strictly more than commas; semicolons need strictly more than
    // commas. A line with no separators gets a comma. "a;b\tc" has one tab, one semicolon and no
    // comma, so it is read with tabs.
    if (tabs > commas && tabs >= semicolons)
        return u'\t';
    if (semicolons > commas)
        return u';';
    return u',';
}

// Splits decoded text into records, carrying a field or a record that a
// chunk ends inside over to the next chunk.
class RecordSplitter
{
public:
    // Why feed() or finish() stopped when deliver did not stop them.
    enum class Bound { None, TooManyColumns, CellTooLong };

    explicit RecordSplitter(QChar separator) : m_separator(separator) {}
    Bound bound() const { return m_bound; }

    // Feeds text; calls deliver(cells) for each finished record, stopping (and
    // returning false) when deliver does.
    template<typename Emit>
    bool feed(QStringView text, Emit &&deliver)
    {
        for (const QChar c : text) {
            switch (m_state) {
            case State::Quoted:
                // Inside quotes, separators and line breaks are part of the field; only a quote
                // can leave this state.
                if (c == u'"')
                    m_state = State::QuoteInQuoted;
                else if (!add(c))
                    return false;
                continue;
            case State::QuoteInQuoted:
                // A second quote is an escaped quote in the text.
                if (c == u'"') {
                    if (!add(c))
                        return false;
                    m_state = State::Quoted;
                    continue;
                }
                // The record's line break follows, so it ends as a plain unquoted line break
                // would.
                if (c == u'\r')
                    continue; // before the record's line break
                m_state = State::Unquoted; // text after the closing quote: keep it
                break;
            case State::FieldStart:
                if (c == u'"') {
                    m_state = State::Quoted;
                    continue;
                }
                m_state = State::Unquoted;
                break;
            case State::Unquoted:
                break;
            }
            // Shared by unquoted characters and by the first character after a closing quote.
            if (c == m_separator) {
                if (!endField())
                    return false;
            } else if (c == u'\n') {
                if (!endRecord(deliver))
                    return false;
            } else if (!add(c)) {
                return false;
            }
        }
        return true;
    }

    template<typename Emit>
    bool finish(Emit &&deliver)
    {
        // After a file that ends in a line break nothing is pending, so no extra empty record is
        // delivered. A last line without a line break is still delivered.
        if (m_state == State::FieldStart && m_cells.isEmpty())
            return true;
        return endRecord(deliver);
    }

private:
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };

    // The line break's carriage return may come on top of the longest cell.
    bool add(QChar c)
    {
        // Tested before appending, so a field may reach MaxCellCharacters + 1 characters;
        // endField() then rejects it unless that extra character was a carriage return it removes.
        if (m_field.size() > SheetLimits::MaxCellCharacters) {
            m_bound = Bound::CellTooLong;
            return false;
        }
        m_field += c;
        return true;
    }

    bool endField()
    {
        // Removes the carriage return of a CRLF line ending. A quoted field never gets one here,
        // because the QuoteInQuoted state skips it.
        if (m_state == State::Unquoted && m_field.endsWith(u'\r'))
            m_field.chop(1);
        if (m_field.size() > SheetLimits::MaxCellCharacters) {
            m_bound = Bound::CellTooLong;
            return false;
        }
        if (m_cells.size() >= SheetLimits::MaxColumns) {
            m_bound = Bound::TooManyColumns;
            return false;
        }
        m_cells << m_field;
        m_field.clear();
        m_state = State::FieldStart;
        return true;
    }

    template<typename Emit>
    bool endRecord(Emit &&deliver)
    {
        if (!endField())
            return false;
        // Trailing empty cells are dropped: "a,b,,\n" gives ["a", "b"], and a blank line gives an
        // empty list.
        while (!m_cells.isEmpty() && m_cells.constLast().isEmpty())
            m_cells.removeLast();
        const bool go = deliver(m_cells);
        m_cells.clear();
        return go;
    }

    QChar m_separator;
    State m_state = State::FieldStart;
    QString m_field;
    QStringList m_cells;
    Bound m_bound = Bound::None;
};

} // namespace

bool CsvSheetReader::open(const QString &path)
{
    // Reset first, so a failed open leaves sheetNames() empty and readSheet() refusing.
    clearError();
    m_path.clear();
    m_skip = 0;
    QFile file(path);
    if (!QFileInfo(path).isFile()) {
        setError(SheetReaderFiles::notFound(path));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        setError(SheetReaderFiles::unreadable(path));
        return false;
    }
    if (file.size() == 0) {
        setError(QStringLiteral("文件“%1”是空的，没有可以导入的内容。").arg(SheetReaderFiles::shown(path)));
        return false;
    }
    // peek() does not move the position, so isValidUtf8() still reads the file from its first
    // byte.
    const QByteArray start = file.peek(64 * 1024);
    if (!m_requestedEncoding.isEmpty()) {
        m_encoding = m_requestedEncoding;
    } else if (start.startsWith("\xEF\xBB\xBF")) {
        m_encoding = u"UTF-8"_s;
    } else if (start.startsWith("\xFF\xFE")) {
        m_encoding = u"UTF-16LE"_s; // Excel's "Unicode text"
    } else if (start.startsWith("\xFE\xFF")) {
        m_encoding = u"UTF-16BE"_s;
    } else {
        // Reads the whole file. GB18030 is the fallback for any file that is not valid UTF-8.
        m_encoding = isValidUtf8(file) ? u"UTF-8"_s : u"GB18030"_s;
    }
    QStringDecoder decoder(m_encoding.toUtf8().constData());
    if (!decoder.isValid()) {
        setError(QStringLiteral("无法按“%1”编码读取文件“%2”。").arg(m_encoding, SheetReaderFiles::shown(path)));
        return false;
    }
    const bool utf8 = m_encoding.compare(u"UTF-8"_s, Qt::CaseInsensitive) == 0;
    // The mark is skipped only when it matches the encoding in use. With another encoding
    // requested, its bytes are read as text.
    if (utf8 && start.startsWith("\xEF\xBB\xBF"))
        m_skip = 3;
    else if (m_encoding.startsWith(u"UTF-16"_s, Qt::CaseInsensitive) && (start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF")))
        m_skip = 2;
    // The first line lies within the first chunk unless it is absurdly long;
    // a character cut at the chunk's end does not matter for the count.
    m_separator = detectSeparator(decoder.decode(start.mid(m_skip)));
    // Set only on success; sheetNames() and readSheet() take an empty path to mean nothing is
    // open.
    m_path = path;
    return true;
}

QStringList CsvSheetReader::sheetNames() const
{
    if (m_path.isEmpty())
        return {};
    // The base name keeps inner dots: "list.old.csv" gives "list.old".
    return {QFileInfo(m_path).completeBaseName()};
}

bool CsvSheetReader::readSheet(const QString &sheet, const RowHandler &handler)
{
    clearError();
    if (m_path.isEmpty() || !sheetNames().contains(sheet)) {
        setError(SheetReaderFiles::noSuchSheet(m_path, sheet));
        return false;
    }
    QFile file(m_path);
    // Skipping the mark's bytes keeps it out of the first cell.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(m_skip)) {
        setError(SheetReaderFiles::unreadable(m_path));
        return false;
    }
    // At least 1, so an empty file cannot divide by zero.
    const double size = double(std::max<qint64>(1, file.size()));
    // A new decoder for each read. It keeps its state between chunks, so a character split at a
    // chunk's end is still decoded whole.
    QStringDecoder decoder(m_encoding.toUtf8().constData());
    RecordSplitter splitter(m_separator);
    SheetRow row;
    const auto deliver = [&](const QStringList &cells) {
        // Counts every record, blank ones too, so row numbers follow records and not physical
        // lines; a quoted line break does not add a row.
        ++row.number;
        if (cells.isEmpty())
            return true;
        row.cells = cells;
        // The position is the end of the last chunk read, so progress moves in chunk-sized steps.
        row.progress = std::min(1.0, double(file.pos()) / size);
        return handler(row);
    };
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(ChunkSize);
        if (chunk.isEmpty() && file.error() != QFile::NoError) {
            setError(SheetReaderFiles::unreadable(m_path));
            return false;
        }
        const QString text = decoder.decode(chunk);
        if (!splitter.feed(text, deliver))
            return refuseBound(int(splitter.bound()), sheet, row.number + 1);
    }
    return splitter.finish(deliver) || refuseBound(int(splitter.bound()), sheet, row.number + 1);
}

bool CsvSheetReader::refuseBound(int bound, const QString &sheet, int row)
{
    switch (RecordSplitter::Bound(bound)) {
    case RecordSplitter::Bound::None:
        // A None bound means the handler returned false; readSheet() returns false without setting
        // an error.
        break; // stopped by the user
    case RecordSplitter::Bound::TooManyColumns:
        setError(SheetReaderFiles::tooManyColumns(m_path, sheet, row));
        break;
    case RecordSplitter::Bound::CellTooLong:
        setError(SheetReaderFiles::cellTooLong(m_path, sheet, row));
        break;
    }
    return false;
}

} // namespace Quellon
