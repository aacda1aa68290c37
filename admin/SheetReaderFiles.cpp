/*
 * Builds the Chinese messages the sheet readers report, each naming the file with native
 * separators. It also reads a compound document just far enough to find a directory entry and
 * fetch one stream. Each call of isEncryptedPackage or readStream opens its own CompoundDocument.
 * open() loads the header and the list of allocation-table sectors. find() walks the directory's
 * sector chain, and read() follows a stream's chain through either full sectors or the mini stream
 * of the root entry. Every chain is capped by the file's sector count.
 */
#include "SheetReaderFiles.h"

#include "SheetReader.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <optional>
#include <vector>

namespace Quellon::SheetReaderFiles {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString notFound(const QString &path)
{
    return QStringLiteral("找不到文件“%1”。").arg(shown(path));
}

QString unreadable(const QString &path)
{
    return QStringLiteral("无法读取文件“%1”，请检查文件是否正被其他程序使用。").arg(shown(path));
}

QString notAWorkbook(const QString &path)
{
    return QStringLiteral("文件“%1”不是有效的 Excel 工作簿。").arg(shown(path));
}

QString protectedWorkbook(const QString &path)
{
    return QStringLiteral("文件“%1”设有密码保护，无法读取。请在 Excel 中取消密码后再导入。").arg(shown(path));
}

QString damagedSheet(const QString &path, const QString &sheet)
{
    return QStringLiteral("文件“%1”的工作表“%2”已损坏，无法读取。").arg(shown(path), sheet);
}

QString noSuchSheet(const QString &path, const QString &sheet)
{
    return QStringLiteral("文件“%1”中没有工作表“%2”。").arg(shown(path), sheet);
}

QString tooManyColumns(const QString &path, const QString &sheet, int row)
{
    return QStringLiteral("文件“%1”的工作表“%2”第 %3 行有超出第 %4 列（XFD 列）的单元格，"
                          "这已超出电子表格的列数上限，文件无法导入。")
        .arg(shown(path), sheet)
        .arg(row)
        .arg(SheetLimits::MaxColumns);
}

QString cellTooLong(const QString &path, const QString &sheet, int row)
{
    return QStringLiteral("文件“%1”的工作表“%2”第 %3 行有超过 %4 个字符的单元格，"
                          "这已超出电子表格单元格的长度上限，文件无法导入。")
        .arg(shown(path), sheet)
        .arg(row)
        .arg(SheetLimits::MaxCellCharacters);
}

QString tooMuchSharedText(const QString &path)
{
    return QStringLiteral("文件“%1”中的文字共超过 %2 万个字符，超出导入的上限，文件无法导入。"
                          "请把表格分成几个较小的文件后分别导入。")
        .arg(shown(path))
        .arg(SheetLimits::MaxSharedCharacters / 10000);
}

QString formulaWithoutResult()
{
    return QStringLiteral("文件中没有保存公式的计算结果");
}

QString textTooLong(const QString &path)
{
    return QStringLiteral("文件“%1”中有超过 %2 个字符的文字，这已超出电子表格单元格的长度上限，文件无法导入。")
        .arg(shown(path))
        .arg(SheetLimits::MaxCellCharacters);
}

bool isCompoundDocument(const QByteArray &start)
{
    return start.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"));
}

namespace {

// Just enough of the compound document layout to find an entry in its
// directory and read a stream: the header's sector size and allocation
// table, the directory's chain of sectors, and the mini stream that holds
// the small streams.
class CompoundDocument
{
public:
    struct Entry
    {
        quint8 type = 0; // 1 a storage, 2 a stream, 5 the root
        quint32 start = 0;
        quint64 size = 0;
    };

    explicit CompoundDocument(const QString &path) : m_file(path) {}

    // open() can return false after the file opened, with m_opened set. readStream tells such a
    // damaged file apart from one it could not open at all.
    bool open()
    {
        if (!m_file.open(QIODevice::ReadOnly))
            return false;
        m_opened = true;
        m_header = m_file.read(512);
        if (m_header.size() < 512 || !isCompoundDocument(m_header))
            return false;
        // A sector shift of 9 gives 512-byte sectors and 12 gives 4096-byte sectors. Only shift 12
        // marks version 4.
        const quint16 shift = u16(m_header, 0x1E);
        if (shift != 9 && shift != 12)
            return false;
        m_sectorSize = 1 << shift;
        m_version4 = shift == 12;
        // A damaged or crafted file may chain sectors in a loop; no chain is
        // longer than the file has sectors.
        m_maxSectors = quint32(m_file.size() / m_sectorSize + 1);
        readAllocationSectors();
        return true;
    }

    // Whether open() got as far as the file's bytes.
    bool opened() const { return m_opened; }

    // The first entry so named, of any type; an empty name finds the root.
    std::optional<Entry> find(const QString &name)
    {
        const std::vector<quint32> directory = chain(u32(m_header, 0x30));
        for (quint32 sector : directory) {
            const QByteArray entries = readSector(sector);
            // A short directory sector ends the search rather than reading entries from partial
            // bytes.
            if (entries.size() < m_sectorSize)
                return std::nullopt;
            for (int at = 0; at + 128 <= entries.size(); at += 128) {
                // The name length is in bytes and includes the terminating character. Slots
                // outside 2 to 64 are skipped. "Workbook" gives 18 bytes, which is 18 / 2 - 1 = 8
                // characters.
                const int nameBytes = u16(entries, at + 0x40);
                if (nameBytes < 2 || nameBytes > 64)
                    continue;
                const QString entry = QString::fromUtf16(reinterpret_cast<const char16_t *>(entries.constData() + at),
                                                         nameBytes / 2 - 1);
                if (name.isEmpty() ? quint8(entries.at(at + 0x42)) == 5
                                   : entry.compare(name, Qt::CaseInsensitive) == 0)
                    return entryAt(entries, at);
            }
        }
        return std::nullopt;
    }

    // The stream's bytes; nullopt when its sectors do not hold as many as
    // its entry says. Never more than the file has.
    std::optional<QByteArray> read(const Entry &entry)
    {
        // Refusing a size larger than the file keeps a crafted entry from reserving a huge buffer
        // in readChain.
        if (entry.size > quint64(m_file.size()))
            return std::nullopt;
        // Streams below the header's cutoff size live in the mini stream, not in full sectors.
        if (entry.size < u32(m_header, 0x38))
            return readMini(entry);
        return readChain(chain(entry.start), m_sectorSize, entry.size,
                         [this](quint32 sector) { return readSector(sector); });
    }

private:
    // No bounds check: the caller must leave at least 2 bytes (4 in u32) after at.
    static quint16 u16(const QByteArray &data, int at)
    {
        return qFromLittleEndian<quint16>(data.constData() + at);
    }
    static quint32 u32(const QByteArray &data, int at)
    {
        return qFromLittleEndian<quint32>(data.constData() + at);
    }

    Entry entryAt(const QByteArray &entries, int at) const
    {
        Entry entry;
        entry.type = quint8(entries.at(at + 0x42));
        entry.start = u32(entries, at + 0x74);
        // Version 3 documents leave the size's high half undefined.
        entry.size = m_version4 ? qFromLittleEndian<quint64>(entries.constData() + at + 0x78) : u32(entries, at + 0x78);
        return entry;
    }

    QByteArray readSector(quint32 sector)
    {
        // Sector n lies at (n + 1) sectors into the file, because the header takes the first
        // sector-sized slot.
        if (!m_file.seek((qint64(sector) + 1) * m_sectorSize))
            return {};
        return m_file.read(m_sectorSize);
    }

    // The header lists the first 109 sectors of the allocation table; a
    // larger file chains the rest through sectors of its own.
    void readAllocationSectors()
    {
        // The header's 109 four-byte entries start at 0x4C and fill it exactly to byte 512.
        for (int i = 0; i < 109; ++i)
            m_fatSectors.push_back(u32(m_header, 0x4C + 4 * i));
        // The last four bytes of each extension sector name the next one, so a 512-byte sector
        // adds 127 entries.
        const int perSector = m_sectorSize / 4 - 1;
        // Values of 0xFFFFFFFA and above are end or special markers, and seen stops a looping
        // chain.
        for (quint32 sector = u32(m_header, 0x44), seen = 0; sector < 0xFFFFFFFA && seen < m_maxSectors; ++seen) {
            const QByteArray data = readSector(sector);
            if (data.size() < m_sectorSize)
                break;
            for (int i = 0; i < perSector; ++i)
                m_fatSectors.push_back(u32(data, 4 * i));
            sector = u32(data, 4 * perSector);
        }
    }

    // Picks the allocation-table sector by sector / perSector and the slot by the remainder. With
    // 512-byte sectors, sector 300 is slot 44 of table sector 2. Any failure returns the end
    // marker, which ends the chain.
    quint32 next(quint32 sector)
    {
        const quint32 perSector = m_sectorSize / 4;
        const quint32 index = sector / perSector;
        if (index >= m_fatSectors.size() || m_fatSectors[index] >= 0xFFFFFFFA)
            return 0xFFFFFFFE;
        if (!m_file.seek((qint64(m_fatSectors[index]) + 1) * m_sectorSize + 4 * (sector % perSector)))
            return 0xFFFFFFFE;
        const QByteArray entry = m_file.read(4);
        return entry.size() == 4 ? u32(entry, 0) : 0xFFFFFFFE;
    }

    std::vector<quint32> chain(quint32 sector)
    {
        std::vector<quint32> sectors;
        while (sector < 0xFFFFFFFA && sectors.size() < m_maxSectors) {
            sectors.push_back(sector);
            sector = next(sector);
        }
        return sectors;
    }

    template<typename ReadSector>
    static std::optional<QByteArray> readChain(const std::vector<quint32> &sectors, int sectorSize, quint64 size,
                                               ReadSector readOne)
    {
        // Fails when the chain cannot hold size bytes. Otherwise it reads whole sectors until size
        // is reached and cuts the excess: 1000 bytes take two 512-byte sectors, truncated to 1000.
        if (quint64(sectors.size()) * quint64(sectorSize) < size)
            return std::nullopt;
        QByteArray data;
        data.reserve(qsizetype(size));
        for (quint32 sector : sectors) {
            if (quint64(data.size()) >= size)
                break;
            const QByteArray bytes = readOne(sector);
            if (bytes.size() < sectorSize)
                return std::nullopt;
            data += bytes;
        }
        data.truncate(qsizetype(size));
        return data;
    }

    // A stream smaller than the cutoff lies in 64-byte sectors inside the
    // root entry's stream, chained by a table of its own.
    std::optional<QByteArray> readMini(const Entry &entry)
    {
        // The mini stream is the root entry's stream, read through full sectors.
        const std::optional<Entry> root = find({});
        if (!root || root->size > quint64(m_file.size()))
            return std::nullopt;
        const std::optional<QByteArray> ministream =
            readChain(chain(root->start), m_sectorSize, root->size, [this](quint32 sector) { return readSector(sector); });
        // The mini sector shift is capped at 12, so a crafted header cannot make the shift
        // overflow.
        const int miniSize = 1 << std::min<quint16>(u16(m_header, 0x20), 12);
        if (!ministream)
            return std::nullopt;
        std::vector<quint32> table;
        // The mini allocation table is a chain of full sectors holding four-byte next-sector
        // entries.
        for (quint32 sector : chain(u32(m_header, 0x3C))) {
            const QByteArray data = readSector(sector);
            for (int i = 0; i + 4 <= data.size(); i += 4)
                table.push_back(u32(data, i));
        }
        std::vector<quint32> sectors;
        // A chain cannot have more mini sectors than the mini stream holds, plus one, which ends a
        // looping mini chain.
        const quint64 most = quint64(ministream->size()) / miniSize + 1;
        for (quint32 sector = entry.start; sector < 0xFFFFFFFA && sectors.size() < most;
             sector = sector < table.size() ? table[sector] : 0xFFFFFFFE)
            sectors.push_back(sector);
        return readChain(sectors, miniSize, entry.size, [&](quint32 sector) {
            // A mini sector beyond the mini stream yields no bytes, which readChain reports as
            // damage.
            return qint64(sector) * miniSize + miniSize <= ministream->size()
                       ? ministream->mid(qsizetype(sector) * miniSize, miniSize)
                       : QByteArray();
        });
    }

    QFile m_file;
    bool m_opened = false;
    QByteArray m_header;
    int m_sectorSize = 512;
    bool m_version4 = false;
    quint32 m_maxSectors = 0;
    std::vector<quint32> m_fatSectors;
};

} // namespace

// True only when the file opens as a compound document and any entry, of any type, is named
// EncryptionInfo in any letter case.
bool isEncryptedPackage(const QString &path)
{
    CompoundDocument document(path);
    return document.open() && document.find(QStringLiteral("EncryptionInfo"));
}

// Gives Unreadable when the file cannot be opened. It gives Damaged for a bad header or a chain
// too short for the stream, and Missing when no stream entry has the name. *data is changed only
// on Read.
StreamRead readStream(const QString &path, const QString &name, QByteArray *data)
{
    CompoundDocument document(path);
    if (!document.open())
        return document.opened() ? StreamRead::Damaged : StreamRead::Unreadable;
    const std::optional<CompoundDocument::Entry> entry = document.find(name);
    if (!entry || entry->type != 2)
        return StreamRead::Missing;
    std::optional<QByteArray> bytes = document.read(*entry);
    if (!bytes)
        return StreamRead::Damaged;
    *data = std::move(*bytes);
    return StreamRead::Read;
}

} // namespace Quellon::SheetReaderFiles
