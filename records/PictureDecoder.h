#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace Quellon {

// Decodes picture data that may come from anywhere: a file the user picked,
// or a row another program or an older version wrote. Sizes are checked
// before any pixel is decoded, so a damaged or hostile file costs a message,
// never the program's memory or a long freeze.
class PictureDecoder
{
public:
    // A photo from a camera is far below these; anything above is refused
    // with a message rather than decoded.
    static constexpr qint64 MaxFileBytes = 32ll * 1024 * 1024;
    static constexpr int MaxSide = 12000;
    static constexpr qint64 MaxPixels = 50'000'000;
    // Qt's own ceiling for one decode, in MB: enough for MaxPixels at four
    // bytes each, so the checks above decide and this only backs them up.
    static constexpr int AllocationLimitMb = 256;

    struct Probe
    {
        QByteArray format; // "jpeg", "bmp", "png", ...; empty when not a picture
        QSize size;
        QString problem; // Chinese, the reason the data cannot be shown; empty when it can
        bool ok() const { return problem.isEmpty(); }
    };

    // Looks at the data without decoding its pixels: is it a picture, of a
    // size we take, and complete (a JPEG or BMP cut short decodes as a grey
    // remainder without any error, so its structure is checked here).
    static Probe probe(const QByteArray &data);

    // Decodes the data, scaled down to fit the box when one is given (both
    // sides at least one pixel). A null image with *problem set on failure.
    static QImage decode(const QByteArray &data, const QSize &fitInto = {}, QString *problem = nullptr);

    // The size a picture takes inside a square box keeping its proportions;
    // a side never shrinks below minSide, so a thin picture stays visible.
    static QSize fitted(const QSize &natural, int box, int minSide = 1);

    // Whether a JPEG stream runs to its end-of-image marker.
    static bool isCompleteJpeg(const QByteArray &data);
    // Whether BMP data holds all the pixel rows its header announces.
    static bool isCompleteBmp(const QByteArray &data);
};

} // namespace Quellon
