/*
 * Paints a one-line footer under a grid's table view, showing each visible column's footerText
 * from the model, lined up with the horizontal header's sections. The constructor ties a repaint
 * to every change that can move or alter those cells: section resizes and moves, header geometry,
 * horizontal scrolling, model resets, data changes and the model's own footerChanged signal.
 * paintEvent works out every cell again from the header on each paint, so no positions are kept
 * between paints. Each text is aligned as its GridColumn asks.
 */
#include "GridFooter.h"

#include "GridModel.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

namespace Quellon {

GridFooter::GridFooter(QTableView *view, GridModel *model, QWidget *parent)
    : QWidget(parent), m_view(view), m_model(model)
{
    setObjectName(QStringLiteral("gridFooter"));
    QHeaderView *header = view->horizontalHeader();
    auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(model, &QAbstractItemModel::modelReset, this, repaint);
    connect(model, &QAbstractItemModel::dataChanged, this, repaint);
    connect(model, &GridModel::footerChanged, this, repaint);
}

QSize GridFooter::sizeHint() const
{
    // One font line plus 8 pixels of padding; the width of 100 is only a nominal hint.
    return QSize(100, fontMetrics().height() + 8);
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().mid().color());
    // A thin line along the top separates the footer from the rows above it.
    p.drawLine(rect().topLeft(), rect().topRight());
    QHeaderView *header = m_view->horizontalHeader();
    // The header's sections start after the view's frame and row header; the
    // footer and the view share the grid as parent.
    const int origin = m_view->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
    p.setPen(palette().text().color());
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const QString text = m_model->footerText(column);
        if (text.isEmpty())
            continue;
        // sectionViewportPosition is relative to the viewport and already includes horizontal
        // scrolling, so it is negative for a column scrolled partly off the left.
        QRect cell(origin + header->sectionViewportPosition(column), 0, header->sectionSize(column), height());
        // A total wider than its column grows to the left over the empty
        // footers beside it rather than losing its leading digits.
        const int wanted = fontMetrics().horizontalAdvance(text) + 8;
        // Example: a column 60 pixels wide with a text advance of 90 gives wanted 98, so the
        // cell's left edge moves to right minus 98 while its right edge stays.
        if (wanted > cell.width())
            cell.setLeft(cell.right() - wanted);
        // A cell wholly left of the first section's start or right of the footer is skipped.
        if (cell.right() < origin || cell.left() > width())
            continue;
        const int alignment = m_model->columns().at(column).alignment;
        const Qt::Alignment align = alignment == GridColumn::AlignRight    ? Qt::AlignRight
                                    : alignment == GridColumn::AlignCenter ? Qt::AlignHCenter
                                                                           : Qt::AlignLeft;
        p.save();
        // Clipping to the area right of origin keeps a widened or scrolled text from painting over
        // the part under the view's frame and row header.
        p.setClipRect(cell.intersected(QRect(origin, 0, width() - origin, height())));
        // The 4-pixel inset on each side matches the 8 pixels added to wanted.
        p.drawText(cell.adjusted(4, 0, -4, 0), int(align | Qt::AlignVCenter), text);
        p.restore();
    }
}

} // namespace Quellon

#include "moc_GridFooter.cpp"
