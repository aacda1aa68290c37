#include "SheetReaderFiles.h"

#include "SheetReader.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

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

// Just enough of the compound document layout to list the names in its
// directory: the header's sector size and allocation table, then the chain
// of directory sectors.
class CompoundDocument
{
public:
    explicit CompoundDocument(const QString &path) : m_file(path) {}

    bool hasStream(const QString &name)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray header = m_file.read(512);
        if (header.size() < 512 || !isCompoundDocument(header))
            return false;
        const quint16 shift = u16(header, 0x1E);
        if (shift != 9 && shift != 12)
            return false;
        m_sectorSize = 1 << shift;
        // A damaged or crafted file may chain sectors in a loop; no chain is
        // longer than the file has sectors.
        m_maxSectors = m_file.size() / m_sectorSize + 1;
        readAllocationSectors(header);

        for (quint32 sector = u32(header, 0x30), seen = 0; sector < 0xFFFFFFFA && seen < m_maxSectors; ++seen) {
            const QByteArray entries = readSector(sector);
            if (entries.size() < m_sectorSize)
                return false;
            for (int at = 0; at + 128 <= entries.size(); at += 128) {
                const int nameBytes = u16(entries, at + 0x40);
                if (nameBytes < 2 || nameBytes > 64)
                    continue;
                const QString entry = QString::fromUtf16(reinterpret_cast<const char16_t *>(entries.constData() + at),
                                                         nameBytes / 2 - 1);
                if (entry.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
            }
            sector = next(sector);
        }
        return false;
    }

private:
    static quint16 u16(const QByteArray &data, int at)
    {
        return qFromLittleEndian<quint16>(data.constData() + at);
    }
    static quint32 u32(const QByteArray &data, int at)
    {
        return qFromLittleEndian<quint32>(data.constData() + at);
    }

    QByteArray readSector(quint32 sector)
    {
        if (!m_file.seek((qint64(sector) + 1) * m_sectorSize))
            return {};
        return m_file.read(m_sectorSize);
    }

    // The header lists the first 109 sectors of the allocation table; a
    // larger file chains the rest through sectors of its own.
    void readAllocationSectors(const QByteArray &header)
    {
        for (int i = 0; i < 109; ++i)
            m_fatSectors.push_back(u32(header, 0x4C + 4 * i));
        const int perSector = m_sectorSize / 4 - 1;
        for (quint32 sector = u32(header, 0x44), seen = 0; sector < 0xFFFFFFFA && seen < m_maxSectors; ++seen) {
            const QByteArray data = readSector(sector);
            if (data.size() < m_sectorSize)
                break;
            for (int i = 0; i < perSector; ++i)
                m_fatSectors.push_back(u32(data, 4 * i));
            sector = u32(data, 4 * perSector);
        }
    }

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

    QFile m_file;
    int m_sectorSize = 512;
    quint32 m_maxSectors = 0;
    std::vector<quint32> m_fatSectors;
};

} // namespace

bool isEncryptedPackage(const QString &path)
{
    return CompoundDocument(path).hasStream(QStringLiteral("EncryptionInfo"));
}

} // namespace Quellon::SheetReaderFiles
