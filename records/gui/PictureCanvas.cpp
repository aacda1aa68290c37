/*
 * Sizes itself to the image times the zoom factor. When painting, it maps only the exposed
 * rectangle back into image coordinates and draws that slice over a black fill.
 */
#include "PictureCanvas.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace Quellon {

PictureCanvas::PictureCanvas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pictureCanvas"));
    // Painting always fills the exposed rectangle, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureCanvas::setImage(const QImage &image)
{
    m_image = image;
    setFactor(m_factor);
}

void PictureCanvas::setFactor(double factor)
{
    m_factor = factor;
    if (m_image.isNull()) {
        resize(0, 0);
    } else {
        // A 1000×600 image at 0.25 gives 250×150; qMax keeps each side at least 1, so the
        // divisions in paintEvent never divide by zero.
        resize(qMax(1, int(std::lround(m_image.width() * factor))), qMax(1, int(std::lround(m_image.height() * factor))));
    }
    update();
}

void PictureCanvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
    if (m_image.isNull())
        return;
    const double sx = double(m_image.width()) / width();
    const double sy = double(m_image.height()) / height();
    const QRect target = event->rect().intersected(rect());
    const QRectF source(target.x() * sx, target.y() * sy, target.width() * sx, target.height() * sy);
    // Smoothing is used only when shrinking; enlarged pixels stay sharp blocks.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_factor < 1.0);
    painter.drawImage(QRectF(target), m_image, source);
}

} // namespace Quellon

#include "moc_PictureCanvas.cpp"
