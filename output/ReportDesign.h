#pragma once

#include "ReportTemplate.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>

namespace Quellon {

// A template being edited in the designer: its selection and the edits the
// designer's mouse, keys and property form make, each one step that undo
// takes back. The window draws the template and turns gestures into these
// calls; everything that decides (snapping, where a new item goes, how an
// alignment moves items) is here.
class ReportDesign : public QObject
{
    Q_OBJECT
public:
    // One tenth of a millimetre is the unit; moves and sizes snap to 1 mm.
    static constexpr int Grid = 10;
    static int snap(int value);

    struct ItemRef
    {
        int band = -1;
        int item = -1;
        bool isValid() const { return band >= 0 && item >= 0; }
        bool operator==(const ItemRef &) const = default;
    };
    enum class Edge { Left, Right, Top, Bottom };

    explicit ReportDesign(ReportTemplate report = {}, QObject *parent = nullptr);
    // A new report for a name that has no template yet: a title with the
    // name, a master band over the main dataset and a page footer with the
    // page number, ready to take fields.
    static ReportTemplate emptyReport(const QString &templateName);

    const ReportTemplate &report() const { return m_report; }
    const ReportItem *item(ItemRef ref) const;

    // Selection: items, and the band the last click was in (the property
    // form shows the band's settings when no item is selected).
    const QList<ItemRef> &selection() const { return m_selection; }
    int currentBand() const { return m_band; }
    void select(ItemRef ref, bool add);
    void selectBand(int band);
    // Every item of the band whose rectangle meets the area (a rubber band).
    void selectInArea(int band, const QRect &area, bool add);
    void clearSelection();

    // Edits. Each is one undo step; those that change nothing make none.
    ItemRef addItem(int band, ReportItem::Kind kind, QPoint at, const QString &text = {});
    // A field from the picker: a text reading "[field]" (a picture or check
    // box of the field for those kinds).
    ItemRef addField(int band, const QString &field, QPoint at);
    void moveSelection(QPoint delta);
    void setItemRect(ItemRef ref, const QRect &rect);
    void alignSelection(Edge edge);
    void sameSize(bool width, bool height);
    void deleteSelection();
    void setItem(ItemRef ref, const ReportItem &item);
    void setBand(int band, const ReportBand &settings);
    void setBandHeight(int band, int height);
    int addBand(ReportBand::Kind kind);
    void removeBand(int band);
    void setReport(const ReportTemplate &report);

    bool canUndo() const { return m_at > 0; }
    bool canRedo() const { return m_at + 1 < m_history.size(); }
    void undo();
    void redo();
    // Changed since it was loaded or last saved.
    bool isModified() const { return m_at != m_savedAt; }
    void markSaved() { m_savedAt = m_at; }

signals:
    void changed();
    void selectionChanged();

private:
    void commit();
    void restore();
    QRect clamped(const ReportBand &band, QRect rect) const;

    ReportTemplate m_report;
    QList<ReportTemplate> m_history; // m_history[m_at] == m_report
    qsizetype m_at = 0;
    qsizetype m_savedAt = 0;
    QList<ItemRef> m_selection;
    int m_band = -1;
};

} // namespace Quellon
