#pragma once

#include "PictureStore.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>

#include <functional>

namespace Quellon {

// The 80 x 80 tiles of the picture list. Each picture is decoded once, at
// thumbnail size, and its tile kept by the picture's F_ID, so moving through
// the house list does not decode every picture again. A stored picture that
// changed size is decoded afresh; a change of the same size made elsewhere
// shows after forget() or clear().
class ThumbnailCache
{
public:
    static constexpr int TileSize = 80;
    static constexpr int Box = 64;
    static constexpr int Inset = 8;
    // A very thin picture keeps at least this many pixels across, so it
    // still shows as something.
    static constexpr int MinSide = 4;

    struct Thumbnail
    {
        QImage tile;
        QString problem; // why the picture could not be decoded; its tile is then a placeholder
        bool ok() const { return problem.isEmpty(); }
    };

    explicit ThumbnailCache(const QColor &face = QColor(0xf0, 0xf0, 0xf0));

    // The tile of a picture; load is asked for the stored data only when the
    // tile is not kept yet. fresh, when given, tells whether it was decoded now.
    Thumbnail thumbnail(const PictureStore::Entry &entry, const std::function<QByteArray()> &load,
                        bool *fresh = nullptr);
    void forget(qint64 id) { m_tiles.remove(id); }
    void clear() { m_tiles.clear(); }
    int decodeCount() const { return m_decodes; }

    // A tile with the picture fitted into its box; a null picture gives the
    // placeholder with the text.
    QImage drawTile(const QImage &picture, const QString &placeholder = {}) const;

private:
    struct Kept
    {
        qint64 dataSize = -1;
        Thumbnail thumbnail;
    };

    QColor m_face;
    QHash<qint64, Kept> m_tiles;
    int m_decodes = 0;
};

} // namespace Quellon
