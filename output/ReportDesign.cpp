/*
 * Keeps the template being edited, a selection of (band, item index) references, the band last
 * clicked and a linear history of whole-template copies. Every edit changes m_report in place and
 * then calls commit(), which drops any redo copies and appends the new state. undo() and redo()
 * move m_at along the history, and restore() copies that state back and prunes references it no
 * longer holds. Positions and sizes are snapped to Grid and kept inside the band by clamped(). An
 * edit that changes nothing returns before commit(), so it makes no undo step.
 */
#include "ReportDesign.h"

#include <QFileInfo>

#include <algorithm>

namespace Quellon {

namespace {

// Sizes are in tenths of a millimetre, so a new chart is 120 by 70 mm. The return after the switch
// covers a kind value outside its cases.
QSize defaultSize(ReportItem::Kind kind)
{
    switch (kind) {
    case ReportItem::Kind::Text: return {300, 50};
    case ReportItem::Kind::Line: return {300, 0};
    case ReportItem::Kind::Rectangle: return {300, 200};
    case ReportItem::Kind::Picture: return {400, 300};
    case ReportItem::Kind::CheckBox: return {40, 40};
    case ReportItem::Kind::Chart: return {1200, 700};
    }
    return {300, 50};
}

} // namespace

// With Grid 10: 14 gives (14+5)/10*10 = 10, 15 gives 20, and -15 gives -20, so a move of +15 and
// then -15 nets zero.
int ReportDesign::snap(int value)
{
    // Halves round away from zero, so a move back by the same amount lands
    // where it started.
    return value >= 0 ? (value + Grid / 2) / Grid * Grid : -((-value + Grid / 2) / Grid * Grid);
}

// The title band is 120 high with its text from 20 to 100, and the footer is 60 high with its text
// from 10 to 50. The title is the name without its last suffix, so "sales.rpt" gives "sales".
ReportTemplate ReportDesign::emptyReport(const QString &templateName)
{
    ReportTemplate report;
    report.name = templateName;
    report.title = QFileInfo(templateName).completeBaseName();
    ReportBand title = ReportBand::withText(ReportBand::Kind::ReportTitle, 120, report.contentWidth(), report.title,
                                            {QStringLiteral("宋体"), 14, true, false}, Qt::AlignCenter,
                                            QStringLiteral("Title"));
    // The title stands a little below the band's top edge.
    title.items.first().rect = QRect(0, 20, report.contentWidth(), 80);
    ReportBand master;
    master.kind = ReportBand::Kind::MasterData;
    master.height = 60;
    ReportBand footer = ReportBand::withText(ReportBand::Kind::PageFooter, 60, report.contentWidth(),
                                             QStringLiteral("第 [Page] 页，共 [Pages] 页"), {},
                                             Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("PageNumber"));
    footer.items.first().rect = QRect(0, 10, report.contentWidth(), 40);
    report.bands << title << master << footer;
    return report;
}

// The history starts with the loaded template at index 0, and m_at equals m_savedAt, so the design
// starts unmodified.
ReportDesign::ReportDesign(ReportTemplate report, QObject *parent) : QObject(parent), m_report(std::move(report))
{
    m_history << m_report;
}

// Gives null for any reference out of range, including a default {-1, -1}. The pointer is into
// m_report, so it goes stale after any edit that adds or removes items.
const ReportItem *ReportDesign::item(ItemRef ref) const
{
    if (ref.band < 0 || ref.band >= m_report.bands.size())
        return nullptr;
    const QList<ReportItem> &items = m_report.bands.at(ref.band).items;
    return ref.item >= 0 && ref.item < items.size() ? &items.at(ref.item) : nullptr;
}

// Without add, the selection becomes just ref; with add, ref is toggled. Either way the current
// band becomes ref's band, even when ref was just taken out.
void ReportDesign::select(ItemRef ref, bool add)
{
    if (!item(ref))
        return;
    if (!add)
        m_selection.clear();
    if (add && m_selection.contains(ref))
        m_selection.removeAll(ref); // a second Shift-click takes it out again
    else if (!m_selection.contains(ref))
        m_selection << ref;
    m_band = ref.band;
    emit selectionChanged();
}

// A band out of range leaves no current band (-1). Unlike clearSelection, this always emits.
void ReportDesign::selectBand(int band)
{
    m_selection.clear();
    m_band = band >= 0 && band < m_report.bands.size() ? band : -1;
    emit selectionChanged();
}

// The area is normalized, so a rubber band dragged up or leftwards still works.
void ReportDesign::selectInArea(int band, const QRect &area, bool add)
{
    if (band < 0 || band >= m_report.bands.size())
        return;
    if (!add)
        m_selection.clear();
    const QList<ReportItem> &items = m_report.bands.at(band).items;
    const QRect normal = area.normalized();
    for (int i = 0; i < items.size(); ++i) {
        // A line has no height: it is met where it runs.
        const QRect r = items.at(i).rect.adjusted(0, 0, 1, 1);
        if (r.intersects(normal) && !m_selection.contains(ItemRef{band, i}))
            m_selection << ItemRef{band, i};
    }
    m_band = band;
    emit selectionChanged();
}

// Emits only when something was actually deselected.
void ReportDesign::clearSelection()
{
    if (m_selection.isEmpty())
        return;
    m_selection.clear();
    emit selectionChanged();
}

// The width is capped at the content width and the height is kept non-negative, then the rect is
// moved inside the band. For example, with content width 1000, left 900 and width 300 become left
// 700. An item taller than the band is kept at top 0.
QRect ReportDesign::clamped(const ReportBand &band, QRect rect) const
{
    const int width = m_report.contentWidth();
    rect.setWidth(qBound(0, rect.width(), width));
    rect.setHeight(qMax(0, rect.height()));
    rect.moveLeft(qBound(0, rect.left(), width - rect.width()));
    rect.moveTop(qBound(0, rect.top(), qMax(0, band.height - rect.height())));
    return rect;
}

// An invalid band returns a default, invalid ItemRef and records no step.
ReportDesign::ItemRef ReportDesign::addItem(int band, ReportItem::Kind kind, QPoint at, const QString &text)
{
    if (band < 0 || band >= m_report.bands.size())
        return {};
    ReportBand &b = m_report.bands[band];
    ReportItem item;
    item.kind = kind;
    item.text = text;
    if (kind == ReportItem::Kind::Chart && text.isEmpty())
        item.text = QStringLiteral("统计图");
    const QSize size = defaultSize(kind);
    // A band lower than the new item grows to hold it.
    if (b.height < size.height())
        b.height = snap(size.height());
    item.rect = clamped(b, QRect(QPoint(snap(at.x()), snap(at.y())), size));
    // Names are what a program's text finds an item by ("MemoDate"): each
    // new one gets its own.
    int n = 1;
    const auto taken = [&](const QString &name) {
        for (const ReportBand &other : std::as_const(m_report.bands)) {
            for (const ReportItem &i : other.items) {
                if (i.name.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
            }
        }
        return false;
    };
    // The search runs over every band, ignoring case, and takes the kind's name with the first
    // number no item uses.
    while (taken(itemKindName(kind) + QString::number(n)))
        ++n;
    item.name = itemKindName(kind) + QString::number(n);
    b.items << item;
    const ItemRef ref{band, int(b.items.size()) - 1};
    // The new item becomes the whole selection. The commit comes before selectionChanged so that
    // listeners see the new template.
    m_selection = {ref};
    m_band = band;
    commit();
    emit selectionChanged();
    return ref;
}

ReportDesign::ItemRef ReportDesign::addField(int band, const QString &field, QPoint at)
{
    // The item is always a Text reading "[field]". An invalid band gives an invalid ref, as in
    // addItem.
    const ItemRef ref = addItem(band, ReportItem::Kind::Text, at, QLatin1Char('[') + field + QLatin1Char(']'));
    return ref;
}

void ReportDesign::moveSelection(QPoint delta)
{
    // The delta is snapped first, so a drag of less than half a grid (for example 4) moves
    // nothing.
    const QPoint step(snap(delta.x()), snap(delta.y()));
    if (m_selection.isEmpty() || step.isNull())
        return;
    bool moved = false;
    for (const ItemRef &ref : std::as_const(m_selection)) {
        ReportBand &band = m_report.bands[ref.band];
        ReportItem &item = band.items[ref.item];
        // Each item is clamped on its own, so one at an edge stops while the rest move.
        const QRect to = clamped(band, item.rect.translated(step));
        moved = moved || to != item.rect;
        item.rect = to;
    }
    if (moved)
        commit();
}

void ReportDesign::setItemRect(ItemRef ref, const QRect &rect)
{
    if (!item(ref))
        return;
    ReportBand &band = m_report.bands[ref.band];
    // Every coordinate is snapped separately. A width of 3 snaps to 0 and then becomes Grid for
    // any kind but a line.
    QRect snapped(QPoint(snap(rect.left()), snap(rect.top())), QSize(snap(rect.width()), snap(rect.height())));
    // Only a line may be flat.
    if (band.items.at(ref.item).kind != ReportItem::Kind::Line) {
        snapped.setWidth(qMax(Grid, snapped.width()));
        snapped.setHeight(qMax(Grid, snapped.height()));
    }
    const QRect to = clamped(band, snapped);
    if (to == band.items.at(ref.item).rect)
        return;
    band.items[ref.item].rect = to;
    commit();
}

void ReportDesign::alignSelection(Edge edge)
{
    if (m_selection.size() < 2)
        return;
    // The first item selected is the one the others line up with.
    const QRect anchor = item(m_selection.constFirst())->rect;
    bool moved = false;
    for (const ItemRef &ref : std::as_const(m_selection)) {
        ReportBand &band = m_report.bands[ref.band];
        QRect r = band.items.at(ref.item).rect;
        switch (edge) {
        case Edge::Left: r.moveLeft(anchor.left()); break;
        // Right edges meet: with an anchor at left 100 and width 300, an item 100 wide moves to
        // left 300.
        case Edge::Right: r.moveLeft(anchor.left() + anchor.width() - r.width()); break;
        case Edge::Top: r.moveTop(anchor.top()); break;
        case Edge::Bottom: r.moveTop(anchor.top() + anchor.height() - r.height()); break;
        }
        r = clamped(band, r);
        moved = moved || r != band.items.at(ref.item).rect;
        band.items[ref.item].rect = r;
    }
    if (moved)
        commit();
}

void ReportDesign::sameSize(bool width, bool height)
{
    if (m_selection.size() < 2)
        return;
    // The first selected item's size is the anchor; clamping may then shift or cut the others.
    const QSize anchor = item(m_selection.constFirst())->rect.size();
    bool changed = false;
    for (const ItemRef &ref : std::as_const(m_selection)) {
        ReportBand &band = m_report.bands[ref.band];
        QRect r = band.items.at(ref.item).rect;
        if (width)
            r.setWidth(anchor.width());
        if (height)
            r.setHeight(anchor.height());
        r = clamped(band, r);
        changed = changed || r != band.items.at(ref.item).rect;
        band.items[ref.item].rect = r;
    }
    if (changed)
        commit();
}

void ReportDesign::deleteSelection()
{
    if (m_selection.isEmpty())
        return;
    QList<ItemRef> doomed = m_selection;
    // From the back, so that the indexes still to go stay right.
    std::sort(doomed.begin(), doomed.end(), [](const ItemRef &a, const ItemRef &b) {
        return a.band != b.band ? a.band > b.band : a.item > b.item;
    });
    for (const ItemRef &ref : std::as_const(doomed))
        m_report.bands[ref.band].items.removeAt(ref.item);
    m_selection.clear();
    commit();
    emit selectionChanged();
}

void ReportDesign::setItem(ItemRef ref, const ReportItem &changed)
{
    if (!item(ref) || *item(ref) == changed)
        return;
    ReportBand &band = m_report.bands[ref.band];
    ReportItem next = changed;
    // The rect from the form is clamped but not snapped.
    next.rect = clamped(band, next.rect);
    band.items[ref.item] = next;
    commit();
}

void ReportDesign::setBand(int band, const ReportBand &settings)
{
    if (band < 0 || band >= m_report.bands.size())
        return;
    ReportBand next = settings;
    // The form edits the band's settings, never its items.
    next.items = m_report.bands.at(band).items;
    next.kind = m_report.bands.at(band).kind;
    // The height is snapped and at least one Grid step.
    next.height = qMax(Grid, snap(next.height));
    if (next == m_report.bands.at(band))
        return;
    m_report.bands[band] = next;
    commit();
}

void ReportDesign::setBandHeight(int band, int height)
{
    if (band < 0 || band >= m_report.bands.size())
        return;
    ReportBand settings = m_report.bands.at(band);
    // No item is cut off: the band keeps room for its lowest item.
    int lowest = Grid;
    for (const ReportItem &i : std::as_const(settings.items))
        lowest = qMax(lowest, i.rect.bottom() + 1);
    // This rounds the lowest edge up to the grid: 123 gives snap(127) = 130, while 120 gives
    // snap(124) = 120.
    settings.height = qMax(snap(height), snap(lowest + Grid / 2 - 1));
    setBand(band, settings);
}

int ReportDesign::addBand(ReportBand::Kind kind)
{
    ReportBand band;
    band.kind = kind;
    band.height = kind == ReportBand::Kind::MasterData || kind == ReportBand::Kind::DetailData ? 60 : 100;
    // In the order the bands print: after the last band of its kind or of
    // a kind that comes before it.
    int at = 0;
    for (int i = 0; i < m_report.bands.size(); ++i) {
        // This relies on the Kind enum being declared in print order. With no band of an earlier
        // or equal kind, the band goes first.
        if (int(m_report.bands.at(i).kind) <= int(kind))
            at = i + 1;
    }
    m_report.bands.insert(at, band);
    m_selection.clear();
    m_band = at;
    commit();
    emit selectionChanged();
    return at;
}

void ReportDesign::removeBand(int band)
{
    if (band < 0 || band >= m_report.bands.size())
        return;
    // The band's items go with it, and the selection and current band are cleared.
    m_report.bands.removeAt(band);
    m_selection.clear();
    m_band = -1;
    commit();
    emit selectionChanged();
}

void ReportDesign::setReport(const ReportTemplate &report)
{
    if (report == m_report)
        return;
    // Replacing the whole template is a single undo step.
    m_report = report;
    commit();
}

void ReportDesign::commit()
{
    // Copies past m_at are the redo states, and a new edit drops them. For example, with history
    // [A,B,C], m_at 1 and saved at 2, this keeps [A,B] and sets m_savedAt to -1, then appends the
    // new state. isModified() stays true until markSaved().
    m_history.resize(m_at + 1);
    // A save point past the new end can never be reached again.
    if (m_savedAt > m_at)
        m_savedAt = -1;
    m_history << m_report;
    ++m_at;
    emit changed();
}

void ReportDesign::undo()
{
    if (!canUndo())
        return;
    --m_at;
    restore();
}

void ReportDesign::redo()
{
    if (!canRedo())
        return;
    ++m_at;
    restore();
}

void ReportDesign::restore()
{
    // The current band is reset when the restored template has fewer bands. Both signals go out
    // because items and bands may have changed.
    m_report = m_history.at(m_at);
    // A selection may name items that are gone now.
    m_selection.erase(std::remove_if(m_selection.begin(), m_selection.end(), [this](const ItemRef &ref) { return !item(ref); }),
                      m_selection.end());
    if (m_band >= m_report.bands.size())
        m_band = -1;
    emit changed();
    emit selectionChanged();
}

} // namespace Quellon

#include "moc_ReportDesign.cpp"
