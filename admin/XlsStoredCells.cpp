#include "XlsStoredCells.h"

#include "SheetReader.h"
#include "SheetReaderFiles.h"

#include <QHash>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace Quellon {

namespace {
namespace Biff {

// The records read here.
enum RecordType : quint16 {
    FormulaRecord = 0x0006,
    EofRecord = 0x000A,
    FilePassRecord = 0x002F,
    DateModeRecord = 0x0022,
    ContinueRecord = 0x003C,
    BoundSheetRecord = 0x0085,
    XfRecord = 0x00E0,
    BoolErrRecord = 0x0205,
    StringRecord = 0x0207,
    ArrayRecord = 0x0221,
    TableRecord = 0x0236,
    FormatRecord = 0x041E,
    Biff5FormatRecord = 0x001E,
    CodePageRecord = 0x0042,
    SharedFormulaRecord = 0x04BC,
    BofRecord = 0x0809,
};

constexpr quint16 Biff8 = 0x0600;
constexpr quint16 Biff5 = 0x0500; // Excel 5 and 95

// The code page of an Excel 95 workbook's texts, as Qt names it; empty when
// it is none Qt knows.
QByteArray codePageName(quint16 codePage)
{
    switch (codePage) {
    case 936:
        return "GB18030"; // a superset of GBK
    case 950:
        return "Big5";
    case 932:
        return "Shift_JIS";
    case 949:
        return "CP949";
    case 1200:
        return "UTF-16LE";
    case 10000:
        return "macintosh";
    default:
        if (codePage >= 1250 && codePage <= 1258)
            return "windows-" + QByteArray::number(codePage);
        return {};
    }
}

quint16 u16(const char *at)
{
    return qFromLittleEndian<quint16>(at);
}

quint32 u32(const char *at)
{
    return qFromLittleEndian<quint32>(at);
}

// One record of the stream: its type and where its body lies.
struct Record
{
    quint16 type = 0;
    qsizetype body = 0;
    qsizetype size = 0;
    qsizetype end() const { return body + size; }
};

// The record at pos; false when it runs past the stream's end.
bool recordAt(const QByteArray &stream, qsizetype pos, Record *record)
{
    if (pos < 0 || pos + 4 > stream.size())
        return false;
    record->type = u16(stream.constData() + pos);
    record->size = u16(stream.constData() + pos + 2);
    record->body = pos + 4;
    return record->end() <= stream.size();
}

// Characters of a BIFF8 string, one byte each (the high bytes left out, as
// for Latin letters) or two; false when the bytes run out first.
bool appendCharacters(QString &text, const char *at, qsizetype available, qsizetype count, bool twoBytes)
{
    if (available < count * (twoBytes ? 2 : 1))
        return false;
    if (!twoBytes) {
        text += QLatin1StringView(at, count);
        return true;
    }
    for (qsizetype i = 0; i < count; ++i)
        text += QChar(u16(at + 2 * i));
    return true;
}

// A string within one record: its flags byte at `at`, count characters.
QString shortString(const QByteArray &stream, const Record &record, qsizetype at, qsizetype count)
{
    if (at >= record.end())
        return {};
    QString text;
    appendCharacters(text, stream.constData() + at + 1, record.end() - at - 1, count, stream.at(at) & 1);
    return text;
}

const char *errorText(quint8 code)
{
    switch (code) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    case 0x2A:
        return "#N/A";
    case 0x2B:
        return "#GETTING_DATA";
    default:
        return nullptr;
    }
}

} // namespace Biff
} // namespace

using namespace Biff;

XlsStoredCells::Outcome XlsStoredCells::open(const QString &path)
{
    m_path = path;
    m_sheets.clear();
    m_dateFormats.clear();
    m_dates1904 = false;
    m_biff8 = true;
    m_codePage = {};
    m_texts = {};
    QByteArray stream;
    const Outcome read = readWorkbookStream(&stream);
    if (read != Outcome::Read)
        return read;
    Record record;
    if (!recordAt(stream, 0, &record) || record.type != BofRecord || record.size < 4)
        return Outcome::Damaged;
    const quint16 version = u16(stream.constData() + record.body);
    if (version != Biff8 && version != Biff5)
        return Outcome::Unsupported;
    m_biff8 = version == Biff8;

    // Excel 95 keeps its texts in the code page it names: counted in
    // bytes, without a flags byte before them.
    const auto text = [&](qsizetype at, qsizetype count) {
        if (m_biff8)
            return shortString(stream, record, at, count);
        return at + count <= record.end() ? bytesText(stream.constData() + at, count) : QString();
    };
    QHash<int, QString> formats;
    std::vector<quint16> xfFormats;
    for (qsizetype pos = record.end();; pos = record.end()) {
        if (!recordAt(stream, pos, &record))
            return Outcome::Damaged;
        const char *body = stream.constData() + record.body;
        if (record.type == EofRecord)
            break;
        if (record.type == FilePassRecord) {
            m_sheets.clear(); // what follows is ciphertext
            break;
        }
        switch (record.type) {
        case CodePageRecord:
            if (record.size >= 2)
                m_codePage = codePageName(u16(body));
            break;
        case DateModeRecord:
            if (record.size >= 2)
                m_dates1904 = u16(body) != 0;
            break;
        case FormatRecord:
            if (m_biff8 && record.size >= 5)
                formats.insert(u16(body), text(record.body + 4, u16(body + 2)));
            break;
        case Biff5FormatRecord:
            if (!m_biff8 && record.size >= 3)
                formats.insert(u16(body), text(record.body + 3, quint8(body[2])));
            break;
        case XfRecord:
            if (record.size >= 4)
                xfFormats.push_back(u16(body + 2));
            break;
        case BoundSheetRecord:
            if (record.size >= 7)
                m_sheets.push_back({text(record.body + 7, quint8(body[6])), u32(body)});
            break;
        default:
            break;
        }
    }
    m_dateFormats.reserve(xfFormats.size());
    for (quint16 format : xfFormats)
        m_dateFormats.push_back(sheetIsDateFormat(format, formats.value(format)));
    return framed(stream, record.end()) ? Outcome::Read : Outcome::Damaged;
}

bool XlsStoredCells::framed(const QByteArray &stream, qsizetype pos) const
{
    // Each sheet starts where a record does, with a BOF, and its records
    // run within the stream to the EOF that ends it. One record's length
    // damaged puts every record after it out of step: FreeXL, which reads
    // them as they come, has been seen to crash on such a file.
    std::vector<quint32> starts;
    for (const Sheet &sheet : m_sheets)
        starts.push_back(sheet.offset);
    std::sort(starts.begin(), starts.end());
    auto next = starts.cbegin();
    Record record;
    int depth = 0;
    while (next != starts.cend() || depth > 0) {
        if (!recordAt(stream, pos, &record))
            return false;
        if (next != starts.cend() && pos > qsizetype(*next))
            return false;
        if (next != starts.cend() && pos == qsizetype(*next)) {
            if (record.type != BofRecord || depth > 0)
                return false;
            ++next;
        }
        if (record.type == BofRecord)
            ++depth;
        else if (record.type == EofRecord && depth > 0)
            --depth;
        pos = record.end();
    }
    return true;
}

XlsStoredCells::Outcome XlsStoredCells::readWorkbookStream(QByteArray *stream) const
{
    // Excel 97 and later name the stream "Workbook", Excel 5 and 95 "Book".
    for (const QString &name : {QStringLiteral("Workbook"), QStringLiteral("Book")}) {
        switch (SheetReaderFiles::readStream(m_path, name, stream)) {
        case SheetReaderFiles::StreamRead::Read:
            return Outcome::Read;
        case SheetReaderFiles::StreamRead::Missing:
            break;
        case SheetReaderFiles::StreamRead::Damaged:
            return Outcome::Damaged;
        case SheetReaderFiles::StreamRead::Unreadable:
            return Outcome::Unreadable;
        }
    }
    return Outcome::Unsupported;
}

QString XlsStoredCells::bytesText(const char *at, qsizetype count) const
{
    const QByteArrayView bytes(at, count);
    if (!m_codePage.isEmpty()) {
        QStringDecoder decoder(m_codePage.constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return QString::fromLatin1(bytes);
}

XlsStoredCells::Outcome XlsStoredCells::readSheet(const QString &name, int index, int sheetCount,
                                                  std::vector<Cell> *cells, int *failedRow)
{
    cells->clear();
    m_texts = {};
    auto sheet = std::find_if(m_sheets.cbegin(), m_sheets.cend(), [&](const Sheet &s) { return s.name == name; });
    if (sheet == m_sheets.cend()) {
        // A name FreeXL decoded otherwise: the same place in the same list.
        if (int(m_sheets.size()) != sheetCount || index < 0 || index >= sheetCount)
            return Outcome::Read;
        sheet = m_sheets.cbegin() + index;
    }
    // Read anew for each sheet rather than held: FreeXL holds the workbook
    // already, and the stream is as large as the file.
    QByteArray stream;
    const Outcome read = readWorkbookStream(&stream);
    if (read != Outcome::Read)
        return read == Outcome::Unreadable ? read : Outcome::Damaged;
    Record record;
    if (!recordAt(stream, sheet->offset, &record) || record.type != BofRecord)
        return Outcome::Damaged;

    // A chart placed on the sheet brings a substream of its own, between a
    // BOF and an EOF of its own, inside the sheet's.
    int depth = 1;
    // The formula waiting for the STRING record that holds its text.
    // (-1: none.)
    qsizetype waiting = -1;
    for (qsizetype pos = record.end(); depth > 0; pos = record.end()) {
        if (!recordAt(stream, pos, &record))
            return Outcome::Damaged;
        const char *body = stream.constData() + record.body;
        if (record.type == BofRecord) {
            ++depth;
            continue;
        }
        if (record.type == EofRecord) {
            --depth;
            continue;
        }
        if (depth > 1)
            continue;
        switch (record.type) {
        case SharedFormulaRecord:
        case ArrayRecord:
        case TableRecord:
        case ContinueRecord:
            // What may come between a formula and its text.
            continue;
        case StringRecord: {
            if (waiting < 0)
                continue;
            Cell &cell = (*cells)[size_t(waiting)];
            waiting = -1;
            if (record.size < 3)
                return Outcome::Damaged;
            const qsizetype count = u16(body);
            if (count > SheetLimits::MaxCellCharacters) {
                *failedRow = cell.row + 1;
                return Outcome::CellTooLong;
            }
            QString text;
            if (!m_biff8) {
                // Excel 95's texts are short, in the workbook's code page.
                if (record.size < 2 + count)
                    return Outcome::Damaged;
                text = bytesText(body + 2, count);
            } else {
                const quint8 flags = quint8(body[2]);
                // The flags announce formatting runs and phonetic text after
                // the characters; the counts of both come first.
                qsizetype at = record.body + 3 + ((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0);
                bool twoBytes = flags & 1;
                text.reserve(count);
                // Characters past the record's end go on in CONTINUE
                // records, each starting with a flags byte of its own.
                while (text.size() < count) {
                    if (at >= record.end()) {
                        if (!recordAt(stream, record.end(), &record) || record.type != ContinueRecord || record.size < 1)
                            return Outcome::Damaged;
                        twoBytes = stream.at(record.body) & 1;
                        at = record.body + 1;
                    }
                    const qsizetype take = std::min(count - text.size(), (record.end() - at) / (twoBytes ? 2 : 1));
                    if (take == 0 || !appendCharacters(text, stream.constData() + at, record.end() - at, take, twoBytes))
                        return Outcome::Damaged;
                    at += take * (twoBytes ? 2 : 1);
                }
            }
            cell.kind = Kind::Text;
            cell.number = double(m_texts.size());
            m_texts << text;
            continue;
        }
        default:
            break;
        }
        // Any other record: a text result whose STRING record did not come
        // stays without a value.
        waiting = -1;
        if (record.type != FormulaRecord && record.type != BoolErrRecord)
            continue;
        if (record.size < (record.type == FormulaRecord ? 14 : 8))
            return Outcome::Damaged;
        Cell cell;
        cell.row = u16(body);
        cell.column = u16(body + 2);
        cell.format = u16(body + 4);
        if (cell.column >= SheetLimits::MaxColumns) {
            *failedRow = cell.row + 1;
            return Outcome::TooManyColumns;
        }
        if (record.type == BoolErrRecord) {
            cell.code = quint8(body[6]);
            cell.kind = body[7] ? Kind::CellError : Kind::CellBoolean;
        } else if (u16(body + 12) != 0xFFFF) {
            cell.kind = Kind::Number;
            cell.number = qFromLittleEndian<double>(body + 6);
        } else {
            // Not a number: the first byte tells what the result is.
            cell.code = quint8(body[8]);
            switch (quint8(body[6])) {
            case 0:
                cell.kind = Kind::NoResult; // until its STRING record comes
                waiting = qsizetype(cells->size());
                break;
            case 1:
                cell.kind = Kind::Boolean;
                break;
            case 2:
                cell.kind = Kind::Error;
                break;
            case 3:
                cell.kind = Kind::EmptyText;
                break;
            default:
                cell.kind = Kind::UnknownResult;
                break;
            }
        }
        cells->push_back(cell);
    }
    // Written in row order by every spreadsheet, but nothing requires it.
    std::stable_sort(cells->begin(), cells->end(), [](const Cell &a, const Cell &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    return Outcome::Read;
}

QString XlsStoredCells::text(const Cell &cell) const
{
    switch (cell.kind) {
    case Kind::Number: {
        if (cell.format < m_dateFormats.size() && m_dateFormats[cell.format]) {
            const QString date = sheetSerialDateText(cell.number, m_dates1904);
            if (!date.isEmpty())
                return date;
        }
        return sheetNumberText(cell.number);
    }
    case Kind::Text:
        return m_texts.value(qsizetype(cell.number));
    case Kind::Boolean:
    case Kind::CellBoolean:
        return cell.code ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Kind::Error:
    case Kind::CellError:
        return QString::fromLatin1(errorText(cell.code));
    default:
        return {};
    }
}

QString XlsStoredCells::problem(const Cell &cell)
{
    switch (cell.kind) {
    case Kind::NoResult:
        return SheetReaderFiles::formulaWithoutResult();
    case Kind::UnknownResult:
        return QStringLiteral("无法识别公式的计算结果");
    case Kind::Number:
        return std::isfinite(cell.number) ? QString() : QStringLiteral("无法识别公式的计算结果");
    case Kind::Error:
    case Kind::CellError:
        return errorText(cell.code) ? QString() : QStringLiteral("无法识别单元格中的错误值");
    default:
        return {};
    }
}

} // namespace Quellon
