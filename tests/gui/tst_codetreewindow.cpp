/*
 * Tests the tree code window in two modes. In choose mode, opened through selectPath, it returns a
 * node's path. In manage modes, buttons and keys add, rename and delete nodes stored in
 * t_treecode. The name dialog's refusal of bad names is tested as well. storeArea writes a small
 * two-level area tree, and itemByCode finds shown items by the code in their TreeNodeItem data.
 * While the code under test waits in its modal loop, WhenModal callbacks drive the windows and
 * name dialogs, and MessageRecorder captures messages and answers questions.
 */
#include "NameInputDialog.h"
#include "CodeTreeWindow.h"
#include "TestSupport.h"
#include "WhenModal.h"
#include "TreeCodeService.h"
#include "TreeIcons.h"
#include "TreeNodeItem.h"
#include "TestMain.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>
#include <functional>

using namespace Quellon;
using QuellonTest::FixtureDatabase;
using QuellonTest::MessageRecorder;
using QuellonTest::storeTreeNode;
using QuellonTest::WhenModal;

namespace {
void storeArea(Database &dm)
{
    // Each row is code, name and path. A child's code extends its parent's three digits by three
    // more. A path starts with two backslashes and joins names with one, so 上海 under 华东 is
    // \\华东\上海.
    const QList<QStringList> rows{{"001", "华东", "\\\\华东"},
                                  {"001001", "上海", "\\\\华东\\上海"},
                                  {"001002", "杭州", "\\\\华东\\杭州"},
                                  {"002", "华北", "\\\\华北"}};
    for (const QStringList &r : rows)
        QVERIFY(storeTreeNode(dm, QStringLiteral("area"), r.at(0), r.at(1), r.at(2)));
}

// The path a field holds when the window is opened to choose.
const QString GivenPath = QStringLiteral("\\\\华东\\上海");

// Walks every item depth-first and returns the first one with the code, or null. Callers pass the
// result straight to setCurrentItem.
QTreeWidgetItem *itemByCode(QTreeWidget *tree, const QString &code)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (TreeNodeItem::data(*it).code == code)
            return *it;
    }
    return nullptr;
}

// Types text as committed input-method text, the way Chinese arrives.
void typeText(QWidget *widget, const QString &text)
{
    // One key event that carries the whole text and no key code, so the field inserts it in one
    // piece.
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text, Qt::NoModifier);
}

void answerNameDialog(NameInputDialog *dialog, const QString &text)
{
    // The field is cleared first, so a prefilled name is replaced rather than extended.
    auto *edit = dialog->findChild<QLineEdit *>("nameEdit");
    edit->clear();
    typeText(edit, text);
    QTest::mouseClick(dialog->findChild<QPushButton *>("okButton"), Qt::LeftButton);
}
} // namespace

class TestTreeWindow : public QObject
{
    Q_OBJECT
private slots:
    void chooseNode_data();
    void chooseNode();
    void selectModeWithoutChoiceKeepsPath_data();
    void selectModeWithoutChoiceKeepsPath();
    void addsChildrenAndSiblings();
    void rootHasNoSiblings();
    void renameUpdatesNodeAndDescendants();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void rootCannotBeDeleted();
    void nameDialogRefusesBadNames_data();
    void nameDialogRefusesBadNames();
};

void TestTreeWindow::selectModeWithoutChoiceKeepsPath_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("取消") << false;
    QTest::newRow("Esc") << true;
}

void TestTreeWindow::selectModeWithoutChoiceKeepsPath()
{
    QFETCH(bool, escape);
    FixtureDatabase db;
    storeArea(db.dm());
    // Selects a real node, then leaves without choosing. The given path is not in the tree, yet it
    // comes back unchanged, because leaving ignores the current item.
    WhenModal<CodeTreeWindow> leave([&](CodeTreeWindow *window) {
        window->tree()->setCurrentItem(itemByCode(window->tree(), "002"));
        if (escape)
            QTest::keyClick(window->tree(), Qt::Key_Escape);
        else
            QTest::mouseClick(window->findChild<QPushButton *>("cancelButton"), Qt::LeftButton);
    });
    QCOMPARE(CodeTreeWindow::selectPath(db.dm(), CodeTreeWindow::SelectArea, "\\\\不存在", {}), QStringLiteral("\\\\不存在"));
}

void TestTreeWindow::chooseNode_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("message");
    const QString chosen = QStringLiteral("\\\\华东\\杭州");
    const QString refusal = QStringLiteral("不能选择根节点！");
    // Each of the three ways gets two rows. A leaf returns its own path. The root, code 000, is
    // refused with a message, so the given path comes back.
    for (const char *way : {"确定", "Enter", "double-click"}) {
        QTest::addRow("%s on a node", way) << way << "001002" << chosen << "";
        QTest::addRow("%s on the root", way) << way << "000" << GivenPath << refusal;
    }
}

void TestTreeWindow::chooseNode()
{
    QFETCH(QString, way);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QFETCH(QString, message);

    FixtureDatabase db;
    storeArea(db.dm());
    MessageRecorder messages;
    QString marked;
    bool buttonsShown = false;
    bool stayedOpen = false;
    WhenModal<CodeTreeWindow> choose([&](CodeTreeWindow *window) {
        QTreeWidget *tree = window->tree();
        // Recorded as soon as the window opens, to show that the given path was already selected.
        marked = window->selectedPath();
        // In choose mode the OK button is shown.
        buttonsShown = window->findChild<QPushButton *>("okButton")->isVisible();
        QTreeWidgetItem *item = itemByCode(tree, code);
        tree->setCurrentItem(item);
        if (way == "double-click") {
            // A real double-click arrives as a click followed by the double-click.
            const QPoint at = tree->visualItemRect(item).center();
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        } else if (way == "Enter") {
            QTest::keyClick(tree, Qt::Key_Return);
        } else {
            QTest::mouseClick(window->findChild<QPushButton *>("okButton"), Qt::LeftButton);
        }
        // The window stays open only after a refusal. Esc then ends its modal loop so selectPath
        // can return.
        stayedOpen = window->isVisible();
        if (stayedOpen)
            QTest::keyClick(tree, Qt::Key_Escape);
    });
    const QString path = CodeTreeWindow::selectPath(db.dm(), CodeTreeWindow::SelectArea, GivenPath, {});
    QCOMPARE(choose.seen, 1);
    QCOMPARE(marked, GivenPath);
    QVERIFY(buttonsShown);
    QCOMPARE(path, expected);
    // A refusal and a window still open go together.
    QCOMPARE(stayedOpen, !message.isEmpty());
    QCOMPARE(messages.lastText(), message);
}

void TestTreeWindow::addsChildrenAndSiblings()
{
    FixtureDatabase db;
    MessageRecorder messages;
    // Manage mode on an empty table, so the tree holds only its root.
    CodeTreeWindow window(db.dm(), CodeTreeWindow::ManageClientType);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("客户分类"));
    // Manage mode hides the OK button.
    QVERIFY(!window.findChild<QPushButton *>("okButton")->isVisible());
    QTreeWidget *tree = window.tree();
    // The single top-level item is the root, and its text matches the window title.
    QTreeWidgetItem *root = tree->topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("客户分类"));

    QStringList titles;
    // Each add must open exactly one name dialog. Its title is recorded before the name is typed
    // and confirmed.
    const auto addWith = [&](const char *button, const QString &name) {
        WhenModal<NameInputDialog> answer([&](NameInputDialog *dialog) {
            titles << dialog->windowTitle();
            answerNameDialog(dialog, name);
        });
        QTest::mouseClick(window.findChild<QPushButton *>(button), Qt::LeftButton);
        QCOMPARE(answer.seen, 1);
    };
    tree->setCurrentItem(root);
    // The first child of the root gets code 001.
    addWith("addChildButton", "个人");
    QTreeWidgetItem *first = itemByCode(tree, "001");
    QVERIFY(first);
    QCOMPARE(first->parent(), root);
    // A node with no children has image index 2 here; after it gains children it has index 1.
    QCOMPARE(TreeIcons::imageIndex(first, false), 2);

    tree->setCurrentItem(first);
    // The apostrophe checks that names are stored as typed.
    addWith("addChildButton", "O'Neil");
    // The current item is still 001, so its sibling under the root becomes 002.
    addWith("addSiblingButton", "企业");
    tree->setCurrentItem(itemByCode(tree, "001001"));
    // A sibling of 001001 becomes 001002 under 001.
    addWith("addSiblingButton", "团体");

    // Each title holds the action, then the code and name of the node that was current.
    QCOMPARE(titles, (QStringList{"添加 000 客户分类 子类", "添加 001 个人 子类", "添加 001 个人 同类", "添加 001001 O'Neil 同类"}));
    QCOMPARE(messages.count(), 0);
    QCOMPARE(TreeIcons::imageIndex(first, false), 1);
    QCOMPARE(first->childCount(), 2);
    QCOMPARE(TreeNodeItem::data(first->child(1)).path, QStringLiteral("\\\\个人\\团体"));
    QCOMPARE(root->childCount(), 2);

    QSqlQuery q(db.dm().database());
    // All rows of this mode are flagged clttype, and F_likecode holds each node's path.
    QVERIFY(q.exec("select F_code, F_name, F_likecode, F_flag from t_treecode order by F_code"));
    QStringList rows;
    while (q.next())
        rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}.join('|');
    QCOMPARE(rows, (QStringList{"001|个人|\\\\个人|clttype", "001001|O'Neil|\\\\个人\\O'Neil|clttype",
                                "001002|团体|\\\\个人\\团体|clttype", "002|企业|\\\\企业|clttype"}));
}

void TestTreeWindow::rootHasNoSiblings()
{
    FixtureDatabase db;
    MessageRecorder messages;
    CodeTreeWindow window(db.dm(), CodeTreeWindow::ManageArea);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Rejects any dialog that does open, so the test cannot hang; seen must stay 0.
    WhenModal<NameInputDialog> noDialog([](NameInputDialog *dialog) { dialog->reject(); });
    window.tree()->setCurrentItem(window.tree()->topLevelItem(0));
    QTest::mouseClick(window.findChild<QPushButton *>("addSiblingButton"), Qt::LeftButton);
    QCOMPARE(noDialog.seen, 0);
    QCOMPARE(messages.lastText(), QStringLiteral("不能增加根节点的同类节点，该节点只能增加子节点！"));
    // Nothing is stored, because the refusal comes before any name is asked.
    QCOMPARE(db.dm().queryInt("select count(*) from t_treecode"), 0);
}

void TestTreeWindow::renameUpdatesNodeAndDescendants()
{
    FixtureDatabase db;
    storeArea(db.dm());
    // A House row that refers to a path under 华东, which the rename must rewrite.
    QVERIFY(db.dm().execute(SqlFragment(QStringLiteral("insert into House(F_mainID, F_area) values(1, ?)"), {"\\\\华东\\上海"})));
    MessageRecorder messages;
    CodeTreeWindow window(db.dm(), CodeTreeWindow::ManageArea);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    QTreeWidget *tree = window.tree();
    tree->setCurrentItem(itemByCode(tree, "001"));
    tree->setFocus();

    QString title;
    QString prefilled;
    WhenModal<NameInputDialog> answer([&](NameInputDialog *dialog) {
        title = dialog->windowTitle();
        prefilled = dialog->text();
        answerNameDialog(dialog, "东部");
    });
    // Ctrl+S on the tree renames the current node.
    QTest::keyClick(tree, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(answer.seen, 1);
    // The title shows the node's code and its current name.
    QCOMPARE(title, QStringLiteral("修改类别 001 华东 子类"));
    QCOMPARE(prefilled, QStringLiteral("华东"));
    QTreeWidgetItem *renamed = itemByCode(tree, "001");
    QCOMPARE(renamed->text(0), QStringLiteral("东部"));
    QCOMPARE(TreeNodeItem::data(renamed).path, QStringLiteral("\\\\东部"));
    // The new name replaces the path prefix of every descendant in the tree, in t_treecode and in
    // House.F_area.
    QCOMPARE(TreeNodeItem::data(itemByCode(tree, "001001")).path, QStringLiteral("\\\\东部\\上海"));
    QCOMPARE(db.dm().queryText("select F_likecode from t_treecode where F_code = '001002'"), QStringLiteral("\\\\东部\\杭州"));
    QCOMPARE(db.dm().queryText("select F_area from House"), QStringLiteral("\\\\东部\\上海"));
    QCOMPARE(messages.count(), 0);
}

void TestTreeWindow::deleteAsksFirst_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("remaining");
    const QString withChildren = QStringLiteral("此节点包含有子节点，真的要删除所有的子节点吗？");
    // A node with children gets a question about its children, and confirming removes the whole
    // subtree.
    QTest::newRow("node with children, confirmed") << "001" << 1 << withChildren << QStringList{"002"};
    // Declining leaves all four nodes both stored and shown.
    QTest::newRow("node with children, declined") << "001" << 2 << withChildren << QStringList{"001", "001001", "001002", "002"};
    // A leaf gets a question that names its code and name.
    QTest::newRow("leaf, confirmed") << "001002" << 1 << QStringLiteral("真的要删除当前节点 “001002杭州” 吗？")
                                     << QStringList{"001", "001001", "002"};
}

void TestTreeWindow::deleteAsksFirst()
{
    QFETCH(QString, code);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QStringList, remaining);

    FixtureDatabase db;
    storeArea(db.dm());
    MessageRecorder messages;
    messages.answerNext(answer);
    CodeTreeWindow window(db.dm(), CodeTreeWindow::ManageArea);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    QTreeWidget *tree = window.tree();
    tree->setCurrentItem(itemByCode(tree, code));
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Delete);

    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.lastText(), question);
    QStringList stored;
    QStringList shown;
    QSqlQuery q(db.dm().database());
    QVERIFY(q.exec("select F_code from t_treecode order by F_code"));
    while (q.next())
        stored << q.value(0).toString();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // The root is shown but never stored, so it is left out of the comparison.
        if (!TreeNodeItem::data(*it).isRoot())
            shown << TreeNodeItem::data(*it).code;
    }
    QCOMPARE(stored, remaining);
    QCOMPARE(shown, remaining);
}

void TestTreeWindow::rootCannotBeDeleted()
{
    FixtureDatabase db;
    storeArea(db.dm());
    MessageRecorder messages;
    CodeTreeWindow window(db.dm(), CodeTreeWindow::ManageArea);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    QTreeWidget *tree = window.tree();
    tree->setCurrentItem(tree->topLevelItem(0));
    tree->setFocus();
    // The delete button is disabled on the root, and the Delete key then asks nothing and removes
    // nothing.
    QVERIFY(!window.findChild<QPushButton *>("deleteButton")->isEnabled());
    QTest::keyClick(tree, Qt::Key_Delete);
    QCOMPARE(messages.count(), 0);
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(db.dm().queryInt("select count(*) from t_treecode"), 4);
    tree->setCurrentItem(itemByCode(tree, "002"));
    // Choosing any other node enables the button again.
    QVERIFY(window.findChild<QPushButton *>("deleteButton")->isEnabled());
}

void TestTreeWindow::nameDialogRefusesBadNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // A name made only of blanks counts as empty.
    QTest::newRow("blank") << "  " << "部门名称不能为空！";
    // A backslash is refused because paths use it between names.
    QTest::newRow("backslash") << "上海\\浦东" << "名称中不能含有反斜杠“\\”，它是路径的分隔符！";
}

void TestTreeWindow::nameDialogRefusesBadNames()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    MessageRecorder messages;
    NameInputDialog dialog(QStringLiteral("添加 000 所在区域 子类"));
    // The dialog asks this function about each name; a non-empty result is shown as the refusal.
    dialog.setValidator(&TreeCodeService::nameProblem);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QApplication::setActiveWindow(&dialog);
    auto *edit = dialog.findChild<QLineEdit *>("nameEdit");
    typeText(edit, typed);
    // Ctrl+S in the field submits the name, like OK.
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(messages.lastText(), message);
    QVERIFY(dialog.isVisible());
    // Focus returns to the field after the message, which may take an event loop turn, hence QTRY.
    QTRY_VERIFY(edit->hasFocus());

    edit->clear();
    typeText(edit, QStringLiteral("浦东"));
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    // The same dialog accepts a good name after a refusal.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.text(), QStringLiteral("浦东"));
}

QUELLON_TEST_MAIN(TestTreeWindow)
#include "tst_codetreewindow.moc"
