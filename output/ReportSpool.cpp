/*
 * Appends serialized pages to one temporary file and reads them back by offset. Pages are decoded
 * on demand, and up to four decoded pages are kept in a cache. One mutex guards the file, the
 * index and the cache.
 */
#include "ReportSpool.h"

#include <QDir>

namespace Quellon {

ReportSpool::ReportSpool()
    : m_file(QDir::temp().filePath(QStringLiteral("quellon-report-XXXXXX.spool")))
    , m_cache(4)
{
    // The offsets always hold one entry more than the sizes: page n spans offsets n to n+1.
    m_offsets << 0;
}

bool ReportSpool::append(const ReportPage &page)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << page;
    }
    return appendBytes(bytes, page.size);
}

bool ReportSpool::appendBytes(const QByteArray &bytes, const QSizeF &size)
{
    QMutexLocker lock(&m_mutex);
    if (!m_file.isOpen() && !m_file.open())
        return false;
    // Writes at the end of the last page, not at the file's end, so after clear() or a failed
    // write the next page overwrites what lies beyond. The index grows only after a complete
    // write.
    const qint64 at = m_offsets.last();
    if (!m_file.seek(at) || m_file.write(bytes) != bytes.size())
        return false;
    m_offsets << at + bytes.size();
    m_sizes << size;
    return true;
}

int ReportSpool::count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_sizes.size());
}

QSizeF ReportSpool::pageSize(int page) const
{
    QMutexLocker lock(&m_mutex);
    return page >= 0 && page < m_sizes.size() ? m_sizes.at(page) : QSizeF();
}

QByteArray ReportSpool::pageBytes(int page) const
{
    QMutexLocker lock(&m_mutex);
    if (page < 0 || page >= m_sizes.size() || !m_file.seek(m_offsets.at(page)))
        return {};
    return m_file.read(m_offsets.at(page + 1) - m_offsets.at(page));
}

ReportPage ReportSpool::page(int page) const
{
    {
        QMutexLocker lock(&m_mutex);
        if (const ReportPage *cached = m_cache.object(page))
            return *cached;
    }
    const QByteArray bytes = pageBytes(page);
    if (bytes.isEmpty())
        return {};
    auto read = std::make_unique<ReportPage>();
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    in >> *read;
    if (in.status() != QDataStream::Ok)
        return {};
    // Copied out before insert, because QCache owns the object from then on and may delete it at
    // once.
    const ReportPage out = *read;
    QMutexLocker lock(&m_mutex);
    m_cache.insert(page, read.release());
    return out;
}

void ReportSpool::clear()
{
    QMutexLocker lock(&m_mutex);
    m_offsets = {0};
    m_sizes.clear();
    m_cache.clear();
    if (m_file.isOpen())
        m_file.resize(0);
}

} // namespace Quellon
