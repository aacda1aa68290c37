#pragma once

#include "PictureStore.h"
#include "ThumbnailCache.h"

#include <QList>
#include <QListWidget>

namespace Quellon {

class Database;

// The pictures of one house as 80 x 80 tiles with their names under them.
// Each tile stands for its own row, also when an earlier picture could not
// be decoded: such a picture gets a placeholder tile so it can still be
// renamed, replaced or deleted.
class PictureStrip : public QListWidget
{
    Q_OBJECT
public:
    explicit PictureStrip(Database &db, QWidget *parent = nullptr);

    // Shows the pictures of the house with this link number.
    void setHouse(qint64 linkNumber);
    qint64 house() const { return m_link; }
    // Reads the house's pictures again; the tile selected stays selected
    // when its picture is still there.
    void refresh();

    int pictureCount() const { return int(m_entries.size()); }
    // The picture of the selected tile, or 0 when none is selected.
    qint64 currentPictureId() const;
    PictureStore::Entry currentEntry() const;
    void selectPicture(qint64 id);
    void selectRow(int row);
    // Drops the kept tile of a picture that was changed.
    void forget(qint64 id) { m_cache.forget(id); }
    PictureStore &store() { return m_store; }
    // What the strip says while it has no tile: how pictures are added, or
    // that there is no house to add them to.
    QString emptyHint() const;

signals:
    void activated(qint64 id);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Database &m_db;
    PictureStore m_store;
    ThumbnailCache m_cache;
    QList<PictureStore::Entry> m_entries;
    qint64 m_link = 0;
};

} // namespace Quellon
