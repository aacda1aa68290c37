/*
 * Builds the detail tabs that the main window's new, edit and delete commands act on, and `create`
 * picks the concrete tab from its kind. Follow-up and deal tabs open a DetailRecordDialog over the
 * grid's current row. They hand it a navigator that steps the grid, and they reselect the saved
 * row through the dialog's `saved` signal. Match tabs reuse that grid handling, but they add
 * through MatchDialog and answer an edit by emitting `matchedRecordRequested`, while the picture
 * tab forwards each command to PictureActions on its strip. Adding to any tab first goes through
 * `refuseWithoutOwner`, and `ownerLinkNumber` reads the owner's `f_mainid`.
 */
#include "DetailTab.h"

#include "DataGrid.h"
#include "Database.h"
#include "DealDialog.h"
#include "DetailStore.h"
#include "DisplayFormat.h"
#include "FollowUpDialog.h"
#include "GridModel.h"
#include "MatchDialog.h"
#include "MatchStore.h"
#include "Messages.h"
#include "PictureActions.h"
#include "StoredNames.h"
#include "WindowPlacement.h"

#include <memory>

namespace Quellon {

namespace {

// Follow-ups and deals: rows of a grid, each opened in its window.
class GridDetailTab : public DetailTab
{
public:
    // The grid is not owned here; the tab reads its model and current key each time a command
    // runs.
    GridDetailTab(DetailActions::Tab kind, Database &db, DetailOwner &owner, DataGrid *grid, QObject *parent)
        : DetailTab(kind, db, owner, parent), m_grid(grid)
    {
    }

    void addEntry(QWidget *parent) override
    {
        // When `refuseWithoutOwner` answers true it has already shown its message and moved the
        // focus to the list, so nothing more is done here.
        if (!refuseWithoutOwner())
            openWindow(parent, false);
    }

    void editEntry(QWidget *parent) override
    {
        // An empty grid, or a current key below 1, counts as having no entry: edit says so, while
        // delete returns without a word.
        if (!hasEntry()) {
            showMessage(DetailActions::emptyListMessage(m_kind), MessageKind::Error);
            return;
        }
        openWindow(parent, true);
    }

    void removeEntry(QWidget *) override
    {
        const QString table = DetailActions::table(m_kind);
        // A kind whose table name is empty leaves the delete command without effect.
        if (!hasEntry() || table.isEmpty())
            return;
        // The current row's date, formatted as it is displayed, goes into the question so the
        // operator sees which entry is about to go.
        const int dateColumn = m_grid->model()->columnOfField(DetailActions::dateColumn(m_kind));
        const QString date = DisplayFormat::format(m_grid->model()->value(m_grid->currentRow(), dateColumn), QString());
        if (!confirm(DetailActions::deleteQuestion(m_kind, date)))
            return;
        const DetailStore::Result result = DetailStore::removeRow(m_db, table, m_grid->currentKey());
        if (result.ok()) {
            // The deleted row is gone, so -1 makes the last listed entry current.
            selectEntry(-1);
            return;
        }
        showMessage(result.message, MessageKind::Error);
        // Gone elsewhere: the list shows what is there now.
        m_grid->refresh();
        // After the refresh, the last entry becomes current, the same as after a successful
        // delete.
        selectEntry(-1);
    }

    // `setCurrentKeyOrLast` falls back to the last row when the key is not listed, and that
    // fallback is what makes -1 select the last row.
    void selectEntry(qint64 key) override { m_grid->setCurrentKeyOrLast(key); }

protected:
    bool hasEntry() const { return m_grid->model()->rowCount() > 0 && m_grid->currentKey() >= 1; }

    DataGrid *m_grid;

private:
    // A house's deals get DealDialog, and every other grid kind gets FollowUpDialog: for a house
    // when the kind is a house tab, for a client otherwise.
    void openWindow(QWidget *parent, bool edit)
    {
        std::unique_ptr<DetailRecordDialog> dialog;
        if (m_kind == DetailActions::Tab::HouseDeals)
            dialog = std::make_unique<DealDialog>(m_db, m_owner.session(), parent);
        else
            dialog = std::make_unique<FollowUpDialog>(
                m_db, DetailActions::isHouseTab(m_kind) ? RecordKind::House : RecordKind::Client, m_owner.session(),
                parent);
        dialog->setSummary(m_owner.currentSummary());
        DataGrid *grid = m_grid;
        // The lambda copies the grid pointer, so each step from the dialog moves the grid itself
        // and returns the key of its new current row.
        dialog->setNavigator([grid](DetailRecordDialog::Step step) { return grid->stepCurrent(step); });
        // The save's announcement has listed the row; the tab only picks it.
        connect(dialog.get(), &DetailRecordDialog::saved, this, [this](qint64 id) { selectEntry(id); });
        // A new entry is started with id 0 and tied to the owner through its link number. When
        // `start` fails the window is never shown, and the `unique_ptr` destroys it on return.
        if (!dialog->start(edit, edit ? m_grid->currentKey() : 0, ownerLinkNumber()))
            return;
        placeWindow(dialog.get(), Placement::OverActiveWindow);
        // `exec` blocks until the window closes, so any `saved` signals have already reselected
        // rows before the dialog is destroyed at the end of this method.
        dialog->exec();
    }
};

// A house's matched clients or a client's matched houses: "新增" picks more
// in the match window, an entry leads to the matched record.
class MatchTab : public GridDetailTab
{
public:
    using GridDetailTab::GridDetailTab;

    void addEntry(QWidget *parent) override
    {
        if (refuseWithoutOwner())
            return;
        const bool houses = m_kind == DetailActions::Tab::HouseMatches;
        // A record without a link number (`f_mainid` missing or below 1) cannot be matched, so the
        // operator is told to save it once first.
        if (ownerLinkNumber() < 1) {
            showMessage(QStringLiteral("当前%1没有内部编号（可能是早期导入的资料），不能匹配。请先在“修改”中把该%1保存一次。")
                            .arg(houses ? QStringLiteral("房源") : QStringLiteral("客户")),
                        MessageKind::Information);
            return;
        }
        MatchDialog dialog(m_db, houses ? RecordKind::House : RecordKind::Client, m_owner.currentRecord(),
                           m_owner.session(), parent);
        dialog.setSummary(m_owner.currentSummary());
        placeWindow(&dialog, Placement::OverActiveWindow);
        // Only an accepted window changes the selection, which moves to the last listed entry.
        if (dialog.exec() == QDialog::Accepted)
            selectEntry(-1);
    }

    void editEntry(QWidget *) override
    {
        if (!hasEntry())
            return;
        // The match row is read by the grid's current key. A house's tab announces the row's
        // `f_cltid`, and a client's tab announces its `f_fyid`.
        const QVariantMap match = MatchStore(m_db).record(Table::Match, m_grid->currentKey());
        const bool houses = m_kind == DetailActions::Tab::HouseMatches;
        emit matchedRecordRequested(
            match.value(houses ? QStringLiteral("f_cltid") : QStringLiteral("f_fyid")).toLongLong());
    }

    // Going to the matched record is not an edit: it works where the edit
    // command is hidden.
    bool activateEntry(QWidget *parent) override
    {
        // Answers true even when there is no entry, because `editEntry` then simply does nothing.
        editEntry(parent);
        return true;
    }
};

// The house's pictures: the commands act on the selected tile.
class PictureTab : public DetailTab
{
public:
    PictureTab(Database &db, DetailOwner &owner, PictureStrip *strip, QObject *parent)
        : DetailTab(DetailActions::Tab::Pictures, db, owner, parent), m_actions(strip)
    {
    }

    void addEntry(QWidget *parent) override
    {
        // A picture is added under the owner's link number, while view, delete and rename act on
        // the strip's selected tile through PictureActions.
        if (!refuseWithoutOwner())
            m_actions.addFromFile(parent, ownerLinkNumber());
    }
    void editEntry(QWidget *parent) override { m_actions.openViewer(parent); }
    void removeEntry(QWidget *parent) override { m_actions.deleteCurrent(parent); }
    void renameEntry(QWidget *parent) override { m_actions.renameCurrent(parent); }

private:
    PictureActions m_actions;
};

} // namespace

// The returned tab is a QObject child of `parent`. A kind that needs a grid or strip gives null
// when that pointer is null.
DetailTab *DetailTab::create(DetailActions::Tab kind, Database &db, DetailOwner &owner, DataGrid *grid,
                             PictureStrip *strip, QObject *parent)
{
    switch (kind) {
    case DetailActions::Tab::HouseFollowUps:
    case DetailActions::Tab::HouseDeals:
    case DetailActions::Tab::ClientFollowUps:
        return grid ? new GridDetailTab(kind, db, owner, grid, parent) : nullptr;
    case DetailActions::Tab::HouseMatches:
    case DetailActions::Tab::ClientMatches:
        return grid ? new MatchTab(kind, db, owner, grid, parent) : nullptr;
    case DetailActions::Tab::Pictures:
        return strip ? new PictureTab(db, owner, strip, parent) : nullptr;
    case DetailActions::Tab::Fields:
        break;
    }
    // Reached for Fields, which has no tab object.
    return nullptr;
}

DetailTab::DetailTab(DetailActions::Tab kind, Database &db, DetailOwner &owner, QObject *parent)
    : QObject(parent), m_kind(kind), m_db(db), m_owner(owner)
{
}

bool DetailTab::activateEntry(QWidget *)
{
    // By default a double-click is left to the edit command.
    return false;
}

void DetailTab::selectEntry(qint64) {}

void DetailTab::renameEntry(QWidget *) {}

// Answers false with no side effect when the owner has a current record.
bool DetailTab::refuseWithoutOwner()
{
    if (m_owner.hasCurrentRecord())
        return false;
    showMessage(DetailActions::emptyOwnerMessage(m_kind), MessageKind::Information);
    m_owner.focusList();
    return true;
}

qint64 DetailTab::ownerLinkNumber() const
{
    // When there is no current record, or the value is missing, `toLongLong` of the invalid
    // QVariant gives 0, which the callers treat as no link number.
    return m_owner.currentRecord().value(QStringLiteral("f_mainid")).toLongLong();
}

} // namespace Quellon

#include "moc_DetailTab.cpp"
