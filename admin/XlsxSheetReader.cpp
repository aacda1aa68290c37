#include "XlsxSheetReader.h"

#include "SheetReaderFiles.h"

#include <unzip.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>

namespace Quellon {

namespace {

using namespace Qt::StringLiterals;

// The zip entry a relationship's target names: relative to the workbook's
// folder, or (as some writers put it) absolute from the package's root.
QString entryOfTarget(const QString &target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    QString entry = u"xl/"_s + target;
    while (entry.contains(u"/../"_s)) {
        const int up = entry.indexOf(u"/../"_s);
        const int parent = entry.lastIndexOf(u'/', up - 1);
        entry.remove(parent + 1, up + 4 - parent - 1);
    }
    return entry;
}

// One entry of the zip, unpacked as it is read. A zip packs a long run of
// one letter into a few bytes, and the XML reader holds a text whole before
// handing it on: an entry whose text runs on past what a cell can hold
// without a tag is cut off there, so no text read from it outgrows that.
class ZipEntry : public QIODevice
{
public:
    explicit ZipEntry(unzFile zip) : m_zip(zip) {}
    ~ZipEntry() override { finish(); }

    // False when the zip has no such entry (names compared ignoring case,
    // as Excel does) or it cannot be unpacked.
    bool open(const QString &entry)
    {
        if (!m_zip || unzLocateFile(m_zip, entry.toUtf8().constData(), 2) != UNZ_OK)
            return false;
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
            || unzOpenCurrentFile(m_zip) != UNZ_OK)
            return false;
        m_size = qint64(info.uncompressed_size);
        m_open = true;
        return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    // Whether the reading stopped at a text longer than any cell's.
    bool textTooLong() const { return m_textTooLong; }
    // The share of the entry unpacked so far.
    double progress() const { return m_size > 0 ? std::min(1.0, double(unztell64(m_zip)) / double(m_size)) : 0; }
    // Closes the entry; false when it was damaged (its checksum is checked
    // once it has been read to its end).
    bool finish()
    {
        if (!m_open)
            return !m_failed;
        m_open = false;
        QIODevice::close();
        return unzCloseCurrentFile(m_zip) == UNZ_OK && !m_failed;
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_textTooLong)
            return -1;
        const int read = unzReadCurrentFile(m_zip, data, unsigned(std::min<qint64>(maxSize, 1 << 30)));
        if (read < 0) {
            m_failed = true;
            return -1;
        }
        const auto *tag = static_cast<const char *>(memrchr(data, '<', size_t(read)));
        m_sinceTag = tag ? read - (tag - data) - 1 : m_sinceTag + read;
        if (m_sinceTag > MaxTextBytes) {
            m_textTooLong = m_failed = true;
            return -1;
        }
        return read;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    unzFile m_zip;
    // A cell's longest text in UTF-8, escaped, with room to spare.
    static constexpr qint64 MaxTextBytes = qint64(SheetLimits::MaxCellCharacters) * 6 + 4096;

    qint64 m_size = 0;
    qint64 m_sinceTag = 0;
    bool m_open = false;
    bool m_failed = false;
    bool m_textTooLong = false;
};

XlsxSheetReader::CellType cellTypeOf(QStringView type)
{
    using Type = XlsxSheetReader::CellType;
    if (type.isEmpty() || type == u"n")
        return Type::Number;
    if (type == u"s")
        return Type::Shared;
    if (type == u"inlineStr")
        return Type::Inline;
    if (type == u"b")
        return Type::Boolean;
    if (type == u"d")
        return Type::Date;
    return Type::Text; // "str", "e"
}

bool isTrue(QStringView value)
{
    return value == u"1" || value == u"true";
}

// Column index of a cell reference such as "AB12" (0 for "A"); -1 when it
// starts with no letter, TooFar past the last column a sheet has.
constexpr int TooFar = -2;
int columnOfReference(QStringView reference)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size(); ++i) {
        const char16_t c = reference[i].unicode();
        if (c >= u'A' && c <= u'Z')
            column = column * 26 + (c - u'A' + 1);
        else if (c >= u'a' && c <= u'z')
            column = column * 26 + (c - u'a' + 1);
        else
            break;
        if (column > SheetLimits::MaxColumns)
            return TooFar;
    }
    return i == 0 ? -1 : column - 1;
}

// The text of a shared string or an inline string: its runs joined, without
// the phonetic guide some East Asian editions attach to a text.
QString richText(QXmlStreamReader &xml)
{
    QString text;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"t")
            text += xml.readElementText();
        else if (xml.name() == u"r")
            text += richText(xml);
        else
            xml.skipCurrentElement();
    }
    return text;
}

QString isoDateText(const QString &value)
{
    const QDateTime stamp = QDateTime::fromString(value, Qt::ISODate);
    if (!stamp.isValid())
        return value;
    if (stamp.time() == QTime(0, 0))
        return stamp.date().toString(u"yyyy-MM-dd"_s);
    return stamp.toString(u"yyyy-MM-dd hh:mm:ss"_s);
}

} // namespace

XlsxSheetReader::XlsxSheetReader() = default;

XlsxSheetReader::~XlsxSheetReader()
{
    close();
}

void XlsxSheetReader::close()
{
    if (m_zip)
        unzClose(m_zip);
    m_zip = nullptr;
}

bool XlsxSheetReader::open(const QString &path)
{
    clearError();
    m_path = path;
    m_sheetNames.clear();
    m_sheetEntries.clear();
    m_sharedStrings.clear();
    m_dateStyles.clear();
    m_dates1904 = false;
    close();

    const QFileInfo info(path);
    if (!info.isFile()) {
        setError(SheetReaderFiles::notFound(path));
        return false;
    }
    if (SheetReaderFiles::isEncryptedPackage(path)) {
        setError(SheetReaderFiles::protectedWorkbook(path), true);
        return false;
    }
    m_zip = unzOpen64(QFile::encodeName(path).constData());
    if (!m_zip) {
        setError(SheetReaderFiles::notAWorkbook(path));
        return false;
    }
    if (!readWorkbook() || !readSharedStrings() || !readStyles()) {
        if (errorMessage().isEmpty())
            setError(SheetReaderFiles::notAWorkbook(path));
        m_sheetNames.clear();
        close();
        return false;
    }
    return true;
}

bool XlsxSheetReader::readWorkbook()
{
    QHash<QString, QString> targets; // relationship id → zip entry
    {
        ZipEntry file(m_zip);
        if (!file.open(u"xl/_rels/workbook.xml.rels"_s))
            return false;
        QXmlStreamReader xml(&file);
        while (xml.readNextStartElement()) {
            if (xml.name() == u"Relationship") {
                const auto attributes = xml.attributes();
                targets.insert(attributes.value("Id"_L1).toString(), entryOfTarget(attributes.value("Target"_L1).toString()));
                xml.skipCurrentElement();
            } else if (xml.name() != u"Relationships") {
                xml.skipCurrentElement();
            }
        }
        if (xml.hasError() || !file.finish())
            return false;
    }

    ZipEntry file(m_zip);
    if (!file.open(u"xl/workbook.xml"_s))
        return false;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"workbookPr") {
            m_dates1904 = isTrue(xml.attributes().value("date1904"_L1));
        } else if (xml.name() == u"sheet") {
            QString id;
            for (const auto &attribute : xml.attributes()) {
                if (attribute.name() == u"id") // r:id, whatever the prefix
                    id = attribute.value().toString();
            }
            const auto target = targets.constFind(id);
            if (target == targets.cend())
                return false;
            m_sheetNames << xml.attributes().value("name"_L1).toString();
            m_sheetEntries << *target;
        }
    }
    return !xml.hasError() && file.finish() && !m_sheetNames.isEmpty();
}

bool XlsxSheetReader::readSharedStrings()
{
    ZipEntry file(m_zip);
    if (!file.open(u"xl/sharedStrings.xml"_s))
        return true; // a workbook of numbers only, or one with inline strings
    QXmlStreamReader xml(&file);
    qsizetype characters = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si") {
            m_sharedStrings << richText(xml);
            characters += m_sharedStrings.constLast().size();
            if (characters > SheetLimits::MaxSharedCharacters) {
                m_sharedStrings.clear();
                setError(SheetReaderFiles::tooMuchSharedText(m_path));
                return false;
            }
        }
    }
    if (file.textTooLong()) {
        m_sharedStrings.clear();
        setError(SheetReaderFiles::textTooLong(m_path));
        return false;
    }
    return !xml.hasError() && file.finish();
}

bool XlsxSheetReader::readStyles()
{
    ZipEntry file(m_zip);
    if (!file.open(u"xl/styles.xml"_s))
        return true; // every cell in the General format
    QHash<int, QString> codes;
    QXmlStreamReader xml(&file);
    bool inCellFormats = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
            inCellFormats = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto attributes = xml.attributes();
        if (xml.name() == u"numFmt") {
            codes.insert(attributes.value("numFmtId"_L1).toInt(), attributes.value("formatCode"_L1).toString());
        } else if (xml.name() == u"cellXfs") {
            inCellFormats = true;
        } else if (inCellFormats && xml.name() == u"xf") {
            const int id = attributes.value("numFmtId"_L1).toInt();
            m_dateStyles.push_back(sheetIsDateFormat(id, codes.value(id)));
        }
    }
    return !xml.hasError() && file.finish();
}

QStringList XlsxSheetReader::sheetNames() const
{
    return m_sheetNames;
}

QString XlsxSheetReader::cellText(QXmlStreamReader &xml, CellType type, int style, bool *noResult)
{
    QString value;
    QString inlineText;
    bool formula = false;
    bool hasValue = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"v") {
            value = xml.readElementText();
            hasValue = true;
        } else if (xml.name() == u"is") {
            inlineText = richText(xml);
        } else {
            // The formula: its last result is in <v>.
            formula = formula || xml.name() == u"f";
            xml.skipCurrentElement();
        }
    }
    *noResult = formula && !hasValue && type != CellType::Inline;
    switch (type) {
    case CellType::Shared: {
        bool ok = false;
        const int index = value.toInt(&ok);
        return ok && index >= 0 && index < m_sharedStrings.size() ? m_sharedStrings.at(index) : QString();
    }
    case CellType::Inline:
        return inlineText;
    case CellType::Boolean:
        return value.isEmpty() ? QString() : isTrue(value) ? u"TRUE"_s : u"FALSE"_s;
    case CellType::Date:
        return isoDateText(value);
    case CellType::Text: // a formula's text, or an error such as "#N/A"
        return value;
    case CellType::Number:
        break;
    }
    if (value.isEmpty())
        return value;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return value;
    if (style >= 0 && size_t(style) < m_dateStyles.size() && m_dateStyles[size_t(style)]) {
        const QString date = sheetSerialDateText(number, m_dates1904);
        if (!date.isEmpty())
            return date;
    }
    return sheetNumberText(number);
}

bool XlsxSheetReader::readSheet(const QString &sheet, const RowHandler &handler)
{
    clearError();
    const qsizetype index = m_sheetNames.indexOf(sheet);
    if (!m_zip || index < 0) {
        setError(SheetReaderFiles::noSuchSheet(m_path, sheet));
        return false;
    }
    ZipEntry file(m_zip);
    if (!file.open(m_sheetEntries.at(index))) {
        setError(SheetReaderFiles::damagedSheet(m_path, sheet));
        return false;
    }

    QXmlStreamReader xml(&file);
    SheetRow row;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"row")
            continue;
        const auto rowAttributes = xml.attributes();
        const QStringView number = rowAttributes.value("r"_L1);
        row.number = number.isEmpty() ? row.number + 1 : number.toInt();
        row.cells.clear();
        row.problems.clear();
        qsizetype next = 0; // where a cell without a reference goes
        while (xml.readNextStartElement()) {
            if (xml.name() != u"c") {
                xml.skipCurrentElement();
                continue;
            }
            const auto attributes = xml.attributes();
            const int column = columnOfReference(attributes.value("r"_L1));
            const CellType type = cellTypeOf(attributes.value("t"_L1));
            const QStringView style = attributes.value("s"_L1);
            bool noResult = false;
            const QString text = cellText(xml, type, style.isEmpty() ? 0 : style.toInt(), &noResult);
            const qsizetype at = column >= 0 ? column : column == TooFar ? SheetLimits::MaxColumns : next;
            next = at + 1;
            if (at >= SheetLimits::MaxColumns) {
                setError(SheetReaderFiles::tooManyColumns(m_path, sheet, row.number));
                return false;
            }
            if (text.size() > SheetLimits::MaxCellCharacters) {
                setError(SheetReaderFiles::cellTooLong(m_path, sheet, row.number));
                return false;
            }
            if (text.isEmpty() && !noResult)
                continue;
            while (row.cells.size() <= at)
                row.cells << QString();
            row.cells[at] = text;
            // Not a silent blank: the preview marks the cell until the user
            // types its value.
            if (noResult)
                row.problems.append({int(at), SheetReaderFiles::formulaWithoutResult()});
        }
        if (xml.hasError())
            break; // the row is cut short
        if (row.cells.isEmpty())
            continue; // a row that holds formats but no value
        row.progress = file.progress();
        if (!handler(row))
            return false;
    }
    if (file.textTooLong()) {
        setError(SheetReaderFiles::cellTooLong(m_path, sheet, row.number));
        return false;
    }
    if (xml.hasError() || !file.finish()) {
        setError(SheetReaderFiles::damagedSheet(m_path, sheet));
        return false;
    }
    return true;
}

} // namespace Quellon
