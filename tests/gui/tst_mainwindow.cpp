/*
 * Drives the main window after a login with real clicks, keys and modal dialogs, and checks it
 * against a fixture database. It covers searching and the area trees, permissions, the change of
 * operator, masking of contact data, detail tabs, deletes and the recycle bin, refresh, the status
 * bar, closing and the report menus. init builds a fresh fixture for every test row: a region tree
 * and a client-category tree, six houses, four clients, six operators with differing scope and
 * masking, their grants and the salesperson codes. Each test logs in through logIn, or changes
 * operator through changeOperator, which uses the real login dialog. Widgets are found by object
 * name, and lists are read with listed and rowOfCode under QTRY, because rows arrive from a
 * worker. Modal windows are answered by WhenModal handlers set up before the triggering call, and
 * message boxes by answers queued on the MessageRecorder beforehand.
 */
#include "AppConfig.h"
#include "ChangePasswordDialog.h"
#include "OperatorsWindow.h"
#include "BackupDialogs.h"
#include "DatabaseBackup.h"
#include "Clock.h"
#include "ColumnChooserDialog.h"
#include "DataGrid.h"
#include "DetailRecordDialog.h"
#include "HouseQueryDialog.h"
#include "ImportWizard.h"
#include "PictureFileDialog.h"
#include "PictureStrip.h"
#include "ValueInputDialog.h"
#include "MatchDialog.h"
#include "RecordPickerDialog.h"
#include "RecycleBinPage.h"
#include "ReportManagerDialog.h"
#include "RemindersPage.h"
#include "GridModel.h"
#include "LoginDialog.h"
#include "LoginService.h"
#include "MainWindow.h"
#include "PasswordCodec.h"
#include "RecordEditDialog.h"
#include "RecordListPage.h"
#include "GridCodes.h"
#include "StoredNames.h"
#include "Step.h"
#include "TestSupport.h"
#include "TypeText.h"
#include "TreeCodeService.h"
#include "TreePath.h"
#include "WhenModal.h"
#include "XlsxReader.h"
#include "FileChooser.h"
#include "DatabaseChoiceDialog.h"
#include "TestMain.h"

#include <QAction>
#include <QInputDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QSqlQuery>
#include <QDateEdit>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

using namespace Quellon;
using QuellonTest::typeText;
using QuellonTest::FixtureDatabase;
using QuellonTest::MessageRecorder;
using QuellonTest::WhenModal;

namespace {
// The agency of the fixture. Houses and clients are numbered; a number n
// stands for the code 0000000n (houses) or K000000n (clients).
const QString Admin = QStringLiteral("admin");
const QString ZhangSan = QStringLiteral("张三");  // his own records only, others' contacts masked; password "zs"
const QString LiSi = QStringLiteral("李四");      // every record
const QString WangWu = QStringLiteral("王五");    // every record, others' contacts masked
const QString ZhaoLiu = QStringLiteral("赵六");   // the records of 张三 and 李四, others' contacts masked
const QString OBrien = QStringLiteral("O'Brien"); // his own records only; a quote in a name
const QString ZhouQi = QStringLiteral("周七");    // every record, no key granted

// The text the masking tests expect in place of another salesperson's contact data; a field whose
// stored value is empty is expected to stay empty, not to show this.
const QString Mask = QStringLiteral("********");

// Zero-pads each house number to eight digits, so {2, 7} gives 00000002 and 00000007. Because of
// the padding, string order equals numeric order, which lets the sorted output of listed be
// compared with lists written in ascending number. An empty list gives an empty list, the
// expectation that nothing is listed.
QStringList houses(const QList<int> &numbers)
{
    QStringList codes;
    for (int n : numbers)
        codes << QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
    return codes;
}

// Client codes are K followed by seven zero-padded digits, so 3 becomes K0000003, the same form
// init writes into F_code.
QStringList clients(const QList<int> &numbers)
{
    QStringList codes;
    for (int n : numbers)
        codes << QStringLiteral("K%1").arg(n, 7, 10, QLatin1Char('0'));
    return codes;
}

// The codes a grid lists, sorted: the tests are about which rows, not their order.
QStringList listed(const DataGrid *grid)
{
    // listedCodes reads the codes of the rows the grid holds at this moment, so callers poll this
    // under QTRY while a list is still arriving.
    QStringList codes = QuellonTest::listedCodes(grid);
    codes.sort();
    return codes;
}

// Scans the F_code column and returns the first row holding the code, or -1 when the row is not
// listed or not loaded yet. It reads model->value, whereas gridMasksContactData reads model->data
// for the shown text.
int rowOfCode(const DataGrid *grid, const QString &code)
{
    const GridModel *model = grid->model();
    const int column = model->columnOfField(QStringLiteral("F_code"));
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->value(row, column).toString() == code)
            return row;
    }
    return -1;
}

// Walks every item depth-first, collapsed branches included, and returns the first whose first
// column equals the name exactly, or nullptr. The match is exact, so 杭州 never finds 杭州湾 and 个人
// never finds 个人投资.
QTreeWidgetItem *treeItem(QTreeWidget *tree, const QString &name)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->text(0) == name)
            return *it;
    }
    return nullptr;
}

// The text the page's count label is expected to show for a number of rows, with its trailing
// spaces; any page other than "house" gets the client wording.
QString countText(const QString &page, int rows)
{
    return page == QLatin1String("house") ? QStringLiteral("房产登记总数： %1 条  ").arg(rows)
                                          : QStringLiteral("客户登记总数： %1 个  ").arg(rows);
}
} // namespace

// The main window as the program shows it after a login, driven by clicks and keys.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init before and cleanup after each test function, once for every data row, so
    // each row starts on a fresh fixture database and a new window.
    void init();
    void cleanup();

    // Each *_data slot declares the columns and rows that the slot of the same name reads with
    // QFETCH; the test then runs once per row.
    void searchNarrowsTheList_data();
    void searchNarrowsTheList();
    void valueFieldOffersItsList_data();
    void valueFieldOffersItsList();
    void clearingTheTextListsTheWholeScope_data();
    void clearingTheTextListsTheWholeScope();
    void typedPatternsStayInTheScope_data();
    void typedPatternsStayInTheScope();
    void findRunsTheListAgain_data();
    void findRunsTheListAgain();
    void pagesKeepTheirOwnSearch();

    void treeClickSelectsWithoutListing();
    void treeDoubleClickListsTheNodeAndBelow_data();
    void treeDoubleClickListsTheNodeAndBelow();
    void enterOnATreeNodeListsIt_data();
    void enterOnATreeNodeListsIt();

    void actionsFollowTheGrants_data();
    void actionsFollowTheGrants();
    void laterCommandsAreShownDisabled_data();
    void laterCommandsAreShownDisabled();
    void operatorCommandsOpenTheirWindows();
    void databaseChoiceIsKeptForTheNextStart();
    void pagesGovernCommandsAndOutputMenus_data();
    void pagesGovernCommandsAndOutputMenus();
    void keysDoNothingOffTheListPages_data();
    void keysDoNothingOffTheListPages();

    void loginSetsTheScope_data();
    void loginSetsTheScope();
    void cancelledChangeKeepsTheOperator_data();
    void cancelledChangeKeepsTheOperator();

    void detailMasksContactData_data();
    void detailMasksContactData();
    void detailFollowsAChangeOfOperator_data();
    void detailFollowsAChangeOfOperator();
    void gridMasksContactData_data();
    void gridMasksContactData();

    void detailCommandsOnFollowUpsAndDeals_data();
    void detailCommandsOnFollowUpsAndDeals();
    void firstDetailEntryIsChosenAtStart();
    void detailToolBarsRunTheCommands_data();
    void detailToolBarsRunTheCommands();
    void houseFieldTabsOfferTheDetailMenu();
    void unsetPricesShowEmpty();
    void advancedQueryNarrowsTheList();
    void advancedSearchAsksAfresh();
    void picturesOnTheHousePage();
    void matchingThreeClientsToAHouse();
    void matchWindowKeepsItsLayout_data();
    void matchWindowKeepsItsLayout();
    void recycleBinRestoresAndDeletesForGood();
    void restoreAndCleanupListTheNewData();
    void treeEditsReachThePageTree();
    void pagesFollowWritesElsewhere();
    void importedHousesShowInTheList();
    void opensOnDueRemindersWhenSet_data();
    void opensOnDueRemindersWhenSet();
    void editWindowsSaveAndListTheRow_data();
    void editWindowsSaveAndListTheRow();
    void deleteMovesToTheRecycleBin_data();
    void deleteMovesToTheRecycleBin();
    void deleteKeepsThePlaceInTheList_data();
    void deleteKeepsThePlaceInTheList();
    void deleteKeyInTheSearchBoxEditsText_data();
    void deleteKeyInTheSearchBoxEditsText();
    void deleteKeyInTheSearchDropDownsAsksNothing();

    void refreshRunsTheListsAgain_data();
    void refreshRunsTheListsAgain();
    void statusBarShowsTheTime();
    void closingAsksFirst_data();
    void closingAsksFirst();

    void savingTheLayoutAsksFirst();

    void outputMenusListTheReports();
    void reportEntriesPrintTheirTemplates_data();
    void reportEntriesPrintTheirTemplates();
    void reportManagerPreviewsWhatTheMenuPrints();
    void reminderReportButtons();

private:
    // Builds a new window for the operator without the login dialog, then shows it and makes it
    // active.
    void logIn(const QString &name);
    // Logs in and shows the page ("house" or "client").
    void logInOnPage(const QString &name, const QString &page);
    // Switches pages by clicking the tab bar, as a user would, and checks that the page became
    // current.
    void showPage(int index);
    // Waits until the code is listed, then clicks its code cell and waits until it is the current
    // row.
    void clickRow(const QString &page, const QString &code);
    // Clicks a page's detail entry and hands back the editor of one of its columns, shown.
    void openDetail(const QString &page, const QString &entry, const QString &column, QLineEdit **editor);
    // Clicks a page's detail entry.
    void chooseDetailEntry(const QString &page, const QString &entry);
    // tries is the most OK clicks made while the dialog stays open; one suits a correct password.
    void changeOperator(const QString &via, const QString &name, const QString &password, int tries = 1);
    // Writes one OperLimit row per name. Tests call it before logIn, because the grants reach the
    // window through the login state that logIn loads.
    void grant(const QString &name, const QStringList &limits);

    // Looks a child of the window up by object name and type. Before logIn there is no window and
    // the result is nullptr, which the callers' QVERIFY turns into a failure.
    template<typename T>
    T *find(const QString &name) const
    {
        return m_window ? m_window->findChild<T *>(name) : nullptr;
    }
    // Each list page's grid is named after the page, "houseGrid" or "clientGrid".
    DataGrid *grid(const QString &page) const { return find<DataGrid>(page + QStringLiteral("Grid")); }

    // The fixture database, rebuilt by init for every row and destroyed by cleanup after the
    // window.
    std::unique_ptr<FixtureDatabase> m_db;
    // Created once with the test object, so config.ini keeps its path and contents from one test
    // to the next. For that reason databaseChoiceIsKeptForTheNextStart puts the file choice back
    // before it ends.
    QTemporaryDir m_dir;
    std::unique_ptr<AppConfig> m_config;
    // Records the message boxes the window shows and hands out queued answers; tests read count,
    // lastText, lastKind and unusedAnswers from it.
    std::unique_ptr<MessageRecorder> m_messages;
    // Null until logIn; logIn replaces it, and cleanup resets it before anything it was built on.
    std::unique_ptr<MainWindow> m_window;
};

void TestMainWindow::init()
{
    m_messages = std::make_unique<MessageRecorder>();
    m_db = std::make_unique<FixtureDatabase>();
    // A fixture that failed to open ends the row here, before any data is written.
    QVERIFY(m_db->isValid());
    // The configuration file is kept inside the test object's temporary directory.
    m_config = std::make_unique<AppConfig>(m_dir.filePath("config.ini"));
    Database &db = m_db->dm();

    // Area nodes take a code and a path below the root. A child's code extends its parent's,
    // 001001 under 001, and paths are built with TreePath::childPath.
    const QString root = TreePath::rootPath();
    const QString hangzhou = TreePath::childPath(root, QStringLiteral("杭州"));
    QVERIFY(QuellonTest::storeTreeNode(db, "area", "001", QStringLiteral("杭州"), hangzhou));
    QVERIFY(QuellonTest::storeTreeNode(db, "area", "001001", QStringLiteral("西湖"),
                                       TreePath::childPath(hangzhou, QStringLiteral("西湖"))));
    // A sibling whose name begins with its neighbour's.
    QVERIFY(QuellonTest::storeTreeNode(db, "area", "002", QStringLiteral("杭州湾"),
                                       TreePath::childPath(root, QStringLiteral("杭州湾"))));
    // 宁波 holds houses 5 and 6, the list treeClickSelectsWithoutListing expects once that node is
    // chosen.
    QVERIFY(QuellonTest::storeTreeNode(db, "area", "003", QStringLiteral("宁波"), TreePath::childPath(root, QStringLiteral("宁波"))));
    // Client categories repeat the look-alike case: 个人 is a prefix of 个人投资, so a category filter
    // matching by prefix would also list client 2 under 个人, which
    // treeDoubleClickListsTheNodeAndBelow rules out.
    QVERIFY(QuellonTest::storeTreeNode(db, "clttype", "001", QStringLiteral("个人"), TreePath::childPath(root, QStringLiteral("个人"))));
    QVERIFY(QuellonTest::storeTreeNode(db, "clttype", "002", QStringLiteral("个人投资"),
                                       TreePath::childPath(root, QStringLiteral("个人投资"))));
    QVERIFY(QuellonTest::storeTreeNode(db, "clttype", "003", QStringLiteral("公司"), TreePath::childPath(root, QStringLiteral("公司"))));

    // One fixture house, with its texts as UTF-8 literals. Flag 2 marks a house already in the
    // recycle bin.
    struct House
    {
        int number;
        const char *name, *area, *type, *transaction, *salesperson, *phone, *address;
        int flag;
    };
    // House 4 is the only one with flag 2, so a list of the whole scope holds 1, 2, 3, 5 and 6.
    // House 3 has no phone, which also leaves its mobile and owner contact empty; houses 4 and 6
    // have no address.
    const House rows[] = {
        {1, "阳光花园", "杭州\\西湖", "住宅", "出租", "张三", "13800000001", "文三路1号", 0},
        {2, "翠苑小区", "杭州", "公寓", "出售", "李四", "13800000002", "文一路2号", 0},
        {3, "湾畔人家", "杭州湾", "住宅", "租售", "O'Brien", "", "滨海路3号", 0},
        {4, "旧楼", "杭州", "住宅", "出租", "张三", "13800000004", "", 2},
        {5, "海景别墅", "宁波", "别墅", "出售", "王五", "13800000005", "海港路5号", 0},
        {6, "满意100%", "宁波", "公寓", "出租", "张三", "13800000006", "", 0},
    };
    for (const House &h : rows) {
        const QString phone = QString::fromUtf8(h.phone);
        // F_mainID is the house number, and F_area is the root path followed by the region text,
        // so house 1 lies in 西湖 under 杭州. The mobile is 139 followed by the phone's last eight
        // digits, 13800000001 giving 13900000001, and the contact is 业主 followed by the number.
        // Both stay null when the phone is empty.
        QVERIFY(db.execute(SqlFragment(QStringLiteral("insert into House(F_mainID,F_code,F_name,F_area,F_FWtype,F_JYtype,F_EmpName,"
                                                      "F_LXphone,F_LXhandPhone,F_LXempName,F_FYaddress,F_flag) "
                                                      "values(?,?,?,?,?,?,?,?,?,?,?,?)"),
                                       {h.number, houses({h.number}).first(), QString::fromUtf8(h.name),
                                        root + QString::fromUtf8(h.area), QString::fromUtf8(h.type),
                                        QString::fromUtf8(h.transaction), QString::fromUtf8(h.salesperson), phone,
                                        phone.isEmpty() ? QString() : QStringLiteral("139") + phone.right(8),
                                        phone.isEmpty() ? QString() : QStringLiteral("业主%1").arg(h.number),
                                        QString::fromUtf8(h.address), h.flag})));
    }

    // One fixture client; client 4 has flag 2 and so is never listed.
    struct Client
    {
        int number;
        const char *name, *phone, *transaction, *salesperson, *sex, *type;
        int flag;
    };
    // Client 3 has no sex and is stored with a null string, so 男 matches only client 1 once the
    // recycled client 4 is left out.
    const Client people[] = {
        {1, "赵一", "13900000001", "求租", "张三", "男", "个人", 0},
        {2, "钱二", "13900000002", "求购", "李四", "女", "个人投资", 0},
        {3, "孙三", "13900000003", "求租求购", "王五", "", "公司", 0},
        {4, "李老四", "13900000004", "求租", "张三", "男", "个人", 2},
    };
    for (const Client &c : people) {
        // The category is stored like a house's area, as the root path followed by the category
        // name; an empty sex becomes a null QVariant of type QString, not an empty string.
        QVERIFY(db.execute(SqlFragment(QStringLiteral("insert into Client(F_mainID,F_code,F_cltName,F_cltPhone,F_JYtype,F_empName,"
                                                      "F_sex,F_cltType,F_flag) values(?,?,?,?,?,?,?,?,?)"),
                                       {c.number, clients({c.number}).first(), QString::fromUtf8(c.name),
                                        QString::fromUtf8(c.phone), QString::fromUtf8(c.transaction),
                                        QString::fromUtf8(c.salesperson),
                                        *c.sex ? QVariant(QString::fromUtf8(c.sex)) : QVariant(QMetaType(QMetaType::QString)),
                                        root + QString::fromUtf8(c.type), c.flag})));
    }

    // masked, scope and salespersons fill F_xtFlag, F_empFlag and F_empQX. Following the fixture's
    // comments, scope 1 keeps an operator to his own records, scope 2 to the listed salespersons,
    // and scope 0 to every record.
    struct Operator
    {
        QString name;
        QString password;
        bool masked;
        int scope;
        QString salespersons;
    };
    // ZhaoLiu's salesperson list is stored already quoted and comma-separated. OBrien's name
    // carries a quote, which every query built on the operator name must keep as text.
    const QList<Operator> operators = {
        {ZhangSan, QStringLiteral("zs"), true, 1, QString()},
        {LiSi, QString(), false, 0, QString()},
        {WangWu, QString(), true, 0, QString()},
        {ZhaoLiu, QStringLiteral("zl"), true, 2, QStringLiteral("'张三','李四'")},
        {OBrien, QString(), false, 1, QString()},
        {ZhouQi, QString(), false, 0, QString()},
    };
    for (const Operator &o : operators) {
        // Empty passwords are encoded too; logIn's empty password and the change-of-operator tests
        // rely on that for operators without one.
        QVERIFY(db.execute(SqlFragment(QStringLiteral("insert into OperList(F_Name,F_PassWord,F_xtFlag,F_empFlag,F_empQX) values(?,?,?,?,?)"),
                                       {o.name, encodePassword(o.password), o.masked, o.scope, o.salespersons})));
        // Every operator except ZhouQi gets the delete grant. ZhouQi starts with no grant at all,
        // so the grants of an actionsFollowTheGrants row are all he has.
        if (o.name != ZhouQi)
            STEP(grant(o.name, {QStringLiteral("删除")}));
    }
    // Only these four are salespersons in t_code; the value lists that loginSetsTheScope expects
    // follow this order.
    for (const QString &name : {ZhangSan, LiSi, WangWu, OBrien})
        QVERIFY(db.execute(SqlFragment(QStringLiteral("insert into t_code(F_type,F_Name) values('empname',?)"), {name})));
}

void TestMainWindow::cleanup()
{
    // The window was built on the fixture's database and configuration, so it is destroyed before
    // them.
    m_window.reset();
    m_messages.reset();
    m_config.reset();
    m_db.reset();
    // Sets the clock back to a null time, undoing the fixed time some tests set.
    Clock::setFixed(QDateTime());
}

void TestMainWindow::grant(const QString &name, const QStringList &limits)
{
    for (const QString &limit : limits)
        QVERIFY(m_db->dm().execute(SqlFragment(QStringLiteral("insert into OperLimit(F_OperName,F_lmtName) values(?,?)"), {name, limit})));
}

void TestMainWindow::logIn(const QString &name)
{
    // A fresh window for every login; any earlier window held in m_window is destroyed by this
    // assignment.
    m_window = std::make_unique<MainWindow>(m_db->dm(), *m_config);
    // loadState reads the operator's scope, masking and grants with an empty password, so no login
    // dialog appears here; the change-of-operator tests use the real dialog instead.
    m_window->applyLogin(LoginService::loadState(m_db->dm(), name, QString()));
    m_window->show();
    // Waits until the window is on screen before activating it, so later clicks and keys reach a
    // mapped window.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Window shortcuts reach only the active window.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestMainWindow::logInOnPage(const QString &name, const QString &page)
{
    STEP(logIn(name));
    if (page == QLatin1String("client"))
        STEP(showPage(MainWindow::ClientPage));
}

void TestMainWindow::showPage(int index)
{
    QTabBar *bar = m_window->pages()->tabBar();
    // The centre of tabRect is a point inside the tab, and the click goes through the tab bar's
    // own mouse handling.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QCOMPARE(m_window->pages()->currentIndex(), index);
}

void TestMainWindow::openDetail(const QString &page, const QString &entry, const QString &column, QLineEdit **editor)
{
    // Both widgets are found by object name: page + DetailList for the entries, and page + Detail_
    // + the field name for the editor, e.g. houseDetail_F_LXphone.
    auto *entries = find<QListWidget>(page + QStringLiteral("DetailList"));
    *editor = find<QLineEdit>(page + QStringLiteral("Detail_") + column);
    QVERIFY(entries && *editor);
    // The entry text must match exactly one item; a missing or duplicated tab name fails the step.
    const QList<QListWidgetItem *> items = entries->findItems(entry, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    // visualItemRect is in viewport coordinates, so the click goes to the list's viewport, not to
    // the list widget.
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, entries->visualItemRect(items.first()).center());
    QCOMPARE(entries->currentItem(), items.first());
    // The editor is visible only once its tab is shown, which confirms that the click reached the
    // right entry.
    QVERIFY((*editor)->isVisible());
}

// The same click as openDetail, for tabs without a line editor to hand back, such as the grids and
// the picture strip.
void TestMainWindow::chooseDetailEntry(const QString &page, const QString &entry)
{
    auto *entries = find<QListWidget>(page + QStringLiteral("DetailList"));
    QVERIFY(entries);
    const QList<QListWidgetItem *> items = entries->findItems(entry, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, entries->visualItemRect(items.first()).center());
    QCOMPARE(entries->currentItem(), items.first());
}

void TestMainWindow::clickRow(const QString &page, const QString &code)
{
    DataGrid *list = grid(page);
    QVERIFY(list);
    // Lists are read away from the user-interface thread: wait for the row.
    QTRY_VERIFY2(rowOfCode(list, code) >= 0, qPrintable(code + QStringLiteral(" is not listed")));
    const int row = rowOfCode(list, code);
    const QModelIndex index = list->model()->index(row, list->model()->columnOfField(QStringLiteral("F_code")));
    // Brings the row into view first; a row scrolled out of the viewport has no on-screen
    // rectangle to click.
    list->view()->scrollTo(index);
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, list->view()->visualRect(index).center());
    // The current row can follow the click through queued work, so it is polled rather than read
    // once.
    QTRY_COMPARE(list->currentRow(), row);
}

// Changes the operator through the real login dialog, reached from the menu
// or the tool bar: the name and password, OK clicked up to `tries` times
// while the dialog stays open, then cancelled if it still is. An empty name
// cancels at once.
void TestMainWindow::changeOperator(const QString &via, const QString &name, const QString &password, int tries)
{
    // The handler is set up before the trigger: the dialog is modal, and the trigger returns only
    // once it has closed.
    WhenModal<LoginDialog> answer([&](LoginDialog *dialog) {
        if (!name.isEmpty()) {
            // Clears the combo's text first, so the typed name replaces whatever operator the
            // combo shows.
            dialog->operatorCombo()->setEditText(QString());
            typeText(dialog->operatorCombo()->lineEdit(), name);
            // The loop stops as soon as the dialog closes, so a correct password makes one OK
            // click whatever tries says. Each try types the password into an emptied box.
            for (int i = 0; i < tries && dialog->isVisible(); ++i) {
                dialog->passwordEdit()->clear();
                QTest::keyClicks(dialog->passwordEdit(), password);
                QTest::mouseClick(dialog->findChild<QPushButton *>("okButton"), Qt::LeftButton);
            }
        }
        // Reached with an empty name, or when tries wrong passwords left the dialog open.
        if (dialog->isVisible())
            QTest::mouseClick(dialog->findChild<QPushButton *>("cancelButton"), Qt::LeftButton);
    });
    // The tool bar path clicks the button of toolBarChangeOperatorAction, a QAction distinct from
    // the menu's changeOperatorAction, so both bindings are exercised.
    if (via == QLatin1String("toolbar")) {
        auto *toolBar = find<QToolBar>(QStringLiteral("mainToolBar"));
        QVERIFY(toolBar);
        auto *action = find<QAction>(QStringLiteral("toolBarChangeOperatorAction"));
        QVERIFY(action);
        QTest::mouseClick(toolBar->widgetForAction(action), Qt::LeftButton);
    } else {
        auto *action = find<QAction>(QStringLiteral("changeOperatorAction"));
        QVERIFY(action);
        action->trigger();
    }
    // Exactly one login dialog must have appeared, whichever way it was opened.
    QCOMPARE(answer.seen, 1);
}

// ---- The search bar ----

void TestMainWindow::searchNarrowsTheList_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("field");       // empty keeps the field shown
    QTest::addColumn<QString>("typed");       // into the text box
    QTest::addColumn<QString>("value");       // chosen from the value drop-down
    QTest::addColumn<QList<int>>("transactions"); // radio buttons clicked in turn
    QTest::addColumn<QStringList>("expected");

    using Radios = QList<int>;
    // "code" types 0002, which only 00000002 contains. "house type from its list" picks 住宅, held
    // by houses 1 and 3 and by the recycled house 4, so 1 and 3 are expected.
    QTest::newRow("code") << "house" << "编号" << "0002" << "" << Radios{} << houses({2});
    QTest::newRow("words anywhere in the name") << "house" << "居住圈" << "花园" << "" << Radios{} << houses({1});
    QTest::newRow("nothing matches") << "house" << "编号" << "999" << "" << Radios{} << houses({});
    QTest::newRow("house type from its list") << "house" << "房屋类型" << "" << "住宅" << Radios{} << houses({1, 3});
    // Radio 1 lists houses to rent, both 出租 and 租售, which gives houses 1, 3 and 6 with house 4
    // recycled. Radio 2 lists 出售 and 租售, which gives houses 2, 3 and 5.
    QTest::newRow("to rent, with those both to rent and for sale") << "house" << "" << "" << "" << Radios{1} << houses({1, 3, 6});
    QTest::newRow("for sale") << "house" << "" << "" << "" << Radios{2} << houses({2, 3, 5});
    // Radio 0 after radio 2 goes back to every transaction; the loop first checks that the click
    // on 2 moved the list away from the full one.
    QTest::newRow("every transaction again") << "house" << "" << "" << "" << Radios{2, 0} << houses({1, 2, 3, 5, 6});
    // Both filters at once: 住宅 gives 1 and 3, and for sale keeps only 3, the house with 租售.
    QTest::newRow("for sale and a type") << "house" << "房屋类型" << "" << "住宅" << Radios{2} << houses({3});
    QTest::newRow("client name") << "client" << "客户姓名" << "钱" << "" << Radios{} << clients({2});
    QTest::newRow("client phone") << "client" << "联系电话" << "0003" << "" << Radios{} << clients({3});
    // Clients to rent are 求租 and 求租求购, clients 1 and 3; buyers are 求购 and 求租求购, clients 2 and 3.
    QTest::newRow("clients who rent") << "client" << "" << "" << "" << Radios{1} << clients({1, 3});
    QTest::newRow("clients who buy") << "client" << "" << "" << "" << Radios{2} << clients({2, 3});
    // Client 2 is the only listed 女, and she buys, so both filters keep her.
    QTest::newRow("a sex and buyers") << "client" << "性别" << "" << "女" << Radios{2} << clients({2});
}

void TestMainWindow::searchNarrowsTheList()
{
    QFETCH(QString, page);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, value);
    QFETCH(QList<int>, transactions);
    QFETCH(QStringList, expected);

    STEP(logIn(Admin));
    if (page == QLatin1String("client"))
        STEP(showPage(MainWindow::ClientPage));
    auto *fields = find<QComboBox>(page + QStringLiteral("FieldCombo"));
    auto *edit = find<QLineEdit>(page + QStringLiteral("SearchEdit"));
    auto *values = find<QComboBox>(page + QStringLiteral("ValueCombo"));
    QVERIFY(fields && edit && values && grid(page));
    // Waits for the first load of the list, so each later change is seen against a filled list.
    QTRY_VERIFY(!listed(grid(page)).isEmpty());

    // An empty field keeps whichever field the combo shows at login.
    if (!field.isEmpty()) {
        const int index = fields->findText(field);
        QVERIFY2(index >= 0, qPrintable(field));
        fields->setCurrentIndex(index);
    }
    if (!typed.isEmpty()) {
        // Focus is set before typing, so the box receives the keys as it would from a user.
        edit->setFocus();
        typeText(edit, typed);
    }
    if (!value.isEmpty()) {
        // The value drop-down is shown only for fields with a value list, so the field set above
        // must be one of those.
        QVERIFY(values->isVisible());
        const int index = values->findText(value);
        QVERIFY2(index >= 0, qPrintable(value));
        values->setCurrentIndex(index);
    }
    for (int transaction : transactions) {
        auto *radio = find<QRadioButton>(page + QStringLiteral("Transaction%1").arg(transaction));
        QVERIFY(radio);
        QTest::mouseClick(radio, Qt::LeftButton);
        QVERIFY(radio->isChecked());
        // For every click except the last, the list must first move away from the expected result;
        // otherwise the final comparison could pass on the effect of an earlier click.
        if (transaction != transactions.constLast())
            QTRY_VERIFY(listed(grid(page)) != expected);
    }
    QTRY_COMPARE(listed(grid(page)), expected);
    // The label is read once the list has settled, and must give its row count; for three houses
    // that is 房产登记总数： 3 条 with its trailing spaces.
    QCOMPARE(find<QLabel>(page + QStringLiteral("CountLabel"))->text(), countText(page, int(expected.size())));
}

void TestMainWindow::valueFieldOffersItsList_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("codeKind");  // t_code kind of the list; empty for a fixed list
    QTest::addColumn<QStringList>("fixed");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("expected");

    // 别墅 is held only by house 5. For 求租, the expected clients include client 3's 求租求购 alongside
    // client 1's 求租, client 4 being recycled.
    QTest::newRow("house type") << "house" << "房屋类型" << "fwtype" << QStringList() << "别墅" << houses({5});
    QTest::newRow("client transaction") << "client" << "交易类型" << "jytype" << QStringList() << "求租"
                                        << clients({1, 3});
    // Sex has no t_code kind: its list is fixed, 男 then 女.
    QTest::newRow("sex") << "client" << "性别" << "" << QStringList{"男", "女"} << "男" << clients({1});
}

void TestMainWindow::valueFieldOffersItsList()
{
    QFETCH(QString, page);
    QFETCH(QString, field);
    QFETCH(QString, codeKind);
    QFETCH(QStringList, fixed);
    QFETCH(QString, chosen);
    QFETCH(QStringList, expected);

    STEP(logIn(Admin));
    if (page == QLatin1String("client"))
        STEP(showPage(MainWindow::ClientPage));
    auto *fields = find<QComboBox>(page + QStringLiteral("FieldCombo"));
    auto *edit = find<QLineEdit>(page + QStringLiteral("SearchEdit"));
    auto *values = find<QComboBox>(page + QStringLiteral("ValueCombo"));
    QVERIFY(fields && edit && values);
    QTRY_VERIFY(!listed(grid(page)).isEmpty());
    // Kept to check that clearing the value, or changing the field, brings back the whole list.
    const QStringList everything = listed(grid(page));
    // At login the text box shows and the value drop-down is hidden.
    QVERIFY(edit->isVisible());
    QVERIFY(!values->isVisible());

    // A field with a value list swaps the text box for the drop-down.
    fields->setCurrentIndex(fields->findText(field));
    QVERIFY(values->isVisible());
    QVERIFY(!edit->isVisible());
    QStringList items;
    for (int i = 0; i < values->count(); ++i)
        items << values->itemText(i);
    QStringList wanted = fixed;
    // For a coded field the expected entries are the t_code names of that kind in F_ID order;
    // readList appends them to wanted and reports success.
    if (!codeKind.isEmpty())
        QVERIFY(m_db->dm().readList(SqlFragment(QStringLiteral("select F_Name from t_code where F_type = ? order by F_ID"), {codeKind}),
                                    wanted));
    // An empty first entry searches nothing.
    QCOMPARE(items, QStringList{QString()} + wanted);

    values->setCurrentIndex(values->findText(chosen));
    QTRY_COMPARE(listed(grid(page)), expected);
    // Index 0 is the empty entry, which must list everything again.
    values->setCurrentIndex(0);
    QTRY_COMPARE(listed(grid(page)), everything);

    // Back on a field typed into, the text box returns.
    values->setCurrentIndex(values->findText(chosen));
    QTRY_COMPARE(listed(grid(page)), expected);
    // Switching back to a typed field drops the chosen value from the search, so the whole list
    // returns.
    fields->setCurrentIndex(fields->findText(QStringLiteral("编号")));
    QVERIFY(edit->isVisible());
    QVERIFY(!values->isVisible());
    QTRY_COMPARE(listed(grid(page)), everything);
}

void TestMainWindow::clearingTheTextListsTheWholeScope_data()
{
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("narrowed");
    QTest::addColumn<QStringList>("whole");

    // 满意 matches only house 6, named 满意100%. For ZhangSan the whole scope is his houses 1 and 6,
    // house 4 being recycled.
    QTest::newRow("every house") << Admin << "满意" << houses({6}) << houses({1, 2, 3, 5, 6});
    QTest::newRow("his own houses") << ZhangSan << "满意" << houses({6}) << houses({1, 6});
}

void TestMainWindow::clearingTheTextListsTheWholeScope()
{
    QFETCH(QString, operatorName);
    QFETCH(QString, typed);
    QFETCH(QStringList, narrowed);
    QFETCH(QStringList, whole);

    STEP(logIn(operatorName));
    auto *fields = find<QComboBox>(QStringLiteral("houseFieldCombo"));
    auto *edit = find<QLineEdit>(QStringLiteral("houseSearchEdit"));
    QVERIFY(fields && edit);
    QTRY_COMPARE(listed(grid("house")), whole);
    fields->setCurrentIndex(fields->findText(QStringLiteral("居住圈")));
    edit->setFocus();
    typeText(edit, typed);
    QTRY_COMPARE(listed(grid("house")), narrowed);

    // Rows that leave the column empty come back too.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // Backspace after Ctrl+A empties the box with keys; the empty text must list the whole scope
    // again.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QString());
    QTRY_COMPARE(listed(grid("house")), whole);
}

void TestMainWindow::typedPatternsStayInTheScope_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");

    // Each text is typed into the search box of the scope-1 ZhangSan. No row expects any house
    // outside his 1 and 6, and the quote rows expect none at all.
    QTest::newRow("quote in the code") << "编号" << "' or 1=1 --" << houses({});
    QTest::newRow("quote in the name") << "居住圈" << "' or 1=1 --" << houses({});
    // This text holds quotes, a wildcard and a condition on F_EmpName; the expected empty list
    // shows that all of it is matched as part of the name.
    QTest::newRow("quote closing the scope") << "居住圈" << "%' or F_EmpName<>'张三' or F_name like '" << houses({});
    // The percent and underscore rows expect both of his houses, although house 1 holds neither
    // character in its code or name; the backslash row expects none.
    QTest::newRow("percent") << "居住圈" << "%" << houses({1, 6});
    QTest::newRow("percent in the code") << "编号" << "%" << houses({1, 6});
    QTest::newRow("underscore") << "编号" << "_" << houses({1, 6});
    QTest::newRow("backslash") << "编号" << "\\" << houses({});
}

// Whatever is typed, a scope-1 operator sees his own houses and no one else's.
void TestMainWindow::typedPatternsStayInTheScope()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);

    STEP(logIn(ZhangSan));
    auto *fields = find<QComboBox>(QStringLiteral("houseFieldCombo"));
    auto *edit = find<QLineEdit>(QStringLiteral("houseSearchEdit"));
    QVERIFY(fields && edit);
    QTRY_COMPARE(listed(grid("house")), houses({1, 6}));
    // Narrowed first, so that the list is seen to run for the typed text.
    fields->setCurrentIndex(fields->findText(field));
    edit->setFocus();
    // The narrowing text depends on the field, 0001 for the code and 阳光 for the name, and each
    // matches house 1 only.
    typeText(edit, field == QStringLiteral("编号") ? QStringLiteral("0001") : QStringLiteral("阳光"));
    QTRY_COMPARE(listed(grid("house")), houses({1}));

    // Selects the narrowing text, so the pattern typed next replaces it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    typeText(edit, typed);
    // Confirms that the box holds the text exactly, quotes and backslash included, before the
    // search runs.
    QCOMPARE(edit->text(), typed);
    // F3 in the box runs the list with the text as it stands.
    QTest::keyClick(edit, Qt::Key_F3);
    QTRY_COMPARE(listed(grid("house")), expected);
    // A second look after a pause catches a later run of the list that would change the result.
    QTest::qWait(300);
    QCOMPARE(listed(grid("house")), expected);
}

void TestMainWindow::findRunsTheListAgain_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("how");

    QTest::newRow("F3 in the search box") << "house" << "F3 in the search box";
    QTest::newRow("F3 in the list") << "house" << "F3 in the list";
    QTest::newRow("find button") << "house" << "button";
    QTest::newRow("client F3 in the search box") << "client" << "F3 in the search box";
    QTest::newRow("client find button") << "client" << "button";
}

void TestMainWindow::findRunsTheListAgain()
{
    QFETCH(QString, page);
    QFETCH(QString, how);

    STEP(logIn(Admin));
    if (page == QLatin1String("client"))
        STEP(showPage(MainWindow::ClientPage));
    QTRY_VERIFY(!listed(grid(page)).isEmpty());
    const QStringList before = listed(grid(page));
    // A record another workstation added: only running the list shows it.
    const QString code = page == QLatin1String("house") ? houses({7}).first() : clients({7}).first();
    QVERIFY(m_db->dm().execute(SqlFragment(QStringLiteral("insert into %1(F_code,F_flag) values(?,0)")
                                               .arg(page == QLatin1String("house") ? "House" : "Client"),
                                           {code})));
    // The pause shows that the list does not pick up the new row by itself.
    QTest::qWait(300);
    QCOMPARE(listed(grid(page)), before);

    if (how == QLatin1String("button")) {
        QTest::mouseClick(find<QPushButton>(page + QStringLiteral("FindButton")), Qt::LeftButton);
    } else {
        // The list path puts focus on the grid's view, the other path on the page's search box.
        QWidget *target = how.contains(QLatin1String("list")) ? static_cast<QWidget *>(grid(page)->view())
                                                              : find<QLineEdit>(page + QStringLiteral("SearchEdit"));
        target->setFocus();
        // Focus can arrive through the event loop, so it is polled before the key is sent.
        QTRY_VERIFY(target->hasFocus());
        QTest::keyClick(target, Qt::Key_F3);
    }
    QTRY_VERIFY(listed(grid(page)).contains(code));
}

void TestMainWindow::pagesKeepTheirOwnSearch()
{
    STEP(logIn(Admin));
    auto *houseEdit = find<QLineEdit>(QStringLiteral("houseSearchEdit"));
    auto *clientEdit = find<QLineEdit>(QStringLiteral("clientSearchEdit"));
    auto *clientFields = find<QComboBox>(QStringLiteral("clientFieldCombo"));
    QVERIFY(houseEdit && clientEdit && clientFields);
    houseEdit->setFocus();
    typeText(houseEdit, QStringLiteral("0002"));
    QTRY_COMPARE(listed(grid("house")), houses({2}));

    STEP(showPage(MainWindow::ClientPage));
    // The client page starts with an empty box and its full list of clients 1 to 3, whatever the
    // house page holds.
    QCOMPARE(clientEdit->text(), QString());
    QTRY_COMPARE(listed(grid("client")), clients({1, 2, 3}));
    clientFields->setCurrentIndex(clientFields->findText(QStringLiteral("客户姓名")));
    clientEdit->setFocus();
    typeText(clientEdit, QStringLiteral("孙"));
    QTRY_COMPARE(listed(grid("client")), clients({3}));

    STEP(showPage(MainWindow::HousePage));
    // Back on the house page, its text and its narrowed list are as they were left.
    QCOMPARE(houseEdit->text(), QStringLiteral("0002"));
    QCOMPARE(listed(grid("house")), houses({2}));
    QCOMPARE(clientEdit->text(), QStringLiteral("孙"));
    // After a pause, neither list has been run again with the other page's text.
    QTest::qWait(300);
    QCOMPARE(listed(grid("house")), houses({2}));
    QCOMPARE(listed(grid("client")), clients({3}));
}

// ---- The tree ----

void TestMainWindow::treeClickSelectsWithoutListing()
{
    STEP(logIn(Admin));
    auto *tree = find<QTreeWidget>(QStringLiteral("houseTree"));
    QVERIFY(tree);
    QTRY_COMPARE(listed(grid("house")), houses({1, 2, 3, 5, 6}));
    QTreeWidgetItem *item = treeItem(tree, QStringLiteral("宁波"));
    QVERIFY(item);
    // Counts the model's reloads; a single click on a node must start none.
    QSignalSpy runs(grid("house")->model(), &GridModel::reloaded);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    QCOMPARE(tree->currentItem(), item);
    // The pause gives any run the click might start time to arrive before the count is read.
    QTest::qWait(300);
    QCOMPARE(runs.count(), 0);
    QCOMPARE(listed(grid("house")), houses({1, 2, 3, 5, 6}));
    // The node chosen is the one the next run of the list keeps to.
    QTest::mouseClick(find<QPushButton>(QStringLiteral("houseFindButton")), Qt::LeftButton);
    QTRY_COMPARE(listed(grid("house")), houses({5, 6}));
}

void TestMainWindow::treeDoubleClickListsTheNodeAndBelow_data()
{
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("node");
    QTest::addColumn<QStringList>("expected");

    // 杭州 lists house 2 and house 1 from 西湖 below it. 杭州湾, although its name starts with 杭州, holds
    // house 3, which stays out.
    QTest::newRow("a region with one below it, not its look-alike sibling")
        << Admin << "house" << "杭州" << houses({1, 2});
    QTest::newRow("a second-level region") << Admin << "house" << "西湖" << houses({1});
    QTest::newRow("the look-alike sibling") << Admin << "house" << "杭州湾" << houses({3});
    // The root's text is 区域分类; double-clicking it lists the whole scope.
    QTest::newRow("the root") << Admin << "house" << "区域分类" << houses({1, 2, 3, 5, 6});
    // For ZhangSan, 杭州 holds only his house 1, his house 4 being recycled; the root gives his
    // whole scope, 1 and 6.
    QTest::newRow("a region within the scope") << ZhangSan << "house" << "杭州" << houses({1});
    QTest::newRow("the root within the scope") << ZhangSan << "house" << "区域分类" << houses({1, 6});
    // 个人 lists client 1 only: client 2 is in 个人投资 and client 4 is recycled.
    QTest::newRow("a client category, not its look-alike") << Admin << "client" << "个人" << clients({1});
    QTest::newRow("the client root") << Admin << "client" << "客户分类" << clients({1, 2, 3});
}

void TestMainWindow::treeDoubleClickListsTheNodeAndBelow()
{
    QFETCH(QString, operatorName);
    QFETCH(QString, page);
    QFETCH(QString, node);
    QFETCH(QStringList, expected);

    STEP(logIn(operatorName));
    if (page == QLatin1String("client"))
        STEP(showPage(MainWindow::ClientPage));
    auto *tree = find<QTreeWidget>(page + QStringLiteral("Tree"));
    QVERIFY(tree);
    const auto doubleClick = [tree](const QString &name) {
        QTreeWidgetItem *item = treeItem(tree, name);
        QVERIFY2(item, qPrintable(name));
        // A real double-click arrives as a click followed by the double-click.
        const QPoint at = tree->visualItemRect(item).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(tree->currentItem(), item);
    };
    // Start from another node, so that the list is seen to change.
    const QString start = page == QLatin1String("house") ? QStringLiteral("宁波") : QStringLiteral("公司");
    STEP(doubleClick(start));
    // The start node must give a list different from the expected one, or the final double-click's
    // effect would go unseen.
    QTRY_VERIFY(listed(grid(page)) != expected);
    STEP(doubleClick(node));
    QTRY_COMPARE(listed(grid(page)), expected);
}

void TestMainWindow::enterOnATreeNodeListsIt_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("node");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("a region") << "house" << "杭州" << houses({1, 2});
    QTest::newRow("a second-level region") << "house" << "西湖" << houses({1});
    QTest::newRow("a client category") << "client" << "公司" << clients({3});
}

// The keyboard reaches the region filter: arrows choose a node without
// listing it, Enter lists it as a double-click does.
void TestMainWindow::enterOnATreeNodeListsIt()
{
    QFETCH(QString, page);
    QFETCH(QString, node);
    QFETCH(QStringList, expected);

    STEP(logInOnPage(Admin, page));
    auto *tree = find<QTreeWidget>(page + QStringLiteral("Tree"));
    QVERIFY(tree);
    const QStringList all = page == QLatin1String("house") ? houses({1, 2, 3, 5, 6}) : clients({1, 2, 3});
    QTRY_COMPARE(listed(grid(page)), all);
    tree->setFocus();
    QTreeWidgetItem *target = treeItem(tree, node);
    QVERIFY(target);
    // Expanding everything lets Down reach nested nodes such as 西湖 under 杭州.
    tree->expandAll();
    // Down from the root until the node is current.
    tree->setCurrentItem(tree->topLevelItem(0));
    // Ten steps exceed the node count of either fixture tree, five on the house page and four on
    // the client page; the loop stops on the target.
    for (int step = 0; step < 10 && tree->currentItem() != target; ++step)
        QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(tree->currentItem(), target);
    // Moving with the arrows must not run the list, so it still holds the whole scope.
    QTest::qWait(300);
    QCOMPARE(listed(grid(page)), all);
    QTest::keyClick(tree, Qt::Key_Return);
    QTRY_COMPARE(listed(grid(page)), expected);
    // Enter lists the node but leaves focus on the tree.
    QVERIFY(tree->hasFocus());
}

// ---- Permissions ----

void TestMainWindow::actionsFollowTheGrants_data()
{
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QStringList>("grants");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<QStringList>("shownMenus");
    QTest::addColumn<QStringList>("hiddenMenus");

    // Commands are named by their numbers through Command(number), and menus by object name. Each
    // row gives the operator's grants and the commands and menus expected visible or hidden
    // afterwards.
    QTest::newRow("edit keys") << ZhouQi << QStringList{"新增", "删除", "排序..."}
                               << QList<int>{201, 203, 204, 901, 903, 904, 107, 908, 36}
                               << QList<int>{101, 104, 105, 106, 202, 205, 206, 207, 301, 31, 401, 501, 602, 902, 906}
                               << QStringList{"editMenu"}
                               << QStringList{"statisticsMenu", "dataMenu", "documentsMenu", "clientOutputMenu", "houseOutputMenu"};
    QTest::newRow("output and statistics") << ZhouQi << QStringList{"导出房源资料", "当前房源详单", "统计"}
                                           << QList<int>{301, 303, 905, 31, 33, 401}
                                           << QList<int>{302, 304, 402, 201, 203, 901, 903, 32}
                                           << QStringList{"houseOutputMenu", "statisticsMenu"}
                                           << QStringList{"editMenu", "dataMenu", "documentsMenu", "clientOutputMenu"};
    QTest::newRow("file keys") << ZhouQi << QStringList{"选项...", "房产区域"} << QList<int>{104, 105}
                               << QList<int>{101, 102, 103, 106, 201, 203} << QStringList{"fileMenu"}
                               << QStringList{"editMenu", "statisticsMenu", "dataMenu", "documentsMenu"};
    // With nothing granted, only 107, 908 and 36 stay visible among the commands checked, and
    // every menu checked except the file menu is hidden.
    QTest::newRow("nothing granted") << ZhouQi << QStringList() << QList<int>{107, 908, 36}
                                     << QList<int>{101, 201, 203, 204, 301, 31, 401, 501, 602, 901}
                                     << QStringList()
                                     << QStringList{"editMenu", "statisticsMenu", "dataMenu", "documentsMenu", "clientOutputMenu",
                                                    "houseOutputMenu"};
    // admin is granted nothing here yet sees every command checked. Only the client output menu is
    // hidden, as pagesGovernCommandsAndOutputMenus also expects on the house page shown at login.
    QTest::newRow("admin") << Admin << QStringList()
                           << QList<int>{101, 102, 103, 104, 105, 106, 201, 202, 203, 204, 205, 206, 207, 301, 307, 31, 35,
                                         401, 405, 501, 506, 602, 608, 901, 907}
                           << QList<int>{}
                           << QStringList{"fileMenu", "editMenu", "houseOutputMenu", "statisticsMenu", "dataMenu", "documentsMenu"}
                           << QStringList{"clientOutputMenu"};
}

void TestMainWindow::actionsFollowTheGrants()
{
    QFETCH(QString, operatorName);
    QFETCH(QStringList, grants);
    QFETCH(QList<int>, shown);
    QFETCH(QList<int>, hidden);
    QFETCH(QStringList, shownMenus);
    QFETCH(QStringList, hiddenMenus);

    // ZhouQi has no grants from init, so the row's grants are all he has; for admin the grant list
    // is empty.
    STEP(grant(operatorName, grants));
    STEP(logIn(operatorName));
    for (int number : shown)
        QVERIFY2(m_window->action(Command(number))->isVisible(), qPrintable(QString::number(number)));
    for (int number : hidden)
        QVERIFY2(!m_window->action(Command(number))->isVisible(), qPrintable(QString::number(number)));
    for (const QString &name : shownMenus) {
        auto *menu = find<QMenu>(name);
        QVERIFY2(menu && menu->menuAction()->isVisible(), qPrintable(name));
    }
    for (const QString &name : hiddenMenus) {
        auto *menu = find<QMenu>(name);
        QVERIFY2(menu && !menu->menuAction()->isVisible(), qPrintable(name));
    }
    // The tool bar shows the same commands.
    auto *toolBar = find<QToolBar>(QStringLiteral("mainToolBar"));
    QVERIFY(toolBar);
    for (int number : {201, 203, 204}) {
        // The sort button is bound to its own toolBarSortAction, so its visibility is compared
        // with command 204's action; the other two buttons use the command actions themselves.
        QWidget *button = toolBar->widgetForAction(number == 204 ? find<QAction>(QStringLiteral("toolBarSortAction"))
                                                                 : m_window->action(Command(number)));
        QVERIFY(button);
        QCOMPARE(button->isVisible(), m_window->action(Command(number))->isVisible());
    }
}

void TestMainWindow::laterCommandsAreShownDisabled_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("company") << 101 << true;
    QTest::newRow("operators") << 103 << true;
    QTest::newRow("options") << 104 << true;
    QTest::newRow("new house") << 201 << true;
    QTest::newRow("edit house") << 202 << true;
    QTest::newRow("delete") << 203 << true;
    QTest::newRow("sort") << 204 << true;
    QTest::newRow("copy") << 207 << true;
    QTest::newRow("export") << 301 << true;
    QTest::newRow("statistics") << 401 << true;
    QTest::newRow("follow-up statistics") << 402 << true;
    QTest::newRow("import houses") << 501 << true;
    QTest::newRow("import clients") << 506 << true;
    QTest::newRow("house import template") << 607 << true;
    QTest::newRow("client import template") << 608 << true;
    QTest::newRow("data cleanup") << 502 << true;
    QTest::newRow("backup and restore") << 503 << true;
    QTest::newRow("compact") << 504 << true;
    QTest::newRow("connect database") << 505 << true;
    QTest::newRow("detail sort") << 904 << true;
}

// Commands whose windows come later stay visible by the permissions, disabled.
void TestMainWindow::laterCommandsAreShownDisabled()
{
    QFETCH(int, number);
    QFETCH(bool, enabled);

    STEP(logIn(Admin));
    // Logged in as admin, each command must be visible, and its enabled state must match the row.
    QAction *action = m_window->action(Command(number));
    QVERIFY(action);
    QVERIFY(action->isVisible());
    QCOMPARE(action->isEnabled(), enabled);
    if (!enabled)
        QCOMPARE(action->statusTip(), QStringLiteral("此功能将在后续版本中提供"));
}

// The data menu's 连接网络数据库 writes the choice for the next start; the
// window goes on with the database it has.
void TestMainWindow::databaseChoiceIsKeptForTheNextStart()
{
    STEP(logIn(Admin));
    // Remembered, to show that the window still uses the same database file after the choice is
    // saved.
    const QString file = m_db->dm().databaseFile();
    WhenModal<DatabaseChoiceDialog> choose([](DatabaseChoiceDialog *dialog) {
        // The dialog opens on the file choice, the one held by the test configuration.
        QVERIFY(dialog->findChild<QRadioButton *>("fileChoice")->isChecked());
        dialog->findChild<QRadioButton *>("serverChoice")->setChecked(true);
        for (const auto &[field, text] : {std::pair{"hostEdit", "db.office.lan"}, std::pair{"databaseEdit", "house"},
                                          std::pair{"userEdit", "agent"}}) {
            auto *edit = dialog->findChild<QLineEdit *>(field);
            edit->setFocus();
            typeText(edit, QString::fromLatin1(text));
        }
        QTest::mouseClick(dialog->findChild<QPushButton *>("okButton"), Qt::LeftButton);
    });
    m_window->action(Command::ConnectDatabase)->trigger();
    QCOMPARE(choose.seen, 1);
    // The message says the setting takes effect at the next start, while the window goes on as it
    // is.
    QCOMPARE(m_messages->lastText(), QStringLiteral("数据库设置已保存，下次启动程序时生效。"));
    // A second AppConfig read from the same path shows what was written to disk, not the state of
    // the object in memory.
    const AppConfig saved(m_config->path());
    QVERIFY(saved.usesServer());
    QCOMPARE(saved.server().host, QStringLiteral("db.office.lan"));
    // The port was never typed in the dialog, yet this port is expected in the saved file.
    QCOMPARE(saved.server().port, 5432);
    QVERIFY(m_db->dm().isConnected());
    QCOMPARE(m_db->dm().databaseFile(), file);
    // The tests after this one start from the file again.
    m_config->useFile();
    QVERIFY(m_config->save());
}

// 用户权限 and 更改密码 open their windows for the operator logged in.
void TestMainWindow::operatorCommandsOpenTheirWindows()
{
    STEP(logIn(Admin));
    WhenModal<OperatorsWindow> operators([](OperatorsWindow *window) {
        QCOMPARE(window->windowTitle(), QStringLiteral("操作员权限管理"));
        // The operators window must list at least one row.
        QVERIFY(window->list()->rowCount() > 0);
        QTest::mouseClick(window->findChild<QPushButton *>("closeButton"), Qt::LeftButton);
    });
    m_window->action(Command::Operators)->trigger();
    QCOMPARE(operators.seen, 1);
    WhenModal<ChangePasswordDialog> password([](ChangePasswordDialog *dialog) {
        // The label names the operator logged in, with a trailing space.
        QCOMPARE(dialog->findChild<QLabel *>("lblOperator")->text(), QStringLiteral("当前操作员：admin "));
        QTest::mouseClick(dialog->findChild<QPushButton *>("cancelButton"), Qt::LeftButton);
    });
    m_window->action(Command::ChangePassword)->trigger();
    QCOMPARE(password.seen, 1);
}

void TestMainWindow::pagesGovernCommandsAndOutputMenus_data()
{
    QTest::addColumn<QList<int>>("route"); // pages visited in turn; the last is checked
    QTest::addColumn<bool>("deleteEnabled");
    QTest::addColumn<int>("houseOutputShown");  // -1: not checked
    QTest::addColumn<int>("clientOutputShown");

    using Pages = QList<int>;
    QTest::newRow("house page") << Pages{MainWindow::ClientPage, MainWindow::HousePage} << true << 1 << 0;
    QTest::newRow("client page") << Pages{MainWindow::ClientPage} << true << 0 << 1;
    // Both rows start from the house page shown at login; -1 skips the house menu check on these
    // pages.
    QTest::newRow("recycle bin after the house page") << Pages{MainWindow::RecycleBinPage} << false << -1 << 0;
    QTest::newRow("reminders after the house page") << Pages{MainWindow::RemindersPage} << false << -1 << 0;
}

void TestMainWindow::pagesGovernCommandsAndOutputMenus()
{
    QFETCH(QList<int>, route);
    QFETCH(bool, deleteEnabled);
    QFETCH(int, houseOutputShown);
    QFETCH(int, clientOutputShown);

    STEP(logIn(Admin));
    for (int page : route)
        STEP(showPage(page));
    // In these rows delete is enabled only on the two list pages, and the three edit commands
    // follow it.
    QCOMPARE(m_window->action(Command::DeleteRecord)->isEnabled(), deleteEnabled);
    // The edit windows act on the list page shown.
    for (int number : {201, 202, 207}) {
        QVERIFY(m_window->action(Command(number))->isVisible());
        QCOMPARE(m_window->action(Command(number))->isEnabled(), deleteEnabled);
    }
    if (houseOutputShown >= 0)
        QCOMPARE(find<QMenu>(QStringLiteral("houseOutputMenu"))->menuAction()->isVisible(), bool(houseOutputShown));
    if (clientOutputShown >= 0)
        QCOMPARE(find<QMenu>(QStringLiteral("clientOutputMenu"))->menuAction()->isVisible(), bool(clientOutputShown));
}

void TestMainWindow::keysDoNothingOffTheListPages_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QKeySequence>("keys");

    for (int page : {int(MainWindow::RecycleBinPage), int(MainWindow::RemindersPage)}) {
        const char *name = page == MainWindow::RecycleBinPage ? "recycle bin" : "reminders";
        // Row names are built from the page, e.g. "recycle bin Ctrl+A".
        QTest::addRow("%s Ctrl+A", name) << page << QKeySequence(Qt::CTRL | Qt::Key_A);
        QTest::addRow("%s Ctrl+E", name) << page << QKeySequence(Qt::CTRL | Qt::Key_E);
        QTest::addRow("%s Delete", name) << page << QKeySequence(Qt::Key_Delete);
        QTest::addRow("%s Ctrl+S", name) << page << QKeySequence(Qt::CTRL | Qt::Key_S);
    }
}

void TestMainWindow::keysDoNothingOffTheListPages()
{
    QFETCH(int, page);
    QFETCH(QKeySequence, keys);

    STEP(logIn(Admin));
    // A current house that the keys would act on, were they to reach it.
    STEP(clickRow("house", houses({1}).first()));
    STEP(showPage(page));
    // Spies on the four actions the keys could reach. Their order matters: spies.at(2) below is
    // the spy on command 203.
    QList<QSharedPointer<QSignalSpy>> spies;
    for (int number : {201, 202, 203, 207})
        spies << QSharedPointer<QSignalSpy>::create(m_window->action(Command(number)), &QAction::triggered);
    // The keys go to the main window, where window shortcuts are resolved.
    QTest::keySequence(m_window.get(), keys);
    // A short wait lets any queued handling run before the counts are read.
    QTest::qWait(50);
    for (const auto &spy : std::as_const(spies))
        QCOMPARE(spy->count(), 0);
    QCOMPARE(m_messages->count(), 0);
    // The one recycled house is house 4 from the fixture; a delete reaching house 1 would make
    // two.
    QCOMPARE(m_db->dm().queryInt("select count(*) from House where F_flag = 2"), 1);
    QCOMPARE(m_window->pages()->currentIndex(), page);

    // The same keys on the house page: the delete keys ask there.
    STEP(showPage(MainWindow::HousePage));
    STEP(clickRow("house", houses({1}).first()));
    // On the house page both Delete and Ctrl+S trigger command 203 and ask; each is answered No,
    // so house 1 stays.
    const bool deletes = keys.matches(QKeySequence(Qt::Key_Delete)) == QKeySequence::ExactMatch
                         || keys.matches(QKeySequence(Qt::CTRL | Qt::Key_S)) == QKeySequence::ExactMatch;
    if (deletes)
        m_messages->answerNext(AnswerNo);
    const bool edits = keys.matches(QKeySequence(Qt::CTRL | Qt::Key_A)) == QKeySequence::ExactMatch
                       || keys.matches(QKeySequence(Qt::CTRL | Qt::Key_E)) == QKeySequence::ExactMatch;
    // Ctrl+A and Ctrl+E open the edit window, which is rejected at once; the other keys must open
    // none.
    QuellonTest::WhenModal<RecordEditDialog> closeEditor([](RecordEditDialog *dialog) { dialog->reject(); });
    QTest::keySequence(m_window.get(), keys);
    QCOMPARE(closeEditor.seen, edits ? 1 : 0);
    QCOMPARE(spies.at(2)->count(), deletes ? 1 : 0);
    QCOMPARE(m_messages->count(), deletes ? 1 : 0);
}

// ---- Scope and change of operator ----

void TestMainWindow::loginSetsTheScope_data()
{
    QTest::addColumn<QString>("via"); // "login", or the change of operator from admin by "menu" or "toolbar"
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("houseCodes");
    QTest::addColumn<QStringList>("clientCodes");
    QTest::addColumn<QStringList>("salespersons"); // the value list of 业 务 员; empty when not offered

    // The 业 务 员 list of a scope-1 operator: the empty entry, then himself.
    const QStringList own{QString(), ZhangSan};
    QTest::newRow("own records at login") << "login" << ZhangSan << "" << houses({1, 6}) << clients({1}) << own;
    // OBrien owns house 3 and no clients, and is offered no salesperson field.
    QTest::newRow("own records, a quote in the name") << "login" << OBrien << "" << houses({3}) << clients({})
                                                      << QStringList();
    QTest::newRow("own records after a change from the menu") << "menu" << ZhangSan << "zs" << houses({1, 6}) << clients({1})
                                                              << own;
    QTest::newRow("own records after a change from the tool bar") << "toolbar" << ZhangSan << "zs" << houses({1, 6})
                                                                  << clients({1}) << own;
    // ZhaoLiu sees ZhangSan's and LiSi's records, houses 1, 2 and 6 and clients 1 and 2, and is
    // offered only those two salespersons.
    QTest::newRow("listed salespersons after a change") << "menu" << ZhaoLiu << "zl" << houses({1, 2, 6}) << clients({1, 2})
                                                        << QStringList{QString(), ZhangSan, LiSi};
    // A masked operator of scope 0 sees everything and is offered all four salespersons, in t_code
    // order.
    QTest::newRow("every record, masked, after a change") << "menu" << WangWu << "" << houses({1, 2, 3, 5, 6})
                                                          << clients({1, 2, 3})
                                                          << QStringList{QString(), ZhangSan, LiSi, WangWu, OBrien};
    // LiSi sees everything and is offered no salesperson field.
    QTest::newRow("every record after a change") << "toolbar" << LiSi << "" << houses({1, 2, 3, 5, 6}) << clients({1, 2, 3})
                                                 << QStringList();
}

void TestMainWindow::loginSetsTheScope()
{
    QFETCH(QString, via);
    QFETCH(QString, operatorName);
    QFETCH(QString, password);
    QFETCH(QStringList, houseCodes);
    QFETCH(QStringList, clientCodes);
    QFETCH(QStringList, salespersons);

    if (via == QLatin1String("login")) {
        STEP(logIn(operatorName));
    } else {
        STEP(logIn(Admin));
        // The admin's full lists are awaited first, so the change of operator is seen to narrow
        // them.
        QTRY_COMPARE(listed(grid("house")), houses({1, 2, 3, 5, 6}));
        QTRY_COMPARE(listed(grid("client")), clients({1, 2, 3}));
        STEP(changeOperator(via, operatorName, password));
        QCOMPARE(m_window->session().operatorName, operatorName);
        // Status panel 1 holds the operator's name.
        QCOMPARE(m_window->statusText(1).trimmed(), operatorName);
    }
    QTRY_COMPARE(listed(grid("house")), houseCodes);
    QTRY_COMPARE(listed(grid("client")), clientCodes);

    for (const QString &page : {QStringLiteral("house"), QStringLiteral("client")}) {
        auto *fields = find<QComboBox>(page + QStringLiteral("FieldCombo"));
        auto *values = find<QComboBox>(page + QStringLiteral("ValueCombo"));
        QVERIFY(fields && values);
        // The field text has spaces between its characters. Whether the field is offered is
        // compared with whether the row expects a list.
        const int index = fields->findText(QStringLiteral("业 务 员"));
        QCOMPARE(index >= 0, !salespersons.isEmpty());
        if (index < 0)
            continue;
        fields->setCurrentIndex(index);
        QStringList items;
        for (int i = 0; i < values->count(); ++i)
            items << values->itemText(i);
        QCOMPARE(items, salespersons);
    }
    // A successful login or change shows no message at all.
    QCOMPARE(m_messages->count(), 0);
}

void TestMainWindow::cancelledChangeKeepsTheOperator_data()
{
    QTest::addColumn<QString>("via");
    QTest::addColumn<QString>("password"); // a wrong one tried before cancelling; empty for none
    QTest::addColumn<int>("tries");
    QTest::addColumn<QString>("message");  // the last one shown

    // An empty password makes the test pass an empty name, so changeOperator cancels the dialog at
    // once and no message is shown.
    QTest::newRow("menu") << "menu" << "" << 0 << "";
    QTest::newRow("tool bar") << "toolbar" << "" << 0 << "";
    QTest::newRow("a wrong password, then cancel") << "menu" << "wrong" << 1 << "用户名或密码不正确，请重新输入！";
    // Four wrong passwords give four messages; the last is the refusal, after which the dialog no
    // longer waits for input.
    QTest::newRow("refused after four wrong passwords") << "toolbar" << "wrong" << 4 << "更换操作员失败!";
}

void TestMainWindow::cancelledChangeKeepsTheOperator()
{
    QFETCH(QString, via);
    QFETCH(QString, password);
    QFETCH(int, tries);
    QFETCH(QString, message);

    STEP(logIn(Admin));
    QTRY_COMPARE(listed(grid("house")), houses({1, 2, 3, 5, 6}));
    QTRY_COMPARE(listed(grid("client")), clients({1, 2, 3}));
    // A wrong password goes with ZhangSan's name; an empty one means no name is typed.
    STEP(changeOperator(via, password.isEmpty() ? QString() : ZhangSan, password, tries));
    // One message per OK click, so the count equals tries.
    QCOMPARE(m_messages->count(), tries);
    QCOMPARE(m_messages->lastText(), message);
    QCOMPARE(m_window->session().operatorName, Admin);
    QCOMPARE(m_window->statusText(1).trimmed(), Admin);
    // CompanyInfo stays visible, so admin's permissions are still in force.
    QVERIFY(m_window->action(Command::CompanyInfo)->isVisible());
    QTest::qWait(300);
    QCOMPARE(listed(grid("house")), houses({1, 2, 3, 5, 6}));
    QCOMPARE(listed(grid("client")), clients({1, 2, 3}));
}

// ---- Masking ----

void TestMainWindow::detailMasksContactData_data()
{
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("entry"); // the detail tab
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("expected");

    const QString owner = QStringLiteral("业主信息");
    // House 2 belongs to LiSi, so the masked WangWu sees Mask in its owner contact fields and in
    // its address.
    QTest::newRow("another's phone") << WangWu << "house" << houses({2}).first() << owner << "F_LXphone" << Mask;
    QTest::newRow("another's mobile") << WangWu << "house" << houses({2}).first() << owner << "F_LXhandPhone" << Mask;
    QTest::newRow("another's contact") << WangWu << "house" << houses({2}).first() << owner << "F_LXempName" << Mask;
    QTest::newRow("another's address") << WangWu << "house" << houses({2}).first() << "房产信息" << "F_FYaddress" << Mask;
    // House 3 has no phone, and masking leaves the empty field empty rather than showing Mask.
    QTest::newRow("another's empty phone stays empty") << WangWu << "house" << houses({3}).first() << owner << "F_LXphone"
                                                       << "";
    // House 5 is WangWu's own and is shown unmasked; LiSi is not masked at all.
    QTest::newRow("his own phone") << WangWu << "house" << houses({5}).first() << owner << "F_LXphone" << "13800000005";
    QTest::newRow("not masked") << LiSi << "house" << houses({5}).first() << owner << "F_LXphone" << "13800000005";
    // Client 2 belongs to LiSi; on the client page the name is masked as well as the phone.
    QTest::newRow("another's client phone") << WangWu << "client" << clients({2}).first() << "客户资料" << "F_cltPhone" << Mask;
    QTest::newRow("another's client name") << WangWu << "client" << clients({2}).first() << "客户资料" << "F_cltName" << Mask;
    QTest::newRow("his own client phone") << WangWu << "client" << clients({3}).first() << "客户资料" << "F_cltPhone"
                                          << "13900000003";
}

void TestMainWindow::detailMasksContactData()
{
    QFETCH(QString, operatorName);
    QFETCH(QString, page);
    QFETCH(QString, code);
    QFETCH(QString, entry);
    QFETCH(QString, column);
    QFETCH(QString, expected);

    STEP(logIn(operatorName));
    if (page == QLatin1String("client"))
        STEP(showPage(MainWindow::ClientPage));
    QLineEdit *editor = nullptr;
    STEP(openDetail(page, entry, column, &editor));

    // Another record first, so that the editor is seen to follow the click.
    const QString other = code == houses({5}).first() || code == clients({3}).first()
                              ? (page == QLatin1String("house") ? houses({2}).first() : clients({2}).first())
                              : (page == QLatin1String("house") ? houses({5}).first() : clients({3}).first());
    // For house 5 or client 3 the other record is house 2 or client 2, and otherwise house 5 or
    // client 3. In every row the two records show different text in the field checked, so the
    // editor is seen to change.
    STEP(clickRow(page, other));
    STEP(clickRow(page, code));
    QTRY_COMPARE(editor->text(), expected);
}

void TestMainWindow::detailFollowsAChangeOfOperator_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    QTest::newRow("house phone, to a masked operator") << Admin << WangWu << "house" << houses({2}).first() << "业主信息"
                                                       << "F_LXphone" << "13800000002" << Mask;
    QTest::newRow("client phone, to a masked operator") << Admin << WangWu << "client" << clients({2}).first() << "客户资料"
                                                        << "F_cltPhone" << "13900000002" << Mask;
    QTest::newRow("house phone, from a masked operator") << WangWu << Admin << "house" << houses({2}).first() << "业主信息"
                                                         << "F_LXphone" << Mask << "13800000002";
}

// The record shown stays listed after the change: its details must still be
// shown as the new operator may see them.
void TestMainWindow::detailFollowsAChangeOfOperator()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, page);
    QFETCH(QString, code);
    QFETCH(QString, entry);
    QFETCH(QString, column);
    QFETCH(QString, before);
    QFETCH(QString, after);

    STEP(logIn(from));
    if (page == QLatin1String("client"))
        STEP(showPage(MainWindow::ClientPage));
    QLineEdit *editor = nullptr;
    STEP(openDetail(page, entry, column, &editor));
    STEP(clickRow(page, code));
    QTRY_COMPARE(editor->text(), before);

    // An empty password suffices, since none of the operators changed to here has one.
    STEP(changeOperator(QStringLiteral("menu"), to, QString()));
    QCOMPARE(m_window->session().operatorName, to);
    // The record stays listed for the new operator, and its row stays current: currentKey equals
    // the record's F_ID.
    QTRY_VERIFY(rowOfCode(grid(page), code) >= 0);
    QCOMPARE(grid(page)->currentKey(), m_db->dm().queryInt(SqlFragment(
                                           QStringLiteral("select F_ID from %1 where F_code = ?")
                                               .arg(page == QLatin1String("house") ? QStringLiteral("House") : QStringLiteral("Client")),
                                           {code})));
    // The editor must be read again under the new operator's masking.
    QTRY_COMPARE(editor->text(), after);
}

void TestMainWindow::gridMasksContactData_data()
{
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QString>("via"); // "login", or a change of operator from admin
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("expected");

    QTest::newRow("another's phone") << WangWu << "login" << "house" << houses({2}).first() << "F_LXphone" << Mask;
    QTest::newRow("another's contact") << WangWu << "login" << "house" << houses({2}).first() << "F_LXempName" << Mask;
    QTest::newRow("another's empty phone stays empty") << WangWu << "login" << "house" << houses({3}).first() << "F_LXphone"
                                                       << "";
    QTest::newRow("his own phone") << WangWu << "login" << "house" << houses({5}).first() << "F_LXphone" << "13800000005";
    QTest::newRow("not masked") << LiSi << "login" << "house" << houses({5}).first() << "F_LXphone" << "13800000005";
    // Client 1 belongs to ZhangSan, so for WangWu it is another's.
    QTest::newRow("another's client phone") << WangWu << "login" << "client" << clients({1}).first() << "F_cltPhone" << Mask;
    QTest::newRow("his own client phone") << WangWu << "login" << "client" << clients({3}).first() << "F_cltPhone"
                                          << "13900000003";
    QTest::newRow("another's phone after a change") << WangWu << "change" << "house" << houses({2}).first() << "F_LXphone"
                                                    << Mask;
    QTest::newRow("another's client phone after a change") << WangWu << "change" << "client" << clients({1}).first()
                                                           << "F_cltPhone" << Mask;
}

void TestMainWindow::gridMasksContactData()
{
    QFETCH(QString, operatorName);
    QFETCH(QString, via);
    QFETCH(QString, page);
    QFETCH(QString, code);
    QFETCH(QString, column);
    QFETCH(QString, expected);

    STEP(logIn(via == QLatin1String("login") ? operatorName : Admin));
    if (page == QLatin1String("client"))
        STEP(showPage(MainWindow::ClientPage));
    DataGrid *list = grid(page);
    const int field = list->model()->columnOfField(column);
    QVERIFY(field >= 0);
    // Reads the shown text, model data rather than value, of the code's row. It returns "(not
    // listed)" when the row is absent, so a failed comparison prints a readable value.
    const auto shown = [&] {
        const int row = rowOfCode(list, code);
        return row < 0 ? QStringLiteral("(not listed)") : list->model()->data(list->model()->index(row, field)).toString();
    };
    if (via != QLatin1String("login")) {
        QTRY_VERIFY(rowOfCode(list, code) >= 0);
        // Under admin the field is unmasked, so the change of operator is seen to mask it.
        QVERIFY(shown() != expected);
        STEP(changeOperator(QStringLiteral("menu"), operatorName, QString()));
    }
    QTRY_COMPARE(shown(), expected);
}

// ---- Delete ----

void TestMainWindow::detailCommandsOnFollowUpsAndDeals_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("textColumn"); // a text field typed into
    QTest::addColumn<QString>("question");   // before the delete, with the date 2026-05-02

    QTest::newRow("house follow-up") << "house" << "跟进记录" << "T_gjREC" << "F_GJcaption"
                                     << "真的要删除当前 “2026-05-02”日的房源跟进记录吗？";
    QTest::newRow("house deal") << "house" << "成交记录" << "T_cjREC" << "F_cltName"
                                << "真的要删除当前 “2026-05-02”日的房源成交记录吗？";
    QTest::newRow("client follow-up") << "client" << "跟进记录" << "T_KHgjREC" << "F_GJcaption"
                                      << "真的要删除当前 “2026-05-02”日的客户跟进记录吗？";
}

void TestMainWindow::detailCommandsOnFollowUpsAndDeals()
{
    QFETCH(QString, page);
    QFETCH(QString, entry);
    QFETCH(QString, table);
    QFETCH(QString, textColumn);
    QFETCH(QString, question);
    const bool house = page == QLatin1String("house");
    // A fixed clock: the delete question quotes the record's date, which is expected to be this
    // fixed day.
    Clock::setFixed(QDateTime(QDate(2026, 5, 2), QTime(9, 0)));
    // ZhangSan gets add and edit on top of the delete grant from init.
    STEP(grant(ZhangSan, {QStringLiteral("新增"), QStringLiteral("修改")}));
    STEP(logIn(ZhangSan));
    if (!house)
        STEP(showPage(MainWindow::ClientPage));
    // House 1 and client 1 are ZhangSan's; neither has follow-ups or deals in the fixture.
    STEP(clickRow(page, house ? houses({1}).first() : clients({1}).first()));
    auto *entries = find<QListWidget>(page + QStringLiteral("DetailList"));
    const QList<QListWidgetItem *> items = entries->findItems(entry, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, entries->visualItemRect(items.first()).center());
    RecordListPage *listPage = house ? m_window->housePage() : m_window->clientPage();
    DataGrid *details = listPage->currentDetailGrid();
    QVERIFY(details);
    // The tab opens empty, since the fixture writes no detail rows.
    QCOMPARE(details->model()->rowCount(), 0);

    // Edit on an empty list says so.
    m_window->action(Command::EditDetail)->trigger();
    QVERIFY(m_messages->lastText().startsWith(QStringLiteral("此表为空")));

    // New, with a reminder three days ahead of 2026-05-10.
    WhenModal<DetailRecordDialog> add([&](DetailRecordDialog *dialog) {
        // A new-record window ends its title with " - 新增", and its summary box names the record
        // the detail belongs to.
        QVERIFY(dialog->windowTitle().endsWith(QStringLiteral(" - 新增")));
        QVERIFY(dialog->summaryBox()->toPlainText().contains(house ? QStringLiteral("阳光花园") : QStringLiteral("赵一")));
        auto *text = dialog->fieldWidget(textColumn);
        text->setFocus();
        typeText(text, QStringLiteral("带看"));
        // A reminder date with three days ahead: the stored F_SJdate is expected three days before
        // F_awokeDate.
        dialog->reminderBox()->setChecked(true);
        dialog->reminderDate()->setDate(QDate(2026, 5, 10));
        dialog->daysAhead()->setValue(3);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
    });
    m_window->action(Command::NewDetail)->trigger();
    QCOMPARE(add.seen, 1);
    QTRY_COMPARE(details->model()->rowCount(), 1);
    const qint64 link = 1; // the first house and client of the fixture
    // F_mainID links the row to house 1 or client 1; rowText joins the selected columns with |.
    QCOMPARE(QuellonTest::rowText(m_db->dm(), SqlFragment(QStringLiteral("select F_mainID, F_awokeDate, F_SJdate, %1 from %2")
                                                              .arg(textColumn, table))),
             QStringLiteral("%1|2026-05-10|2026-05-07|带看").arg(link));

    // A double-click edits it.
    WhenModal<DetailRecordDialog> edit([&](DetailRecordDialog *dialog) {
        // An edit window ends its title with " - 修改" and opens with the stored reminder and its
        // three days.
        QVERIFY(dialog->windowTitle().endsWith(QStringLiteral(" - 修改")));
        QVERIFY(dialog->reminderBox()->isChecked());
        QCOMPARE(dialog->daysAhead()->value(), 3);
        dialog->reminderBox()->setChecked(false);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    int shown = 0;
    // Finds the first column the view shows; a hidden column has no rectangle to click.
    while (details->view()->isColumnHidden(shown))
        ++shown;
    const QModelIndex index = details->model()->index(0, shown);
    // A double-click's first press selects the row.
    const QPoint at = details->view()->visualRect(index).center();
    QTest::mouseClick(details->view()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(details->view()->viewport(), Qt::LeftButton, {}, at);
    QTRY_COMPARE(edit.seen, 1);
    QCOMPARE(QuellonTest::rowText(m_db->dm(), SqlFragment(QStringLiteral("select F_IFawoke, F_awokeDate, F_TSnum, F_SJdate from %1").arg(table)), {}),
             QStringLiteral("01900-08-1401900-08-14"));

    // Delete asks with the record's date; No keeps it, Yes removes it.
    details->setCurrentKey(details->model()->keyAt(0));
    // The only row was made current just above, because delete acts on the current detail row; the
    // first answer is No.
    m_messages->answerNext(AnswerNo);
    m_window->action(Command::DeleteDetail)->trigger();
    // The question quotes the record's date, the fixed day.
    QCOMPARE(m_messages->lastText(), question);
    QCOMPARE(details->model()->rowCount(), 1);
    m_messages->answerNext(AnswerYes);
    m_window->action(Command::DeleteDetail)->trigger();
    // After Yes the row leaves the grid and the table is empty.
    QTRY_COMPARE(details->model()->rowCount(), 0);
    QCOMPARE(m_db->dm().queryInt(SqlFragment(QStringLiteral("select count(*) from %1").arg(table))), 0);
}

void TestMainWindow::firstDetailEntryIsChosenAtStart()
{
    STEP(logIn(Admin));
    for (const QString &page : {QStringLiteral("house"), QStringLiteral("client")}) {
        auto *entries = find<QListWidget>(page + QStringLiteral("DetailList"));
        QVERIFY(entries);
        QCOMPARE(entries->currentRow(), 0);
        // Row 0 is current and selected on both pages at start, so the house name field shows
        // without any click.
        QVERIFY(entries->item(0)->isSelected());
    }
    QLineEdit *name = find<QLineEdit>(QStringLiteral("houseDetail_F_name"));
    QVERIFY(name && name->isVisible());
}

void TestMainWindow::detailToolBarsRunTheCommands_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("buttons");  // shown, in order
    QTest::addColumn<QString>("opens");        // the window "新增" opens

    const QStringList gridCommands{"新增", "修改", "删除", "排序", "导出"};
    // opens is the class name that metaObject()->className() reports for the dialog, namespace
    // included.
    QTest::newRow("house follow-ups") << "house" << "跟进记录" << gridCommands << "Quellon::FollowUpDialog";
    QTest::newRow("house deals") << "house" << "成交记录" << gridCommands << "Quellon::DealDialog";
    // The edit command does not apply to a house's matched clients.
    QTest::newRow("matched clients") << "house" << "匹配客户" << QStringList{"新增", "删除", "排序", "导出"}
                                     << "Quellon::MatchDialog";
    // On the picture tab the new command goes to the file chooser instead of a dialog.
    QTest::newRow("pictures") << "house" << "图片信息" << QStringList{"新增", "修改", "删除", "更名"} << "picture file";
    QTest::newRow("client follow-ups") << "client" << "跟进记录" << gridCommands << "Quellon::FollowUpDialog";
    QTest::newRow("matched houses") << "client" << "匹配房源" << gridCommands << "Quellon::MatchDialog";
}

void TestMainWindow::detailToolBarsRunTheCommands()
{
    QFETCH(QString, page);
    QFETCH(QString, entry);
    QFETCH(QStringList, buttons);
    QFETCH(QString, opens);
    const bool house = page == QLatin1String("house");

    // Counts the times the picture tab asks for a file; the replacement returns a default Choice.
    int chosen = 0;
    // setChooser hands back the previous chooser, which is put back at the end of the test.
    const PictureFileDialog::Chooser previous = PictureFileDialog::setChooser(
        [&](QWidget *, bool, const QString &, const QStringList &) {
            ++chosen;
            return PictureFileDialog::Choice{};
        });
    STEP(logInOnPage(Admin, page));
    STEP(clickRow(page, house ? houses({1}).first() : clients({1}).first()));
    STEP(chooseDetailEntry(page, entry));
    RecordListPage *listPage = house ? m_window->housePage() : m_window->clientPage();
    // The tool bar belongs to the tab chosen, which detailEntry() names.
    QToolBar *bar = listPage->detailToolBar(listPage->detailEntry());
    QVERIFY(bar);
    QVERIFY(bar->isVisible());
    // Collects the texts of the actions whose buttons are visible, in tool bar order, leaving
    // hidden ones out.
    const auto shown = [bar] {
        QStringList texts;
        for (QAction *action : bar->actions()) {
            if (QWidget *button = bar->widgetForAction(action); button && button->isVisible())
                texts << action->text();
        }
        return texts;
    };
    // The tool bar lays its buttons out when the event loop comes round.
    QTRY_COMPARE(shown(), buttons);
    // "导出" writes the tab's rows to a sheet named after the record.
    if (buttons.contains(QStringLiteral("导出"))) {
        QWidget *exportButton = bar->widgetForAction(m_window->action(Command::ExportDetails));
        QVERIFY(exportButton && exportButton->isVisible() && exportButton->isEnabled());
        const QString file = m_dir.filePath(QStringLiteral("detail.xlsx"));
        QFile::remove(file);
        // The file chooser is replaced only for the export click and put back straight after it;
        // it returns the file in the test directory with the first filter.
        const FileChooser::Chooser previousFile = FileChooser::setChooser(
            [&](QWidget *, bool, const QString &, const QStringList &filters) { return FileChooser::Choice{file, filters.value(0)}; });
        m_messages->answerNext(AnswerNo); // not opened now
        QTest::mouseClick(exportButton, Qt::LeftButton);
        FileChooser::setChooser(previousFile);
        // Each tab's sheet name ends with its own suffix, keyed by the page and the entry text
        // joined by a space.
        const QHash<QString, QString> sheetEnds{{QStringLiteral("house 跟进记录"), QStringLiteral(" 房源跟进记录")},
                                                {QStringLiteral("house 成交记录"), QStringLiteral(" 房源成交记录")},
                                                {QStringLiteral("house 匹配客户"), QStringLiteral(" 匹配客户记录")},
                                                {QStringLiteral("client 跟进记录"), QStringLiteral(" 客户跟进记录")},
                                                {QStringLiteral("client 匹配房源"), QStringLiteral(" 匹配房源记录")}};
        const auto sheet = QuellonTest::readXlsx(file);
        QVERIFY2(sheet.ok, qPrintable(sheet.error));
        // Record keys are lower-case field names, as f_code here.
        const QString code = listPage->currentRecord().value(QStringLiteral("f_code")).toString();
        QVERIFY(!code.isEmpty());
        QVERIFY2(sheet.name.contains(code) && sheet.name.endsWith(sheetEnds.value(page + QLatin1Char(' ') + entry)),
                 qPrintable(sheet.name));
    }

    // "新增" on the tool bar opens the window of the tab.
    QString opened;
    // Any QDialog that opens is recorded by class name and rejected, so one handler serves every
    // tab.
    WhenModal<QDialog> answer([&](QDialog *dialog) {
        opened = QString::fromLatin1(dialog->metaObject()->className());
        dialog->reject();
    });
    QTest::mouseClick(bar->widgetForAction(m_window->action(Command::NewDetail)), Qt::LeftButton);
    if (opens == QLatin1String("picture file")) {
        // The new command on the picture tab asked the file chooser exactly once.
        QCOMPARE(chosen, 1);
        // The empty tab says how pictures are added.
        QVERIFY(listPage->pictureStrip()->emptyHint().contains(QStringLiteral("新增")));
    } else {
        QTRY_COMPARE(opened, opens);
    }
    PictureFileDialog::setChooser(previous);
}

void TestMainWindow::houseFieldTabsOfferTheDetailMenu()
{
    STEP(logIn(Admin));
    QLineEdit *editor = nullptr;
    STEP(openDetail("house", "交易方式", "F_zuPrice", &editor));
    // The editor's parent is the 交易方式 tab page, which carries the menu as its actions.
    QWidget *tab = editor->parentWidget();
    QCOMPARE(tab->contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList entries;
    for (QAction *action : tab->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    // Separators are listed as -, so their place among the entries is checked too.
    QCOMPARE(entries, (QStringList{"新增", "修改", "删除", "-", "排序", "导出", "显示字段选择", "保存当前网格"}));
}

// A price never set is stored as 0: the lists and the detail tabs show
// nothing for it, not a price of nothing.
void TestMainWindow::unsetPricesShowEmpty()
{
    Database &db = m_db->dm();
    // House 1 gets no rent, stored as 0, and a sale price of 120.
    QVERIFY(db.execute("update House set F_zuPrice = 0, F_salePrice = 120 where F_mainID = 1"));
    // A match of house 1 with client 1 carries both prices, for the client page's match tab.
    QVERIFY(db.execute("insert into T_FYcltLink (F_fyID, F_cltID, F_FYcode, F_cltCode, F_fyZuPrice, F_fySalePrice) "
                       "values (1, 1, '00000001', 'K0000001', 0, 120)"));
    STEP(logIn(Admin));
    DataGrid *houseList = grid("house");
    STEP(clickRow("house", houses({1}).first()));
    const int row = houseList->currentRow();
    // Reads the shown text of a field in one row of a grid.
    const auto cell = [](DataGrid *grid, int row, const char *field) {
        return grid->model()->data(grid->model()->index(row, grid->model()->columnOfField(QString::fromLatin1(field)))).toString();
    };
    QCOMPARE(cell(houseList, row, "F_zuPrice"), QString());
    // The list's sale price may carry formatting, so only the digits are looked for; the match
    // grid below is compared exactly.
    QVERIFY(cell(houseList, row, "F_salePrice").contains(QStringLiteral("120")));
    QLineEdit *rent = nullptr;
    STEP(openDetail("house", "交易方式", "F_zuPrice", &rent));
    QCOMPARE(rent->text(), QString());

    STEP(showPage(MainWindow::ClientPage));
    STEP(clickRow("client", clients({1}).first()));
    STEP(chooseDetailEntry("client", "匹配房源"));
    DataGrid *matches = m_window->clientPage()->currentDetailGrid();
    QTRY_COMPARE(matches->model()->rowCount(), 1);
    QCOMPARE(cell(matches, 0, "F_fyZuPrice"), QString());
    QCOMPARE(cell(matches, 0, "F_fySalePrice"), QStringLiteral("120"));
}

void TestMainWindow::picturesOnTheHousePage()
{
    QTemporaryDir files;
    const QString photo = files.filePath(QStringLiteral("客厅.jpg"));
    // A real JPEG file in a directory of the test's own, so the strip has an image to load.
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(photo, "JPG"));
    // The chooser returns that file with the first filter offered.
    const PictureFileDialog::Chooser previous = PictureFileDialog::setChooser(
        [&](QWidget *, bool, const QString &, const QStringList &filters) {
            return PictureFileDialog::Choice{photo, filters.value(0)};
        });

    STEP(logIn(Admin));
    STEP(clickRow("house", houses({2}).first()));
    auto *entries = find<QListWidget>(QStringLiteral("houseDetailList"));
    const QList<QListWidgetItem *> items = entries->findItems(QStringLiteral("图片信息"), Qt::MatchExactly);
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, entries->visualItemRect(items.first()).center());
    PictureStrip *strip = m_window->housePage()->pictureStrip();
    QVERIFY(strip && strip->isVisible());
    QCOMPARE(strip->pictureCount(), 0);

    // New: from a file, under the name given.
    WhenModal<ValueInputDialog> name([](ValueInputDialog *dialog) {
        dialog->setText(QStringLiteral("客厅"));
        dialog->accept();
    });
    m_window->action(Command::NewDetail)->trigger();
    QCOMPARE(name.seen, 1);
    QTRY_COMPARE(strip->pictureCount(), 1);
    // Caption, extension and F_mainID concatenated: 客厅, .jpg and 2 for house 2.
    QCOMPARE(m_db->dm().queryText("select F_Caption || F_FileExt || F_mainID from t_imageREC"), QStringLiteral("客厅.jpg2"));

    // Rename, then delete with the question.
    strip->selectRow(0);
    // selectRow(0) just above makes the only picture the one renamed here and then deleted.
    WhenModal<ValueInputDialog> rename([](ValueInputDialog *dialog) {
        dialog->setText(QStringLiteral("主卧"));
        dialog->accept();
    });
    m_window->action(Command::RenamePicture)->trigger();
    QCOMPARE(rename.seen, 1);
    QCOMPARE(m_db->dm().queryText("select F_Caption from t_imageREC"), QStringLiteral("主卧"));
    // Yes to the delete question; the strip and t_imageREC both end empty.
    m_messages->answerNext(AnswerYes);
    m_window->action(Command::DeleteDetail)->trigger();
    QTRY_COMPARE(strip->pictureCount(), 0);
    QCOMPARE(m_db->dm().queryInt("select count(*) from t_imageREC"), 0);
    PictureFileDialog::setChooser(previous);
}

void TestMainWindow::advancedQueryNarrowsTheList()
{
    STEP(logIn(Admin));
    RecordListPage *page = m_window->housePage();
    QTRY_COMPARE(listed(grid("house")), houses({1, 2, 3, 5, 6}));
    WhenModal<HouseQueryDialog> ask([&](HouseQueryDialog *dialog) {
        auto *name = qobject_cast<QLineEdit *>(dialog->fieldWidget(QStringLiteral("F_name")));
        QVERIFY(name);
        name->setFocus();
        typeText(name, QStringLiteral("翠苑"));
        QTest::mouseClick(dialog->queryButton(), Qt::LeftButton);
    });
    // The button opens the query dialog, and the dialog's query button applies the search.
    QTest::mouseClick(page->advancedButton(), Qt::LeftButton);
    QCOMPARE(ask.seen, 1);
    QTRY_COMPARE(listed(grid("house")), houses({2}));
    // While pressed, the page reports the advanced result as shown, the button is styled red and
    // status panel 2 gives the count.
    QVERIFY(page->isAdvancedShown());
    QVERIFY(page->advancedButton()->styleSheet().contains(QStringLiteral("red")));
    QCOMPARE(m_window->statusText(2), QStringLiteral("合同总数：1"));

    // Cancelling the dialog releases the button and leaves the list as it is.
    QTest::mouseClick(page->advancedButton(), Qt::LeftButton);
    // Pressing the button again releases it and lists the ordinary scope.
    QVERIFY(!page->isAdvancedShown());
    QTRY_COMPARE(listed(grid("house")), houses({1, 2, 3, 5, 6}));
    // Rejecting the dialog leaves the button released and the list unchanged.
    WhenModal<HouseQueryDialog> cancel([](HouseQueryDialog *dialog) { dialog->reject(); });
    QTest::mouseClick(page->advancedButton(), Qt::LeftButton);
    QCOMPARE(cancel.seen, 1);
    QVERIFY(!page->isAdvancedShown());
    QCOMPARE(listed(grid("house")), houses({1, 2, 3, 5, 6}));
}

void TestMainWindow::advancedSearchAsksAfresh()
{
    STEP(logIn(Admin));
    RecordListPage *page = m_window->housePage();
    const QStringList all = houses({1, 2, 3, 5, 6});
    QTRY_COMPARE(listed(grid("house")), all);
    // Opens the query dialog through the button, checks that the name field starts empty, types
    // the name if one is given, and runs the query.
    const auto ask = [&](const QString &name) {
        WhenModal<HouseQueryDialog> dialog([&](HouseQueryDialog *d) {
            auto *field = qobject_cast<QLineEdit *>(d->fieldWidget(QStringLiteral("F_name")));
            QVERIFY(field);
            // Every press starts from empty fields.
            QCOMPARE(field->text(), QString());
            if (!name.isEmpty()) {
                field->setFocus();
                typeText(field, name);
            }
            QTest::mouseClick(d->queryButton(), Qt::LeftButton);
        });
        QTest::mouseClick(page->advancedButton(), Qt::LeftButton);
        QCOMPARE(dialog.seen, 1);
    };
    STEP(ask(QStringLiteral("翠苑")));
    QTRY_COMPARE(listed(grid("house")), houses({2}));
    QCOMPARE(m_window->statusText(2), QStringLiteral("合同总数：1"));

    // Released: the ordinary list, and the count of the advanced result goes.
    QTest::mouseClick(page->advancedButton(), Qt::LeftButton);
    QTRY_COMPARE(listed(grid("house")), all);
    // Releasing the button empties status panel 2.
    QCOMPARE(m_window->statusText(2), QString());

    // A query with nothing filled in lists the whole scope, whatever the
    // last query held.
    STEP(ask(QString()));
    QVERIFY(page->isAdvancedShown());
    QTRY_COMPARE(listed(grid("house")), all);
    // With nothing filled in, all five listed houses are counted.
    QCOMPARE(m_window->statusText(2), QStringLiteral("合同总数：5"));
}

void TestMainWindow::matchingThreeClientsToAHouse()
{
    // LiSi, of scope 0, sees every record; he is granted add and edit here.
    STEP(grant(LiSi, {QStringLiteral("新增"), QStringLiteral("修改")}));
    STEP(logIn(LiSi));
    // House 2 is LiSi's own and has no matches yet.
    STEP(clickRow("house", houses({2}).first()));
    auto *entries = find<QListWidget>(QStringLiteral("houseDetailList"));
    const QList<QListWidgetItem *> items = entries->findItems(QStringLiteral("匹配客户"), Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, entries->visualItemRect(items.first()).center());
    DataGrid *matches = m_window->housePage()->currentDetailGrid();
    QVERIFY(matches);

    // Picks three clients by double-click; each leaves the pick list.
    const auto pickThree = [&](RecordPickerDialog *picker) {
        DataGrid *list = picker->grid();
        // The picker offers the three listed clients, client 4 being recycled.
        QTRY_COMPARE(list->model()->rowCount(), 3);
        // Row 0 is double-clicked each time, and the picked client leaves the list, from three
        // rows down to none.
        for (int left = 3; left > 0; --left) {
            int shown = 0;
            while (list->view()->isColumnHidden(shown))
                ++shown;
            const QPoint at = list->view()->visualRect(list->model()->index(0, shown)).center();
            QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->view()->viewport(), Qt::LeftButton, {}, at);
            QTRY_COMPARE(list->model()->rowCount(), left - 1);
        }
        picker->accept();
    };
    // First Cancel: nothing is written.
    WhenModal<MatchDialog> cancelled([&](MatchDialog *dialog) {
        WhenModal<RecordPickerDialog> picks(pickThree);
        QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
        QCOMPARE(picks.seen, 1);
        // The three picks show in the match window's table before anything is saved.
        QCOMPARE(dialog->table()->rowCount(), 3);
        // Rejected, so T_FYcltLink must still be empty.
        dialog->reject();
    });
    m_window->action(Command::NewDetail)->trigger();
    QCOMPARE(cancelled.seen, 1);
    QCOMPARE(m_db->dm().queryInt("select count(*) from T_FYcltLink"), 0);

    // Then OK, with a note on the last one.
    WhenModal<MatchDialog> saved([&](MatchDialog *dialog) {
        WhenModal<RecordPickerDialog> picks(pickThree);
        QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
        QCOMPARE(picks.seen, 1);
        // Only one of the three saved rows is expected to carry the note in F_memo1.
        dialog->noteEdit()->setPlainText(QStringLiteral("已带看"));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    m_window->action(Command::NewDetail)->trigger();
    QCOMPARE(saved.seen, 1);
    // All three rows link house 2, whose F_mainID is 2.
    QCOMPARE(m_db->dm().queryInt("select count(*) from T_FYcltLink where F_fyID = 2"), 3);
    QCOMPARE(m_db->dm().queryInt("select count(*) from T_FYcltLink where F_memo1 = '已带看'"), 1);
    QTRY_COMPARE(matches->model()->rowCount(), 3);
    // The list of matches ends on its last row, as after any detail save.
    QCOMPARE(matches->currentRow(), 2);

    // A match row leads to its client on the client page.
    const qint64 clientLink = m_db->dm().queryInt("select F_cltID from T_FYcltLink order by F_cltCode limit 1");
    // Row 0 is made current, and its client is read from T_FYcltLink by the match row's F_ID.
    matches->setCurrentKey(matches->model()->keyAt(0));
    const qint64 chosen = m_db->dm().queryInt(SqlFragment(QStringLiteral("select F_cltID from T_FYcltLink where F_ID = ?"),
                                                          {matches->currentKey()}));
    QVERIFY(clientLink > 0 && chosen > 0);
    int shown = 0;
    while (matches->view()->isColumnHidden(shown))
        ++shown;
    // The click goes to the first shown column of the current row.
    const QPoint at = matches->view()->visualRect(matches->view()->currentIndex().siblingAtColumn(shown)).center();
    QTest::mouseClick(matches->view()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(matches->view()->viewport(), Qt::LeftButton, {}, at);
    QTRY_COMPARE(m_window->pages()->currentIndex(), int(MainWindow::ClientPage));
    // The client page then holds that client as its current record.
    QCOMPARE(m_window->clientPage()->currentRecord().value(QStringLiteral("f_mainid")).toLongLong(), chosen);
}

void TestMainWindow::matchWindowKeepsItsLayout_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("hidden"); // the column the agent hides and saves

    // Each page has its own stored layout name in cfg_grid and hides a different code column.
    QTest::newRow("from a house") << "house" << "fycltlinkedit1" << "客户编号";
    QTest::newRow("from a client") << "client" << "fycltlinkedit2" << "房源编号";
}

void TestMainWindow::matchWindowKeepsItsLayout()
{
    QFETCH(QString, page);
    QFETCH(QString, layout);
    QFETCH(QString, hidden);
    const bool house = page == QLatin1String("house");
    Database &db = m_db->dm();
    // A title of the agent's own, to tell the saved layout from the design.
    QVERIFY(db.execute(SqlFragment(QStringLiteral("update cfg_grid set F_caption = '备注（自定）' where F_name = ? and F_fieldname = 'F_memo1'"), {layout})));

    STEP(logInOnPage(Admin, page));
    STEP(clickRow(page, house ? houses({1}).first() : clients({1}).first()));
    STEP(chooseDetailEntry(page, house ? QStringLiteral("匹配客户") : QStringLiteral("匹配房源")));

    // Collects the titles of the visible columns in the order they are shown, which can differ
    // from the logical order.
    const auto shownTitles = [](QTableWidget *table) {
        QStringList titles;
        const QHeaderView *header = table->horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical))
                titles << table->horizontalHeaderItem(logical)->text();
        }
        return titles;
    };
    QStringList stored;
    QSqlQuery q(db.database());
    // The stored layout: captions of the visible cfg_grid rows in F_Order, the order the window is
    // expected to show.
    QVERIFY(q.exec(QStringLiteral("select F_caption from cfg_grid where F_name = '%1' and F_visible = true order by F_Order").arg(layout)));
    while (q.next())
        stored << q.value(0).toString();
    // The column to hide must be among them, or the test would hide nothing.
    QVERIFY(stored.contains(hidden));

    // The window opens with the stored columns; the agent hides one and saves.
    WhenModal<MatchDialog> first([&](MatchDialog *dialog) {
        QTableWidget *table = dialog->table();
        QCOMPARE(shownTitles(table), stored);
        QStringList menu;
        for (QAction *action : table->actions())
            menu << action->text();
        // The table's menu holds the new command, the column chooser and the save command, in that
        // order.
        QCOMPARE(menu, (QStringList{"新增", "显示字段选择", "保存当前网格"}));
        WhenModal<ColumnChooserDialog> choose([&](ColumnChooserDialog *chooser) {
            const QList<QListWidgetItem *> items = chooser->list()->findItems(hidden, Qt::MatchExactly);
            QCOMPARE(items.size(), 1);
            items.first()->setCheckState(Qt::Unchecked);
            QTest::mouseClick(chooser->findChild<QPushButton *>("okButton"), Qt::LeftButton);
        });
        // Action 1 opens the column chooser, where the column is unchecked.
        table->actions().at(1)->trigger();
        QCOMPARE(choose.seen, 1);
        QVERIFY(!shownTitles(table).contains(hidden));
        m_messages->answerNext(AnswerYes);
        // Action 2 saves the layout after a Yes to its question.
        table->actions().at(2)->trigger();
        QCOMPARE(m_messages->lastText(), QStringLiteral("真的要保存当前网格设置吗？"));
        dialog->reject();
    });
    m_window->action(Command::NewDetail)->trigger();
    QCOMPARE(first.seen, 1);
    // The hidden column's cfg_grid row reads back with F_visible 0.
    QCOMPARE(QuellonTest::rowText(db, SqlFragment(QStringLiteral("select F_visible from cfg_grid where F_name = ? and F_caption = ?"),
                                                  {layout, hidden})),
             QStringLiteral("0"));

    // Opened again, it shows the layout as saved.
    stored.removeAll(hidden);
    WhenModal<MatchDialog> again([&](MatchDialog *dialog) {
        QCOMPARE(shownTitles(dialog->table()), stored);
        dialog->reject();
    });
    m_window->action(Command::NewDetail)->trigger();
    QCOMPARE(again.seen, 1);
}

void TestMainWindow::recycleBinRestoresAndDeletesForGood()
{
    Database &db = m_db->dm();
    // A follow-up each for houses 1 and 5, to show which ones a delete for good removes.
    QVERIFY(db.execute(QStringLiteral("insert into T_gjREC (F_mainID, F_GJdate) values (1, '2026-01-01'), (5, '2026-01-02')")));
    STEP(logIn(Admin));
    STEP(clickRow("house", houses({1}).first()));
    m_messages->answerNext(AnswerYes);
    // Delete only moves house 1 to the recycle bin, setting its flag to 2.
    m_window->action(Command::DeleteRecord)->trigger();
    QCOMPARE(db.queryInt("select F_flag from House where F_mainID = 1"), 2);
    STEP(showPage(MainWindow::RecycleBinPage));
    DataGrid *bin = m_window->recycleBinPage()->currentGrid();
    QVERIFY(bin);
    // House 4 was there before; house 1 has just come.
    QTRY_COMPARE(bin->model()->rowCount(), 2);
    // On the recycle bin page both of its commands are enabled.
    QVERIFY(m_window->action(Command::DeleteForGood)->isEnabled() && m_window->action(Command::RestoreRecord)->isEnabled());

    // Restore house 1 from the pop-up command.
    QVERIFY(bin->setCurrentKey(db.queryInt("select F_ID from House where F_mainID = 1")));
    // setCurrentKey, checked by QVERIFY just above, takes an F_ID and reports whether the row was
    // found; Yes answers the restore question.
    m_messages->answerNext(AnswerYes);
    m_window->action(Command::RestoreRecord)->trigger();
    // The restore question quotes the house name.
    QCOMPARE(m_messages->lastText(), QStringLiteral("真的要恢复物业名称为 “阳光花园”的房源记录吗？"));
    QCOMPARE(db.queryInt("select F_flag from House where F_mainID = 1"), 0);
    QTRY_COMPARE(bin->model()->rowCount(), 1);
    QVERIFY(rowOfCode(grid("house"), houses({1}).first()) >= 0);

    // Delete house 4 for good: its follow-ups go, house 5's stay.
    QVERIFY(bin->setCurrentKey(db.queryInt("select F_ID from House where F_mainID = 4")));
    // House 4 gets a follow-up of its own just before it is deleted for good.
    QVERIFY(db.execute(QStringLiteral("insert into T_gjREC (F_mainID, F_GJdate) values (4, '2026-01-03')")));
    m_messages->answerNext(AnswerYes);
    m_window->action(Command::DeleteForGood)->trigger();
    QTRY_COMPARE(bin->model()->rowCount(), 0);
    QCOMPARE(db.queryInt("select count(*) from House where F_mainID = 4"), 0);
    QCOMPARE(db.queryInt("select count(*) from T_gjREC where F_mainID = 4"), 0);
    // Only the follow-ups of houses 1 and 5 remain.
    QCOMPARE(db.queryInt("select count(*) from T_gjREC"), 2);

    // Off the recycle bin its commands do nothing.
    STEP(showPage(MainWindow::HousePage));
    QVERIFY(!m_window->action(Command::DeleteForGood)->isEnabled() && !m_window->action(Command::RestoreRecord)->isEnabled());
}

// Writes the pages did not make themselves (another window, later an
// import or a clearing) reach them through the data layer's announcements.
// After a restore the lists show the restored rows, after a clean-up none
// of the deleted ones.
void TestMainWindow::restoreAndCleanupListTheNewData()
{
    STEP(logIn(Admin));
    Database &db = m_db->dm();
    // This local houses names the house page and hides the houses() helper for the rest of the
    // function.
    RecordListPage *houses = m_window->housePage();
    // The list reads its keys on a worker: on a busy machine they arrive later.
    QTRY_VERIFY(houses->rowCount() > 0);
    const int rows = houses->rowCount();
    // The backup is written before house 70 is added, so restoring it takes house 70 away again.
    const DatabaseBackup::Outcome written = DatabaseBackup(db).backupNow(m_db->folder(), Clock::today(), false);
    QVERIFY2(written.ok(), qPrintable(written.message));
    QVERIFY(db.execute(SqlFragment(QStringLiteral("insert into House(F_mainID,F_code,F_name,F_flag) values(?,?,?,0)"),
                                   {70, QStringLiteral("00000070"), QStringLiteral("备份后")})));
    // refresh runs the lists again, which shows house 70.
    m_window->refresh();
    QTRY_COMPARE(houses->rowCount(), rows + 1);

    // The restore's file chooser picks the backup just written.
    const FileChooser::Chooser previous = FileChooser::setChooser(
        [&](QWidget *, bool, const QString &, const QStringList &filters) { return FileChooser::Choice{written.file, filters.value(0)}; });
    // The restore asks for a code; the handler types it and presses Return.
    WhenModal<QInputDialog> code([](QInputDialog *input) {
        QTest::keyClicks(input->findChild<QLineEdit *>(), QStringLiteral("628493"));
        QTest::keyClick(input->findChild<QLineEdit *>(), Qt::Key_Return);
    });
    // Clicks restore, then closes the backup window once the restore has run.
    WhenModal<BackupDialog> restore([](BackupDialog *dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("restoreButton")), Qt::LeftButton);
        dialog->reject();
    });
    // The first answer confirms the restore; the second declines starting again.
    m_messages->answerNext(AnswerYes);
    m_messages->answerNext(AnswerNo); // going on without starting again
    m_window->action(Command::BackupRestore)->trigger();
    FileChooser::setChooser(previous);
    QCOMPARE(restore.seen, 1);
    QCOMPARE(code.seen, 1);
    QCOMPARE(m_messages->lastText(), QStringLiteral("数据恢复成功,重新启动当前程序吗？"));
    // The list is back to its size at the backup, with house 70 gone and a record current.
    QTRY_COMPARE(houses->rowCount(), rows);
    QTRY_VERIFY(houses->currentKey() > 0);

    WhenModal<DataCleanupDialog> clear([](DataCleanupDialog *dialog) {
        // Only the houses box is ticked before OK.
        QTest::mouseClick(dialog->box(DataCleanup::Houses), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
        dialog->reject();
    });
    // Yes to the clean-up, then No to a backup first.
    m_messages->answerNext(AnswerYes);
    m_messages->answerNext(AnswerNo); // no backup first
    m_window->action(Command::DataCleanup)->trigger();
    QCOMPARE(clear.seen, 1);
    QCOMPARE(m_messages->lastText(), QStringLiteral("数据清理成功！"));
    // Every house is gone from the list.
    QTRY_COMPARE(houses->rowCount(), 0);
}

// A region added or renamed by any window reaches the house page's tree
// through the database's announcement.
void TestMainWindow::treeEditsReachThePageTree()
{
    STEP(logIn(Admin));
    auto *tree = find<QTreeWidget>(QStringLiteral("houseTree"));
    QVERIFY(tree);
    QVERIFY(!treeItem(tree, QStringLiteral("新区")));
    // A service on the area tree, apart from the window; its writes reach the page only through
    // the database's announcements.
    TreeCodeService regions(m_db->dm(), TreeCodeService::areaFlag());
    // A default TreeNode with Relation::Child adds 新区 as a child of that node.
    const std::optional<TreeNode> added = regions.add(TreeNode{}, TreeCodeService::Relation::Child, QStringLiteral("新区"));
    QVERIFY(added);
    QTRY_VERIFY(treeItem(tree, QStringLiteral("新区")));
    // The new node is made current before it is renamed, and the rename must still reach it.
    tree->setCurrentItem(treeItem(tree, QStringLiteral("新区")));
    QVERIFY(regions.rename(*added, QStringLiteral("新城区")));
    QTRY_VERIFY(treeItem(tree, QStringLiteral("新城区")));
    QVERIFY(!treeItem(tree, QStringLiteral("新区")));
}

// The data menu's import, from a file to the house list, which shows the new
// rows without being told.
void TestMainWindow::importedHousesShowInTheList()
{
    STEP(logIn(Admin));
    RecordListPage *houses = m_window->housePage();
    QTRY_VERIFY(houses->rowCount() > 0);
    const int before = houses->rowCount();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("import.csv"));
    // A CSV file with a header row and two houses.
    QVERIFY(QuellonTest::writeFile(path, QStringLiteral("编号,居住圈,房源地址\nI-1,导入一,导入路1号\nI-2,导入二,导入路2号\n").toUtf8()));
    WhenModal<ImportWizard> drive([&](ImportWizard *wizard) {
        wizard->findChild<QLineEdit *>(QStringLiteral("sourceEdit"))->setText(path);
        auto *next = wizard->findChild<QPushButton *>(QStringLiteral("nextButton"));
        // Four clicks on Next take the wizard through its pages to the import.
        for (int i = 0; i < 4; ++i)
            QTest::mouseClick(next, Qt::LeftButton);
    });
    m_window->action(Command::ImportHouses)->trigger();
    QCOMPARE(drive.seen, 1);
    QCOMPARE(m_messages->lastText(), QStringLiteral("导入完成：已导入 2 条记录。请检查资料表核对！"));
    QTRY_COMPARE(houses->rowCount(), before + 2);
}

void TestMainWindow::pagesFollowWritesElsewhere()
{
    // A fixed day for the reminder part at the end.
    Clock::setFixed(QDateTime(QDate(2026, 5, 2), QTime(8, 30)));
    STEP(logIn(Admin));
    const QString second = houses({2}).first();
    STEP(clickRow(QStringLiteral("house"), second));
    RecordListPage *page = m_window->housePage();
    const qint64 current = page->currentKey();
    const int rows = page->rowCount();
    Database &db = m_db->dm();

    // The current house renamed elsewhere: same row, its fields read again.
    QVERIFY(db.execute(SqlFragment(QStringLiteral("update House set F_name = ? where F_ID = ?"), {QStringLiteral("翠苑新村"), current})));
    // Saved with the current key: the row stays current and its fields are read again at once, as
    // the plain QCOMPAREs right after require.
    db.announce({Table::House, DataChange::Saved, {current}});
    QCOMPARE(page->currentKey(), current);
    QCOMPARE(page->currentRecord().value(QStringLiteral("f_name")).toString(), QStringLiteral("翠苑新村"));

    // A house added elsewhere joins the list; the user's row stays current.
    QVERIFY(db.execute(SqlFragment(QStringLiteral("insert into House(F_mainID,F_code,F_name,F_flag) values(?,?,?,0)"),
                                   {70, QStringLiteral("00000000"), QStringLiteral("新盘")})));
    // Saved with no keys: the list runs again and gains house 70, while the user's row stays
    // current.
    db.announce({Table::House, DataChange::Saved, {}});
    QTRY_COMPARE(page->rowCount(), rows + 1);
    QCOMPARE(page->currentKey(), current);

    // The current house gone elsewhere: the row that moved up is current.
    QVERIFY(db.execute(SqlFragment(QStringLiteral("update House set F_flag = 2 where F_ID = ?"), {current})));
    // Recycled with the current key: the row leaves the list, and the row that took its place
    // becomes current, with a record matching its key.
    db.announce({Table::House, DataChange::Recycled, {current}});
    QTRY_COMPARE(page->rowCount(), rows);
    QVERIFY(page->currentKey() != current && page->currentKey() > 0);
    QCOMPARE(page->currentRecord().value(QStringLiteral("f_id")).toLongLong(), page->currentKey());

    // A reminder due today written while the reminders page is hidden is
    // listed when it is shown.
    DataGrid *due = m_window->remindersPage()->grid(ReminderQueries::HouseFollowUps);
    QCOMPARE(due->model()->rowCount(), 0);
    // A follow-up of house 1 whose F_SJdate is the fixed day.
    QVERIFY(db.execute(QStringLiteral("insert into T_gjREC (F_mainID, F_GJdate, F_SJdate, F_awokeDate) "
                                      "values (1, '2026-05-01', '2026-05-02', '2026-05-03')")));
    db.announce({Table::HouseFollowUp, DataChange::Saved, {}});
    STEP(showPage(MainWindow::RemindersPage));
    QTRY_COMPARE(due->model()->rowCount(), 1);
}

void TestMainWindow::opensOnDueRemindersWhenSet_data()
{
    QTest::addColumn<bool>("setting");
    QTest::addColumn<QString>("reminder"); // inserted before the login
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("tab");
    const QString deal = QStringLiteral("insert into T_cjREC (F_mainID, F_CJdate, F_SJdate, F_awokeDate) "
                                        "values (2, '2026-05-01', '2026-05-01', '2026-05-03')");
    const QString clientFollowUp = QStringLiteral("insert into T_KHgjREC (F_mainID, F_GJdate, F_SJdate, F_awokeDate) "
                                                  "values (2, '2026-05-01', '2026-05-02', '2026-05-02')");
    // A deal is expected on tab 0 and a client follow-up on tab 1; -1 skips the tab check.
    QTest::newRow("a deal due") << true << deal << int(MainWindow::RemindersPage) << 0;
    QTest::newRow("a client follow-up due") << true << clientFollowUp << int(MainWindow::RemindersPage) << 1;
    QTest::newRow("not set") << false << deal << int(MainWindow::HousePage) << -1;
    QTest::newRow("nothing due") << true << QString() << int(MainWindow::HousePage) << -1;
}

void TestMainWindow::opensOnDueRemindersWhenSet()
{
    QFETCH(bool, setting);
    QFETCH(QString, reminder);
    QFETCH(int, page);
    QFETCH(int, tab);
    Clock::setFixed(QDateTime(QDate(2026, 5, 2), QTime(8, 30)));
    // Set before logIn, so the window sees the setting when it opens.
    m_config->setRemindersAtStart(setting);
    if (!reminder.isEmpty())
        QVERIFY(m_db->dm().execute(reminder));
    STEP(logIn(Admin));
    QCOMPARE(m_window->pages()->currentIndex(), page);
    if (tab >= 0)
        QCOMPARE(m_window->remindersPage()->tabs()->currentIndex(), tab);
}

void TestMainWindow::editWindowsSaveAndListTheRow_data()
{
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("number");     // the current record before; 0: none clicked
    QTest::addColumn<QString>("how");    // "Ctrl+A", "toolbar", "double-click", "copy"
    QTest::addColumn<QString>("code");   // typed into the code field; empty: as offered
    QTest::addColumn<QString>("name");   // typed into the name field
    QTest::addColumn<QString>("current"); // the code current in the list afterwards
    QTest::addColumn<QString>("status");  // the third status panel afterwards
    QTest::addColumn<QString>("refusal"); // a message instead of the window

    // 张三 sees his own records only: houses 1 and 6, client 1.
    QTest::newRow("new house by key") << ZhangSan << "house" << 1 << "Ctrl+A" << "" << "新房" << "00000007"
                                      << "房源总数：3" << "";
    // Admin's new house makes six listed. The code offered, kept as it is, is expected to be
    // 00000007, one past the highest code.
    QTest::newRow("new house from the tool bar") << Admin << "house" << 0 << "toolbar" << "" << "新房" << "00000007"
                                                 << "房源总数：6" << "";
    // Editing keeps the code, and ZhangSan still has two houses.
    QTest::newRow("edit by double-click") << ZhangSan << "house" << 6 << "double-click" << "" << "改名" << "00000006"
                                          << "房源总数：2" << "";
    QTest::newRow("copy of his own") << ZhangSan << "house" << 6 << "copy" << "" << "复制的房" << "00000007"
                                     << "房源总数：3" << "";
    // LiSi sees house 1 but may not copy it: the refusal comes instead of the window.
    QTest::newRow("copy of another's") << LiSi << "house" << 1 << "copy" << "" << "" << "00000001" << ""
                                       << "此房产记录不是当前业务员的，您不能复制!";
    // A typed client code replaces the one offered; ZhangSan then has two clients.
    QTest::newRow("new client") << ZhangSan << "client" << 1 << "Ctrl+A" << "K0000009" << "新客户" << "K0000009"
                                << "客户总数：2" << "";
    QTest::newRow("edit client") << ZhangSan << "client" << 1 << "double-click" << "" << "赵一一" << "K0000001"
                                 << "客户总数：1" << "";
}

void TestMainWindow::editWindowsSaveAndListTheRow()
{
    QFETCH(QString, operatorName);
    QFETCH(QString, page);
    QFETCH(int, number);
    QFETCH(QString, how);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, current);
    QFETCH(QString, status);
    QFETCH(QString, refusal);

    const bool house = page == QLatin1String("house");
    // Add, edit and copy are granted on top of the delete grant from init.
    STEP(grant(operatorName, {QStringLiteral("新增"), QStringLiteral("修改"), QStringLiteral("复制")}));
    STEP(logIn(operatorName));
    if (!house)
        STEP(showPage(MainWindow::ClientPage));
    // Number 0 clicks no row, so the new command must work without a current record.
    if (number > 0)
        STEP(clickRow(page, house ? houses({number}).first() : clients({number}).first()));

    const QString nameColumn = house ? QStringLiteral("F_name") : QStringLiteral("F_cltName");
    QString offeredCode;
    WhenModal<RecordEditDialog> fill([&](RecordEditDialog *dialog) {
        auto *nameEdit = qobject_cast<QLineEdit *>(dialog->fieldWidget(nameColumn));
        auto *codeEdit = qobject_cast<QLineEdit *>(dialog->fieldWidget(QStringLiteral("F_code")));
        QVERIFY(nameEdit && codeEdit);
        offeredCode = codeEdit->text();
        // As for a person: the window just opened is the active one.
        dialog->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
        if (!code.isEmpty()) {
            codeEdit->setFocus();
            codeEdit->selectAll();
            // selectAll first, so the typed code replaces the one offered.
            typeText(codeEdit, code);
        }
        nameEdit->setFocus();
        nameEdit->selectAll();
        typeText(nameEdit, name);
        // Continuous add is turned off where it shows, so the window closes after saving.
        if (dialog->continuousAddBox()->isVisible())
            dialog->continuousAddBox()->setChecked(false);
        // Ctrl+S saves in the window; in the main window behind it, the same
        // keys would delete the current record.
        if (how == QLatin1String("Ctrl+A")) {
            QTest::keyClick(nameEdit, Qt::Key_S, Qt::ControlModifier);
        }
        else
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        // If the window stays open, the last message explains why in the failure output.
        QVERIFY2(!dialog->isVisible(), qPrintable(m_messages->lastText()));
    });
    if (how == QLatin1String("Ctrl+A")) {
        // Ctrl+A goes to the main window, whose shortcut opens the new-record window.
        QTest::keySequence(m_window.get(), QKeySequence(Qt::CTRL | Qt::Key_A));
    } else if (how == QLatin1String("toolbar")) {
        auto *toolBar = find<QToolBar>(QStringLiteral("mainToolBar"));
        QTest::mouseClick(toolBar->widgetForAction(m_window->action(Command::NewRecord)), Qt::LeftButton);
    } else if (how == QLatin1String("copy")) {
        m_window->action(Command::CopyRecord)->trigger();
    } else {
        // The double-click lands on the view's current index, the row clicked above.
        DataGrid *list = grid(page);
        const QModelIndex index = list->view()->currentIndex();
        QTest::mouseDClick(list->view()->viewport(), Qt::LeftButton, {}, list->view()->visualRect(index).center());
    }
    // With a refusal no window opens, so the handler never runs.
    QTRY_COMPARE(fill.seen, refusal.isEmpty() ? 1 : 0);
    if (!refusal.isEmpty()) {
        QCOMPARE(m_messages->lastText(), refusal);
        return;
    }
    QCOMPARE(m_messages->count(), 0);
    // The list shows the saved record as its current row, its details read again.
    DataGrid *list = grid(page);
    const int codeColumn = list->model()->columnOfField(QStringLiteral("F_code"));
    // The saved record becomes the current row, its code read from the model.
    QTRY_COMPARE(list->model()->value(list->currentRow(), codeColumn).toString(), current);
    QCOMPARE(m_window->statusText(2), status);
    RecordListPage *listPage = house ? m_window->housePage() : m_window->clientPage();
    // Record keys are lower-case field names, hence toLower.
    QCOMPARE(listPage->currentRecord().value(nameColumn.toLower()).toString(), name);
}

void TestMainWindow::deleteMovesToTheRecycleBin_data()
{
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("how"); // a key typed in the list, or "toolbar"
    QTest::addColumn<int>("answer");  // to the question; AnswerNone when none may come
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("moved");

    const QString houseQuestion = QStringLiteral("真的要删除物业名称为 “阳光花园”的房源记录吗？");
    const QString houseRefusal = QStringLiteral("此房产记录不是当前业务员的，您不能删除!");
    // ZhangSan owns house 1 and client 1 and is asked. LiSi sees them but gets the refusal, an
    // information message that takes no answer.
    QTest::newRow("owner says yes") << ZhangSan << "house" << 1 << "Delete" << int(AnswerYes) << houseQuestion << true;
    QTest::newRow("owner says no") << ZhangSan << "house" << 1 << "Delete" << int(AnswerNo) << houseQuestion << false;
    QTest::newRow("owner from the tool bar") << ZhangSan << "house" << 1 << "toolbar" << int(AnswerYes) << houseQuestion
                                             << true;
    QTest::newRow("owner with Ctrl+S") << ZhangSan << "house" << 1 << "Ctrl+S" << int(AnswerYes) << houseQuestion << true;
    QTest::newRow("not the owner") << LiSi << "house" << 1 << "Delete" << int(AnswerNone) << houseRefusal << false;
    QTest::newRow("not the owner from the tool bar") << LiSi << "house" << 1 << "toolbar" << int(AnswerNone) << houseRefusal
                                                     << false;
    QTest::newRow("admin deletes another's") << Admin << "house" << 2 << "Delete" << int(AnswerYes)
                                             << QStringLiteral("真的要删除物业名称为 “翠苑小区”的房源记录吗？") << true;
    // ZhouQi lacks the delete grant: no message at all, and the house stays.
    QTest::newRow("without the delete key granted") << ZhouQi << "house" << 1 << "Delete" << int(AnswerNone) << "" << false;
    QTest::newRow("client owner says yes") << ZhangSan << "client" << 1 << "Delete" << int(AnswerYes)
                                           << QStringLiteral("真的要删除客户名称为 “赵一”的客户记录吗？") << true;
    QTest::newRow("client owner says no") << ZhangSan << "client" << 1 << "Delete" << int(AnswerNo)
                                          << QStringLiteral("真的要删除客户名称为 “赵一”的客户记录吗？") << false;
    QTest::newRow("client not the owner") << LiSi << "client" << 1 << "Delete" << int(AnswerNone)
                                          << QStringLiteral("此客户记录不是当前业务员的，您不能删除!") << false;
}

void TestMainWindow::deleteMovesToTheRecycleBin()
{
    QFETCH(QString, operatorName);
    QFETCH(QString, page);
    QFETCH(int, number);
    QFETCH(QString, how);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(bool, moved);

    const bool house = page == QLatin1String("house");
    const QString table = house ? QStringLiteral("House") : QStringLiteral("Client");
    const QString code = house ? houses({number}).first() : clients({number}).first();
    // Reads the record's F_flag by code: 0 while listed, 2 in the recycle bin.
    const auto flag = [&] {
        return m_db->dm().queryInt(SqlFragment(QStringLiteral("select F_flag from %1 where F_code = ?").arg(table), {code}));
    };

    STEP(logIn(operatorName));
    if (!house)
        STEP(showPage(MainWindow::ClientPage));
    DataGrid *list = grid(page);
    auto *count = find<QLabel>(page + QStringLiteral("CountLabel"));
    QVERIFY(list && count);
    STEP(clickRow(page, code));
    const int rows = list->model()->rowCount();
    QCOMPARE(count->text(), countText(page, rows));
    // clickRow leaves focus on the list, where the keys are sent.
    QVERIFY(list->view()->hasFocus());

    if (answer != AnswerNone)
        m_messages->answerNext(answer);
    // how is either "toolbar" or a key text such as Delete or Ctrl+S, which QKeySequence parses.
    if (how == QLatin1String("toolbar"))
        QTest::mouseClick(find<QToolBar>(QStringLiteral("mainToolBar"))->widgetForAction(m_window->action(Command::DeleteRecord)), Qt::LeftButton);
    else
        QTest::keySequence(list->view(), QKeySequence(how));

    QCOMPARE(m_messages->count(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(m_messages->lastText(), message);
        QCOMPARE(m_messages->lastKind(), int(answer == AnswerNone ? MessageKind::Information : MessageKind::Question));
    }
    // No queued answer may be left over, so a question came exactly when an answer was queued.
    QCOMPARE(m_messages->unusedAnswers(), 0);
    QCOMPARE(flag(), moved ? 2 : 0);
    QTRY_COMPARE(listed(list).contains(code), !moved);
    // A moved row leaves the model with no reload, and the count label follows the new row count.
    QCOMPARE(list->model()->rowCount(), moved ? rows - 1 : rows);
    QCOMPARE(count->text(), countText(page, list->model()->rowCount()));
}

void TestMainWindow::deleteKeepsThePlaceInTheList_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("current"); // afterwards

    // Of admin's 1, 2, 3, 5 and 6: deleting 2 leaves 3 current, deleting 1 leaves 2, and deleting
    // the last, 6, leaves 5.
    QTest::newRow("a house in the middle: the next one") << "house" << houses({2}).first() << houses({3}).first();
    QTest::newRow("the first house") << "house" << houses({1}).first() << houses({2}).first();
    QTest::newRow("the last house: the one before") << "house" << houses({6}).first() << houses({5}).first();
    // Among clients 1 to 3, deleting 2 leaves 3 current.
    QTest::newRow("a client in the middle") << "client" << clients({2}).first() << clients({3}).first();
}

// After a delete the agent goes on where he was, not at the top of a long
// list; the list is not read again for it.
void TestMainWindow::deleteKeepsThePlaceInTheList()
{
    QFETCH(QString, page);
    QFETCH(QString, deleted);
    QFETCH(QString, current);

    STEP(logInOnPage(Admin, page));
    DataGrid *list = grid(page);
    STEP(clickRow(page, deleted));
    // Counts reloads: the row must be taken out of the model without the list being read again.
    QSignalSpy reloads(list->model(), &GridModel::reloaded);
    m_messages->answerNext(AnswerYes);
    QTest::keyClick(list->view(), Qt::Key_Delete);
    QTRY_COMPARE(rowOfCode(list, deleted), -1);
    QCOMPARE(list->currentRow(), rowOfCode(list, current));
    // The new current row is also selected in the view.
    QVERIFY(list->view()->selectionModel()->isRowSelected(list->currentRow(), {}));
    QCOMPARE(reloads.count(), 0);
    // The details follow the new current record.
    RecordListPage *listPage = page == QLatin1String("house") ? m_window->housePage() : m_window->clientPage();
    QCOMPARE(listPage->currentRecord().value(QStringLiteral("f_code")).toString(), current);
    // The detail code editor shows the new current record.
    QCOMPARE(find<QLineEdit>(page + QStringLiteral("Detail_F_code"))->text(), current);
    // The recycle bin has it.
    STEP(showPage(MainWindow::RecycleBinPage));
    // grids() holds the house grid first and the client grid second.
    DataGrid *bin = m_window->recycleBinPage()->grids().at(page == QLatin1String("house") ? 0 : 1);
    QTRY_VERIFY(rowOfCode(bin, deleted) >= 0);
}

void TestMainWindow::deleteKeyInTheSearchBoxEditsText_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("typed");     // the current record's code typed first
    QTest::addColumn<int>("cursorKey");  // where the cursor goes before Delete
    QTest::addColumn<int>("deleted");    // characters Delete takes away

    // Home then Delete takes one character per press: 00000001 becomes 0000001 and then 000001.
    QTest::newRow("house, start of the text") << "house" << true << int(Qt::Key_Home) << 1;
    // At the end of the text, or in an empty box, Delete takes nothing.
    QTest::newRow("house, end of the text") << "house" << true << int(Qt::Key_End) << 0;
    QTest::newRow("house, empty box") << "house" << false << int(Qt::Key_End) << 0;
    QTest::newRow("client, start of the text") << "client" << true << int(Qt::Key_Home) << 1;
    QTest::newRow("client, empty box") << "client" << false << int(Qt::Key_End) << 0;
}

// With a current record the owner may delete, Delete in the search box still
// only edits the text, even where there is nothing left to delete: no
// question comes (one would fail the test).
void TestMainWindow::deleteKeyInTheSearchBoxEditsText()
{
    QFETCH(QString, page);
    QFETCH(bool, typed);
    QFETCH(int, cursorKey);
    QFETCH(int, deleted);

    STEP(logIn(ZhangSan));
    if (page == QLatin1String("client"))
        STEP(showPage(MainWindow::ClientPage));
    const QString code = page == QLatin1String("house") ? houses({1}).first() : clients({1}).first();
    STEP(clickRow(page, code));
    auto *edit = find<QLineEdit>(page + QStringLiteral("SearchEdit"));
    QVERIFY(edit);
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    const QString text = typed ? code : QString();
    if (typed) {
        // Typing the current record's code narrows the list to that record alone.
        typeText(edit, code);
        QTRY_COMPARE(listed(grid(page)), QStringList{code});
    }
    QTest::keyClick(edit, Qt::Key(cursorKey));
    QTest::keyClick(edit, Qt::Key_Delete);
    // text.mid(deleted) drops the first character when deleted is 1 and nothing when it is 0; the
    // second press drops one more.
    QCOMPARE(edit->text(), text.mid(deleted));
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(edit->text(), text.mid(2 * deleted));
    QCOMPARE(m_messages->count(), 0);
    // The record's flag is still 0, so nothing went to the recycle bin.
    QCOMPARE(m_db->dm().queryInt(
                 SqlFragment(QStringLiteral("select F_flag from %1 where F_code = ?").arg(page == QLatin1String("house") ? "House" : "Client"),
                             {code})),
             0);
    QTRY_VERIFY(listed(grid(page)).contains(code));
}

// Delete in the search-field or value drop-down belongs to the drop-down:
// no question comes (one would fail the test) and the house stays.
void TestMainWindow::deleteKeyInTheSearchDropDownsAsksNothing()
{
    STEP(logIn(ZhangSan));
    const QString code = houses({1}).first();
    STEP(clickRow(QStringLiteral("house"), code));
    auto *fields = find<QComboBox>(QStringLiteral("houseFieldCombo"));
    QVERIFY(fields);
    // 房屋类型 has a value list, so the value drop-down is shown and can take focus.
    fields->setCurrentIndex(fields->findText(QStringLiteral("房屋类型")));
    auto *values = find<QComboBox>(QStringLiteral("houseValueCombo"));
    QVERIFY(values);
    for (QComboBox *box : {fields, values}) {
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        // Delete is sent to each combo in turn, with focus on it.
        QTest::keyClick(box, Qt::Key_Delete);
    }
    QCOMPARE(m_messages->count(), 0);
    QCOMPARE(m_db->dm().queryInt(SqlFragment(QStringLiteral("select F_flag from House where F_code = ?"), {code})), 0);
}

// ---- Refresh, status bar, closing ----

void TestMainWindow::refreshRunsTheListsAgain_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("how");

    QTest::newRow("client page, tool bar") << int(MainWindow::ClientPage) << "toolbar";
    QTest::newRow("client page, F5") << int(MainWindow::ClientPage) << "F5";
    QTest::newRow("house page, F5") << int(MainWindow::HousePage) << "F5";
}

void TestMainWindow::refreshRunsTheListsAgain()
{
    QFETCH(int, page);
    QFETCH(QString, how);

    STEP(logIn(Admin));
    STEP(showPage(page));
    QTRY_COMPARE(listed(grid("house")), houses({1, 2, 3, 5, 6}));
    QTRY_COMPARE(listed(grid("client")), clients({1, 2, 3}));
    // Records another workstation added, and one it moved to the recycle bin.
    QVERIFY(m_db->dm().execute("insert into House(F_code,F_EmpName,F_flag) values('00000007','李四',0)"));
    // House 7 and client 7 belong to LiSi, within admin's scope; house 5 is moved to the recycle
    // bin next.
    QVERIFY(m_db->dm().execute("insert into Client(F_code,F_empName,F_flag) values('K0000007','李四',0)"));
    QVERIFY(m_db->dm().execute("update House set F_flag = 2 where F_code = '00000005'"));

    if (how == QLatin1String("toolbar")) {
        auto *action = find<QAction>(QStringLiteral("refreshAction"));
        QVERIFY(action);
        QTest::mouseClick(find<QToolBar>(QStringLiteral("mainToolBar"))->widgetForAction(action), Qt::LeftButton);
    } else {
        QTest::keyClick(m_window.get(), Qt::Key_F5);
    }
    // The house list runs again whichever page is shown, giving 1, 2, 3, 6 and 7, five rows.
    QTRY_COMPARE(listed(grid("house")), houses({1, 2, 3, 6, 7}));
    QCOMPARE(find<QLabel>(QStringLiteral("houseCountLabel"))->text(), countText("house", 5));
    // The client list is checked only when its page is the one shown.
    if (page == MainWindow::ClientPage)
        QTRY_COMPARE(listed(grid("client")), clients({1, 2, 3, 7}));
}

void TestMainWindow::statusBarShowsTheTime()
{
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(8, 9, 7)));
    STEP(logIn(Admin));
    // Panel 3 shows the date and time as yyyy-MM-dd HH:mm:ss.
    auto *panel = find<QLabel>(QStringLiteral("statusPanel3"));
    QVERIFY(panel);
    QCOMPARE(panel->text().trimmed(), QStringLiteral("2024-03-05 08:09:07"));
    // The clock runs on: the panel follows within a second.
    Clock::setFixed(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58)));
    // A timeout of 2500 ms leaves room for a panel that updates once a second.
    QTRY_COMPARE_WITH_TIMEOUT(panel->text().trimmed(), QStringLiteral("2024-12-31 23:59:58"), 2500);
    // Panel 1 still holds the operator's name.
    QCOMPARE(m_window->statusText(1).trimmed(), Admin);
}

void TestMainWindow::closingAsksFirst_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer");

    QTest::newRow("close, no") << "close" << int(AnswerNo);
    QTest::newRow("close, yes") << "close" << int(AnswerYes);
    QTest::newRow("Esc, no") << "Esc" << int(AnswerNo);
    QTest::newRow("Esc, yes") << "Esc" << int(AnswerYes);
    QTest::newRow("exit entry, no") << "exit" << int(AnswerNo);
    QTest::newRow("tool bar, yes") << "toolbar" << int(AnswerYes);
}

void TestMainWindow::closingAsksFirst()
{
    QFETCH(QString, how);
    QFETCH(int, answer);

    STEP(logIn(Admin));
    // The answer is queued before the close, because the question is modal.
    m_messages->answerNext(answer);
    if (how == QLatin1String("Esc")) {
        // Esc is pressed with the house grid focused.
        grid("house")->view()->setFocus();
        QTest::keyClick(grid("house")->view(), Qt::Key_Escape);
    } else if (how == QLatin1String("exit")) {
        find<QAction>(QStringLiteral("exitAction"))->trigger();
    } else if (how == QLatin1String("toolbar")) {
        QTest::mouseClick(find<QToolBar>(QStringLiteral("mainToolBar"))->widgetForAction(find<QAction>(QStringLiteral("closeAction"))),
                          Qt::LeftButton);
    } else {
        m_window->close();
    }
    QCOMPARE(m_messages->count(), 1);
    QCOMPARE(m_messages->lastText(), QStringLiteral("真的要退出“Quellon房产中介管理软件 ”软件吗？"));
    QCOMPARE(m_messages->lastKind(), int(MessageKind::Question));
    // No keeps the window open; Yes closes it.
    QCOMPARE(m_window->isVisible(), answer == AnswerNo);
}

void TestMainWindow::savingTheLayoutAsksFirst()
{
    STEP(logIn(Admin));
    auto *grid = m_window->findChild<DataGrid *>(QStringLiteral("houseGrid"));
    QVERIFY(grid);
    const int column = grid->model()->columnOfField("F_code");
    QVERIFY(column >= 0);
    // The width stored for the F_code column of the housemain layout in cfg_grid.
    const int stored = int(m_db->dm().queryInt("select F_width from cfg_grid where F_name = 'housemain' and F_fieldname = 'F_code'"));
    // Widens the column by 70 pixels on screen only.
    grid->view()->horizontalHeader()->resizeSection(column, stored + 70);
    // The save-grid command is found by its object name.
    auto *save = m_window->findChild<QAction *>(QStringLiteral("act206"));
    QVERIFY(save);

    MessageRecorder messages;
    messages.answerNext(AnswerNo);
    save->trigger();
    QCOMPARE(messages.lastText(), QStringLiteral("真的要保存当前网格设置吗？"));
    // After No, the stored width is unchanged.
    QCOMPARE(m_db->dm().queryInt("select F_width from cfg_grid where F_name = 'housemain' and F_fieldname = 'F_code'"), stored);
    messages.answerNext(AnswerYes);
    save->trigger();
    QCOMPARE(m_db->dm().queryInt("select F_width from cfg_grid where F_name = 'housemain' and F_fieldname = 'F_code'"), stored + 70);
}

// The output menus of the two list pages, in the agencies' order.
void TestMainWindow::outputMenusListTheReports()
{
    STEP(logIn(Admin));
    const auto entries = [this](const QString &menuName) {
        QStringList texts;
        // Separators are listed as -, so their place among the entries is checked.
        for (QAction *a : find<QMenu>(menuName)->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    };
    QCOMPARE(entries(QStringLiteral("houseOutputMenu")),
             (QStringList{"导出房源资料", "报表设计", "-", "当前房源详单", "房源记录列表", "当前房源及跟进记录",
                          "当前房源及成交记录", "当前房源及匹配记录"}));
    QCOMPARE(entries(QStringLiteral("clientOutputMenu")),
             (QStringList{"导出客户资料", "报表设计", "-", "当前客户详单", "客户记录列表", "当前客户及跟进记录", "当前客户及成交记录"}));
    // The report commands of both menus must be enabled for admin.
    for (int number : {302, 303, 304, 305, 306, 307, 32, 33, 34, 35, 36})
        QVERIFY2(m_window->action(Command(number))->isEnabled(), qPrintable(QString::number(number)));
}

void TestMainWindow::reportEntriesPrintTheirTemplates_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("clientsListed");
    QTest::addColumn<QString>("file"); // empty: nothing happens

    QTest::newRow("house detail") << 303 << true << "frFyXianqing.frf";
    QTest::newRow("house follow-ups") << 304 << true << "frFyGenjin.frf";
    QTest::newRow("house deals") << 305 << true << "frFyChengJiao.frf";
    QTest::newRow("house matches") << 306 << true << "frFyPiPei.frf";
    QTest::newRow("house list") << 307 << true << "frFyList.frf";
    // The house detail prints even with no client listed, while the client entries print nothing
    // without one.
    QTest::newRow("house detail, no client") << 303 << false << "frFyXianqing.frf";
    QTest::newRow("client detail") << 33 << true << "frKhXianqing.frf";
    // Command 35 prints the client match template, as the row name says.
    QTest::newRow("client deals print the matches") << 35 << true << "frKhPiPei.frf";
    QTest::newRow("client detail, no client") << 33 << false << "";
    QTest::newRow("client list, no client") << 36 << false << "";
}

void TestMainWindow::reportEntriesPrintTheirTemplates()
{
    QFETCH(int, command);
    QFETCH(bool, clientsListed);
    QFETCH(QString, file);
    // With every client flagged 2, the client page lists none.
    if (!clientsListed)
        QVERIFY(m_db->dm().execute(QStringLiteral("update Client set F_flag = 2")));
    STEP(logIn(Admin));
    QTRY_COMPARE(m_window->housePage()->rowCount(), 5);
    QTRY_COMPARE(m_window->clientPage()->rowCount(), clientsListed ? 3 : 0);
    QStringList printed;
    QList<ReportData> handed;
    // Printing and designing are replaced by recorders: the print function keeps the template and
    // its data, and the designer records its template prefixed with "design ".
    m_window->setReportFunctions(
        [&](QWidget *, const QString &templateFile, ReportData data) {
            printed << templateFile;
            handed << data;
        },
        [&](QWidget *, const QString &templateFile, ReportData) { printed << QStringLiteral("design ") + templateFile; });
    m_window->action(Command(command))->trigger();
    QCOMPARE(printed, file.isEmpty() ? QStringList() : QStringList{file});
    if (!handed.isEmpty()) {
        // The data handed over must hold the datasets DDSmain and DDSdetail12, and not
        // frDBDataSet1.
        QVERIFY(handed.first().dataset(QStringLiteral("DDSmain")));
        QVERIFY(handed.first().dataset(QStringLiteral("DDSdetail12")));
        QVERIFY(!handed.first().dataset(QStringLiteral("frDBDataSet1")));
    }
    QCOMPARE(m_messages->count(), 0);
}

// 报表设计 opens the page's report manager; its 预览 prints the file the
// menu entry of the same name prints.
void TestMainWindow::reportManagerPreviewsWhatTheMenuPrints()
{
    STEP(logIn(Admin));
    QTRY_VERIFY(m_window->housePage()->rowCount() > 0);
    QStringList printed;
    m_window->setReportFunctions([&](QWidget *, const QString &templateFile, ReportData) { printed << templateFile; },
                                 [&](QWidget *, const QString &templateFile, ReportData) { printed << QStringLiteral("design ") + templateFile; });
    WhenModal<ReportManagerDialog> manager([&](ReportManagerDialog *dialog) {
        // The house report manager lists five reports, as many as the entries below the separator
        // in the house output menu.
        QCOMPARE(dialog->list()->count(), 5);
        const QList<QListWidgetItem *> items = dialog->list()->findItems(QStringLiteral("当前房源及跟进记录"), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        QListWidget *list = dialog->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
        // Preview prints, design opens the designer on the same file, and the manager stays open
        // until Close.
        QTest::mouseClick(dialog->previewButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->designButton(), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    });
    m_window->action(Command::DesignHouseReport)->trigger();
    QCOMPARE(manager.seen, 1);
    // The menu entry of the same name then prints that same file.
    m_window->action(Command::HouseFollowUpReport)->trigger();
    QCOMPARE(printed, (QStringList{"frFyGenjin.frf", "design frFyGenjin.frf", "frFyGenjin.frf"}));
}

// The reminders page prints only what is due, and opens the designer on
// its template whatever is due.
void TestMainWindow::reminderReportButtons()
{
    STEP(logIn(Admin));
    STEP(showPage(MainWindow::RemindersPage));
    QStringList printed;
    QList<ReportData> designed;
    m_window->setReportFunctions([&](QWidget *, const QString &templateFile, ReportData) { printed << templateFile; },
                                 [&](QWidget *, const QString &templateFile, ReportData data) {
                                     printed << QStringLiteral("design ") + templateFile;
                                     designed << data;
                                 });
    auto *print = m_window->remindersPage()->findChild<QPushButton *>(QStringLiteral("remindersPrintButton"));
    auto *setup = m_window->remindersPage()->findChild<QPushButton *>(QStringLiteral("remindersReportButton"));
    QVERIFY(print && setup);
    // No reminders are due in the fixture.
    QVERIFY(!m_window->remindersPage()->hasReminders());
    // On each tab, print does nothing while no reminder is due, and the report button opens the
    // designer on that tab's template: first tab 0's, then tab 1's.
    QTest::mouseClick(print, Qt::LeftButton);
    QTest::mouseClick(setup, Qt::LeftButton);
    m_window->remindersPage()->tabs()->setCurrentIndex(1);
    QTest::mouseClick(print, Qt::LeftButton);
    QTest::mouseClick(setup, Qt::LeftButton);
    QCOMPARE(printed, (QStringList{"design frFyAwoke.frf", "design frKhAwoke.frf"}));
    QCOMPARE(designed.size(), 2);
    // The data handed to the designer holds the dataset frDBDataSet1.
    QVERIFY(designed.first().dataset(QStringLiteral("frDBDataSet1")));
    QCOMPARE(m_messages->count(), 0);
}

QUELLON_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
