/*
 * Drives the operator administration windows with real keyboard and mouse input against a fresh
 * fixture database, then checks both the widgets and the stored rows. Each test builds an
 * OperatorsWindow over the database with an "admin" session and registers WhenModal handlers
 * before clicking the button that opens a dialog, since the click returns only after that dialog
 * closes and seen counts how often a handler ran. MessageRecorder catches message boxes so their
 * texts, kinds and counts can be checked and answers scripted. init seeds three salesperson codes
 * for the picker before every test.
 */
#include "ChangePasswordDialog.h"
#include "CheckListPickerDialog.h"
#include "LoginService.h"
#include "LoginSession.h"
#include "OfficeBuilder.h"
#include "OperatorDialog.h"
#include "OperatorsWindow.h"
#include "Step.h"
#include "ClickButton.h"
#include "TestSupport.h"
#include "TypeText.h"
#include "WhenModal.h"
#include "TestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace Quellon;
using QuellonTest::click;
using QuellonTest::FixtureDatabase;
using QuellonTest::MessageRecorder;
using QuellonTest::WhenModal;

namespace {

// Looks up a named descendant; on a miss it logs which name was absent from which window before
// returning null to the caller.
template<typename T>
T *child(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qWarning() << "no" << name << "in" << window->objectName();
    return found;
}

// Checks a permission from the keyboard, as the check list's user does.
void checkPermission(QWidget *dialog, const QString &permission)
{
    // QCOMPARE here only returns from this helper, so a failure is recorded but the calling test
    // keeps running.
    auto *list = child<QListWidget>(dialog, "lstPermissions");
    const QList<QListWidgetItem *> items = list->findItems(permission, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    list->setFocus();
    list->setCurrentItem(items.first());
    // Space toggles the current item, so the Checked comparison after it also proves the
    // permission started unchecked.
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(items.first()->checkState(), Qt::Checked);
}

// Gives the field focus first, so the typed keys reach it as they would for a user.
void typeInto(QWidget *field, const QString &text)
{
    field->setFocus();
    QuellonTest::typeText(field, text);
}

// Names come out in the picker's checkBoxes order, so the expected lists in the tests must follow
// that order.
QStringList checkedPicks(CheckListPickerDialog *picker)
{
    QStringList names;
    for (const QCheckBox *box : picker->checkBoxes()) {
        if (box->isChecked())
            names << box->text();
    }
    return names;
}

// Reads column 0 of each row from top to bottom; select relies on this order to turn a name into a
// row index.
QStringList listed(OperatorsWindow &window)
{
    QStringList names;
    for (int row = 0; row < window.list()->rowCount(); ++row)
        names << window.list()->item(row, 0)->text();
    return names;
}

} // namespace

// The operator windows driven as the administrator uses them.
class TestOperatorWindows : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init before and cleanup after every test function, so each one gets its own
    // database and recorder.
    void init();
    void cleanup();

    void addOperatorWithPickedSalespersons();
    void refusedSaveKeepsTheEntries();
    void changeShowsTheOperatorAndCloses();
    void builtInOperatorIsNotOpened();
    // Supplies the answer rows; QtTest runs deleteAsksFirst once for each row.
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void changePassword();

private:
    Database &db() { return m_db->dm(); }
    // Runs the query with bound values and returns its row as text; the tests expect columns
    // joined by "|", as in "2|'王','李四'|0".
    QString row(const QString &sql, const QVariantList &values = {})
    {
        return QuellonTest::rowText(db(), SqlFragment(sql, values));
    }
    void showWindow(OperatorsWindow &window)
    {
        // Waits until the window is exposed so clicks and focus changes reach real widgets.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    void select(OperatorsWindow &window, const QString &name)
    {
        // A name missing from the list fails here instead of selecting a wrong row; the current
        // row is what changeButton and deleteButton act on.
        const int index = int(listed(window).indexOf(name));
        QVERIFY(index >= 0);
        window.list()->setCurrentCell(index, 0);
    }
    std::unique_ptr<FixtureDatabase> m_db;
    std::unique_ptr<MessageRecorder> m_messages;
    // Reset and named "admin" in init, then passed to every window the tests build.
    LoginSession m_session;
};

void TestOperatorWindows::init()
{
    m_db = std::make_unique<FixtureDatabase>();
    QVERIFY(m_db->isValid());
    m_messages = std::make_unique<MessageRecorder>();
    // Starts from a default session so nothing set in an earlier test carries over.
    m_session = LoginSession();
    m_session.operatorName = QStringLiteral("admin");
    // "王" is a prefix of "王小明"; changeShowsTheOperatorAndCloses relies on this to show the picker
    // matches whole names.
    for (const char *name : {"王", "王小明", "李四"}) {
        QVERIFY(QuellonTest::insertRow(db(), QStringLiteral("t_code"),
                                       {{"F_type", "empname"}, {"F_name", QString::fromUtf8(name)}}));
    }
}

void TestOperatorWindows::cleanup()
{
    // Drops the recorder, then the database, before the next init builds fresh ones.
    m_messages.reset();
    m_db.reset();
}

// 新增: name, password twice, two permissions, scope 2 through the picker;
// the form then waits empty for the next operator.
void TestOperatorWindows::addOperatorWithPickedSalespersons()
{
    OperatorsWindow window(db(), m_session);
    STEP(showWindow(window));
    // Set only after the first save, proving the handler got past it rather than stopping at a
    // failed check.
    bool added = false;
    WhenModal<OperatorDialog> edit([&](OperatorDialog *dialog) {
        auto *name = child<QComboBox>(dialog, "cbbName");
        QCOMPARE(name->currentText(), QString());
        typeInto(name->lineEdit(), QStringLiteral("张三"));
        // Enter goes on to the password.
        QTest::keyClick(name, Qt::Key_Return);
        // QTRY_COMPARE polls, since the focus moves through the event queue after Return.
        QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>(dialog, "edtPassWord"));
        // Types into whatever has focus, which proves Return moved it to the password field.
        QuellonTest::typeText(QApplication::focusWidget(), QStringLiteral("pw 1"));
        typeInto(child<QLineEdit>(dialog, "edtConfirm"), QStringLiteral("pw 1"));
        checkPermission(dialog, QStringLiteral("新增"));
        checkPermission(dialog, QStringLiteral("公司信息"));

        auto *field = child<QLineEdit>(dialog, "edtSalespersons");
        // The salespersons field stays hidden until scope 2 is chosen, and hides again after the
        // form clears.
        QVERIFY(!field->isVisible());
        click(dialog, "rbScope2");
        QVERIFY(field->isVisible());
        // Registered before pickSalespersons is clicked, because that click returns only after the
        // picker closes.
        WhenModal<CheckListPickerDialog> pick([](CheckListPickerDialog *picker) {
            QVERIFY(QTest::qWaitForWindowExposed(picker));
            QCOMPARE(picker->windowTitle(), QStringLiteral("业务员选择 "));
            QCOMPARE(checkedPicks(picker), QStringList());
            for (QCheckBox *box : picker->checkBoxes()) {
                // Clicks 4 pixels in from the left and halfway down, inside each wanted box.
                if (box->text() == QStringLiteral("王") || box->text() == QStringLiteral("李四"))
                    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
            }
            QCOMPARE(checkedPicks(picker), QStringList({"王", "李四"}));
            click(picker, "okButton");
        });
        click(dialog, "pickSalespersons");
        QCOMPARE(pick.seen, 1);
        // The picks come back quoted and comma-separated: '王','李四'.
        QCOMPARE(field->text(), QStringLiteral("'王','李四'"));

        click(dialog, "saveButton");
        // In the add mode saving keeps the dialog open and clears the form for another operator.
        QVERIFY(dialog->isVisible());
        added = true;
        // Cleared for the next one.
        QCOMPARE(name->currentText(), QString());
        QCOMPARE(child<QLineEdit>(dialog, "edtPassWord")->text(), QString());
        QVERIFY(child<QRadioButton>(dialog, "rbScope0")->isChecked());
        QVERIFY(!field->isVisible());
        QCOMPARE(dialog->shown().grants, QStringList());
        QCOMPARE(dialog->focusWidget(), name);
        // Closing the dialog lets the addButton click return.
        click(dialog, "closeButton");
    });
    click(&window, "addButton");
    QCOMPARE(edit.seen, 1);
    QVERIFY(added);
    QCOMPARE(m_messages->count(), 0);
    QCOMPARE(listed(window), QStringList({"admin", "张三"}));
    QCOMPARE(window.current().name, QStringLiteral("张三"));
    // F_empFlag 2 matches the scope-2 radio, F_empQX holds the field text as shown, and F_Flag 0
    // marks an enabled operator.
    QCOMPARE(row("select F_empFlag, F_empQX, F_Flag from OperList where F_Name = ?", {"张三"}),
             QStringLiteral("2|'王','李四'|0"));
    // One OperLimit row for each checked permission.
    QCOMPARE(QuellonTest::joinedRows(db(), "select F_lmtName from OperLimit order by F_lmtName"),
             QStringLiteral("公司信息,新增"));
    LoginService login(db(), nullptr, LoginService::Mode::ChangeOperator);
    QCOMPARE(login.attempt(QStringLiteral("张三"), QStringLiteral("pw 1")), LoginService::Outcome::Success);
    // A login with the stored password brings back the salespersons as names without quotes.
    QCOMPARE(login.state().salespersons, QStringList({"王", "李四"}));
}

// A refused save says why, puts the focus on the field at fault and keeps
// every entry.
void TestOperatorWindows::refusedSaveKeepsTheEntries()
{
    // A lowercase "zhang" already exists, so the "ZHANG" typed later is refused as a duplicate
    // regardless of letter case.
    QuellonTest::OfficeBuilder(db()).addOperator(QStringLiteral("zhang"), QString());
    OperatorsWindow window(db(), m_session);
    STEP(showWindow(window));
    WhenModal<OperatorDialog> edit([&](OperatorDialog *dialog) {
        // On a busy machine the dialog becomes the active window a moment
        // after it shows; until then the focus stays in the window below.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto *name = child<QComboBox>(dialog, "cbbName");
        typeInto(name->lineEdit(), QStringLiteral("ZHANG"));
        typeInto(child<QLineEdit>(dialog, "edtPassWord"), QStringLiteral("a"));
        // The trailing space makes the confirmation differ from "a", so the first save fails on it
        // before the name is checked.
        typeInto(child<QLineEdit>(dialog, "edtConfirm"), QStringLiteral("a "));
        checkPermission(dialog, QStringLiteral("删除"));
        click(dialog, "saveButton");
        QCOMPARE(m_messages->lastText(), QStringLiteral("验正码不正确，请重新确认输入！"));
        QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>(dialog, "edtConfirm"));

        // Backspace removes the trailing space, so the second save passes the password check and
        // fails on the name.
        QTest::keyClick(child<QLineEdit>(dialog, "edtConfirm"), Qt::Key_Backspace);
        click(dialog, "saveButton");
        QCOMPARE(m_messages->lastText(), QStringLiteral("操作员名称重复，请重新输入！"));
        QVERIFY(name->hasFocus());
        QCOMPARE(name->currentText(), QStringLiteral("ZHANG"));
        QCOMPARE(dialog->shown().grants, QStringList({"删除"}));
        click(dialog, "closeButton");
    });
    click(&window, "addButton");
    QCOMPARE(edit.seen, 1);
    // Two messages, one for each refused save.
    QCOMPARE(m_messages->count(), 2);
    QCOMPARE(listed(window), QStringList({"admin", "zhang"}));
    // Nothing was saved, so no permission rows exist.
    QCOMPARE(db().queryInt("select count(*) from OperLimit"), 0);
}

// 修改 opens the operator as stored; the picker checks whole names only;
// saving closes, and a disabled operator leaves the list.
void TestOperatorWindows::changeShowsTheOperatorAndCloses()
{
    // Stored with a trailing space in the password, scope 2, masked and one salesperson; the
    // dialog must show each of these as stored.
    QuellonTest::OfficeBuilder(db()).addOperator(QStringLiteral("张三"), QStringLiteral("秘密 "), 2, true,
                                                 {QStringLiteral("王小明")});
    OperatorsWindow window(db(), m_session);
    STEP(showWindow(window));
    STEP(select(window, QStringLiteral("张三")));
    QVERIFY(child<QCheckBox>(&window, "cbMasked")->isChecked());
    WhenModal<OperatorDialog> edit([&](OperatorDialog *dialog) {
        QCOMPARE(dialog->mode(), OperatorDialog::Mode::Change);
        QCOMPARE(child<QComboBox>(dialog, "cbbName")->currentText(), QStringLiteral("张三"));
        QCOMPARE(child<QLineEdit>(dialog, "edtPassWord")->text(), QStringLiteral("秘密 "));
        QCOMPARE(child<QLineEdit>(dialog, "edtConfirm")->text(), QStringLiteral("秘密 "));
        QVERIFY(child<QCheckBox>(dialog, "cbMasked")->isChecked());
        QVERIFY(child<QRadioButton>(dialog, "rbScope2")->isChecked());
        auto *field = child<QLineEdit>(dialog, "edtSalespersons");
        QVERIFY(field->isVisible());
        QCOMPARE(field->text(), QStringLiteral("'王小明'"));
        WhenModal<CheckListPickerDialog> pick([](CheckListPickerDialog *picker) {
            // Only "王小明" is checked, not "王", which is a prefix of it.
            QCOMPARE(checkedPicks(picker), QStringList({"王小明"}));
            // Cancelling leaves the field text as it was.
            click(picker, "cancelButton");
        });
        click(dialog, "pickSalespersons");
        QCOMPARE(pick.seen, 1);
        QCOMPARE(field->text(), QStringLiteral("'王小明'"));

        // Clearing then checking every permission grants the dialog's whole list, hence the row
        // count above 10 later.
        click(dialog, "clearAllButton");
        click(dialog, "checkAllButton");
        click(dialog, "cbDisabled");
        // In Change mode saving closes the dialog, so no closeButton click is needed.
        click(dialog, "saveButton");
    });
    click(&window, "changeButton");
    QCOMPARE(edit.seen, 1);
    QCOMPARE(m_messages->count(), 0);
    QCOMPARE(row("select F_Flag, F_empQX from OperList where F_Name = ?", {"张三"}), QStringLiteral("1|'王小明'"));
    QVERIFY(db().queryInt(SqlFragment("select count(*) from OperLimit where F_OperName = ?", {"张三"})) > 10);
    // A disabled operator is hidden until cbShowDisabled is clicked.
    QCOMPARE(listed(window), QStringList({"admin"}));
    click(&window, "cbShowDisabled");
    QCOMPARE(listed(window), QStringList({"admin", "张三"}));
}

void TestOperatorWindows::builtInOperatorIsNotOpened()
{
    // Renames every operator row; the fixture then lists only "Admin", which is still treated as
    // the built-in user.
    QVERIFY(db().execute(QStringLiteral("update OperList set F_Name = 'Admin'")));
    OperatorsWindow window(db(), m_session);
    STEP(showWindow(window));
    // Rejects any dialog that does open, so a wrong path ends instead of waiting; seen must stay
    // 0.
    WhenModal<OperatorDialog> edit([](OperatorDialog *dialog) { dialog->reject(); });
    click(&window, "changeButton");
    QCOMPARE(m_messages->lastText(), QStringLiteral("此用户为系统默认用户，不能修改和编辑！"));
    click(&window, "deleteButton");
    QCOMPARE(m_messages->lastText(), QStringLiteral("此用户为系统默认用户，不能删除！"));
    QCOMPARE(edit.seen, 0);
    QCOMPARE(listed(window), QStringList({"Admin"}));
}

void TestOperatorWindows::deleteAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("left");
    // int(AnswerYes) removes 张三 and int(AnswerNo) keeps it; left is the expected remaining list.
    QTest::addRow("yes") << int(AnswerYes) << QStringList({"admin", "李四"});
    QTest::addRow("no") << int(AnswerNo) << QStringList({"admin", "张三", "李四"});
}

void TestOperatorWindows::deleteAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(QStringList, left);
    QuellonTest::OfficeBuilder office(db());
    QVERIFY(office.addOperator(QStringLiteral("张三"), QString()));
    QVERIFY(office.addOperator(QStringLiteral("李四"), QString()));
    OperatorsWindow window(db(), m_session);
    STEP(showWindow(window));
    STEP(select(window, QStringLiteral("张三")));
    // Scripts the reply to the question box the delete click raises.
    m_messages->answerNext(answer);
    click(&window, "deleteButton");
    QCOMPARE(m_messages->lastText(), QStringLiteral("真的要删除当前操作员 \"张三\" 吗？"));
    QCOMPARE(m_messages->lastKind(), int(MessageKind::Question));
    QCOMPARE(listed(window), left);
    // The stored names in F_ID order must match the list, joined by commas as joinedRows returns
    // them.
    QCOMPARE(QuellonTest::joinedRows(db(), "select F_Name from OperList order by F_ID"), left.join(','));
}

// A mismatch clears the new password twice and stays; the right entries
// change it, and the next login takes it as typed.
void TestOperatorWindows::changePassword()
{
    QVERIFY(QuellonTest::OfficeBuilder(db()).addOperator(QStringLiteral("张三"), QStringLiteral("old")));
    int shown = 0;
    WhenModal<ChangePasswordDialog> change([&](ChangePasswordDialog *dialog) {
        ++shown;
        QCOMPARE(child<QWidget>(dialog, "lblOperator")->property("text").toString(), QStringLiteral("当前操作员：张三 "));
        auto *old = child<QLineEdit>(dialog, "edtOldPassword");
        auto *fresh = child<QLineEdit>(dialog, "edtNewPassword");
        auto *again = child<QLineEdit>(dialog, "edtRepeatPassword");
        typeInto(old, QStringLiteral("old"));
        // Return moves the focus from the old password to the new one.
        QTest::keyClick(old, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), fresh);
        // "new " and "new" differ only by the trailing space, which is enough for the refusal.
        QuellonTest::typeText(fresh, QStringLiteral("new "));
        typeInto(again, QStringLiteral("new"));
        click(dialog, "okButton");
        QCOMPARE(m_messages->lastText(), QStringLiteral("新口令错误，不能更改！"));
        QVERIFY(dialog->isVisible());
        // Both new-password fields are cleared while the old password stays.
        QCOMPARE(fresh->text(), QString());
        QCOMPARE(again->text(), QString());
        QCOMPARE(old->text(), QStringLiteral("old"));

        typeInto(fresh, QStringLiteral("new "));
        typeInto(again, QStringLiteral("new "));
        click(dialog, "okButton");
    });
    // Runs the dialog for 张三 without a parent; it returns after okButton closes it.
    ChangePasswordDialog::manage(db(), QStringLiteral("张三"), nullptr);
    QCOMPARE(shown, 1);
    QCOMPARE(m_messages->lastText(), QStringLiteral("更改口令成功！"));
    LoginService login(db(), nullptr, LoginService::Mode::ChangeOperator);
    // Logging in with "new " proves the trailing space was stored as typed.
    QCOMPARE(login.attempt(QStringLiteral("张三"), QStringLiteral("new ")), LoginService::Outcome::Success);
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QUELLON_TEST_MAIN(TestOperatorWindows)
#include "tst_operatorwindows.moc"
