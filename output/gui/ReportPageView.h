#pragma once

#include <QList>
#include <QRectF>
#include <QWidget>

namespace Quellon {

class ReportRun;

// One page of a prepared report drawn at a zoom, with the places found by
// the preview's search marked. Only this page is read from the spool.
class ReportPageView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PageMargin = 12; // grey around the sheet, in pixels
    explicit ReportPageView(const ReportRun &run, QWidget *parent = nullptr);

    void setPage(int page);
    int page() const { return m_page; }
    // Screen pixels per tenth of a millimetre at 100 %.
    double baseScale() const;
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    void setMarks(const QList<QRectF> &marks);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ReportRun &m_run;
    int m_page = -1;
    double m_zoom = 1.0;
    QList<QRectF> m_marks;
};

} // namespace Quellon
