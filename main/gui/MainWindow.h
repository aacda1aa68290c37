#pragma once

#include "Command.h"
#include "EntrySequence.h"
#include "ImportWizard.h"
#include "MainActions.h"
#include "LoginSession.h"
#include "MainReportData.h"
#include "ReportCatalog.h"
#include "RecordStore.h"

#include <QHash>
#include <QMainWindow>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QTimer;
class QToolBar;

namespace Quellon {

class AppConfig;
class CodeListWindow;
class DataGrid;
class Database;
class RecordListPage;
class RecycleBinPage;
class RemindersPage;

// The program's long-lived window: every command as a numbered action shown
// by the operator's permissions, the menus, tool bar and keys that reach
// them, the four pages, and the status bar with its running clock.
class MainWindow : public QMainWindow, public MainWindowHost
{
    Q_OBJECT
public:
    enum Page { HousePage = 0, ClientPage = 1, RecycleBinPage = 2, RemindersPage = 3 };

    MainWindow(Database &db, AppConfig &config, QWidget *parent = nullptr);

    QWidget *window() override { return this; }
    // A login: the first one before the window shows, later ones after a
    // change of operator, which rebuilds every list, tree and search list
    // under the new operator.
    void applyLogin(const LoginSession &session) override;
    const LoginSession &session() const { return m_session; }

    QAction *action(Command command) const { return m_actions.value(command); }
    RecordListPage *housePage() const { return m_housePage; }
    RecordListPage *clientPage() const { return m_clientPage; }
    // The page enum shares the pages' class names: the classes are qualified.
    Quellon::RecycleBinPage *recycleBinPage() const { return m_recycleBin; }
    Quellon::RemindersPage *remindersPage() const { return m_reminders; }
    QTabWidget *pages() const { return m_pages; }
    QString statusText(int panel) const;

    // Runs the list of the page shown again (and the house list).
    void refresh();

    // What shows a report and what opens one in the designer; tests put
    // recorders in place of the windows.
    using ReportFunction = std::function<void(QWidget *parent, const QString &templateFile, ReportData data)>;
    void setReportFunctions(ReportFunction show, ReportFunction design);
    // Every list the window shows, for a report.
    MainReportData::Lists reportLists() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    void createStatusBar();
    QAction *makeAction(const MainAction &info);
    QMenu *addMenu(const QString &caption, const QString &objectName);
    void addActions(QMenu *menu, const QList<Command> &commands);
    // A grid's pop-up menu of these commands (0 for a separator).
    void addPopupMenu(QWidget *view, const QList<Command> &commands);
    QAction *addPlainEntry(QMenu *menu, const QString &caption, const QString &objectName);

    void applyVisibility(const QHash<QString, bool> &visibility);
    void pageChanged(int page);
    void updateEditAction();
    RecordListPage *currentListPage() const;

    void changeOperator(bool fromToolBar);
    void runAutomaticBackup();
    void deleteCurrent();
    // The record of the other side that a match entry of from names, on its
    // page.
    void showMatchedRecord(RecordListPage *from, qint64 linkNumber);
    void startTool(const QStringList &programs, const QString &missing);
    void tick();
    // Prints an entry of the catalogue: nothing when its list is empty.
    void printReport(const ReportEntry &entry);
    // "导出" of a detail tab: its rows, named after the house or client.
    void exportDetails();
    // The import template of a kind, written afresh from the stored mapping.
    ImportWizard::Template importTemplate(RecordKind kind);
    void designReportOf(const ReportEntry &entry);
    void openReportManager(const QList<ReportEntry> &entries, ReportEntry::Condition listed);
    void printCodeList(CodeListWindow &window);

    Database &m_db;
    AppConfig &m_config;
    LoginSession m_session;
    QHash<Command, QAction *> m_actions;
    QTabWidget *m_pages;
    RecordListPage *m_housePage;
    RecordListPage *m_clientPage;
    Quellon::RecycleBinPage *m_recycleBin;
    Quellon::RemindersPage *m_reminders;
    QToolBar *m_toolBar;
    QMenu *m_houseOutputMenu = nullptr;
    QMenu *m_clientOutputMenu = nullptr;
    QAction *m_treeViewAction = nullptr;
    QList<QLabel *> m_panels;
    QTimer *m_timer;
    bool m_shownOnce = false;
    ReportFunction m_showReport;
    ReportFunction m_designReport;
};

} // namespace Quellon
