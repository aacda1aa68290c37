#pragma once

#include <QWidget>

class QPainter;

namespace Quellon {

// The program's own artwork, drawn rather than shipped as image files: a
// night sky over a row of houses. The start-up window and the side pictures
// of the administration windows share it so they look of one piece.
void paintBrandBackground(QPainter &painter, const QRect &area);

// The picture beside an administration window's controls, with an emblem of
// what the window is for.
class SidePicture : public QWidget
{
    Q_OBJECT
public:
    enum class Emblem { Backup, Settings };
    SidePicture(Emblem emblem, QSize size, QWidget *parent = nullptr);

    Emblem emblem() const { return m_emblem; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Emblem m_emblem;
};

} // namespace Quellon
