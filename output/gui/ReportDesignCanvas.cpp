/*
 * Draws a report template's bands as strips, each under a caption, with their items scaled to the
 * screen, and turns mouse and key input into calls on the shared ReportDesign. A press records a
 * Hit and picks a drag mode. Moves only update the current position and repaint a live preview.
 * The release turns the pixel distance into template units and makes one design call. The canvas
 * keeps no copy of the template: each paint and hit test reads m_design, and its changed signal
 * makes the widget resize and repaint.
 */
#include "ReportDesignCanvas.h"

#include "ReportChart.h"
#include "ReportFonts.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace Quellon {

namespace {

constexpr int LeftMargin = 16;  // pixels left of the bands
constexpr int CaptionHeight = 18;
constexpr int BandGap = 6;
// Handles are squares of this many pixels, centred on an item's corners and edge midpoints.
constexpr int HandleSize = 7;
constexpr int EdgeGrip = 4;     // pixels either side of a band's lower edge
// A press that moves less than this, measured as Manhattan length, counts as a click on release.
constexpr int DragStart = 3;    // pixels before a press becomes a drag

// A chart in the design: a line naming the field it groups by, and its form
// and title over made-up points; its real points come from the data when it
// prints.
void paintChart(QPainter &painter, const ReportItem &item, const QRect &r, const QFont &captionFont)
{
    painter.fillRect(r, Qt::white);
    painter.setFont(captionFont);
    // The caption line takes the font's height plus two pixels; the sample chart gets the space
    // left below it.
    const int captionHeight = painter.fontMetrics().height() + 2;
    const QString field = item.field.isEmpty() ? QStringLiteral("（未选分类字段）") : item.field;
    painter.setPen(Qt::darkGray);
    painter.drawText(r.adjusted(4, 1, -4, 0), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("图表：") + field + (item.chartSum.isEmpty() ? QString() : QStringLiteral("，合计 ") + item.chartSum));
    ReportChart sample;
    sample.type = item.chartType;
    sample.shaded = item.chartShaded;
    sample.title = item.text;
    sample.font = item.font;
    // Fixed sample points let the chart's form, shading and title be judged without data.
    sample.points = {{QStringLiteral("甲"), 3}, {QStringLiteral("乙"), 5}, {QStringLiteral("丙"), 2}, {QStringLiteral("丁"), 4}};
    const QRect area = r.adjusted(0, captionHeight, 0, 0);
    // The same conversion as the chart view, from tenths of a millimetre to pixels, so the sample
    // looks as it will print.
    const double dpi = painter.device()->logicalDpiY();
    const double scale = dpi / 254.0;
    // An item too short for its caption gets no sample, only the caption and the frame.
    if (area.height() > 0) {
        painter.save();
        painter.translate(area.topLeft());
        painter.scale(scale, scale);
        sample.paint(painter, QRectF(0, 0, area.width() / scale, area.height() / scale), dpi);
        painter.restore();
    }
    // The dashed frame is drawn last, over the sample, to mark the item's bounds.
    painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
}

} // namespace

ReportDesignCanvas::ReportDesignCanvas(ReportDesign &design, QWidget *parent) : QWidget(parent), m_design(design)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xd8, 0xd8, 0xd8));
    setPalette(p);
    // Any design change can alter band heights or the content width, so the widget resizes as well
    // as repaints; a selection change needs only a repaint.
    connect(&m_design, &ReportDesign::changed, this, &ReportDesignCanvas::relayout);
    connect(&m_design, &ReportDesign::selectionChanged, this, qOverload<>(&QWidget::update));
    // Sizes the widget for the design before it is first shown, since no changed signal has come
    // yet.
    relayout();
}

QString ReportDesignCanvas::bandCaption(ReportBand::Kind kind)
{
    // Every band kind has a caption; a value outside the enum falls through to an empty string.
    switch (kind) {
    case ReportBand::Kind::ReportTitle: return QStringLiteral("报表标题");
    case ReportBand::Kind::PageHeader: return QStringLiteral("页眉");
    case ReportBand::Kind::ColumnHeader: return QStringLiteral("列标题");
    case ReportBand::Kind::GroupHeader: return QStringLiteral("分组头");
    case ReportBand::Kind::MasterData: return QStringLiteral("主数据");
    case ReportBand::Kind::DetailHeader: return QStringLiteral("明细头");
    case ReportBand::Kind::DetailData: return QStringLiteral("明细数据");
    case ReportBand::Kind::DetailFooter: return QStringLiteral("明细尾");
    case ReportBand::Kind::GroupFooter: return QStringLiteral("分组尾");
    case ReportBand::Kind::Summary: return QStringLiteral("汇总");
    case ReportBand::Kind::PageFooter: return QStringLiteral("页脚");
    }
    return {};
}

void ReportDesignCanvas::setPendingItem(std::optional<ReportItem::Kind> kind, const QString &text)
{
    m_pending = kind;
    m_pendingText = text;
    // The cross cursor marks an armed tool; mouseMoveEvent keeps showing it while the tool is
    // pending.
    setCursor(kind ? Qt::CrossCursor : Qt::ArrowCursor);
}

// Units are tenths of a millimetre and an inch holds 254 of them, so at 96 dpi this returns about
// 0.378.
double ReportDesignCanvas::scale() const
{
    return logicalDpiX() / 254.0;
}

QRect ReportDesignCanvas::bandArea(int band) const
{
    const QList<ReportBand> &bands = m_design.report().bands;
    // An index out of range gives an empty rect, which contains no point.
    if (band < 0 || band >= bands.size())
        return {};
    const int width = qRound(m_design.report().contentWidth() * scale());
    // Walks down from the top, where each earlier band takes its caption, its scaled height and a
    // gap. At 96 dpi with a first band 200 units high (76 pixels), band 0's body starts at 6 + 18
    // = 24 and band 1's at 6 + 18 + 76 + 6 + 18 = 124.
    int y = BandGap;
    for (int i = 0; i < band; ++i)
        y += CaptionHeight + qRound(bands.at(i).height * scale()) + BandGap;
    // A band is at least one pixel high, so it stays visible and hittable when its height rounds
    // to zero.
    return QRect(LeftMargin, y + CaptionHeight, width, qMax(1, qRound(bands.at(band).height * scale())));
}

QPoint ReportDesignCanvas::toWidget(int band, QPoint units) const
{
    const QRect area = bandArea(band);
    return area.topLeft() + QPoint(qRound(units.x() * scale()), qRound(units.y() * scale()));
}

QPoint ReportDesignCanvas::toUnits(int band, QPoint pos) const
{
    const QPoint offset = pos - bandArea(band).topLeft();
    // The inverse of toWidget, rounded to whole units. It does not clamp, so a point above or left
    // of the band gives negative units.
    return QPoint(qRound(offset.x() / scale()), qRound(offset.y() / scale()));
}

QRect ReportDesignCanvas::itemArea(ReportDesign::ItemRef ref) const
{
    const ReportItem *item = m_design.item(ref);
    if (!item)
        return {};
    const QPoint topLeft = toWidget(ref.band, item->rect.topLeft());
    // Each side is at least 2 pixels, so a zero-width or zero-height item such as a flat line can
    // still be seen and clicked.
    return QRect(topLeft, QSize(qMax(2, qRound(item->rect.width() * scale())), qMax(2, qRound(item->rect.height() * scale()))));
}

QSize ReportDesignCanvas::sizeHint() const
{
    const int last = int(m_design.report().bands.size()) - 1;
    const int width = qRound(m_design.report().contentWidth() * scale()) + 2 * LeftMargin;
    // With no bands the hint falls back to 200 pixels high; otherwise it ends three gaps below the
    // last band's body.
    return QSize(width, last < 0 ? 200 : bandArea(last).bottom() + 3 * BandGap);
}

void ReportDesignCanvas::relayout()
{
    updateGeometry();
    // The widget sets its own size rather than waiting for a layout, so a scroll area that holds
    // it can scroll over the whole design.
    resize(sizeHint());
    update();
}

QList<QRect> ReportDesignCanvas::handles(const QRect &area) const
{
    // Index 0 is the top-left handle and the rest go clockwise. Both resized and the cursor choice
    // in mouseMoveEvent depend on this order.
    const QPoint points[8] = {area.topLeft(),   QPoint(area.center().x(), area.top()),
                              area.topRight(),  QPoint(area.right(), area.center().y()),
                              area.bottomRight(), QPoint(area.center().x(), area.bottom()),
                              area.bottomLeft(), QPoint(area.left(), area.center().y())};
    QList<QRect> out;
    for (const QPoint &p : points)
        out << QRect(p - QPoint(HandleSize / 2, HandleSize / 2), QSize(HandleSize, HandleSize));
    return out;
}

ReportDesignCanvas::Hit ReportDesignCanvas::hitTest(QPoint pos) const
{
    Hit hit;
    const QList<ReportDesign::ItemRef> &selection = m_design.selection();
    // Handles are tested first, and only when one item is selected. A handle therefore wins over
    // an overlapping item or band edge, and each gets a pixel of slack.
    if (selection.size() == 1) {
        const QList<QRect> grips = handles(itemArea(selection.constFirst()));
        for (int i = 0; i < grips.size(); ++i) {
            if (grips.at(i).adjusted(-1, -1, 1, 1).contains(pos)) {
                hit.band = selection.constFirst().band;
                hit.item = selection.constFirst();
                hit.handle = i;
                return hit;
            }
        }
    }
    // Bands are checked in order. Within a band the lower-edge grip, up to EdgeGrip pixels either
    // side of the bottom line, is tested before the contents, so a press near the edge resizes the
    // band even over an item.
    for (int b = 0; b < m_design.report().bands.size(); ++b) {
        const QRect area = bandArea(b);
        if (pos.x() >= area.left() && pos.x() <= area.right() && qAbs(pos.y() - area.bottom()) <= EdgeGrip) {
            hit.band = b;
            hit.bandEdge = true;
            return hit;
        }
        if (!area.contains(pos))
            continue;
        hit.band = b;
        // The item drawn last is on top.
        const QList<ReportItem> &items = m_design.report().bands.at(b).items;
        for (int i = int(items.size()) - 1; i >= 0; --i) {
            if (itemArea({b, i}).adjusted(-2, -2, 2, 2).contains(pos)) {
                hit.item = {b, i};
                break;
            }
        }
        // A press inside a band but on no item still reports the band, with an invalid item.
        return hit;
    }
    // Outside every band the hit keeps band -1 and no item.
    return hit;
}

QRect ReportDesignCanvas::resized(const QRect &start, int handle, QPoint delta) const
{
    QRect r = start;
    // Each handle moves the edges it lies on: a corner moves two and a midpoint one. With start
    // (100, 0, 200×80) and handle 3 dragged by -250, the right edge would reach 49 but is held at
    // the left edge, 100, leaving a width of 1.
    const bool left = handle == 0 || handle == 6 || handle == 7;
    const bool right = handle == 2 || handle == 3 || handle == 4;
    const bool top = handle == 0 || handle == 1 || handle == 2;
    const bool bottom = handle == 4 || handle == 5 || handle == 6;
    if (left)
        r.setLeft(qMin(start.left() + delta.x(), start.right()));
    if (right)
        r.setRight(qMax(start.right() + delta.x(), start.left()));
    if (top)
        r.setTop(qMin(start.top() + delta.y(), start.bottom()));
    if (bottom)
        r.setBottom(qMax(start.bottom() + delta.y(), start.top() - 1));
    return r;
}

void ReportDesignCanvas::mousePressEvent(QMouseEvent *event)
{
    // Taking focus lets the arrow and Delete keys act on what was just clicked.
    setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    m_pressPos = m_currentPos = pos;
    m_pressHit = hitTest(pos);
    m_drag = Drag::None;
    // With a tool pending, a press only places an item. In a band's body it adds one at the
    // pressed point and disarms the tool; on a band edge or outside the bands the tool stays
    // armed.
    if (m_pending) {
        if (m_pressHit.band >= 0 && !m_pressHit.bandEdge) {
            m_design.addItem(m_pressHit.band, *m_pending, toUnits(m_pressHit.band, pos), m_pendingText);
            setPendingItem(std::nullopt);
            emit itemAdded();
        }
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (m_pressHit.handle >= 0) {
        m_drag = Drag::Resize;
        // The start rect is kept in units. The preview and the release both compute the new rect
        // from it, not from the item's current rect.
        m_startRect = m_design.item(m_pressHit.item)->rect;
    } else if (m_pressHit.bandEdge) {
        m_drag = Drag::BandHeight;
        // Grabbing a band's edge also makes that band current.
        m_design.selectBand(m_pressHit.band);
    } else if (m_pressHit.item.isValid()) {
        // A plain press on an item that is already selected keeps the whole selection, so a group
        // can be dragged. Narrowing to that one item waits for a release without movement.
        if (shift)
            m_design.select(m_pressHit.item, true);
        else if (!m_design.selection().contains(m_pressHit.item))
            m_design.select(m_pressHit.item, false);
        // Only an item still selected after the press starts a move, so a Shift-press that leaves
        // it out of the selection drags nothing.
        m_drag = m_design.selection().contains(m_pressHit.item) ? Drag::Move : Drag::None;
    } else if (m_pressHit.band >= 0) {
        // An empty spot in a band starts a rubber band; without Shift it first makes that band
        // current.
        m_drag = Drag::Rubber;
        if (!shift)
            m_design.selectBand(m_pressHit.band);
    } else {
        // A press beside or between the bands passes -1 to selectBand.
        m_design.selectBand(-1);
    }
    update();
}

void ReportDesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_drag == Drag::None) {
        // The cursor says what a press would do.
        const Hit hit = hitTest(pos);
        // Handles 0 and 4 lie on the falling diagonal, 2 and 6 on the rising one, 1 and 5 on the
        // top and bottom edges, and 3 and 7 on the sides.
        if (m_pending)
            setCursor(Qt::CrossCursor);
        else if (hit.handle >= 0)
            setCursor(hit.handle % 4 == 0 ? Qt::SizeFDiagCursor : hit.handle % 4 == 2 ? Qt::SizeBDiagCursor
                                          : hit.handle % 2 == 1 && (hit.handle == 1 || hit.handle == 5) ? Qt::SizeVerCursor
                                                                                                      : Qt::SizeHorCursor);
        else if (hit.bandEdge)
            setCursor(Qt::SizeVerCursor);
        else if (hit.item.isValid())
            setCursor(Qt::SizeAllCursor);
        else
            setCursor(Qt::ArrowCursor);
        return;
    }
    // While dragging, only the current position changes. paintEvent draws the preview from it, and
    // the design is untouched until release.
    m_currentPos = pos;
    update();
}

void ReportDesignCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_drag == Drag::None)
        return;
    // The mode is cleared before the design calls, so any repaint they cause shows the result and
    // no preview.
    const Drag drag = m_drag;
    m_drag = Drag::None;
    const QPoint moved = event->position().toPoint() - m_pressPos;
    // The whole press-to-release distance is converted once. At 0.378 pixels per unit, 19 pixels
    // down becomes 50 units.
    const QPoint units(qRound(moved.x() / scale()), qRound(moved.y() / scale()));
    // Shorter movements count as clicks and change nothing, except that a click in a move narrows
    // the selection.
    const bool dragged = moved.manhattanLength() >= DragStart;
    switch (drag) {
    case Drag::Move:
        if (dragged)
            m_design.moveSelection(units);
        else if (!(event->modifiers() & Qt::ShiftModifier))
            m_design.select(m_pressHit.item, false); // a plain click on one of several selected
        break;
    case Drag::Resize:
        if (dragged)
            m_design.setItemRect(m_pressHit.item, resized(m_startRect, m_pressHit.handle, units));
        break;
    case Drag::BandHeight:
        // The band's new height is its old height plus the vertical distance in units.
        if (dragged)
            m_design.setBandHeight(m_pressHit.band, m_design.report().bands.at(m_pressHit.band).height + units.y());
        break;
    case Drag::Rubber:
        if (dragged) {
            // The rectangle is taken in the pressed band's units even when the release falls
            // outside that band. It is normalized so that any drag direction works.
            const QRect area = QRect(toUnits(m_pressHit.band, m_pressPos), toUnits(m_pressHit.band, event->position().toPoint()))
                                   .normalized();
            m_design.selectInArea(m_pressHit.band, area, event->modifiers() & Qt::ShiftModifier);
        }
        break;
    case Drag::None:
        break;
    }
    update();
}

void ReportDesignCanvas::keyPressEvent(QKeyEvent *event)
{
    // An arrow gives a step of one ReportDesign::Grid. Delete and, with a tool pending, Escape are
    // handled at once.
    QPoint step;
    switch (event->key()) {
    case Qt::Key_Left: step = QPoint(-ReportDesign::Grid, 0); break;
    case Qt::Key_Right: step = QPoint(ReportDesign::Grid, 0); break;
    case Qt::Key_Up: step = QPoint(0, -ReportDesign::Grid); break;
    case Qt::Key_Down: step = QPoint(0, ReportDesign::Grid); break;
    case Qt::Key_Delete:
        m_design.deleteSelection();
        return;
    case Qt::Key_Escape:
        if (m_pending) {
            setPendingItem(std::nullopt);
            return;
        }
        break;
    default:
        break;
    }
    if (step.isNull() || m_design.selection().isEmpty()) {
        // Keys the canvas does not use, and arrows with nothing selected, go to the base class,
        // which ignores them so they reach the dialog.
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        // Shift and an arrow: the right or lower edge of the one selected item.
        if (m_design.selection().size() == 1) {
            const ReportDesign::ItemRef ref = m_design.selection().constFirst();
            const QRect r = m_design.item(ref)->rect;
            // The top-left stays put and the size changes by the step, so Shift+Left narrows the
            // item and Shift+Down makes it taller. With several items selected, Shift and an arrow
            // do nothing.
            m_design.setItemRect(ref, QRect(r.topLeft(), r.size() + QSize(step.x(), step.y())));
        }
        return;
    }
    // Several selected items move together by the same step.
    m_design.moveSelection(step);
}

void ReportDesignCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QList<ReportBand> &bands = m_design.report().bands;
    // During a move the selected items are drawn shifted by the mouse distance; the design moves
    // them only on release.
    const QPoint dragOffset = m_drag == Drag::Move ? m_currentPos - m_pressPos : QPoint();
    for (int b = 0; b < bands.size(); ++b) {
        const ReportBand &band = bands.at(b);
        const QRect area = bandArea(b);
        const QRect caption(area.left(), area.top() - CaptionHeight, area.width(), CaptionHeight);
        // The caption is highlighted when its band is current and no item is selected, the same
        // case in which the designer shows the band's properties.
        painter.fillRect(caption, b == m_design.currentBand() && m_design.selection().isEmpty() ? QColor(0x9c, 0xc3, 0xe6)
                                                                                              : QColor(0xc0, 0xc8, 0xd4));
        QString text = bandCaption(band.kind);
        // Data bands also name their dataset, with an empty name standing for the main one, and
        // mark bands that print only the current record.
        if (band.isData())
            text += QStringLiteral("：") + (band.dataset.isEmpty() ? QStringLiteral("主数据集") : band.dataset)
                    + (band.rows == ReportDataset::Rows::Current ? QStringLiteral("（当前记录）") : QString());
        painter.setPen(Qt::black);
        painter.setFont(font());
        painter.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        painter.fillRect(area, Qt::white);
        painter.setPen(QPen(QColor(0xa0, 0xa0, 0xa0), 1, Qt::DashLine));
        painter.drawLine(area.bottomLeft(), area.bottomRight());

        painter.save();
        // Items are clipped to their band, with one extra pixel so that edges on the band's right
        // and bottom lines still show.
        painter.setClipRect(area.adjusted(0, 0, 1, 1));
        for (int i = 0; i < band.items.size(); ++i) {
            const ReportItem &item = band.items.at(i);
            const bool selected = m_design.selection().contains(ReportDesign::ItemRef{b, i});
            QRect r = itemArea({b, i});
            if (selected)
                r.translate(dragOffset);
            switch (item.kind) {
            case ReportItem::Kind::Text: {
                if (item.fillColor.isValid())
                    painter.fillRect(r, item.fillColor);
                // The dotted outline shows a text box's extent on screen whatever its frame; the
                // chosen frame sides are drawn over it in solid black.
                painter.setPen(QPen(QColor(0xc8, 0xc8, 0xc8), 1, Qt::DotLine));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
                painter.setPen(QPen(Qt::black, 1));
                if (item.frameSides & ReportItem::Left) painter.drawLine(r.topLeft(), r.bottomLeft());
                if (item.frameSides & ReportItem::Top) painter.drawLine(r.topLeft(), r.topRight());
                if (item.frameSides & ReportItem::Right) painter.drawLine(r.topRight(), r.bottomRight());
                if (item.frameSides & ReportItem::Bottom) painter.drawLine(r.bottomLeft(), r.bottomRight());
                // Point sizes as the screen shows them (the painter here counts pixels).
                painter.setFont(ReportFonts::font(item.font, 254.0));
                painter.setPen(item.textColor.isValid() ? item.textColor : QColor(Qt::black));
                painter.drawText(r.adjusted(2, 0, -2, 0), int(item.alignment) | (item.wordWrap ? Qt::TextWordWrap : 0),
                                 item.text);
                break;
            }
            case ReportItem::Kind::Line:
                painter.setPen(QPen(Qt::black, 1));
                // The line drops by the item's own height, not the drawn rect's, so a zero-height
                // item is a flat line even though itemArea gives it 2 pixels.
                painter.drawLine(r.topLeft(), QPoint(r.right(), r.top() + qRound(item.rect.height() * scale())));
                break;
            case ReportItem::Kind::Rectangle:
                painter.setPen(QPen(Qt::black, 1));
                painter.setBrush(item.fillColor.isValid() ? QBrush(item.fillColor) : Qt::NoBrush);
                painter.drawRect(r);
                break;
            case ReportItem::Kind::Picture:
                painter.fillRect(r, QColor(0xee, 0xee, 0xf4));
                painter.setPen(QPen(Qt::gray, 1));
                painter.drawRect(r);
                painter.drawText(r, Qt::AlignCenter, QStringLiteral("图片\n") + item.field);
                break;
            case ReportItem::Kind::CheckBox:
                painter.setPen(QPen(Qt::black, 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
                // The field name is drawn to the right of the box, outside the item's rect, and
                // only the band clip limits it.
                painter.drawText(r.adjusted(r.width() + 4, 0, 200, 0), Qt::AlignLeft | Qt::AlignVCenter, item.field);
                break;
            case ReportItem::Kind::Chart:
                paintChart(painter, item, r, font());
                break;
            }
            if (selected) {
                painter.setPen(QPen(QColor(0x1e, 0x64, 0xc8), 1, Qt::DashLine));
                painter.setBrush(Qt::NoBrush);
                // The selection outline sits one pixel outside the item so it does not hide the
                // item's own frame.
                painter.drawRect(r.adjusted(-1, -1, 1, 1));
            }
        }
        painter.restore();
    }
    // Handles on the one selected item; a rubber band while one is drawn.
    if (m_design.selection().size() == 1 && m_drag != Drag::Move) {
        QRect r = itemArea(m_design.selection().constFirst());
        // While resizing, the handles follow a dashed preview rect. It is computed from the start
        // rect and the mouse distance, as the release will compute it.
        if (m_drag == Drag::Resize) {
            const QPoint moved = m_currentPos - m_pressPos;
            const QRect units = resized(m_startRect, m_pressHit.handle, QPoint(qRound(moved.x() / scale()), qRound(moved.y() / scale())));
            r = QRect(toWidget(m_pressHit.band, units.topLeft()), QSize(qRound(units.width() * scale()), qRound(units.height() * scale())));
            painter.setPen(QPen(QColor(0x1e, 0x64, 0xc8), 1, Qt::DashLine));
            painter.drawRect(r);
        }
        painter.setPen(Qt::black);
        painter.setBrush(QColor(0x1e, 0x64, 0xc8));
        for (const QRect &h : handles(r))
            painter.drawRect(h);
    }
    // The rubber band appears only past the drag threshold, as the release selects nothing for
    // shorter moves.
    if (m_drag == Drag::Rubber && (m_currentPos - m_pressPos).manhattanLength() >= DragStart) {
        painter.setPen(QPen(QColor(0x1e, 0x64, 0xc8), 1, Qt::DotLine));
        painter.setBrush(QColor(0x1e, 0x64, 0xc8, 40));
        painter.drawRect(QRect(m_pressPos, m_currentPos).normalized());
    }
    // A red line at the cursor's height shows where the band's lower edge will go.
    if (m_drag == Drag::BandHeight) {
        painter.setPen(QPen(Qt::red, 1, Qt::DashLine));
        const QRect area = bandArea(m_pressHit.band);
        painter.drawLine(area.left(), m_currentPos.y(), area.right(), m_currentPos.y());
    }
}

} // namespace Quellon

#include "moc_ReportDesignCanvas.cpp"
