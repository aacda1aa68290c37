/*
 * Drives the code list window through its toolbar buttons, keys and grid, and compares the grid
 * with the t_code rows of the open page's kind. CodeWindow shows and activates the window, then
 * clicks toolbar buttons and page buttons by object name. Its showsEditState checks that browse
 * and edit states enable opposite sets of controls. The tests cover the first page, rows added
 * with the Down key, cancel and a failed save restoring the grid, messages on an empty page,
 * delete with its question, keyboard shortcuts and the print handler.
 */
#include "CodeListWindow.h"
#include "TestSupport.h"
#include "TestMain.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace Quellon;
using QuellonTest::FixtureDatabase;
using QuellonTest::MessageRecorder;

namespace {
// Reads one kind's names in F_ID order, the order the grid is expected to show. The query's
// success is not checked, so a failed query yields an empty list.
QStringList storedNames(Database &dm, const QString &kind)
{
    QStringList names;
    QSqlQuery q(dm.database());
    q.prepare("select F_Name from t_code where F_type = :k order by F_ID");
    q.bindValue(":k", kind);
    q.exec();
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList shownNames(const CodeListWindow &window)
{
    QStringList names;
    // Takes the text of column 0 for each row from top to bottom, and assumes every row has an
    // item there.
    for (int row = 0; row < window.grid()->rowCount(); ++row)
        names << window.grid()->item(row, 0)->text();
    return names;
}

// Types text as committed input-method text, the way Chinese arrives.
void typeText(QWidget *widget, const QString &text)
{
    // One press and release that carry the whole text and no key code, so the focused editor
    // inserts the text in one piece.
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text, Qt::NoModifier);
}

// The open cell editor of the grid, which has the focus while a name is typed.
QLineEdit *cellEditor()
{
    // Null whenever the focus is on anything but a line edit, such as the grid itself when no cell
    // is open.
    return qobject_cast<QLineEdit *>(QApplication::focusWidget());
}

class CodeWindow
{
public:
    // Waits until the window is exposed and active, so the key clicks and focus changes in the
    // tests reach it.
    explicit CodeWindow(Database &dm)
        : window(dm)
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        QTRY_VERIFY(window.isActiveWindow());
    }

    QAction *action(const char *name) const { return window.findChild<QAction *>(name); }
    void click(const char *actionName)
    {
        // Clicks the tool button the toolbar created for the action, which is the same widget a
        // user presses.
        QTest::mouseClick(window.toolBar()->widgetForAction(action(actionName)), Qt::LeftButton);
    }
    void openPage(const QString &kind)
    {
        QTest::mouseClick(window.findChild<QToolButton *>("page_" + kind), Qt::LeftButton);
    }
    // Whether exactly the buttons of the state are usable.
    bool showsEditState(bool editing) const
    {
        // Every one of these six actions must be disabled while editing and enabled while
        // browsing; one mismatch fails the check.
        for (const char *name : {"addAction", "modifyAction", "deleteAction", "printAction", "refreshAction", "exitAction"}) {
            if (action(name)->isEnabled() == editing)
                return false;
        }
        // Save and cancel follow the edit state. The page_jiaju button stands for page switching
        // and takes the opposite state. isEditing must agree as well.
        return action("saveAction")->isEnabled() == editing && action("cancelAction")->isEnabled() == editing
               && window.findChild<QToolButton *>("page_jiaju")->isEnabled() != editing && window.isEditing() == editing;
    }

    CodeListWindow window;
};
} // namespace

class TestCodeMan : public QObject
{
    Q_OBJECT
private slots:
    void opensOnTheFirstPage();
    void newRowsTakeThePageKind();
    void cancelDiscardsEveryChange();
    void failedSaveKeepsTheEdits();
    void emptyPageIsReported_data();
    void emptyPageIsReported();
    void deleteAsksAndWritesAtOnce_data();
    void deleteAsksAndWritesAtOnce();
    void keysPressTheButtons();
    void printGoesToTheHandler();
};

// Printing lives above this module: the window hands itself to what was
// given, and says printing is missing when nothing was.
void TestCodeMan::printGoesToTheHandler()
{
    FixtureDatabase db;
    MessageRecorder messages;
    CodeWindow w(db.dm());
    // With no handler set, printing shows exactly one message.
    w.click("printAction");
    QCOMPARE(messages.count(), 1);
    QStringList printedKinds;
    // The handler receives the window itself and records the kind of the page open when it ran.
    w.window.setPrintHandler([&](CodeListWindow &window) { printedKinds << window.currentKind(); });
    w.openPage("jiaju");
    w.click("printAction");
    QCOMPARE(printedKinds, QStringList{"jiaju"});
    // The count is still 1, so printing with a handler adds no message.
    QCOMPARE(messages.count(), 1);
}

void TestCodeMan::opensOnTheFirstPage()
{
    FixtureDatabase db;
    CodeWindow w(db.dm());
    QCOMPARE(w.window.windowTitle(), QStringLiteral("选项设置..."));
    QCOMPARE(w.window.currentKind(), QStringLiteral("fwtype"));
    QCOMPARE(w.window.grid()->horizontalHeaderItem(0)->text(), QStringLiteral("房屋类型"));
    QCOMPARE(shownNames(w.window), storedNames(db.dm(), "fwtype"));
    QVERIFY(w.showsEditState(false));
    // In browse state the grid opens no editor on clicks or keys.
    QCOMPARE(w.window.grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    // One page button per kind, found by the page_ prefix of their object names.
    QCOMPARE(w.window.findChildren<QToolButton *>(QRegularExpression("^page_")).size(), 24);
}

void TestCodeMan::newRowsTakeThePageKind()
{
    FixtureDatabase db;
    CodeWindow w(db.dm());
    w.openPage("jiaju");
    QCOMPARE(w.window.currentKind(), QStringLiteral("jiaju"));
    QCOMPARE(w.window.grid()->horizontalHeaderItem(0)->text(), QStringLiteral("家    俱"));
    const QStringList before = storedNames(db.dm(), "jiaju");
    QCOMPARE(shownNames(w.window), before);

    w.click("addAction");
    QVERIFY(w.showsEditState(true));
    // Add opens an editor on the new row at once, so the name can be typed without a click.
    QVERIFY(cellEditor());
    typeText(cellEditor(), QStringLiteral("红木床"));
    // Down on the last row appends another; on an untouched new row it does not.
    QTest::keyClick(cellEditor(), Qt::Key_Down);
    typeText(cellEditor(), QStringLiteral("藤'椅"));
    QTest::keyClick(cellEditor(), Qt::Key_Down);
    QTest::keyClick(cellEditor(), Qt::Key_Down);
    // The first Down appends a row after the typed one, the second appends another after the
    // second typed name, and the third, on an untouched new row, adds nothing: before plus 3.
    QCOMPARE(w.window.grid()->rowCount(), before.size() + 3);
    w.click("saveAction");

    QVERIFY(w.showsEditState(false));
    // The blank third row is not saved, and the two names follow the old ones in F_ID order.
    const QStringList after = before + QStringList{"红木床", "藤'椅"};
    QCOMPARE(storedNames(db.dm(), "jiaju"), after);
    // The apostrophe is stored as typed; the check writes it doubled because it sits inside an SQL
    // literal.
    QCOMPARE(db.dm().queryInt("select count(*) from t_code where F_type = 'jiaju' and F_Name in ('红木床', '藤''椅')"), 2);
    // Checks every kind, so a blank row saved under any kind would show here.
    QCOMPARE(db.dm().queryInt("select count(*) from t_code where F_Name = ''"), 0);
    QCOMPARE(shownNames(w.window), after);
}

void TestCodeMan::cancelDiscardsEveryChange()
{
    FixtureDatabase db;
    CodeWindow w(db.dm());
    const QStringList before = storedNames(db.dm(), "fwtype");
    QTableWidget *grid = w.window.grid();
    // A double-click in browse state is "修改".
    const QPoint at = grid->visualItemRect(grid->item(0, 0)).center();
    // A single click comes first, as in a real double-click.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(w.showsEditState(true));

    grid->editItem(grid->item(0, 0));
    cellEditor()->selectAll();
    typeText(cellEditor(), QStringLiteral("改过"));
    QTest::keyClick(cellEditor(), Qt::Key_Down);
    // Down has already committed the edit to the grid, so cancel must undo a change that is on
    // screen.
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("改过"));
    grid->setCurrentCell(grid->rowCount() - 1, 0);
    // Down on the last row appends a new row with its editor open.
    QTest::keyClick(grid, Qt::Key_Down);
    typeText(cellEditor(), QStringLiteral("新项"));
    w.click("cancelAction");

    QVERIFY(w.showsEditState(false));
    QCOMPARE(shownNames(w.window), before);
    QCOMPARE(storedNames(db.dm(), "fwtype"), before);
}

void TestCodeMan::failedSaveKeepsTheEdits()
{
    FixtureDatabase db;
    // Sets up the fixture so that inserts into t_code are refused while updates still run.
    QVERIFY(QuellonTest::refuseWrites(db.dm(), QStringLiteral("refuse"), QStringLiteral("insert"), QStringLiteral("t_code")));
    MessageRecorder messages;
    CodeWindow w(db.dm());
    const QStringList before = storedNames(db.dm(), "fwtype");
    QTableWidget *grid = w.window.grid();
    w.click("modifyAction");
    grid->editItem(grid->item(0, 0));
    cellEditor()->selectAll();
    typeText(cellEditor(), QStringLiteral("改过"));
    grid->setCurrentCell(grid->rowCount() - 1, 0);
    QTest::keyClick(grid, Qt::Key_Down);
    typeText(cellEditor(), QStringLiteral("新项"));
    w.click("saveAction");

    // The failed save shows an error message.
    QCOMPARE(messages.lastKind(), int(MessageKind::Error));
    // The update ran before the insert failed; the whole batch is undone.
    QCOMPARE(storedNames(db.dm(), "fwtype"), before);
    // The window stays in edit state, and both the changed name and the new row are still in the
    // grid.
    QVERIFY(w.showsEditState(true));
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("改过"));
    QCOMPARE(grid->item(grid->rowCount() - 1, 0)->text(), QStringLiteral("新项"));

    w.click("cancelAction");
    // Cancel after the failure restores the stored names.
    QCOMPARE(shownNames(w.window), before);
}

void TestCodeMan::emptyPageIsReported_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    // The two actions differ in message kind as well as in text.
    QTest::newRow("修改") << "modifyAction" << int(MessageKind::Error) << "此表为空，没有记录需要修改！";
    QTest::newRow("删除") << "deleteAction" << int(MessageKind::Information) << "此表是空表，不需要删除！";
}

void TestCodeMan::emptyPageIsReported()
{
    QFETCH(QString, action);
    QFETCH(int, kind);
    QFETCH(QString, message);
    FixtureDatabase db;
    MessageRecorder messages;
    CodeWindow w(db.dm());
    // The cjempname page starts with no rows in the fixture.
    w.openPage("cjempname");
    QCOMPARE(w.window.grid()->rowCount(), 0);
    // The action's object name comes from the data column as Latin1 bytes.
    w.click(action.toLatin1().constData());
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.lastKind(), kind);
    QCOMPARE(messages.lastText(), message);
    QVERIFY(w.showsEditState(false));
}

void TestCodeMan::deleteAsksAndWritesAtOnce_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    // The recorder gives this value as the answer to the next question; 1 lets the delete go
    // ahead, 2 keeps the row.
    QTest::newRow("confirmed") << 1 << true;
    QTest::newRow("declined") << 2 << false;
}

void TestCodeMan::deleteAsksAndWritesAtOnce()
{
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    FixtureDatabase db;
    MessageRecorder messages;
    messages.answerNext(answer);
    CodeWindow w(db.dm());
    QStringList expected = storedNames(db.dm(), "fwtype");
    QTableWidget *grid = w.window.grid();
    grid->setCurrentCell(1, 0);
    const QString name = grid->item(1, 0)->text();
    grid->setFocus();
    // Delete in browse state deletes at once, without entering edit state.
    QTest::keyClick(grid, Qt::Key_Delete);

    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.lastKind(), int(MessageKind::Question));
    // The question names the page's column header and the row's name.
    QCOMPARE(messages.lastText(), QStringLiteral("真的要删除 \" 房屋类型 \"") + name + QStringLiteral("吗？"));
    if (deleted)
        expected.removeAt(1);
    // Without any save, the table already matches what the answer asked for.
    QCOMPARE(storedNames(db.dm(), "fwtype"), expected);
    QCOMPARE(shownNames(w.window), expected);
    QVERIFY(w.showsEditState(false));
}

void TestCodeMan::keysPressTheButtons()
{
    FixtureDatabase db;
    CodeWindow w(db.dm());
    const QStringList before = storedNames(db.dm(), "fwtype");
    QTableWidget *grid = w.window.grid();
    grid->setFocus();

    // Ctrl+A stands for add, Ctrl+S for save and Ctrl+E for modify.
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(w.showsEditState(true));
    typeText(cellEditor(), QStringLiteral("键入"));
    QTest::keyClick(cellEditor(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(w.showsEditState(false));
    QCOMPARE(storedNames(db.dm(), "fwtype"), before + QStringList{"键入"});

    QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(w.showsEditState(true));
    grid->editItem(grid->item(0, 0));
    typeText(cellEditor(), QStringLiteral("后缀"));
    // Esc cancels the edit state first, and closes the window from browsing.
    QTest::keyClick(cellEditor(), Qt::Key_Escape);
    // The edit typed into row 0 is dropped along with the edit state.
    QVERIFY(w.showsEditState(false));
    QCOMPARE(shownNames(w.window), before + QStringList{"键入"});
    QVERIFY(w.window.isVisible());
    // A second Esc, now in browse state, closes the window as rejected.
    QTest::keyClick(grid, Qt::Key_Escape);
    QVERIFY(!w.window.isVisible());
    QCOMPARE(w.window.result(), int(QDialog::Rejected));
}

QUELLON_TEST_MAIN(TestCodeMan)
#include "tst_codelistwindow.moc"
