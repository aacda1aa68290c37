/*
 * Shows one house's pictures as icon tiles. The entries come from PictureStore, and each tile
 * comes from ThumbnailCache, which is handed a reader that fetches the picture's bytes from the
 * store. refresh rebuilds every item from m_entries and puts the earlier selection back by picture
 * id. Each item carries its picture id under IdRole, which selection lookups and the activated
 * signal read. While the strip has no items it paints a hint in place of the tiles.
 */
#include "PictureStrip.h"

#include "Messages.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace Quellon {

namespace {
// Each item stores its picture id under this role; currentPictureId, selectPicture and the
// activated signal all read it from here.
constexpr int IdRole = Qt::UserRole;
}

PictureStrip::PictureStrip(Database &db, QWidget *parent)
    : QListWidget(parent)
    , m_db(db)
    , m_store(db)
    , m_cache(palette().color(QPalette::Button))
{
    setObjectName(QStringLiteral("pictureStrip"));
    setViewMode(QListView::IconMode);
    setIconSize(QSize(ThumbnailCache::TileSize, ThumbnailCache::TileSize));
    // Each grid cell is 24 pixels wider and 30 taller than the tile, leaving room for the wrapped
    // caption. With an 80-pixel tile, for example, the cell is 104 x 110.
    setGridSize(QSize(ThumbnailCache::TileSize + 24, ThumbnailCache::TileSize + 30));
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setUniformItemSizes(true);
    setWordWrap(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { emit activated(item->data(IdRole).toLongLong()); });
}

void PictureStrip::setHouse(qint64 linkNumber)
{
    m_link = linkNumber;
    refresh();
}

void PictureStrip::refresh()
{
    // The selection is read before clear() destroys the items. It is 0 when nothing is selected,
    // and then nothing is reselected.
    const qint64 selected = currentPictureId();
    clear();
    m_entries.clear();
    // When listing fails, the strip stays empty, because the items and entries were already
    // cleared.
    if (!m_store.list(m_link, m_entries))
        return;
    // Tracks whether the wait cursor is pushed, so that it is restored exactly once for each time
    // it was set.
    bool busy = false;
    for (const PictureStore::Entry &entry : std::as_const(m_entries)) {
        bool fresh = false;
        // When the cache calls the reader, the reader sets the wait cursor on its first call and
        // reads the bytes from the store. The cache reports through fresh whether the tile was
        // newly made.
        const ThumbnailCache::Thumbnail t = m_cache.thumbnail(
            entry,
            [&] {
                if (!busy) {
                    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
                    busy = true;
                }
                QByteArray data;
                m_store.readData(entry.id, data);
                return data;
            },
            &fresh);
        auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(t.tile)), entry.caption, this);
        item->setData(IdRole, entry.id);
        // A tile whose picture could not be made shows the problem on a second tooltip line.
        item->setToolTip(t.ok() ? entry.name() : entry.name() + QLatin1Char('\n') + t.problem);
        // A picture that cannot be shown is reported once, when first met,
        // not each time the house is passed over.
        if (fresh && !t.ok()) {
            // The cursor is popped before the message appears. Resetting busy lets a later read
            // push it again and keeps the final restore from popping twice.
            if (busy)
                QGuiApplication::restoreOverrideCursor();
            busy = false;
            showMessage(PictureStore::readErrorMessage(entry.name(), t.problem), MessageKind::Error);
        }
    }
    if (busy)
        QGuiApplication::restoreOverrideCursor();
    // selectPicture does nothing when that picture is no longer listed.
    if (selected)
        selectPicture(selected);
}

QString PictureStrip::emptyHint() const
{
    // A link number of 0 or below means no house is set.
    if (m_link <= 0)
        return QStringLiteral("请先在上面的列表中选择房源。");
    return QStringLiteral("该房源还没有图片。点击“新增”（或在此处右击）可以添加图片。");
}

void PictureStrip::paintEvent(QPaintEvent *event)
{
    // The base class paints first; the hint is drawn over the viewport only when there are no
    // items.
    QListWidget::paintEvent(event);
    if (count() > 0)
        return;
    // An empty white area would not tell the agent that pictures go here.
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    // The hint is inset 12 pixels on each side, centred and word-wrapped.
    painter.drawText(viewport()->rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, emptyHint());
}

qint64 PictureStrip::currentPictureId() const
{
    const QListWidgetItem *item = currentItem();
    // A current item that is not selected counts as no selection, so the result is 0.
    return item && item->isSelected() ? item->data(IdRole).toLongLong() : 0;
}

PictureStore::Entry PictureStrip::currentEntry() const
{
    const qint64 id = currentPictureId();
    for (const PictureStore::Entry &e : m_entries)
        if (e.id == id)
            return e;
    // A default Entry is returned when no entry has the selected id, including when the id is 0.
    return {};
}

void PictureStrip::selectPicture(qint64 id)
{
    for (int i = 0; i < count(); ++i) {
        if (item(i)->data(IdRole).toLongLong() == id) {
            selectRow(i);
            return;
        }
    }
}

void PictureStrip::selectRow(int row)
{
    if (count() == 0)
        return;
    // The row is clamped into the list. For example, row 7 in a 5-item strip selects index 4, and
    // -1 selects index 0.
    QListWidgetItem *it = item(qBound(0, row, count() - 1));
    setCurrentItem(it);
    it->setSelected(true);
}

} // namespace Quellon

#include "moc_PictureStrip.cpp"
