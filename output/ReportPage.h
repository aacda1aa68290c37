#pragma once

#include "ReportChart.h"
#include "ReportTemplate.h"

#include <QByteArray>
#include <QColor>
#include <QDataStream>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTextOption>

class QPainter;

namespace Quellon {

// One laid-out page as a display list: what to draw where, every value
// already formatted. Only "[Pages]" is left for painting time (the count is
// known once the layout is done); it is kept as PagesMark in the text.
struct PageElement
{
    enum class Kind : quint8 { Text, Line, Rectangle, Picture, CheckBox, Chart };
    static constexpr QChar PagesMark = QChar(0xE000);

    Kind kind = Kind::Text;
    QRectF rect;
    QString text;
    ReportFont font;
    int alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    int frameSides = 0;
    int frameWidth = 0;
    QColor textColor = Qt::black;
    QColor fillColor;
    QByteArray picture; // the encoded image bytes
    bool checked = false;
    ReportChart chart; // a chart's points and look, read when the layout began

    // The text as printed in a report of pageCount pages.
    QString printedText(int pageCount) const;
};

struct ReportPage
{
    QSizeF size;
    QList<PageElement> elements;

    void paint(QPainter &painter, int pageCount) const;
};

// The inner margin between a frame and its text, in tenths of a millimetre.
inline constexpr double TextPadding = 5;
// Qt's drawing flags for an element's text.
int textFlags(int alignment, bool wordWrap);
// How a wrapped text breaks its lines: between words, and inside a word too
// long for a line (a path or a number without blanks) rather than letting it
// run out of its cell.
QTextOption textOption(int alignment, bool wordWrap);

QDataStream &operator<<(QDataStream &out, const PageElement &e);
QDataStream &operator>>(QDataStream &in, PageElement &e);
QDataStream &operator<<(QDataStream &out, const ReportPage &p);
QDataStream &operator>>(QDataStream &in, ReportPage &p);

} // namespace Quellon
