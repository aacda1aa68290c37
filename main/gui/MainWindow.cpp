/*
 * Builds the main window around four tabs: the house list, the client list, the recycle bin and
 * the reminders. Every command in the MainActions table becomes one QAction, kept by command in
 * m_actions. Menus, the tool bar, the pop-up menus and the detail tool bars all add that same
 * object, so hiding or disabling it once affects every place it appears. A login sets visibility
 * through object names that match permission keys, and pageChanged then enables commands for the
 * tab shown. Report, export and sort commands locate their grid from the current tab whenever they
 * are triggered. The constructor must build the pages before the actions, and the menus and status
 * bar before the first pageChanged and tick.
 */
#include "MainWindow.h"

#include "AboutDialog.h"
#include "AppConfig.h"
#include "BackupDialogs.h"
#include "BackupService.h"
#include "ChangePasswordDialog.h"
#include "Clock.h"
#include "CodeListWindow.h"
#include "CodeTreeWindow.h"
#include "ColumnChooserDialog.h"
#include "CompanyInfoDialog.h"
#include "CustomSettingsDialog.h"
#include "DataGrid.h"
#include "Database.h"
#include "DatabaseChoiceDialog.h"
#include "DetailActions.h"
#include "DetailStatisticsDialog.h"
#include "DetailTab.h"
#include "DisplayFormat.h"
#include "DocumentFiles.h"
#include "ExportTitles.h"
#include "GridExportDialog.h"
#include "GridLayoutMenu.h"
#include "GridLayoutNames.h"
#include "GridModel.h"
#include "GridPrint.h"
#include "GuideLinks.h"
#include "ImportTemplates.h"
#include "ImportWizard.h"
#include "LoginDialog.h"
#include "MainActions.h"
#include "Messages.h"
#include "OperatorsWindow.h"
#include "Permissions.h"
#include "PictureStrip.h"
#include "ProductInfo.h"
#include "RecordListPage.h"
#include "RecycleBinPage.h"
#include "ReminderQueries.h"
#include "RemindersPage.h"
#include "ReportManagerDialog.h"
#include "ReportPreviewDialog.h"
#include "SortDialog.h"
#include "StoredNames.h"
#include "SummaryStatisticsDialog.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QHeaderView>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace Quellon {

namespace {
// The supplier's line in the status bar and the address its menu entry opens.
const QString SupplierContact = QStringLiteral("  技术支持：") + ProductInfo::supportPhone();
} // namespace

// m_showReport and m_designReport start out as the free functions showReport and designReport.
// setReportFunctions can replace them later.
MainWindow::MainWindow(Database &db, AppConfig &config, QWidget *parent)
    : QMainWindow(parent), m_db(db), m_config(config), m_showReport(&showReport), m_designReport(&designReport)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(ProductInfo::mainWindowTitle());
    resize(1024, 738);
    placeWindow(this, Placement::CentredOnScreen);

    m_housePage = new RecordListPage(db, RecordPageConfig::houses(), this);
    m_clientPage = new RecordListPage(db, RecordPageConfig::clients(), this);
    m_recycleBin = new Quellon::RecycleBinPage(db, this);
    m_reminders = new Quellon::RemindersPage(db, config, this);

    // The order of addTab fixes the tab indices. currentIndex is compared against HousePage,
    // ClientPage, RecycleBinPage and RemindersPage, so these two orders must stay in step.
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    m_pages->setTabPosition(QTabWidget::South);
    m_pages->addTab(m_housePage, QStringLiteral("房源管理"));
    m_pages->addTab(m_clientPage, QStringLiteral("客户管理"));
    m_pages->addTab(m_recycleBin, QStringLiteral("资料回收"));
    m_pages->addTab(m_reminders, QStringLiteral("事务提醒"));
    setCentralWidget(m_pages);

    // The order matters. createActions connects to m_reminders and m_recycleBin, so the pages must
    // exist first. createMenus sets m_treeViewAction and the two output menus, which the
    // connections below and pageChanged use. createStatusBar fills m_panels, which tick and the
    // count lambdas index.
    createActions();
    createMenus();
    createToolBar();
    createStatusBar();

    for (RecordListPage *page : {m_housePage, m_clientPage}) {
        // A page's tree button triggers the view menu's checkable action instead of toggling the
        // tree itself, so the menu's check mark stays in step.
        connect(page, &RecordListPage::treeToggleRequested, m_treeViewAction, &QAction::trigger);
        // A double-click reaches EditRecord only when that action is visible and enabled. A login
        // that hid the command, or a page that disabled it, cannot be bypassed this way.
        connect(page, &RecordListPage::editRequested, this, [this] {
            QAction *edit = action(Command::EditRecord);
            if (edit->isVisible() && edit->isEnabled())
                edit->trigger();
        });
        connect(page, &RecordListPage::detailEntryChanged, this, &MainWindow::updateEditAction);
        // Panel 2 shows the row count of an advanced query while that query is active.
        connect(page, &RecordListPage::advancedQueryRun, this,
                [this](int rows) { m_panels.at(2)->setText(QStringLiteral("合同总数：%1").arg(rows)); });
        // The count of an advanced result says nothing of the ordinary list.
        connect(page, &RecordListPage::advancedQueryReleased, this, [this] {
            if (m_panels.at(2)->text().startsWith(QStringLiteral("合同总数")))
                m_panels.at(2)->clear();
        });
        for (DataGrid *detail : page->detailGrids()) {
            // The current tab gets the first chance to handle the activation. When activateEntry
            // returns true, it has handled the row. Otherwise the activation falls back to
            // EditDetail, under the same visible-and-enabled check as the record edit.
            connect(detail, &DataGrid::rowActivated, this, [this, page] {
                DetailTab *tab = page->currentDetailTab();
                if (!tab || tab->activateEntry(this))
                    return;
                QAction *edit = action(Command::EditDetail);
                if (edit->isVisible() && edit->isEnabled())
                    edit->trigger();
            });
        }
        // After a save, panel 2 shows the record kind's count caption followed by the page's
        // current row count.
        connect(page, &RecordListPage::recordSaved, this, [this, page] {
            m_panels.at(2)->setText(RecordDefinition::of(page->config().kind).countCaption
                                    + QString::number(page->rowCount()));
        });
        connect(page, &RecordListPage::matchedRecordRequested, this,
                [this, page](qint64 link) { showMatchedRecord(page, link); });
    }
    // currentChanged does not fire for the tab already shown at start, so pageChanged is called
    // once by hand to set the initial enabled states.
    connect(m_pages, &QTabWidget::currentChanged, this, &MainWindow::pageChanged);
    pageChanged(m_pages->currentIndex());

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &MainWindow::tick);
    // The timer fires every 1000 ms. tick runs once straight away so the clock panel is not blank
    // during the first second.
    m_timer->start(1000);
    tick();
}

QAction *MainWindow::makeAction(const MainAction &info)
{
    // The action is owned by the window. Its object name is the permission key, which lets
    // applyVisibility find it with findChild.
    auto *action = new QAction(QString::fromUtf8(info.caption), this);
    action->setObjectName(Permissions::actionName(info.command));
    if (info.icon != QStyle::SP_CustomBase)
        action->setIcon(style()->standardIcon(info.icon));
    // An unavailable entry is created disabled. pageChanged later combines this flag with the page
    // rule, so such an action never becomes enabled by switching tabs.
    action->setEnabled(info.available);
    if (!info.available)
        action->setStatusTip(QStringLiteral("此功能将在后续版本中提供"));
    m_actions.insert(info.command, action);
    return action;
}

void MainWindow::createActions()
{
    // Each table entry becomes exactly one action, including entries that no menu or bar shows.
    for (const MainAction &info : MainActions::all())
        makeAction(info);

    // Keys reach their commands only while the command is visible and enabled.
    // Text fields keep their own editing keys (Delete, Ctrl+A): a key typed
    // into a search box edits the text, it never deletes a house.
    action(Command::NewRecord)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    action(Command::EditRecord)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    action(Command::DeleteRecord)->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::Key_Delete)});
    // WindowShortcut limits these keys to the main window and its child widgets. A modal dialog is
    // a window of its own, so the keys do not fire while one is open.
    for (Command command : {Command::NewRecord, Command::EditRecord, Command::DeleteRecord})
        action(command)->setShortcutContext(Qt::WindowShortcut);

    // The choice is used from the next start: the windows keep the
    // connection they were opened with, which a copy to the new place reads.
    connect(action(Command::ConnectDatabase), &QAction::triggered, this, [this] { DatabaseChoiceDialog::choose(m_config, &m_db, this); });
    connect(action(Command::Options), &QAction::triggered, this, [this] {
        // The code list window receives printCodeList as a callback, so its print button prints
        // through the main window's grid printing.
        CodeListWindow::manage(m_db, m_session.imeName, this, [this](CodeListWindow &window) { printCodeList(window); });
    });
    // The printed reports: each menu entry prints its template over the
    // lists as shown, the two 报表设计 open the report manager of the page.
    for (const QList<ReportEntry> *menu : {&ReportCatalog::houseMenu(), &ReportCatalog::clientMenu()}) {
        // The entry is copied into each lambda, so the connection does not depend on the catalogue
        // list staying alive. entry.command is dereferenced without a check, so every menu entry
        // must carry a command.
        for (const ReportEntry &entry : *menu)
            connect(action(*entry.command), &QAction::triggered, this, [this, entry] { printReport(entry); });
    }
    // After a restore, a clean-up or compacting the pages read their rows
    // again on the database's announcement.
    connect(action(Command::BackupRestore), &QAction::triggered, this, [this] {
        BackupDialog dialog(m_db, m_config, this);
        // The dialog is captured by reference. This is valid because the dialog lives on the stack
        // until exec returns. Rejecting it first ends the modal loop before the program restarts.
        connect(&dialog, &BackupDialog::restartRequested, this, [&dialog] {
            dialog.reject();
            restartProgram();
        });
        dialog.exec();
    });
    connect(action(Command::DataCleanup), &QAction::triggered, this, [this] {
        DataCleanupDialog dialog(m_db, m_session, this);
        dialog.exec();
    });
    connect(action(Command::CompactDatabase), &QAction::triggered, this, [this] { Maintenance::compact(this, m_db); });
    connect(action(Command::CompanyInfo), &QAction::triggered, this,
            [this] { CompanyInfoDialog::manage(m_db, m_session.imeName, this); });
    // Operators and grants take effect at each one's next login.
    connect(action(Command::Operators), &QAction::triggered, this, [this] { OperatorsWindow::manage(m_db, m_session, this); });
    connect(action(Command::ChangePassword), &QAction::triggered, this,
            [this] { ChangePasswordDialog::manage(m_db, m_session.operatorName, this); });
    connect(action(Command::CustomFields), &QAction::triggered, this, [this] {
        CustomSettingsDialog dialog(m_db, m_session, &m_config, this);
        // New captions and formats reach the lists and edit windows now.
        if (dialog.exec() == QDialog::Accepted) {
            // Only the two list pages take the new session here. The recycle bin and the reminders
            // are not updated.
            m_housePage->applySession(m_session);
            m_clientPage->applySession(m_session);
        }
    });
    // The contract templates beside the program, opened by the desktop;
    // a missing one is only logged, the menu entry says nothing.
    for (Command command : {Command::LeaseContract, Command::NewHomeContract, Command::ResaleContract,
                            Command::AgencyAgreement, Command::ResaleProcedure}) {
        connect(action(command), &QAction::triggered, this, [command] {
            // Each command resolves to its own file in the folder that holds the executable. The
            // lambda captures the command by value, so each connection keeps its own.
            const QString file = DocumentFiles::path(QCoreApplication::applicationDirPath(), command);
            if (!QFileInfo::exists(file) || !QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
                qWarning().noquote() << "cannot open the document" << file;
        });
    }
    // The spreadsheet import; the lists show the new rows through the
    // database's change notice.
    for (RecordKind kind : {RecordKind::House, RecordKind::Client}) {
        // One pass per record kind wires both the import and its template command. The kind is
        // captured by value so each lambda keeps its own.
        const Command importCommand = kind == RecordKind::House ? Command::ImportHouses : Command::ImportClients;
        const Command templateCommand =
            kind == RecordKind::House ? Command::HouseImportTemplate : Command::ClientImportTemplate;
        connect(action(importCommand), &QAction::triggered, this, [this, kind] {
            ImportWizard wizard(m_db, m_session, kind, importTemplate(kind), this);
            wizard.exec();
        });
        connect(action(templateCommand), &QAction::triggered, this,
                [this, kind] { ImportWizard::openTemplate(importTemplate(kind)); });
    }
    // Lists to workbooks: each list as shown, under its sheet name.
    connect(action(Command::ExportHouses), &QAction::triggered, this,
            [this] { exportGrid(this, m_db, *m_housePage->grid(), ExportTitles::houses()); });
    connect(action(Command::ExportClients), &QAction::triggered, this,
            [this] { exportGrid(this, m_db, *m_clientPage->grid(), ExportTitles::clients()); });
    connect(action(Command::ExportDetails), &QAction::triggered, this, &MainWindow::exportDetails);
    connect(action(Command::Statistics), &QAction::triggered, this,
            [this] { showSummaryStatistics(this, m_db, m_session); });
    // The statistics windows of follow-ups, deals and matches.
    for (DetailStatistics::Kind kind : DetailStatistics::kinds()) {
        connect(action(DetailStatistics::config(kind).command), &QAction::triggered, this,
                [this, kind] { showDetailStatistics(this, m_db, m_session, kind); });
    }
    connect(action(Command::DesignHouseReport), &QAction::triggered, this,
            [this] { openReportManager(ReportCatalog::houseManager(), ReportEntry::Condition::HousesListed); });
    connect(action(Command::DesignClientReport), &QAction::triggered, this,
            [this] { openReportManager(ReportCatalog::clientManager(), ReportEntry::Condition::ClientsListed); });
    connect(m_reminders, &Quellon::RemindersPage::printRequested, this,
            [this](ReportCatalog::ReminderTab tab) { printReport(ReportCatalog::reminderPrint(tab)); });
    connect(m_reminders, &Quellon::RemindersPage::reportSetupRequested, this,
            [this](ReportCatalog::ReminderTab tab) { designReportOf(ReportCatalog::reminderDesign(tab)); });
    connect(action(Command::Regions), &QAction::triggered, this, [this] {
        CodeTreeWindow::manage(m_db, CodeTreeWindow::ManageArea, m_session.imeName, this);
    });
    connect(action(Command::ClientCategories), &QAction::triggered, this, [this] {
        CodeTreeWindow::manage(m_db, CodeTreeWindow::ManageClientType, m_session.imeName, this);
    });
    // Builds a slot that calls the given RecordListPage member with a fixed mode on the current
    // list page. On the recycle bin or reminders tab, currentListPage is null and the slot does
    // nothing.
    const auto onListPage = [this](void (RecordListPage::*command)(RecordStore::Mode), RecordStore::Mode mode) {
        return [this, command, mode] {
            if (RecordListPage *page = currentListPage())
                (page->*command)(mode);
        };
    };
    connect(action(Command::NewRecord), &QAction::triggered, this, onListPage(&RecordListPage::editRecord, RecordStore::Mode::New));
    connect(action(Command::EditRecord), &QAction::triggered, this, onListPage(&RecordListPage::editRecord, RecordStore::Mode::Edit));
    connect(action(Command::CopyRecord), &QAction::triggered, this, onListPage(&RecordListPage::editRecord, RecordStore::Mode::Copy));
    // DeleteRecord goes through deleteCurrent, which likewise acts only on a list page. The two
    // recycle bin commands connect straight to the bin. pageChanged keeps them disabled on every
    // other tab.
    connect(action(Command::DeleteRecord), &QAction::triggered, this, &MainWindow::deleteCurrent);
    connect(action(Command::DeleteForGood), &QAction::triggered, m_recycleBin, &Quellon::RecycleBinPage::deleteCurrentForGood);
    connect(action(Command::RestoreRecord), &QAction::triggered, m_recycleBin, &Quellon::RecycleBinPage::restoreCurrent);
    // Sort, columns and layout: of the list, of the detail grid shown, and
    // of the recycle bin's and the reminders' grids. Each trio finds its grid
    // and the layout name that grid is saved under.
    struct GridCommands
    {
        // shown returns the grid the trio acts on and the layout name it is saved under, or a null
        // grid when the current tab has none.
        Command sort, chooseColumns, saveLayout;
        std::function<QPair<DataGrid *, QString>()> shown;
    };
    const QList<GridCommands> gridCommands = {
        {Command::SortRecords, Command::ChooseColumns, Command::SaveLayout,
         [this]() -> QPair<DataGrid *, QString> {
             RecordListPage *page = currentListPage();
             return page ? qMakePair(page->grid(), page->config().gridLayout) : qMakePair(nullptr, QString());
         }},
        {Command::SortDetails, Command::ChooseDetailColumns, Command::SaveDetailLayout,
         [this]() -> QPair<DataGrid *, QString> {
             RecordListPage *page = currentListPage();
             DataGrid *grid = page ? page->currentDetailGrid() : nullptr;
             // The layout name comes from the detail tab config at detailEntry. It is read only
             // when a detail grid exists, so a null grid never reaches that index.
             return grid ? qMakePair(grid, page->config().detailTabs.at(page->detailEntry()).gridLayout)
                         : qMakePair(nullptr, QString());
         }},
        {Command::SortBin, Command::ChooseBinColumns, Command::SaveBinLayout,
         [this]() -> QPair<DataGrid *, QString> {
             // The SortBin trio serves two tabs. On the recycle bin it uses the bin's current
             // grid. On the reminders page it uses the reminders grid and the layout name the page
             // gives for that grid.
             if (m_pages->currentIndex() == RecycleBinPage)
                 return {m_recycleBin->currentGrid(), m_recycleBin->currentLayoutName()};
             if (m_pages->currentIndex() == RemindersPage) {
                 DataGrid *grid = m_reminders->currentGrid();
                 return {grid, m_reminders->layoutNameOf(grid)};
             }
             return {nullptr, QString()};
         }},
    };
    for (const GridCommands &commands : gridCommands) {
        // The function is copied into each lambda because gridCommands is a local list that is
        // destroyed when createActions returns. Capturing it by reference would leave the slots
        // dangling.
        const auto shown = commands.shown;
        connect(action(commands.sort), &QAction::triggered, this, [this, shown] {
            if (DataGrid *grid = shown().first)
                SortDialog::sortGrid(*grid, this);
        });
        connect(action(commands.chooseColumns), &QAction::triggered, this, [this, shown] {
            if (DataGrid *grid = shown().first)
                ColumnChooserDialog::chooseFields(*grid, this);
        });
        connect(action(commands.saveLayout), &QAction::triggered, this, [this, shown] {
            // The grid's current columns are saved under the layout name only after
            // saveAfterQuestion has asked. A null grid saves nothing.
            const auto [grid, layout] = shown();
            if (grid)
                GridLayoutMenu::saveAfterQuestion(m_db, layout, grid->columns());
        });
    }
    // Closing the reminders page switches back to the house tab.
    connect(m_reminders, &Quellon::RemindersPage::closeRequested, this, [this] { m_pages->setCurrentIndex(HousePage); });
    // The detail commands act on the tab shown, which knows what it holds.
    const auto onDetailTab = [this](void (DetailTab::*command)(QWidget *)) {
        return [this, command] {
            RecordListPage *page = currentListPage();
            if (DetailTab *tab = page ? page->currentDetailTab() : nullptr)
                (tab->*command)(this);
        };
    };
    connect(action(Command::NewDetail), &QAction::triggered, this, onDetailTab(&DetailTab::addEntry));
    connect(action(Command::EditDetail), &QAction::triggered, this, onDetailTab(&DetailTab::editEntry));
    connect(action(Command::DeleteDetail), &QAction::triggered, this, onDetailTab(&DetailTab::removeEntry));
    connect(action(Command::RenamePicture), &QAction::triggered, this, onDetailTab(&DetailTab::renameEntry));
}

QMenu *MainWindow::addMenu(const QString &caption, const QString &objectName)
{
    // The menu's object name is a permission key, so applyVisibility can hide the whole menu
    // through its menuAction.
    QMenu *menu = menuBar()->addMenu(caption);
    menu->setObjectName(objectName);
    return menu;
}

// Each non-separator command adds the shared action, so a menu entry follows every visibility or
// enabled change made elsewhere.
void MainWindow::addActions(QMenu *menu, const QList<Command> &commands)
{
    for (Command command : commands) {
        if (command == Command::Separator)
            menu->addSeparator();
        else
            menu->addAction(action(command));
    }
}

// Plain entries are not in m_actions. pageChanged never touches them, and only applyVisibility can
// reach them, by object name.
QAction *MainWindow::addPlainEntry(QMenu *menu, const QString &caption, const QString &objectName)
{
    QAction *entry = menu->addAction(caption);
    entry->setObjectName(objectName);
    return entry;
}

void MainWindow::createMenus()
{
    // 0 stands for a separator.
    QMenu *file = addMenu(QStringLiteral("文件(&F)"), Permissions::fileMenu());
    addActions(file, {Command::CompanyInfo, Command::ChangePassword, Command::Operators, Command::Regions, Command::ClientCategories, Command::Separator, Command::Options, Command::CustomFields, Command::Separator});
    // The menu passes false to changeOperator. The tool bar's button passes true, and only then
    // does a cancelled login refresh the house page.
    connect(addPlainEntry(file, QStringLiteral("重新登录(&L)"), QStringLiteral("changeOperatorAction")), &QAction::triggered,
            this, [this] { changeOperator(false); });
    connect(addPlainEntry(file, QStringLiteral("退出系统(&X)"), QStringLiteral("exitAction")), &QAction::triggered, this,
            &QWidget::close);

    QMenu *edit = addMenu(QStringLiteral("编辑(&E)"), Permissions::editMenu());
    addActions(edit, {Command::NewRecord, Command::CopyRecord, Command::EditRecord, Command::DeleteRecord, Command::Separator, Command::SortRecords, Command::ChooseColumns, Command::SaveLayout});

    // Both output menus are always added. pageChanged shows the one that matches the list tab
    // shown.
    m_houseOutputMenu = addMenu(QStringLiteral("输出(&O)"), Permissions::houseOutputMenu());
    addActions(m_houseOutputMenu, {Command::ExportHouses, Command::DesignHouseReport, Command::Separator, Command::HouseDetailReport, Command::HouseListReport, Command::HouseFollowUpReport, Command::HouseDealReport, Command::HouseMatchReport});
    // Each menu has an access key of its own: a key shared with the other
    // output menu, or with the pages' search labels (Alt+V), opens nothing.
    m_clientOutputMenu = addMenu(QStringLiteral("输出(&U)"), Permissions::clientOutputMenu());
    addActions(m_clientOutputMenu, {Command::ExportClients, Command::DesignClientReport, Command::Separator, Command::ClientDetailReport, Command::ClientListReport, Command::ClientFollowUpReport, Command::ClientDealReport});

    QMenu *statistics = addMenu(QStringLiteral("统计(&S)"), Permissions::statisticsMenu());
    addActions(statistics, {Command::Statistics, Command::Separator, Command::HouseFollowUpStatistics, Command::HouseDealStatistics, Command::ClientFollowUpStatistics, Command::MatchStatistics});

    QMenu *documents = addMenu(QStringLiteral("文档(&D)"), Permissions::documentsMenu());
    addActions(documents, {Command::LeaseContract, Command::NewHomeContract, Command::ResaleContract, Command::AgencyAgreement, Command::ResaleProcedure, Command::HouseImportTemplate, Command::ClientImportTemplate});

    QMenu *data = addMenu(QStringLiteral("数据(&A)"), Permissions::dataMenu());
    // The order of these calls sets the menu order, with each plain clean-up entry placed just
    // after its import command.
    addActions(data, {Command::ImportHouses});
    connect(addPlainEntry(data, QStringLiteral("清空房源空行"), QStringLiteral("clearEmptyHousesAction")), &QAction::triggered,
            this, [this] { Maintenance::removeEmptyHouses(this, m_db); });
    addActions(data, {Command::ImportClients});
    connect(addPlainEntry(data, QStringLiteral("清空客户空行"), QStringLiteral("clearEmptyClientsAction")), &QAction::triggered,
            this, [this] { Maintenance::removeEmptyClients(this, m_db); });
    addActions(data, {Command::DataCleanup, Command::BackupRestore, Command::Separator, Command::CompactDatabase, Command::ConnectDatabase});

    QMenu *view = addMenu(QStringLiteral("视图(&W)"), QStringLiteral("viewMenu"));
    QAction *toolBarView = addPlainEntry(view, QStringLiteral("工具栏(&T)"), QStringLiteral("toolBarViewAction"));
    m_treeViewAction = addPlainEntry(view, QStringLiteral("导航树(&N)"), QStringLiteral("treeViewAction"));
    QAction *statusBarView = addPlainEntry(view, QStringLiteral("状态栏(&S)"), QStringLiteral("statusBarViewAction"));
    // All three switches start checked, matching the tool bar, tree and status bar, which start
    // shown. They are connected only afterwards, so this initial setChecked fires no slot.
    for (QAction *check : {toolBarView, m_treeViewAction, statusBarView}) {
        check->setCheckable(true);
        check->setChecked(true);
    }
    connect(toolBarView, &QAction::toggled, this, [this](bool on) { m_toolBar->setVisible(on); });
    connect(statusBarView, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });
    // The switch and the pages' tree buttons show or hide the house page's tree.
    connect(m_treeViewAction, &QAction::toggled, this, [this](bool on) { m_housePage->setTreeShown(on); });

    QMenu *tools = addMenu(QStringLiteral("工具(&T)"), QStringLiteral("toolsMenu"));
    connect(addPlainEntry(tools, QStringLiteral("计算器(&C)"), QStringLiteral("calculatorAction")), &QAction::triggered, this,
            [this] {
                // startTool tries these names in order and starts the first one it can find and
                // launch. If none works, it shows the message.
                startTool({QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("mate-calc"),
                           QStringLiteral("galculator"), QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")},
                          QStringLiteral("没有找到计算器程序。请安装一个计算器（例如 gnome-calculator 或 kcalc）后再试。"));
            });
    connect(addPlainEntry(tools, QStringLiteral("笔记本(&N)"), QStringLiteral("notepadAction")), &QAction::triggered, this,
            [this] {
                startTool({QStringLiteral("gedit"), QStringLiteral("gnome-text-editor"), QStringLiteral("kate"),
                           QStringLiteral("kwrite"), QStringLiteral("mousepad"), QStringLiteral("pluma"),
                           QStringLiteral("xed"), QStringLiteral("featherpad"), QStringLiteral("leafpad")},
                          QStringLiteral("没有找到文本编辑程序。请安装一个文本编辑器（例如 gedit 或 mousepad）后再试。"));
            });

    QMenu *help = addMenu(QStringLiteral("帮助(&H)"), QStringLiteral("helpMenu"));
    connect(addPlainEntry(help, QStringLiteral("帮助文件(&H)"), QStringLiteral("helpFileAction")), &QAction::triggered, this,
            [] { openGuide(); });
    // Neither entry is connected to a slot. The first is hidden and the second is disabled.
    addPlainEntry(help, QStringLiteral("每日一贴"), QStringLiteral("tipOfTheDayAction"))->setVisible(false);
    addPlainEntry(help, QStringLiteral("常见问题"), QStringLiteral("faqAction"))->setEnabled(false);
    help->addSeparator();
    connect(addPlainEntry(help, QStringLiteral("自述文件(&R)"), QStringLiteral("readmeAction")), &QAction::triggered, this,
            [] { openBesideProgram(QStringLiteral("readme.txt")); });
    connect(addPlainEntry(help, QStringLiteral("最新功能(&W)"), QStringLiteral("whatIsNewAction")), &QAction::triggered, this,
            [] { openBesideProgram(QStringLiteral("whatisnew.txt")); });
    help->addSeparator();
    connect(addPlainEntry(help, QStringLiteral("关于我们(&A)"), QStringLiteral("aboutAction")), &QAction::triggered, this, [this] {
        AboutDialog about(this);
        about.exec();
    });
    connect(addPlainEntry(help, QStringLiteral("浏览作者的网站(&B)"), QStringLiteral("supplierSiteAction")), &QAction::triggered,
            this, [] { QDesktopServices::openUrl(QUrl(ProductInfo::website())); });

    // Pop-up menus of the grids.
    for (DataGrid *grid : m_recycleBin->grids())
        addPopupMenu(grid->view(), {Command::DeleteForGood, Command::RestoreRecord, Command::Separator, Command::SortBin, Command::ChooseBinColumns, Command::SaveBinLayout});
    addPopupMenu(m_housePage->pictureStrip(), {Command::NewDetail, Command::EditDetail, Command::DeleteDetail, Command::RenamePicture});
    for (DataGrid *grid : m_reminders->grids())
        addPopupMenu(grid->view(), {Command::SortBin, Command::ChooseBinColumns, Command::SaveBinLayout});
    for (RecordListPage *page : {m_housePage, m_clientPage}) {
        addPopupMenu(page->grid()->view(), {Command::NewRecord, Command::CopyRecord, Command::EditRecord, Command::DeleteRecord, Command::Separator, Command::SortRecords, Command::ChooseColumns, Command::SaveLayout});
        for (DataGrid *detail : page->detailGrids())
            addPopupMenu(detail->view(), {Command::NewDetail, Command::EditDetail, Command::DeleteDetail, Command::Separator, Command::SortDetails, Command::ExportDetails, Command::ChooseDetailColumns, Command::SaveDetailLayout});
        // The detail tabs carry their commands in sight as well: on the
        // pop-up menu alone an agent would not find them.
        for (int entry = 0; entry < page->config().detailTabs.size(); ++entry) {
            QToolBar *bar = page->detailToolBar(entry);
            if (!bar)
                continue;
            const bool pictures = page->config().detailTabs.at(entry).kind == DetailActions::Tab::Pictures;
            // The picture tab gets RenamePicture in place of sort and export. The same shared
            // actions go on the bar and in the pop-up menus.
            for (Command command : pictures ? QList<Command>{Command::NewDetail, Command::EditDetail, Command::DeleteDetail, Command::RenamePicture} : QList<Command>{Command::NewDetail, Command::EditDetail, Command::DeleteDetail, Command::SortDetails, Command::ExportDetails})
                bar->addAction(action(command));
        }
    }
    // The house page's tabs of fields offer the detail commands too.
    for (QWidget *fields : m_housePage->fieldTabs())
        addPopupMenu(fields, {Command::NewDetail, Command::EditDetail, Command::DeleteDetail, Command::Separator, Command::SortDetails, Command::ExportDetails, Command::ChooseDetailColumns, Command::SaveDetailLayout});
}

void MainWindow::addPopupMenu(QWidget *view, const QList<Command> &commands)
{
    // ActionsContextMenu builds the right-click menu from the widget's own actions, in the order
    // they were added.
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (Command command : commands) {
        if (command == Command::Separator) {
            // A separator needs its own QAction, owned by the view, because no table entry stands
            // for one.
            auto *separator = new QAction(view);
            separator->setSeparator(true);
            view->addAction(separator);
        } else {
            view->addAction(action(command));
        }
    }
}

void MainWindow::createToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("工具栏"));
    m_toolBar->setObjectName(QStringLiteral("mainToolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setMovable(false);
    // The tool bar's re-login button passes true, so cancelling it refreshes the house page.
    QAction *relogin = m_toolBar->addAction(style()->standardIcon(QStyle::SP_DialogResetButton), QStringLiteral("重新登录"));
    relogin->setObjectName(QStringLiteral("toolBarChangeOperatorAction"));
    connect(relogin, &QAction::triggered, this, [this] { changeOperator(true); });
    m_toolBar->addSeparator();
    for (Command command : {Command::NewRecord, Command::CopyRecord, Command::EditRecord, Command::DeleteRecord})
        m_toolBar->addAction(action(command));
    m_toolBar->addSeparator();
    // The sort entry of the tool bar says "排序" where the menu says "排序...".
    auto *sort = new QAction(action(Command::SortRecords)->icon(), QStringLiteral("排序"), this);
    sort->setObjectName(QStringLiteral("toolBarSortAction"));
    connect(sort, &QAction::triggered, action(Command::SortRecords), &QAction::trigger);
    connect(action(Command::SortRecords), &QAction::changed, sort, [sort, this] {
        sort->setVisible(action(Command::SortRecords)->isVisible());
        sort->setEnabled(action(Command::SortRecords)->isEnabled());
    });
    m_toolBar->addAction(sort);
    QAction *refreshAction = m_toolBar->addAction(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("刷新"));
    refreshAction->setObjectName(QStringLiteral("refreshAction"));
    // F5 has the default WindowShortcut context, so it refreshes from anywhere in the main window.
    refreshAction->setShortcut(QKeySequence(Qt::Key_F5));
    connect(refreshAction, &QAction::triggered, this, &MainWindow::refresh);
    m_toolBar->addSeparator();
    QAction *closeAction = m_toolBar->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("关闭"));
    closeAction->setObjectName(QStringLiteral("closeAction"));
    // Esc closes the window, through the same question as every other way.
    closeAction->setShortcut(QKeySequence(Qt::Key_Escape));
    closeAction->setShortcutContext(Qt::WindowShortcut);
    // Closing goes through close, which raises closeEvent and its confirmation question.
    connect(closeAction, &QAction::triggered, this, &QWidget::close);
}

void MainWindow::createStatusBar()
{
    // Each pair is an initial text and a minimum width. Index 1 receives the operator name, index
    // 2 the row counts and index 3 the clock.
    const QList<QPair<QString, int>> panels = {{QStringLiteral(" 当前用户"), 100},
                                               {QString(), 100},
                                               {QStringLiteral(" 当前日期时间"), 100},
                                               {QString(), 140},
                                               {ProductInfo::title() + SupplierContact, 0}};
    for (int i = 0; i < panels.size(); ++i) {
        auto *label = new QLabel(panels.at(i).first, this);
        label->setObjectName(QStringLiteral("statusPanel%1").arg(i));
        // A panel with width 0 has no minimum. It gets stretch factor 1 and right alignment, so
        // the supplier line takes the leftover space at the right end.
        if (panels.at(i).second > 0)
            label->setMinimumWidth(panels.at(i).second);
        else
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        statusBar()->addWidget(label, panels.at(i).second > 0 ? 0 : 1);
        m_panels << label;
    }
}

QString MainWindow::statusText(int panel) const
{
    // An index outside 0 to size minus 1 returns an empty string instead of failing.
    return panel >= 0 && panel < m_panels.size() ? m_panels.at(panel)->text() : QString();
}

void MainWindow::tick()
{
    // The time uses 24-hour hh and is prefixed with a space, like the other panels' texts.
    m_panels.at(3)->setText(QLatin1Char(' ') + Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

void MainWindow::applyLogin(const LoginSession &session)
{
    m_session = session;
    // Before the first show, the name gets a leading space. After that, it is written without one.
    m_panels.at(1)->setText(m_shownOnce ? session.operatorName : QLatin1Char(' ') + session.operatorName);
    applyVisibility(session.visibility);
    // pageChanged runs again because the new visibility changes which output menu has visible
    // entries and whether EditDetail is shown.
    pageChanged(m_pages->currentIndex());
    // After a change of operator every list, tree and search list follows
    // the new login: nothing may keep the previous operator's data scope.
    if (m_shownOnce) {
        m_housePage->applySession(m_session);
        m_clientPage->applySession(m_session);
        m_recycleBin->applySession(m_session);
        m_reminders->applySession(m_session);
    }
}

void MainWindow::applyVisibility(const QHash<QString, bool> &visibility)
{
    // Each key is matched first against an action's object name, then against a menu's. A key that
    // matches neither is ignored. Only visibility changes here, never the enabled state.
    for (auto it = visibility.cbegin(); it != visibility.cend(); ++it) {
        if (auto *action = findChild<QAction *>(it.key()))
            action->setVisible(it.value());
        else if (auto *menu = findChild<QMenu *>(it.key()))
            menu->menuAction()->setVisible(it.value());
    }
    // Commands not governed by a key are always there.
    for (Command command : {Command::CustomFields, Command::ClientListReport, Command::RenamePicture, Command::DeleteForGood, Command::RestoreRecord, Command::SortBin, Command::ChooseBinColumns, Command::SaveBinLayout})
        action(command)->setVisible(true);
}

RecordListPage *MainWindow::currentListPage() const
{
    // The recycle bin and reminders tabs return nullptr. Every caller treats that as "no list
    // page".
    switch (m_pages->currentIndex()) {
    case HousePage:
        return m_housePage;
    case ClientPage:
        return m_clientPage;
    default:
        return nullptr;
    }
}

void MainWindow::pageChanged(int page)
{
    const bool listPage = page == HousePage || page == ClientPage;
    // The bin commands work only on the recycle bin tab. The sort, columns and layout trio also
    // works on the reminders tab.
    for (Command command : {Command::DeleteForGood, Command::RestoreRecord})
        action(command)->setEnabled(page == RecycleBinPage);
    for (Command command : {Command::SortBin, Command::ChooseBinColumns, Command::SaveBinLayout})
        action(command)->setEnabled(page == RecycleBinPage || page == RemindersPage);
    for (Command command : {Command::NewRecord, Command::EditRecord, Command::DeleteRecord, Command::CopyRecord}) {
        // find is not null-checked here because all four commands are in the table. A command with
        // available false stays disabled on every tab.
        const MainAction *info = MainActions::find(command);
        action(command)->setEnabled(listPage && info->available);
    }
    // The page decides which output menu is shown; the entries keep the
    // visibility the login gave them.
    // A menu whose every entry the login hid stays hidden rather than drop
    // down empty.
    if (page == HousePage || page == ClientPage) {
        // A menu counts as having entries only if some non-separator entry is visible. A menu left
        // with nothing but separators is treated as empty.
        const auto hasEntries = [](QMenu *menu) {
            const QList<QAction *> entries = menu->actions();
            return std::any_of(entries.cbegin(), entries.cend(),
                               [](QAction *a) { return !a->isSeparator() && a->isVisible(); });
        };
        m_houseOutputMenu->menuAction()->setVisible(page == HousePage && hasEntries(m_houseOutputMenu));
        m_clientOutputMenu->menuAction()->setVisible(page == ClientPage && hasEntries(m_clientOutputMenu));
    }
    // EditDetail visibility depends on the tab and the detail entry, so it is recomputed on every
    // tab change.
    updateEditAction();
}

void MainWindow::updateEditAction()
{
    // The detail edit command does not apply to a house's matched clients.
    RecordListPage *page = currentListPage();
    if (!page)
        return;
    const auto &tabs = page->config().detailTabs;
    // detailEntry is range-checked before indexing, so an entry of -1 or past the end never hides
    // the action.
    const int entry = page->detailEntry();
    const bool hidden = entry >= 0 && entry < tabs.size() && tabs.at(entry).hidesEditAction;
    const QString editName = Permissions::actionName(Command::EditDetail);
    // The result overrides what applyVisibility set. An admin sees the command unless the tab
    // hides it. Anyone else also needs the key for it to be visible in the session.
    action(Command::EditDetail)->setVisible(!hidden && (m_session.isAdmin() || m_session.isVisible(editName)));
}

void MainWindow::refresh()
{
    // A shown recycle bin or reminders tab is refreshed first. The house page is then refreshed in
    // every case, and the client page only when it is the tab shown.
    if (m_pages->currentIndex() == RecycleBinPage)
        m_recycleBin->refresh();
    else if (m_pages->currentIndex() == RemindersPage)
        m_reminders->refresh();
    m_housePage->refresh();
    if (RecordListPage *page = currentListPage(); page && page != m_housePage)
        page->refresh();
    // Panel 2 is set from the house page's row count whichever tab is shown.
    m_panels.at(2)->setText(QStringLiteral("合同总数：%1").arg(m_housePage->rowCount()));
}

void MainWindow::setReportFunctions(ReportFunction show, ReportFunction design)
{
    m_showReport = std::move(show);
    m_designReport = std::move(design);
}

MainReportData::Lists MainWindow::reportLists() const
{
    // A null grid yields a default, empty List, so a missing grid gives an empty list instead of a
    // crash.
    const auto listOf = [](DataGrid *grid) {
        return grid ? MainReportData::List{grid->model(), grid->currentKey()} : MainReportData::List{};
    };
    const auto modelOf = [](DataGrid *grid) -> const GridModel * { return grid ? grid->model() : nullptr; };
    MainReportData::Lists lists;
    lists.houses = listOf(m_housePage->grid());
    lists.clients = listOf(m_clientPage->grid());
    const QList<DataGrid *> bin = m_recycleBin->grids();
    // QList::value returns nullptr when the bin has fewer grids than the index asks for, and
    // listOf then yields an empty list.
    lists.recycledHouses = listOf(bin.value(0));
    lists.recycledClients = listOf(bin.value(1));
    lists.houseFollowUpReminders = listOf(m_reminders->grid(ReminderQueries::HouseFollowUps));
    lists.houseDealReminders = listOf(m_reminders->grid(ReminderQueries::HouseDeals));
    lists.clientFollowUpReminders = listOf(m_reminders->grid(ReminderQueries::ClientFollowUps));
    using Tab = DetailActions::Tab;
    lists.houseFollowUps = modelOf(m_housePage->detailGrid(Tab::HouseFollowUps));
    lists.houseDeals = modelOf(m_housePage->detailGrid(Tab::HouseDeals));
    lists.houseMatches = modelOf(m_housePage->detailGrid(Tab::HouseMatches));
    lists.clientFollowUps = modelOf(m_clientPage->detailGrid(Tab::ClientFollowUps));
    lists.clientMatches = modelOf(m_clientPage->detailGrid(Tab::ClientMatches));
    return lists;
}

ImportWizard::Template MainWindow::importTemplate(RecordKind kind)
{
    ImportWizard::Template sample;
    sample.path = ImportTemplates::path(ImportTemplates::defaultFolder(), kind);
    // The path is copied into the lambda so the template can be written later, when the wizard
    // asks. It returns true on success. On failure it logs the path and error, then returns false.
    sample.make = [this, kind, path = sample.path] {
        QString error;
        if (ImportTemplates::write(m_db, kind, path, &error))
            return true;
        qWarning().noquote() << "cannot write the import template" << path << error;
        return false;
    };
    return sample;
}

void MainWindow::exportDetails()
{
    RecordListPage *page = currentListPage();
    DataGrid *grid = page ? page->currentDetailGrid() : nullptr;
    if (!grid)
        return;
    // The export title takes the current record's code, read under the lowercased Code column
    // name. If the detail kind gives no title, nothing is exported.
    const QString code = page->currentRecord().value(Column::Code.toLower()).toString();
    const QString title = ExportTitles::detail(page->config().detailTabs.at(page->detailEntry()).kind, code);
    if (!title.isEmpty())
        exportGrid(this, m_db, *grid, title);
}

void MainWindow::printReport(const ReportEntry &entry)
{
    const MainReportData::Lists lists = reportLists();
    // The entry must apply to the current list counts, and a report function must be set.
    // Otherwise nothing is printed and no data is built.
    if (!ReportCatalog::applies(entry, lists.counts()) || !m_showReport)
        return;
    ReportData data = MainReportData::build(m_db, lists, entry);
    // The data reads its templates from the database store for the logged-in operator.
    data.setTemplates(ReportTemplateStore::forDatabase(m_db, m_session.operatorName));
    m_showReport(this, entry.templateFile, std::move(data));
}

void MainWindow::designReportOf(const ReportEntry &entry)
{
    const MainReportData::Lists lists = reportLists();
    if (!ReportCatalog::applies(entry, lists.counts()) || !m_designReport)
        return;
    ReportData data = MainReportData::build(m_db, lists, entry);
    data.setTemplates(ReportTemplateStore::forDatabase(m_db, m_session.operatorName));
    // The same data as printReport is built, but it is handed to the designer instead of the
    // viewer.
    m_designReport(this, entry.templateFile, std::move(data));
}

void MainWindow::openReportManager(const QList<ReportEntry> &entries, ReportEntry::Condition listed)
{
    // check carries only the condition, so the manager can ask at any time whether the listed
    // records allow a report.
    ReportEntry check;
    check.condition = listed;
    // The lambda holds a pointer to the member, so it calls whichever function setReportFunctions
    // stored last, even while the manager is open. A template file that matches no entry, or an
    // empty function, does nothing.
    const auto withEntry = [this, entries](ReportFunction *function) {
        return [this, entries, function](const QString &templateFile) {
            for (const ReportEntry &entry : entries) {
                if (entry.templateFile == templateFile && *function) {
                    (*function)(this, templateFile, MainReportData::build(m_db, reportLists(), entry));
                    return;
                }
            }
        };
    };
    ReportManagerDialog::manage(
        entries, [this, check] { return ReportCatalog::applies(check, reportLists().counts()); },
        withEntry(&m_showReport), withEntry(&m_designReport), this);
}

void MainWindow::printCodeList(CodeListWindow &window)
{
    const QTableWidget *grid = window.grid();
    QStringList fields;
    QStringList titles;
    QList<int> widths;
    for (int c = 0; c < grid->columnCount(); ++c) {
        // Fields are named by position. For example, three columns give Column1, Column2 and
        // Column3, with the header texts as titles.
        fields << QStringLiteral("Column%1").arg(c + 1);
        const QTableWidgetItem *title = grid->horizontalHeaderItem(c);
        titles << (title ? title->text() : QString());
        widths << grid->columnWidth(c);
    }
    QList<QVariantList> rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QTableWidgetItem *cell = grid->item(r, c);
            // A missing cell or header item becomes an empty string, so every row has as many
            // values as there are columns.
            row << (cell ? cell->text() : QString());
        }
        rows << row;
    }
    printGrid(&window, QStringLiteral("基本代码列表"),
              std::make_shared<TableDataset>(MainReportData::BoundList, fields, titles, rows), widths);
}

void MainWindow::changeOperator(bool fromToolBar)
{
    // The dialog starts from the current session. Only an accepted dialog replaces that session.
    LoginDialog login(m_db, &m_config, LoginService::Mode::ChangeOperator, &m_session, this);
    placeWindow(&login, Placement::OverActiveWindow);
    if (login.exec() == QDialog::Accepted)
        applyLogin(login.session());
    else if (fromToolBar)
        m_housePage->refresh();
}

void MainWindow::showMatchedRecord(RecordListPage *from, qint64 linkNumber)
{
    // The target is always the other list page. A request from the client page opens the house
    // page.
    RecordListPage *other = from == m_housePage ? m_clientPage : m_housePage;
    // The target page is refreshed first, so the record to select is already among its rows.
    other->refresh();
    if (linkNumber > 0) {
        // The link number is looked up in the other page's table. A link of 0 or less, or a row
        // that is not found, leaves the current row where it was.
        const qint64 id = m_db.queryInt(SqlFragment(QStringLiteral("select F_ID from %1 where %2 = ?")
                                                        .arg(other->config().table, Column::LinkNumber),
                                                    {linkNumber}));
        if (id > 0)
            other->grid()->setCurrentKey(id);
    }
    // The switch fires currentChanged, so pageChanged updates the commands for the new tab.
    m_pages->setCurrentIndex(other == m_clientPage ? ClientPage : HousePage);
}

void MainWindow::deleteCurrent()
{
    if (RecordListPage *page = currentListPage())
        page->deleteCurrent();
}

void MainWindow::startTool(const QStringList &programs, const QString &missing)
{
    for (const QString &program : programs) {
        // findExecutable searches PATH. A name that is not found, or a program that fails to
        // start, moves on to the next name.
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return;
    }
    showMessage(missing, MessageKind::Information);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The start-up work runs on the first show only. Later shows, such as a restore from
    // minimised, skip it.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // Any due backup runs before the lists are loaded.
    if (BackupService::isDue(m_config.autoBackupChoice(), Clock::today()))
        runAutomaticBackup();
    // Each page runs its list, then takes its saved layouts with the
    // operator's number formats; nothing is painted in between.
    for (RecordListPage *page : {m_housePage, m_clientPage}) {
        page->applySession(m_session);
        page->loadLayouts();
    }
    m_recycleBin->applySession(m_session);
    m_recycleBin->loadLayouts();
    m_reminders->applySession(m_session);
    m_reminders->loadLayouts();
    // The house tab is shown by default. Reminders take over only when configured and something is
    // due, and then the first reminder tab with rows is selected.
    m_pages->setCurrentIndex(HousePage);
    // The agency may have the program open on what is due today.
    if (m_config.remindersAtStart() && ReminderQueries::anyDue(m_db, m_session)) {
        m_pages->setCurrentIndex(RemindersPage);
        m_reminders->showFirstTabWithRows();
    }
}

void MainWindow::runAutomaticBackup()
{
    BackupService backup(m_db);
    // The first attempt does not create the backup folder. If the folder is missing, the user is
    // asked, and only a yes retries with the folder created.
    BackupService::Outcome outcome = backup.runAutomatic(Clock::today(), false);
    if (outcome.result == BackupService::Outcome::FolderMissing) {
        if (!confirm(QStringLiteral("当前目录") + outcome.folder + QStringLiteral(" 不存在，是否创建！")))
            return;
        outcome = backup.runAutomatic(Clock::today(), true);
    }
    // Only a failure is reported. Any other outcome stays silent.
    if (outcome.result == BackupService::Outcome::Failed)
        showMessage(outcome.message, MessageKind::Error);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Every route to closing the window, including the menu, the tool bar, Esc and the title bar,
    // reaches this question. A no leaves the window open.
    if (confirm(QStringLiteral("真的要退出“%1 ”软件吗？").arg(ProductInfo::name())))
        event->accept();
    else
        event->ignore();
}

} // namespace Quellon

#include "moc_MainWindow.cpp"
