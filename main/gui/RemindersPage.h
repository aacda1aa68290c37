#pragma once

#include "LoginSession.h"
#include "ReminderQueries.h"
#include "ReportCatalog.h"

#include <QList>
#include <QString>
#include <QWidget>

class QCheckBox;
class QPushButton;
class QSplitter;
class QTabWidget;

namespace Quellon {

class AppConfig;
class DataGrid;
class Database;

// The reminders page of the main window: the follow-ups and deals whose
// reminder runs today, houses on one tab (follow-ups above, deals below) and
// clients on the other. Which rows are listed comes from ReminderQueries; the
// page wires the grids, the buttons and the start-up check box to it.
class RemindersPage : public QWidget
{
    Q_OBJECT
public:
    RemindersPage(Database &db, AppConfig &config, QWidget *parent = nullptr);

    // A login: masking follows the new operator, and the three lists are
    // run under his data scope.
    void applySession(const LoginSession &session);
    // Applies the saved layouts of the three grids with the operator's
    // number formats.
    void loadLayouts();
    // Runs the three lists again for today, keeping each grid's sort and
    // current row.
    void refresh();
    bool hasReminders() const;
    // The house tab when either house grid has rows, else the client tab.
    void showFirstTabWithRows();
    ReportCatalog::ReminderTab currentTab() const;

    QList<DataGrid *> grids() const;
    // The grid with the focus, else the one last focused when it is on the
    // tab shown, else the first grid of that tab.
    DataGrid *currentGrid() const;
    // The saved layout a grid of the page is arranged by; empty for others.
    QString layoutNameOf(DataGrid *grid) const;

    // For tests.
    DataGrid *grid(ReminderQueries::Kind kind) const { return m_grids.value(kind); }
    QTabWidget *tabs() const { return m_tabs; }
    QSplitter *houseSplitter() const { return m_houseSplitter; }
    QCheckBox *startupBox() const { return m_startupBox; }

signals:
    // The close button: the window shows another page.
    void closeRequested();
    // "打印(&P)" and "报表设置", on the tab shown: the window prints.
    void printRequested(Quellon::ReportCatalog::ReminderTab tab);
    void reportSetupRequested(Quellon::ReportCatalog::ReminderTab tab);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    DataGrid *addGrid(ReminderQueries::Kind kind, const QString &objectName);
    QWidget *titled(const QString &title, DataGrid *grid, QWidget *parent);
    QWidget *buildButtonRow();
    void startupToggled(bool on);

    Database &m_db;
    AppConfig &m_config;
    LoginSession m_session;
    QList<DataGrid *> m_grids; // by ReminderQueries::Kind
    DataGrid *m_lastFocused = nullptr;
    QTabWidget *m_tabs;
    QSplitter *m_houseSplitter;
    QPushButton *m_refreshButton = nullptr;
    QPushButton *m_printButton = nullptr;
    QPushButton *m_reportButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QCheckBox *m_startupBox = nullptr;
    bool m_stale = false; // a change came while the page was hidden
};

} // namespace Quellon
