#pragma once

#include "ReportPage.h"

#include <QCache>
#include <QList>
#include <QMutex>
#include <QSizeF>
#include <QTemporaryFile>

namespace Quellon {

// The finished pages of a report in a temporary file, with the offsets and
// sizes of the pages in memory: a report of many thousand pages keeps no
// more than a few of them in memory. The layout thread appends while the
// window's thread reads; every call is safe from either.
class ReportSpool
{
public:
    ReportSpool();

    // False when the temporary file cannot be written (a full disk).
    bool append(const ReportPage &page);
    int count() const;
    QSizeF pageSize(int page) const;
    // The page read back; an empty page for a number out of range.
    ReportPage page(int page) const;
    // The page's stored bytes, as append() wrote them.
    QByteArray pageBytes(int page) const;
    bool appendBytes(const QByteArray &bytes, const QSizeF &size);
    void clear();

private:
    mutable QMutex m_mutex;
    mutable QTemporaryFile m_file;
    QList<qint64> m_offsets; // the start of each page, and one past the last
    QList<QSizeF> m_sizes;
    mutable QCache<int, ReportPage> m_cache;
};

} // namespace Quellon
