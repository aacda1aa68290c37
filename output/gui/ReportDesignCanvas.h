#pragma once

#include "ReportDesign.h"

#include <QWidget>
#include <optional>

namespace Quellon {

// The designer's drawing of a template: its bands as strips one under the
// other, each with a caption, and their items at their places. The mouse
// selects (click, Shift-click, rubber band), moves, resizes by the handles
// and makes bands higher or lower; the arrow keys move what is selected by
// a millimetre (with Shift they resize it). Every change goes through the
// ReportDesign, one undo step each.
class ReportDesignCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit ReportDesignCanvas(ReportDesign &design, QWidget *parent = nullptr);

    // The next click in a band adds an item of this kind there (with the
    // text given); nullopt: clicks select.
    void setPendingItem(std::optional<ReportItem::Kind> kind, const QString &text = {});
    bool hasPendingItem() const { return m_pending.has_value(); }

    // Where things are drawn, in the widget's pixels: for tests and for the
    // window's scrolling.
    QRect bandArea(int band) const;
    QRect itemArea(ReportDesign::ItemRef ref) const;
    QPoint toWidget(int band, QPoint units) const;
    // Pixels per tenth of a millimetre.
    double scale() const;

    QSize sizeHint() const override;
    static QString bandCaption(ReportBand::Kind kind);

signals:
    // A click added an item (the window then clears its tool).
    void itemAdded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Drag { None, Move, Resize, Rubber, BandHeight };
    struct Hit
    {
        int band = -1;
        ReportDesign::ItemRef item;
        int handle = -1; // 0..7 clockwise from the top left, on the only selected item
        bool bandEdge = false;
    };
    Hit hitTest(QPoint pos) const;
    QPoint toUnits(int band, QPoint pos) const;
    QList<QRect> handles(const QRect &area) const;
    QRect resized(const QRect &start, int handle, QPoint delta) const;
    void relayout();

    ReportDesign &m_design;
    std::optional<ReportItem::Kind> m_pending;
    QString m_pendingText;
    Drag m_drag = Drag::None;
    Hit m_pressHit;
    QPoint m_pressPos;
    QPoint m_currentPos;
    QRect m_startRect; // the item being resized, in units
};

} // namespace Quellon
