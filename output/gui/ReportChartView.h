#pragma once

#include "ReportChart.h"

#include <QWidget>

namespace Quellon {

// A chart on the screen, drawn as it prints.
class ReportChartView : public QWidget
{
    Q_OBJECT
public:
    explicit ReportChartView(QWidget *parent = nullptr);

    void setChart(const ReportChart &chart);
    const ReportChart &chart() const { return m_chart; }

    QSize sizeHint() const override { return {600, 400}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ReportChart m_chart;
};

} // namespace Quellon
