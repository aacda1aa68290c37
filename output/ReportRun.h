#pragma once

#include "ReportData.h"

#include <QDate>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>

class QPainter;

namespace Quellon {

class ReportTemplate;
struct ReportPage;

// One prepared report: the template laid out over its data on a thread of
// its own, each finished page written to a temporary spool (a display list
// of rectangles, texts, lines and pictures with an index of pages), so that
// memory stays flat however many pages there are and the first page can be
// shown while the rest are still being laid out.
//
// Coordinates are the template's: tenths of a millimetre from the page's
// top left corner. A caller that paints scales its painter to them.
class ReportRun : public QObject
{
    Q_OBJECT
public:
    explicit ReportRun(QObject *parent = nullptr);
    ~ReportRun() override;

    // Starts laying out; returns at once. The data is read on the layout
    // thread only (see ReportDataset).
    void start(const ReportTemplate &report, ReportData data);
    // Stops the layout where it is; the pages laid out so far remain.
    void cancel();

    // A prepared report saved before (savePrepared): no data needed. False
    // with a Chinese message naming the file when it cannot be read.
    bool loadPrepared(const QString &file, QString *error);
    bool savePrepared(const QString &file, QString *error) const;

    // The pages laid out so far, and whether there will be more.
    int pageCount() const;
    bool isFinished() const;
    // Chinese; empty unless the layout failed (a dataset could not be read).
    QString errorText() const;

    // The size of page n (0-based), in tenths of a millimetre.
    QSizeF pageSize(int page) const;
    // Draws page n with the painter's coordinates in tenths of a millimetre;
    // "[Pages]" prints the final count (known once finished).
    void paintPage(int page, QPainter &painter) const;
    // The places of a text on page n (without regard to letter case), for
    // the preview's find.
    QList<QRectF> find(int page, const QString &text) const;

    // The display list of page n, as the spool holds it (for tests and
    // exports that draw it themselves).
    ReportPage page(int page) const;
    // The date "[Date]" prints; today unless set before start().
    void setToday(const QDate &date);
    // Blocks until the layout has ended (for callers without an event loop).
    void waitForFinished();

signals:
    // More pages are ready (count is the new total). Sent from the layout
    // thread: receivers in the window's thread get it queued.
    void pagesAdded(int count);
    // The layout ended: complete, cancelled or failed (errorText()).
    void finished();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Quellon
