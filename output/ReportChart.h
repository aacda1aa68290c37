#pragma once

#include "ReportTemplate.h"

#include <QColor>
#include <QDataStream>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>
#include <QVariant>

class QPainter;

namespace Quellon {

// One bar or slice: a category and its number.
struct ChartPoint
{
    QString label;
    double value = 0;

    bool operator==(const ChartPoint &) const = default;
};

// The value axis of a bar chart: from 0 to maximum in whole steps.
struct CountScale
{
    qint64 maximum = 1;
    qint64 step = 1;
    bool operator==(const CountScale &) const = default;
};

// A bar or pie chart of labelled numbers, drawn alike on the screen, in the
// preview, on paper and into a PDF: the summary window, its printout and the
// chart item of a template all draw through paint().
struct ReportChart
{
    ChartType type = ChartType::Bar;
    // Bars with a lighter face and a darker side and top, as if seen from
    // above and to the right: the depth of a 3-D view without its angles.
    bool shaded = false;
    QString title;
    QList<ChartPoint> points;
    // The labels' font; the title is drawn a little larger and bold.
    ReportFont font;

    bool operator==(const ReportChart &) const = default;

    // Draws into area. The painter counts tenths of a millimetre on a device
    // of dotsPerInch, as report pages are painted.
    void paint(QPainter &painter, const QRectF &area, double dotsPerInch) const;

    // The bars' colour.
    static QColor barColor();
    // About five steps of 1, 2 or 5 times a power of ten, never a fraction
    // of a record, with room above the highest bar for its label.
    static CountScale countScale(qint64 highest);
    // A pie of many slices names the thin ones in its legend only: their
    // labels would lie on top of each other.
    static bool sliceLabelShown(int slices, double percent);
    // Category labels lie flat while they fit side by side and turn as they
    // crowd, so that thirty still read.
    static int labelAngle(int bars);
    // Neighbouring slices far apart in hue, so that thirty still tell apart.
    static QColor sliceColor(int index);
    // A point's number as the chart prints it.
    static QString valueText(double value);
};

QDataStream &operator<<(QDataStream &out, const ReportChart &chart);
QDataStream &operator>>(QDataStream &in, ReportChart &chart);

// Rows gathered into a chart's points: one point for each value of the
// category, holding the number of its rows or the sum of a field over them.
// Rows without a value and rows with an empty text are two points (as the
// summary window counts them), both labelled blank; the points come nulls
// first, then the empty text, then by label, numbers by their size.
class ChartGrouping
{
public:
    // More categories than a chart can show side by side: the smallest are
    // drawn together as one point "其他".
    static constexpr int MaxPoints = 60;

    // label is the category as printed; value is what the row adds (1 to
    // count it).
    void add(const QVariant &category, const QString &label, double value);
    QList<ChartPoint> points() const;

private:
    struct Group
    {
        bool isNull = false;
        bool isNumber = false;
        double number = 0;
        QString label;
        double value = 0;
    };
    QHash<QString, qsizetype> m_index; // key -> m_groups
    QList<Group> m_groups;
};

} // namespace Quellon
