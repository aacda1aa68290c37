#pragma once

#include "LoginSession.h"
#include "RecycleBin.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QTabWidget;

namespace Quellon {

class DataGrid;
class Database;

// The recycle bin page of the main window: recycled houses and recycled
// clients on two tabs, each a grid with its count, and the two buttons that
// restore the current record or delete it for good. The rules and the writes
// are RecycleBin's; the page only wires the controls and asks the questions.
class RecycleBinPage : public QWidget
{
    Q_OBJECT
public:
    explicit RecycleBinPage(Database &db, QWidget *parent = nullptr);

    // A new login: masking for the operator, and both lists run under it,
    // now if the page is shown, else when it is first shown.
    void applySession(const LoginSession &session);
    // Applies the saved layouts of both grids with the operator's number formats.
    void loadLayouts();
    // Runs both lists again, keeping their current rows where they still
    // exist (nothing to do while they wait to be shown).
    void refresh();

    // Act on the current record of the tab shown, after the question; an
    // empty tab does nothing.
    void restoreCurrent();
    void deleteCurrentForGood();

    QList<DataGrid *> grids() const;
    DataGrid *currentGrid() const;
    QTabWidget *tabs() const { return m_tabs; }
    // The cfg_grid name of the current tab's grid.
    QString currentLayoutName() const;

    // For tests: a tab's count and the buttons.
    QLabel *countLabel(RecordKind kind) const;
    QPushButton *restoreButton() const { return m_restoreButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Tab
    {
        RecycleBin bin;
        QString layout;
        QString countText; // with %1 for the number of rows
        DataGrid *grid = nullptr;
        QLabel *count = nullptr;
    };
    enum class Action { Restore, Delete };

    QWidget *buildTab(Tab &tab, const QString &kind);
    const Tab &currentTab() const;
    void runPendingLists();
    void act(Action action);

    Database &m_db;
    LoginSession m_session;
    QList<Tab> m_tabList; // in tab order: houses, clients
    QTabWidget *m_tabs;
    QPushButton *m_deleteButton;
    QPushButton *m_restoreButton;
    bool m_listsPending = false;
};

} // namespace Quellon
