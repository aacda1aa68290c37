#pragma once

#include <QImage>
#include <QWidget>

namespace Quellon {

// Shows a picture stretched to a zoom factor. Only the part on screen is
// scaled when painting, so a large picture at ten times its size costs no
// more memory than at its own.
class PictureCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit PictureCanvas(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }
    // Resizes to the picture's size times the factor.
    void setFactor(double factor);
    double factor() const { return m_factor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    double m_factor = 1.0;
};

} // namespace Quellon
