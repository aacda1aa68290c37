/*
 * Paints one page of a ReportRun as a white sheet with a drop shadow on a grey background, sized
 * by the screen's resolution and a zoom factor. Page coordinates are tenths of a millimetre;
 * baseScale() turns them into pixels at 100 %, and sizeHint() and paintEvent() both use it times
 * the zoom, so the widget's size and its drawing always agree. Search marks are kept in page
 * coordinates and painted over the page, and changing the page drops them.
 */
#include "ReportPageView.h"

#include "ReportRun.h"

#include <QPaintEvent>
#include <QPainter>

namespace Quellon {

namespace {
}

ReportPageView::ReportPageView(const ReportRun &run, QWidget *parent) : QWidget(parent), m_run(run)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    // The mid-grey window colour is what shows in the margin around the sheet.
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(p);
}

double ReportPageView::baseScale() const
{
    // 254 tenths of a millimetre make an inch, so at 96 dpi this is 96 / 254 ≈ 0.378 pixels per
    // tenth of a millimetre.
    return logicalDpiX() / 254.0;
}

void ReportPageView::setPage(int page)
{
    // Asking for the same page keeps its marks; any other page clears them because they belong to
    // the old page.
    if (page == m_page)
        return;
    m_page = page;
    m_marks.clear();
    updateGeometry();
    // updateGeometry only informs a layout; the widget also resizes itself so a scroll area that
    // does not resize its widget shows the new size.
    resize(sizeHint());
    update();
}

void ReportPageView::setZoom(double zoom)
{
    // The zoom is kept between 10 % and 800 %.
    m_zoom = qBound(0.1, zoom, 8.0);
    updateGeometry();
    resize(sizeHint());
    update();
}

void ReportPageView::setMarks(const QList<QRectF> &marks)
{
    m_marks = marks;
    update();
}

QSize ReportPageView::sizeHint() const
{
    // With no page chosen yet, or a page out of range, a fixed placeholder size is used.
    if (m_page < 0 || m_page >= m_run.pageCount())
        return QSize(400, 300);
    const QSizeF size = m_run.pageSize(m_page) * baseScale() * m_zoom;
    // A page 2100 tenths of a millimetre wide at 96 dpi and zoom 1.0 is 793.7 px, rounded up to
    // 794, plus 12 px margin on each side gives 818.
    return QSize(qCeil(size.width()) + 2 * PageMargin, qCeil(size.height()) + 2 * PageMargin);
}

void ReportPageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (m_page < 0 || m_page >= m_run.pageCount())
        return;
    const double scale = baseScale() * m_zoom;
    const QSizeF size = m_run.pageSize(m_page) * scale;
    const QRectF sheet(PageMargin, PageMargin, size.width(), size.height());
    // The dark rectangle is offset by 3 px under the sheet as its shadow.
    painter.fillRect(sheet.translated(3, 3), QColor(0x40, 0x40, 0x40));
    painter.fillRect(sheet, Qt::white);
    // Clipping to the sheet keeps page content from spilling into the grey margin, and
    // intersecting with the exposed rectangle limits painting to what needs repainting.
    painter.setClipRect(sheet.intersected(QRectF(event->rect())));
    painter.translate(sheet.topLeft());
    // After the translate and scale, paintPage and the marks draw in the page's own tenths of a
    // millimetre.
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    m_run.paintPage(m_page, painter);
    if (!m_marks.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 200, 0, 110));
        for (const QRectF &mark : std::as_const(m_marks))
            painter.drawRect(mark);
    }
}

} // namespace Quellon

#include "moc_ReportPageView.cpp"
