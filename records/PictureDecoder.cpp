/*
 * Checks picture bytes before decoding them, then decodes them. probe() reads only the header
 * through QImageReader to get the format and size. It refuses anything beyond MaxSide or
 * MaxPixels, and for JPEG and BMP it walks the file structure to find data cut short. decode()
 * runs probe() first and only then reads the pixels, under Qt's allocation limit and scaled down
 * into a box when one is given. fitted() is separate sizing arithmetic for showing a picture in a
 * square.
 */
#include "PictureDecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <cstdlib>

namespace Quellon {

namespace {

QString damagedText()
{
    return QStringLiteral("该文件不是标准格式的文件，或者该文件已经被损坏！");
}

quint8 byteAt(const QByteArray &data, qint64 i)
{
    return quint8(data.at(i));
}

// These helpers do no bounds checking. Each caller checks data.size() before reading.
quint32 le32(const QByteArray &data, qint64 i)
{
    return qFromLittleEndian<quint32>(data.constData() + i);
}

quint16 le16(const QByteArray &data, qint64 i)
{
    return qFromLittleEndian<quint16>(data.constData() + i);
}

} // namespace

bool PictureDecoder::isCompleteJpeg(const QByteArray &data)
{
    const qint64 n = data.size();
    if (n < 4 || byteAt(data, 0) != 0xFF || byteAt(data, 1) != 0xD8)
        return false;
    qint64 i = 2;
    // Each step expects a marker: one or more 0xFF bytes, then a code. 0xD9 is the only way to
    // return true. 0x01 and 0xD0–0xD7 stand alone and have no length.
    while (i < n) {
        if (byteAt(data, i) != 0xFF)
            return false;
        while (i < n && byteAt(data, i) == 0xFF)
            ++i;
        if (i >= n)
            return false;
        const quint8 marker = byteAt(data, i++);
        if (marker == 0xD9)
            return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (i + 2 > n)
            return false;
        // The big-endian length counts its own two bytes, so a value below 2 is malformed. A
        // segment reaching past the data means the data was cut short.
        const qint64 length = (qint64(byteAt(data, i)) << 8) | byteAt(data, i + 1);
        if (length < 2)
            return false;
        i += length;
        if (i > n)
            return false;
        if (marker != 0xDA)
            continue;
        // Scan data runs until a marker that is neither stuffing nor a
        // restart; a progressive file has several scans, each walked alike.
        for (;;) {
            // In scan data, FF 00 is an escaped byte and FF D0–D7 is a restart; both are skipped.
            // A run of 0xFF is fill. Any other marker ends the scan with i on its 0xFF, where the
            // outer loop reads it.
            if (i + 1 >= n)
                return false;
            if (byteAt(data, i) != 0xFF) {
                ++i;
                continue;
            }
            const quint8 next = byteAt(data, i + 1);
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                i += 2;
                continue;
            }
            if (next == 0xFF) {
                ++i;
                continue;
            }
            break;
        }
    }
    return false;
}

bool PictureDecoder::isCompleteBmp(const QByteArray &data)
{
    if (data.size() < 26 || !data.startsWith("BM"))
        return false;
    const qint64 offset = le32(data, 10);
    const quint32 headerSize = le32(data, 14);
    qint64 width = 0;
    qint64 height = 0;
    qint64 bits = 0;
    quint32 compression = 0;
    quint32 imageSize = 0;
    // A 12-byte header holds width, height and bit count as 16-bit fields. Larger headers hold
    // signed 32-bit sizes plus compression and image size, and need 38 bytes.
    if (headerSize == 12) {
        width = le16(data, 18);
        height = le16(data, 20);
        bits = le16(data, 24);
    } else {
        if (data.size() < 38)
            return false;
        width = qint32(le32(data, 18));
        height = qint32(le32(data, 22));
        bits = le16(data, 28);
        compression = le32(data, 30);
        imageSize = le32(data, 34);
    }
    if (width <= 0 || height == 0 || bits == 0)
        return false;
    qint64 needed = 0;
    const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
    // Rows are padded to four bytes: 10 pixels at 24 bits give (240+31)/32·4 = 32 bytes per row,
    // so 5 rows need offset + 160. A negative height (top-down rows) counts by its absolute value.
    // Compressed data only has to reach its stated size, at least one byte past the offset.
    if (uncompressed)
        needed = offset + ((width * bits + 31) / 32) * 4 * std::llabs(height);
    else
        needed = offset + qMax<qint64>(imageSize, 1);
    return data.size() >= needed;
}

QSize PictureDecoder::fitted(const QSize &natural, int box, int minSide)
{
    const qint64 w = natural.width();
    const qint64 h = natural.height();
    if (w <= 0 || h <= 0)
        return {};
    qint64 fw = box;
    qint64 fh = box;
    // The longer side fills the box: 400×200 in a box of 100 gives 100×50. With minSide 4, 1000×5
    // gives 100×0, which is raised to 100×4. 64-bit arithmetic keeps h·box from overflowing.
    if (w > h)
        fh = h * box / w;
    else
        fw = w * box / h;
    return QSize(int(qMax<qint64>(fw, minSide)), int(qMax<qint64>(fh, minSide)));
}

PictureDecoder::Probe PictureDecoder::probe(const QByteArray &data)
{
    Probe p;
    if (data.isEmpty()) {
        p.problem = damagedText();
        return p;
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // A picture is too large when either side exceeds MaxSide or the product exceeds MaxPixels.
    // For example, 8000×8000 has both sides allowed but 64,000,000 pixels.
    const auto tooLarge = [](const QSize &size) {
        return size.width() > MaxSide || size.height() > MaxSide || qint64(size.width()) * size.height() > MaxPixels;
    };
    const auto tooLargeText = [](const QSize &size) {
        return QStringLiteral("图片尺寸太大（%1×%2 像素），只能使用边长不超过 %3 像素、"
                              "总共不超过 %4 万像素的图片！")
            .arg(size.width())
            .arg(size.height())
            .arg(MaxSide)
            .arg(MaxPixels / 10000);
    };
    if (reader.canRead()) {
        p.format = reader.format().toLower();
        p.size = reader.size();
    }
    if (!p.size.isValid() || p.size.isEmpty()) {
        // Qt turns down a bitmap header beyond its own ceiling without
        // saying why; the user is told the size instead of "damaged".
        if (data.startsWith("BM") && data.size() >= 26 && le32(data, 14) >= 40) {
            const QSize announced(qint32(le32(data, 18)), std::abs(qint32(le32(data, 22))));
            if (tooLarge(announced)) {
                p.problem = tooLargeText(announced);
                return p;
            }
        }
        p.problem = damagedText();
        return p;
    }
    if (tooLarge(p.size)) {
        p.problem = tooLargeText(p.size);
        return p;
    }
    // Only JPEG and BMP are checked for truncation. Other formats pass once their header reads.
    if ((p.format == "jpeg" && !isCompleteJpeg(data)) || (p.format == "bmp" && !isCompleteBmp(data)))
        p.problem = damagedText();
    return p;
}

QImage PictureDecoder::decode(const QByteArray &data, const QSize &fitInto, QString *problem)
{
    const Probe p = probe(data);
    if (!p.ok()) {
        if (problem)
            *problem = p.problem;
        return {};
    }
    // Process-wide, and set on every decode so that nothing elsewhere in the
    // program can loosen it by accident.
    QImageReader::setAllocationLimit(AllocationLimitMb);
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, p.format);
    if (fitInto.isValid() && !fitInto.isEmpty()) {
        // Scaling only goes down. 4000×3000 into 800×800 is read at 800×600, while 300×200 would
        // scale up to 800×533, so it is read at its own size.
        QSize scaled = p.size.scaled(fitInto, Qt::KeepAspectRatio);
        scaled = scaled.expandedTo(QSize(1, 1));
        // Never scaled up: a small picture decodes at its own size.
        if (scaled.width() < p.size.width() || scaled.height() < p.size.height())
            reader.setScaledSize(scaled);
    }
    QImage image = reader.read();
    if (image.isNull() && problem)
        *problem = damagedText();
    return image;
}

} // namespace Quellon
