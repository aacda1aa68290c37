/*
 * Paints a laid-out report page onto a QPainter and writes pages and their elements to a
 * QDataStream and reads them back. paint walks the elements in list order. For each one it fills
 * the background, draws the element by its kind and then draws its frame, so later elements cover
 * earlier ones. The total page count is passed in at paint time and replaces the pages mark in
 * texts. Each element is written as the same fixed sequence of fields, with chart data appended
 * only for chart elements; reading marks the stream corrupt on an unknown kind or an impossible
 * element count.
 */
#include "ReportPage.h"

#include "ReportFonts.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

namespace Quellon {

// Every occurrence of the mark is replaced, so with pageCount 12 each mark prints as "12". Text
// without the mark is returned unchanged, without making a copy to edit.
QString PageElement::printedText(int pageCount) const
{
    if (!text.contains(PagesMark))
        return text;
    QString out = text;
    out.replace(PagesMark, QString::number(pageCount));
    return out;
}

int textFlags(int alignment, bool wordWrap)
{
    int flags = alignment;
    if (wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

// With wordWrap, lines break at word boundaries, and inside a word only when that word alone is
// wider than the line; without it, lines never break.
QTextOption textOption(int alignment, bool wordWrap)
{
    QTextOption option{Qt::Alignment(alignment)};
    option.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    return option;
}

namespace {

// Nothing is drawn when no side is set or the width is zero or less. SquareCap extends each
// separately drawn side by half the pen width, so the sides meet at the corners without a notch.
void paintFrame(QPainter &painter, const PageElement &e)
{
    if (!e.frameSides || e.frameWidth <= 0)
        return;
    painter.setPen(QPen(Qt::black, e.frameWidth, Qt::SolidLine, Qt::SquareCap));
    const QRectF r = e.rect;
    if (e.frameSides == ReportItem::AllSides) {
        // One path instead of four lines: a quarter of the PDF operators.
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        return;
    }
    if (e.frameSides & ReportItem::Left)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (e.frameSides & ReportItem::Top)
        painter.drawLine(r.topLeft(), r.topRight());
    if (e.frameSides & ReportItem::Right)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (e.frameSides & ReportItem::Bottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

} // namespace

void ReportPage::paint(QPainter &painter, int pageCount) const
{
    // Fonts are resolved for the device's vertical logical DPI; a painter with no device falls
    // back to 254 dpi.
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 254.0;
    // The matching restore at the end leaves the caller's pen, brush, font and render hints as
    // they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Fonts repeat from one element to the next: resolve each change only.
    ReportFont currentFont;
    bool fontSet = false;
    for (const PageElement &e : elements) {
        // Lines are not filled, since a line's rectangle is often zero high or wide, or only spans
        // a diagonal.
        if (e.fillColor.isValid() && e.kind != PageElement::Kind::Line)
            painter.fillRect(e.rect, e.fillColor);
        switch (e.kind) {
        case PageElement::Kind::Text: {
            // fontSet makes the first text element set its font even when that font equals a
            // default-constructed ReportFont.
            if (!fontSet || !(currentFont == e.font)) {
                painter.setFont(ReportFonts::font(e.font, dpi));
                currentFont = e.font;
                fontSet = true;
            }
            painter.setPen(e.textColor);
            // drawText clips to the rectangle by itself when the text does
            // not fit; a clip of our own around every text would cost a
            // saved state and a clip path per cell in a PDF.
            const QRectF inner = e.rect.adjusted(TextPadding, 0, -TextPadding, 0);
            if (e.wordWrap)
                painter.drawText(inner, e.printedText(pageCount), textOption(e.alignment, true));
            else
                painter.drawText(inner, textFlags(e.alignment, false), e.printedText(pageCount));
            break;
        }
        case PageElement::Kind::Line:
            // A frameWidth of zero or less still draws a line one unit wide.
            painter.setPen(QPen(e.textColor, qMax(1, e.frameWidth)));
            // A line runs along its rectangle's longer side, or its diagonal.
            if (e.rect.height() <= 0.5)
                painter.drawLine(e.rect.topLeft(), e.rect.topRight());
            else if (e.rect.width() <= 0.5)
                painter.drawLine(e.rect.topLeft(), e.rect.bottomLeft());
            else
                painter.drawLine(e.rect.topLeft(), e.rect.bottomRight());
            break;
        case PageElement::Kind::Rectangle:
            painter.setPen(QPen(e.textColor, qMax(1, e.frameWidth)));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(e.rect);
            break;
        case PageElement::Kind::Picture: {
            // The image is decoded from the stored bytes on every paint; data that does not decode
            // draws nothing. It is scaled to fit and centred: a 200×100 image in a 100×100
            // rectangle becomes 100×50, with 25 free above and below.
            const QImage image = QImage::fromData(e.picture);
            if (!image.isNull()) {
                QSizeF size = image.size();
                size.scale(e.rect.size(), Qt::KeepAspectRatio);
                const QRectF target(e.rect.center() - QPointF(size.width() / 2, size.height() / 2), size);
                painter.drawImage(target, image);
            }
            break;
        }
        case PageElement::Kind::CheckBox: {
            // The box is a square whose side is the smaller of the rectangle's width and height.
            // The tick's points are fractions of that side, and its pen is a tenth of the side but
            // at least 2, so a side of 40 gives a pen of 4.
            const double side = qMin(e.rect.width(), e.rect.height());
            const QRectF box(e.rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
            painter.setPen(QPen(e.textColor, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
            if (e.checked) {
                QPainterPath tick;
                tick.moveTo(box.left() + side * 0.2, box.top() + side * 0.5);
                tick.lineTo(box.left() + side * 0.42, box.top() + side * 0.75);
                tick.lineTo(box.left() + side * 0.8, box.top() + side * 0.25);
                painter.setPen(QPen(e.textColor, qMax(2.0, side / 10)));
                painter.drawPath(tick);
            }
            break;
        }
        case PageElement::Kind::Chart:
            e.chart.paint(painter, e.rect, dpi);
            break;
        }
        paintFrame(painter, e);
    }
    painter.restore();
}

QDataStream &operator<<(QDataStream &out, const PageElement &e)
{
    // The field order and types here must match operator>> exactly, or every later field reads
    // shifted.
    out << quint8(e.kind) << e.rect << e.text << e.font.family << e.font.pointSize << e.font.bold << e.font.italic
        << qint32(e.alignment) << e.wordWrap << qint32(e.frameSides) << qint32(e.frameWidth) << e.textColor
        << e.fillColor << e.picture << e.checked;
    // Only a chart has more: pages without one read as they always did.
    if (e.kind == PageElement::Kind::Chart)
        out << e.chart;
    return out;
}

QDataStream &operator>>(QDataStream &in, PageElement &e)
{
    quint8 kind = 0;
    qint32 alignment = 0, sides = 0, width = 0;
    in >> kind >> e.rect >> e.text >> e.font.family >> e.font.pointSize >> e.font.bold >> e.font.italic >> alignment
        >> e.wordWrap >> sides >> width >> e.textColor >> e.fillColor >> e.picture >> e.checked;
    // Chart is the highest kind accepted. Chart data is only read while the stream is still Ok, so
    // a corrupt kind never reads extra bytes.
    if (kind > quint8(PageElement::Kind::Chart))
        in.setStatus(QDataStream::ReadCorruptData);
    e.kind = PageElement::Kind(kind);
    if (e.kind == PageElement::Kind::Chart && in.status() == QDataStream::Ok)
        in >> e.chart;
    // These fields were written as qint32, so they are read into qint32 temporaries and then
    // assigned.
    e.alignment = alignment;
    e.frameSides = sides;
    e.frameWidth = width;
    return in;
}

QDataStream &operator<<(QDataStream &out, const ReportPage &p)
{
    out << p.size << qint32(p.elements.size());
    for (const PageElement &e : p.elements)
        out << e;
    return out;
}

QDataStream &operator>>(QDataStream &in, ReportPage &p)
{
    qint32 count = 0;
    in >> p.size >> count;
    // The bound keeps corrupt data from reserving a huge list; on this failure the page's existing
    // elements are left untouched.
    if (count < 0 || count > 1000000) {
        in.setStatus(QDataStream::ReadCorruptData);
        return in;
    }
    p.elements.clear();
    p.elements.reserve(count);
    // Reading stops as soon as the stream is no longer Ok.
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        PageElement e;
        in >> e;
        p.elements << e;
    }
    return in;
}

} // namespace Quellon
