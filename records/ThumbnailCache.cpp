/*
 * Draws the picture-list tiles and keeps one per picture F_ID, stored with the data size it was
 * made from. thumbnail() returns the kept tile while that size matches. Otherwise it asks load()
 * for the data, decodes at box size and draws and keeps a fresh tile. GIFs get a placeholder tile
 * and are not decoded; data that fails to decode gets a placeholder and a problem text. drawTile
 * frames the whole tile raised and the picture box sunken.
 */
#include "ThumbnailCache.h"

#include "PictureDecoder.h"

#include <QPainter>

namespace Quellon {

namespace {
const QColor Light(Qt::white);
const QColor Shadow(0x80, 0x80, 0x80);

// A one-pixel frame; raised has the light on the top and left edges.
void frame(QPainter &painter, const QRect &r, bool raised)
{
    painter.setPen(raised ? Light : Shadow);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(raised ? Shadow : Light);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}
} // namespace

ThumbnailCache::ThumbnailCache(const QColor &face) : m_face(face) {}

QImage ThumbnailCache::drawTile(const QImage &picture, const QString &placeholder) const
{
    QImage tile(TileSize, TileSize, QImage::Format_ARGB32_Premultiplied);
    tile.fill(m_face);
    QPainter painter(&tile);
    frame(painter, QRect(0, 0, TileSize, TileSize), true);
    QRect box(Inset, Inset, Box, Box);
    if (!picture.isNull()) {
        // boundedTo keeps a picture widened to MinSide from growing past the box.
        const QSize size = PictureDecoder::fitted(picture.size(), Box, MinSide).boundedTo(QSize(Box, Box));
        // Centres the fitted size in the box: 64 x 32 gives x = 8 + 0 = 8, y = 8 + 16 = 24.
        box = QRect(QPoint(Inset + (Box - size.width()) / 2, Inset + (Box - size.height()) / 2), size);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(box, picture);
    } else {
        painter.fillRect(box, QColor(0xfa, 0xfa, 0xfa));
        painter.setPen(Shadow);
        painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, placeholder);
    }
    // The sunken frame sits one pixel outside the box, around either the picture or the
    // placeholder.
    frame(painter, box.adjusted(-1, -1, 1, 1), false);
    return tile;
}

ThumbnailCache::Thumbnail ThumbnailCache::thumbnail(const PictureStore::Entry &entry,
                                                    const std::function<QByteArray()> &load, bool *fresh)
{
    const auto kept = m_tiles.constFind(entry.id);
    // A different data size means the stored picture changed, so the kept tile is skipped and
    // replaced by the insert below.
    if (kept != m_tiles.constEnd() && kept->dataSize == entry.dataSize) {
        if (fresh)
            *fresh = false;
        return kept->thumbnail;
    }
    if (fresh)
        *fresh = true;
    Thumbnail t;
    if (PictureStore::kindOf(entry.name()) == PictureStore::Kind::Gif) {
        // GIF pictures are not decoded; they keep a tile of their own.
        t.tile = drawTile({}, QStringLiteral("GIF"));
    } else {
        // Counts real decodes only, not kept tiles or GIF placeholders; decodeCount() reports it.
        ++m_decodes;
        const QImage small = PictureDecoder::decode(load(), QSize(Box, Box), &t.problem);
        // A null image with no reason from the decoder still gets a message, so ok() is false for
        // it.
        if (small.isNull() && t.problem.isEmpty())
            t.problem = QStringLiteral("该文件不是标准格式的文件，或者该文件已经被损坏！");
        t.tile = small.isNull() ? drawTile({}, QStringLiteral("无法显示")) : drawTile(small);
    }
    m_tiles.insert(entry.id, {entry.dataSize, t});
    return t;
}

} // namespace Quellon
