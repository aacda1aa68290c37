/*
 * Shows a ReportChart on a white widget and repaints only when a different chart is set.
 */
#include "ReportChartView.h"

#include <QPainter>

namespace Quellon {

ReportChartView::ReportChartView(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void ReportChartView::setChart(const ReportChart &chart)
{
    if (chart == m_chart)
        return;
    m_chart = chart;
    update();
}

void ReportChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The chart counts tenths of a millimetre, as on a page.
    const double scale = logicalDpiY() / 254.0;
    painter.scale(scale, scale);
    m_chart.paint(painter, QRectF(0, 0, width() / scale, height() / scale), logicalDpiY());
}

} // namespace Quellon

#include "moc_ReportChartView.cpp"
