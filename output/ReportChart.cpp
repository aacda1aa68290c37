/*
 * Paints a report chart, bar or pie, into a given rectangle, and groups report rows into chart
 * points. paint() clips to the area, draws an optional bold title and hands the remaining space to
 * paintBars() or paintPie(). Both measure text with metrics for the painter's device, so the sizes
 * they lay out match what is drawn. The static helpers supply the bar axis scale, label angles,
 * slice colours and number texts, and the stream operators save and load a chart in one fixed
 * field order. ChartGrouping sums values per category, sorts the groups the same way whatever
 * order the rows arrive in, and folds any groups beyond MaxPoints into one trailing point.
 */
#include "ReportChart.h"

#include "DisplayFormat.h"
#include "ReportFonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace Quellon {

namespace {

// Tenths of a millimetre.
constexpr double ChartPadding = 20;
// TickGap separates the value axis from its numbers and spaces the legend's swatches and texts.
// Half of it separates the plot's bottom from the category labels.
constexpr double TickGap = 12;
// A slice's label stands this far outside the pie, in parts of its radius.
constexpr double LabelReach = 1.12;
// The label of the point that gathers every group beyond the largest ones.
const QString OtherLabel = QStringLiteral("其他");

ReportFont titleFontOf(const ReportFont &font)
{
    ReportFont title = font;
    // The title is three points larger than the chart's font and bold, so a 9-point font gives a
    // 12-point title.
    title.pointSize = font.pointSize + 3;
    title.bold = true;
    return title;
}

QString sliceText(const QString &label, double percent)
{
    // The label is trimmed and the percentage keeps one decimal: " North " at 12.34 becomes "North
    // 12.3%".
    return QStringLiteral("%1 %2%").arg(label.trimmed(), QString::number(percent, 'f', 1));
}

// The metrics of a font as the painter draws it: on the device the font was
// sized for, device pixels are the painter's units.
QFontMetricsF metricsOn(const QPainter &painter, const QFont &font)
{
    return QFontMetricsF(font, painter.device());
}

void paintBars(QPainter &painter, const ReportChart &chart, const QRectF &rest, const QFont &font)
{
    const QFontMetricsF fm = metricsOn(painter, font);
    // Bar count, tallest value and widest category label are gathered in a single pass over the
    // points.
    const int bars = int(chart.points.size());
    double highest = 0;
    double widest = 0;
    for (const ChartPoint &p : chart.points) {
        highest = qMax(highest, p.value);
        widest = qMax(widest, fm.horizontalAdvance(p.label));
    }
    // The tallest value is rounded up before scaling, so a highest bar of 4.2 is scaled as 5.
    const CountScale scale = ReportChart::countScale(qint64(std::ceil(highest)));
    double valueWidth = 0;
    // The value axis is as wide as the widest tick text from 0 to the scale's maximum, so the plot
    // starts just to its right.
    for (qint64 v = 0; v <= scale.maximum; v += scale.step)
        valueWidth = qMax(valueWidth, fm.horizontalAdvance(ReportChart::valueText(double(v))));

    const int angle = ReportChart::labelAngle(bars);
    const double radians = qDegreesToRadians(double(qAbs(angle)));
    // Flat labels need one line plus the gap. Turned labels need the widest label's rotated
    // height, widest·sin + height·cos + gap, capped at 40% of the area. At −45° a 300-wide label
    // 40 high needs about 212 + 28 + 12 = 252.
    double labelRoom = fm.height() + TickGap;
    if (angle != 0)
        labelRoom = qMin(rest.height() * 0.4, widest * std::sin(radians) + fm.height() * std::cos(radians) + TickGap);
    // A first slot width, found before the plot is known, sizes the shading depth: 22% of a slot,
    // never more than 60, and zero when the chart is not shaded.
    const double slot0 = (rest.width() - valueWidth - TickGap) / qMax(1, bars);
    const double depth = chart.shaded ? qMin(slot0 * 0.22, 60.0) : 0;
    // The plot leaves one text line at the top for the number above the tallest bar. It also
    // leaves the shading depth at the top and right for the bars' lids and sides.
    const QRectF plot(rest.left() + valueWidth + TickGap, rest.top() + fm.height() + depth,
                      rest.width() - valueWidth - TickGap - depth, rest.height() - labelRoom - fm.height() - depth);
    // An area too small for a plot draws no bars or axes.
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    const auto yOf = [&](double value) {
        // Values are clamped to 0..maximum, so negative values sit on the baseline and no bar
        // rises above the plot.
        return plot.bottom() - qBound(0.0, value, double(scale.maximum)) / double(scale.maximum) * plot.height();
    };

    // The value axis with its grid, drawn on the back wall of a shaded chart.
    painter.setFont(font);
    for (qint64 v = 0; v <= scale.maximum; v += scale.step) {
        const double y = yOf(double(v));
        painter.setPen(QPen(QColor(0xc8, 0xc8, 0xc8), 1));
        // Grid lines are shifted up and right by the depth so they lie on the back wall, and a
        // short diagonal joins each one to the axis.
        painter.drawLine(QPointF(plot.left() + depth, y - depth), QPointF(plot.right() + depth, y - depth));
        if (depth > 0)
            painter.drawLine(QPointF(plot.left(), y), QPointF(plot.left() + depth, y - depth));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(rest.left(), y - fm.height() / 2, valueWidth, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                         ReportChart::valueText(double(v)));
    }
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(plot.topLeft(), plot.bottomLeft());
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    if (depth > 0) {
        // The floor's far edge.
        painter.setPen(QPen(Qt::gray, 1));
        painter.drawLine(QPointF(plot.left() + depth, plot.bottom() - depth), QPointF(plot.right() + depth, plot.bottom() - depth));
        painter.drawLine(plot.bottomRight(), QPointF(plot.right() + depth, plot.bottom() - depth));
    }

    // The final slot divides the plot's own width. Each bar takes 60% of its slot, centred in it.
    const double slot = plot.width() / qMax(1, bars);
    const double barWidth = slot * 0.6;
    const QColor color = ReportChart::barColor();
    for (int i = 0; i < bars; ++i) {
        const ChartPoint &point = chart.points.at(i);
        const double x = plot.left() + i * slot + (slot - barWidth) / 2;
        const double top = yOf(point.value);
        const QRectF face(x, top, barWidth, plot.bottom() - top);
        // Lid and side are parallelograms offset by the depth. The face is painted last, in a
        // lighter shade, so it covers their edges.
        if (depth > 0) {
            const QPolygonF lid({face.topLeft(), face.topLeft() + QPointF(depth, -depth),
                                 face.topRight() + QPointF(depth, -depth), face.topRight()});
            const QPolygonF side({face.topRight(), face.topRight() + QPointF(depth, -depth),
                                  face.bottomRight() + QPointF(depth, -depth), face.bottomRight()});
            painter.setPen(QPen(color.darker(200), 1));
            painter.setBrush(color.darker(135));
            painter.drawPolygon(lid);
            painter.setBrush(color.darker(170));
            painter.drawPolygon(side);
            painter.setBrush(color.lighter(125));
            painter.drawRect(face);
        } else {
            painter.setPen(QPen(color.darker(160), 1));
            painter.setBrush(color);
            painter.drawRect(face);
        }
        // The number above its bar.
        painter.setPen(Qt::black);
        // The number's box reaches half a slot past each side of the bar, so numbers wider than
        // the bar are not cut short.
        painter.drawText(QRectF(x - slot / 2, top - depth - fm.height(), barWidth + slot + depth, fm.height()),
                         Qt::AlignHCenter | Qt::AlignBottom, ReportChart::valueText(point.value));
        // The category below it, turned when the labels crowd.
        const QPointF anchor(x + barWidth / 2, plot.bottom() + TickGap / 2);
        if (angle == 0) {
            const QString shown = fm.elidedText(point.label, Qt::ElideRight, slot);
            painter.drawText(QRectF(anchor.x() - slot / 2, anchor.y(), slot, fm.height()), Qt::AlignHCenter | Qt::AlignTop, shown);
        } else {
            // A turned label may be as long as the room below the plot allows along its slant,
            // (labelRoom − TickGap) / sin(angle). At −90° that is the room itself.
            const double room = (labelRoom - TickGap) / std::sin(radians);
            const QString shown = fm.elidedText(point.label, Qt::ElideRight, room);
            painter.save();
            painter.translate(anchor);
            painter.rotate(angle);
            // After the rotation the label is right-aligned to end at the anchor, so each label's
            // end meets its bar's centre.
            painter.drawText(QRectF(-room, -fm.height() / 2, room, fm.height()), Qt::AlignRight | Qt::AlignVCenter, shown);
            painter.restore();
        }
    }
}

void paintPie(QPainter &painter, const ReportChart &chart, const QRectF &rest, const ReportFont &spec, double dotsPerInch)
{
    const int slices = int(chart.points.size());
    // Negative values count as zero in the total, the percentages and the slice spans. A total of
    // zero draws nothing, not even the legend.
    double total = 0;
    for (const ChartPoint &p : chart.points)
        total += qMax(0.0, p.value);
    if (total <= 0)
        return;
    // A long legend in a smaller hand still fits beside the pie.
    ReportFont legendSpec = spec;
    // With more than 16 slices the legend font drops two points, but never below 4.
    if (slices > 16)
        legendSpec.pointSize = qMax(4.0, spec.pointSize - 2);
    const QFont legendFont = ReportFonts::font(legendSpec, dotsPerInch);
    const QFontMetricsF lm = metricsOn(painter, legendFont);
    QStringList texts;
    double widest = 0;
    for (const ChartPoint &p : chart.points) {
        texts << sliceText(p.label, 100.0 * qMax(0.0, p.value) / total);
        widest = qMax(widest, lm.horizontalAdvance(texts.last()));
    }
    const double box = lm.height() * 0.8;
    const double legendWidth = qMin(rest.width() * 0.4, widest + box + 3 * TickGap);
    // Legend rows shrink until every slice fits the area's height: 40 slices in a height of 800
    // get rows of at most 20.
    const double rowHeight = qMin(lm.height() * 1.25, rest.height() / qMax(1, slices));
    painter.setFont(legendFont);
    // The legend is centred vertically against the right edge and takes at most 40% of the width.
    const double legendTop = rest.center().y() - rowHeight * slices / 2;
    const double legendLeft = rest.right() - legendWidth;
    for (int i = 0; i < slices; ++i) {
        const double y = legendTop + i * rowHeight;
        painter.setPen(Qt::NoPen);
        painter.setBrush(ReportChart::sliceColor(i));
        painter.drawRect(QRectF(legendLeft + TickGap, y + (rowHeight - box) / 2, box, box));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(legendLeft + 2 * TickGap + box, y, legendWidth - 2 * TickGap - box, rowHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, lm.elidedText(texts.at(i), Qt::ElideRight, legendWidth - 2 * TickGap - box));
    }

    const QFont font = ReportFonts::font(spec, dotsPerInch);
    const QFontMetricsF fm = metricsOn(painter, font);
    const QRectF room = QRectF(rest.left(), rest.top(), rest.width() - legendWidth, rest.height());
    // Room around the pie for the labels outside it.
    const double diameter = qMax(0.0, qMin(room.width() * 0.6, room.height() - 2 * fm.height() - 2 * TickGap));
    const QRectF pie(room.center() - QPointF(diameter / 2, diameter / 2), QSizeF(diameter, diameter));
    painter.setFont(font);
    double start = 90; // from twelve o'clock, clockwise
    for (int i = 0; i < slices; ++i) {
        const double value = qMax(0.0, chart.points.at(i).value);
        const double span = 360.0 * value / total;
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(ReportChart::sliceColor(i));
        // QPainter takes angles in sixteenths of a degree, counter-clockwise positive. The
        // negative span runs each slice clockwise from where the previous one ended.
        painter.drawPie(pie, qRound(start * 16), -qRound(span * 16));
        const double percent = 100.0 * value / total;
        // Only slices with a value get an outside label. With more than 12 slices, a slice needs
        // at least 2 percent.
        if (value > 0 && ReportChart::sliceLabelShown(slices, percent)) {
            const double middle = qDegreesToRadians(start - span / 2);
            // The y part is negated because the painter's y grows downwards while the angle is
            // measured upwards.
            const QPointF direction(std::cos(middle), -std::sin(middle));
            const QPointF edge = pie.center() + direction * (diameter / 2);
            const QPointF outside = pie.center() + direction * (diameter / 2 * LabelReach);
            painter.setPen(QPen(Qt::darkGray, 1));
            painter.drawLine(edge, outside);
            const QString text = texts.at(i);
            const double width = qMin(fm.horizontalAdvance(text), room.width() / 2);
            // Labels on the right half start 4 units past the leader's end, and those on the left
            // end 4 units before it. Each is limited to half the pie's room.
            const bool right = direction.x() >= 0;
            const QRectF at(right ? outside.x() + 4 : outside.x() - 4 - width, outside.y() - fm.height() / 2, width, fm.height());
            painter.setPen(Qt::black);
            painter.drawText(at, (right ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                             fm.elidedText(text, Qt::ElideRight, width));
        }
        start -= span;
    }
}

} // namespace

QColor ReportChart::barColor()
{
    return QColor(Qt::red);
}

void ReportChart::paint(QPainter &painter, const QRectF &area, double dotsPerInch) const
{
    if (area.width() <= 0 || area.height() <= 0)
        return;
    // save() and restore() keep the clip, render hint, pen and font set here from reaching the
    // caller's painter. An empty area returns before either is called.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Labels never reach over the chart's neighbours on the page.
    painter.setClipRect(area, Qt::IntersectClip);
    QRectF rest = area.adjusted(ChartPadding, ChartPadding, -ChartPadding, -ChartPadding);
    if (!title.isEmpty()) {
        const QFont titleFont = ReportFonts::font(titleFontOf(font), dotsPerInch);
        const QFontMetricsF tm = metricsOn(painter, titleFont);
        painter.setFont(titleFont);
        painter.setPen(Qt::black);
        const QRectF line(rest.left(), rest.top(), rest.width(), tm.height());
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, tm.elidedText(title, Qt::ElideRight, rest.width()));
        // The title uses one line plus half a line of gap, taken from the space left for the
        // chart.
        rest.setTop(line.bottom() + tm.height() * 0.5);
    }
    if (!points.isEmpty() && rest.height() > 0) {
        if (type == ChartType::Bar)
            paintBars(painter, *this, rest, ReportFonts::font(font, dotsPerInch));
        else
            paintPie(painter, *this, rest, font, dotsPerInch);
    }
    painter.restore();
}

CountScale ReportChart::countScale(qint64 highest)
{
    // A tenth more than the highest count leaves room for the label.
    const double top = qMax(1.0, double(highest) * 1.1);
    // The first round step not much below a fifth of the range.
    const double wanted = top / 5 * 0.75;
    // Steps run through 1, 2, 5, 10, 20, 50 and so on, stopping at the first that is not below
    // wanted. For a highest count of 37: top is 40.7, wanted is 6.105, the step is 10 and the
    // maximum is 50.
    qint64 step = 1;
    for (qint64 power = 1; step < wanted; power *= 10) {
        for (const qint64 factor : {1, 2, 5}) {
            step = factor * power;
            if (step >= wanted)
                break;
        }
    }
    CountScale scale;
    scale.step = step;
    scale.maximum = qint64(std::ceil(top / double(step))) * step;
    if (scale.maximum <= highest)
        scale.maximum += step;
    return scale;
}

bool ReportChart::sliceLabelShown(int slices, double percent)
{
    // With up to 12 slices every slice is labelled; beyond that only slices of 2 percent or more.
    return slices <= 12 || percent >= 2.0;
}

int ReportChart::labelAngle(int bars)
{
    // More than 12 bars turn their labels upright, 7 to 12 turn them 45 degrees, and up to 6 stay
    // flat.
    if (bars > 12)
        return -90;
    if (bars > 6)
        return -45;
    return 0;
}

QColor ReportChart::sliceColor(int index)
{
    // Hues step by about 137.5 degrees, so neighbouring slices differ widely: indexes 0 to 3 get
    // hues 0, 137, 275 and 52. Brightness alternates between even and odd indexes.
    const int hue = int(index * 137.508) % 360;
    const int value = index % 2 == 0 ? 230 : 190;
    return QColor::fromHsv(hue, 170, value);
}

QString ReportChart::valueText(double value)
{
    return DisplayFormat::formatNumber(value, QStringLiteral("0.##"));
}

QDataStream &operator<<(QDataStream &out, const ReportChart &chart)
{
    // The field order here must match operator>> exactly. It writes the type as one byte, the
    // shade flag, the title, the four font fields, a 32-bit point count, and then each point's
    // label and value.
    out << quint8(chart.type) << chart.shaded << chart.title << chart.font.family << chart.font.pointSize << chart.font.bold
        << chart.font.italic << qint32(chart.points.size());
    for (const ChartPoint &p : chart.points)
        out << p.label << p.value;
    return out;
}

QDataStream &operator>>(QDataStream &in, ReportChart &chart)
{
    quint8 type = 0;
    qint32 count = 0;
    in >> type >> chart.shaded >> chart.title >> chart.font.family >> chart.font.pointSize >> chart.font.bold
        >> chart.font.italic >> count;
    // An unknown type or a count outside 0..MaxPoints marks the stream corrupt and leaves the
    // chart's type and points as they were.
    if (type > quint8(ChartType::Pie) || count < 0 || count > ChartGrouping::MaxPoints) {
        in.setStatus(QDataStream::ReadCorruptData);
        return in;
    }
    chart.type = ChartType(type);
    chart.points.clear();
    // The status check ends the loop once a read has failed, so no further points are read from a
    // bad stream.
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        ChartPoint p;
        in >> p.label >> p.value;
        chart.points << p;
    }
    return in;
}

void ChartGrouping::add(const QVariant &category, const QString &label, double value)
{
    const bool isNull = category.isNull();
    // All null categories share the key "N". Every other category is keyed by "V" plus its label,
    // so a null never merges with a label "N", while different categories with the same label do
    // merge.
    const QString key = isNull ? QStringLiteral("N") : QLatin1Char('V') + label;
    auto it = m_index.constFind(key);
    if (it == m_index.cend()) {
        Group group;
        group.isNull = isNull;
        group.label = isNull ? QString() : label;
        // The first category of a group alone decides whether the group sorts as a number; later
        // rows only add to its value.
        switch (category.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            group.isNumber = true;
            group.number = category.toDouble();
            break;
        default:
            break;
        }
        it = m_index.insert(key, m_groups.size());
        m_groups << group;
    }
    m_groups[*it].value += value;
}

QList<ChartPoint> ChartGrouping::points() const
{
    QList<Group> groups = m_groups;
    // Nulls, the empty text, numbers by size, texts by label: alike on every
    // engine whatever order the rows came in.
    const auto rank = [](const Group &g) { return g.isNull ? 0 : g.label.isEmpty() ? 1 : g.isNumber ? 2 : 3; };
    std::stable_sort(groups.begin(), groups.end(), [&](const Group &a, const Group &b) {
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        // Numbers compare by value, so 9 comes before 10. In every other rank groups compare by
        // label text.
        if (a.isNumber && b.isNumber)
            return a.number < b.number;
        return a.label < b.label;
    });
    QList<ChartPoint> out;
    // Up to MaxPoints groups are returned as they are, in the sorted order.
    if (groups.size() <= MaxPoints) {
        for (const Group &g : std::as_const(groups))
            out << ChartPoint{g.label, g.value};
        return out;
    }
    // The largest keep their places; the rest are one point at the end.
    QList<qsizetype> bySize(groups.size());
    for (qsizetype i = 0; i < groups.size(); ++i)
        bySize[i] = i;
    // Ranks the groups by value, largest first. The sort is stable, so equal values keep the
    // sorted order and ties resolve the same way each time.
    std::stable_sort(bySize.begin(), bySize.end(),
                     [&](qsizetype a, qsizetype b) { return groups.at(a).value > groups.at(b).value; });
    QList<bool> kept(groups.size(), false);
    // Keeping MaxPoints − 1 groups leaves room for the gathered point, so the result holds exactly
    // MaxPoints points. If MaxPoints were 10 and there were 14 groups, 9 would be kept and 5
    // summed.
    for (int i = 0; i < MaxPoints - 1; ++i)
        kept[bySize.at(i)] = true;
    double others = 0;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (kept.at(i))
            out << ChartPoint{groups.at(i).label, groups.at(i).value};
        else
            others += groups.at(i).value;
    }
    out << ChartPoint{OtherLabel, others};
    return out;
}

} // namespace Quellon
