/*
 * Draws the program's artwork with QPainter. paintBrandBackground fills a rectangle with a
 * vertical blue gradient and a row of translucent houses. SidePicture is a fixed-size widget that
 * paints that background, then a disk stack or a cog, chosen by its emblem, in a square near its
 * top.
 */
#include "BrandPicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace Quellon {

void paintBrandBackground(QPainter &p, const QRect &area)
{
    // The saved state is restored at the end, so the caller's pen, brush and hints survive.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, QColor(28, 86, 150));
    sky.setColorAt(1, QColor(10, 40, 80));
    p.fillRect(area, sky);

    // The houses are scaled to the area's height, so a narrow side picture
    // gets a short row of small ones and the start-up window a long one.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    // One unit is the height over 294, held between 0.4 and 1.0: a 147-pixel area gives 0.5, and
    // anything from 294 up gives 1.
    const qreal unit = qBound(0.4, area.height() / 294.0, 1.0);
    const qreal base = area.bottom() - 44 * unit;
    const qreal step = 64 * unit;
    // A house is added only while its roof's right tip, 54 units past the wall's left edge, stays
    // inside the area.
    for (int i = 0; area.left() + (20 + 54) * unit + i * step <= area.right(); ++i) {
        const qreal x = area.left() + 20 * unit + i * step;
        // Heights cycle as 40 plus (37i mod 60) units, giving 40, 77, 54 and 91 for the first four
        // houses.
        const qreal h = (40 + (i * 37) % 60) * unit;
        p.drawRect(QRectF(x, base - h, 48 * unit, h));
        const QPolygonF roof({QPointF(x - 6 * unit, base - h), QPointF(x + 24 * unit, base - h - 22 * unit),
                              QPointF(x + 54 * unit, base - h)});
        p.drawPolygon(roof);
    }
    p.restore();
}

SidePicture::SidePicture(Emblem emblem, QSize size, QWidget *parent) : QWidget(parent), m_emblem(emblem)
{
    setObjectName(QStringLiteral("sidePicture"));
    setFixedSize(size);
}

namespace {

// A stack of three disks: the copy kept of the data.
void paintDisks(QPainter &p, const QRectF &box)
{
    const qreal w = box.width();
    const qreal h = w * 0.28;
    p.setPen(QPen(QColor(20, 60, 110), 1.5));
    // The bottom disk is drawn first, so each disk above covers the top of the one below.
    for (int i = 2; i >= 0; --i) {
        const QRectF top(box.left(), box.top() + i * h * 1.1, w, h);
        const QRectF bottom = top.translated(0, h * 0.55);
        QPainterPath side;
        side.moveTo(top.left(), top.center().y());
        side.lineTo(bottom.left(), bottom.center().y());
        side.arcTo(bottom, 180, 180);
        side.lineTo(top.right(), top.center().y());
        side.closeSubpath();
        p.setBrush(QColor(200, 220, 245));
        p.drawPath(side);
        p.setBrush(QColor(235, 244, 255));
        p.drawEllipse(top);
    }
}

// A cog wheel: the settings.
void paintCog(QPainter &p, const QRectF &box)
{
    const QPointF c = box.center();
    const qreal outer = box.width() / 2;
    const qreal inner = outer * 0.72;
    QPolygonF cog;
    const int teeth = 8;
    // Thirty-two points go round the circle. In each group of four, the second and third sit on
    // the outer radius and form a tooth, giving eight teeth.
    for (int i = 0; i < teeth * 4; ++i) {
        const qreal angle = i * M_PI * 2 / (teeth * 4);
        const qreal r = (i % 4 == 1 || i % 4 == 2) ? outer : inner;
        cog << QPointF(c.x() + r * qCos(angle), c.y() + r * qSin(angle));
    }
    p.setPen(QPen(QColor(20, 60, 110), 1.5));
    p.setBrush(QColor(235, 244, 255));
    QPainterPath path;
    path.addPolygon(cog);
    path.closeSubpath();
    // A painter path fills odd-even by default, so this circle becomes the hole in the hub.
    path.addEllipse(c, outer * 0.3, outer * 0.3);
    p.drawPath(path);
}

} // namespace

void SidePicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintBrandBackground(p, rect());
    // The background restored the painter, so antialiasing is switched on again for the emblem.
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height()) * 0.55;
    // The box is 55% of the smaller side and centred across. Its top is half the lesser of 18% of
    // the height and the room below the box, plus 4. A 150 by 300 widget gets an 82.5 box at x
    // 33.75, y 31.
    const QRectF box(QPointF((width() - side) / 2, qMin(height() * 0.18, height() - side) / 2 + 4), QSizeF(side, side));
    if (m_emblem == Emblem::Backup)
        paintDisks(p, box);
    else
        paintCog(p, box);
}

} // namespace Quellon

#include "moc_BrandPicture.cpp"
