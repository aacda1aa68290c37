/*
 * Tests the login dialog through simulated keys, clicks and committed input-method text, each test
 * against its own FixtureDatabase. Every dialog is shown and waited on until exposed before any
 * input, since focus and key handling need a mapped window. A BoxAnswerer polls for modal message
 * boxes, records their text and presses the first button, so a click that opens a box returns and
 * the test can go on. The last tests check that ImeRule marks only Chinese-flagged text fields
 * with the preferred input method name and leaves other controls as they were.
 */
#include "AppConfig.h"
#include "ImeRule.h"
#include "MessageBoxPresenter.h"
#include "PasswordCodec.h"
#include "TestSupport.h"
#include "LoginDialog.h"
#include "TestMain.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

using namespace Quellon;
using QuellonTest::FixtureDatabase;

namespace {

// Answers every message box that opens with its first button, keeping its text.
class BoxAnswerer : public QObject
{
public:
    // Texts are appended in the order the boxes appear, so a test can index them by attempt.
    QStringList texts;
    BoxAnswerer()
    {
        // A modal box runs its own event loop, so this timer still fires while the click that
        // opened the box is blocked inside it.
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->buttons().first()->click();
            }
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

} // namespace

// The real dialog, driven by keys and clicks, with real message boxes.
class TestLoginDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { installMessageBoxPresenter(); }
    void typedLoginSucceeds();
    void fourWrongPasswordsEndTheProgram();
    void enterMovesToTheNextField();
    void cannotBeClosedFromTheTitleBar();
    void cancelKeepsThePreviousOperator();
    void preferredInputMethodReachesTheNameField();
    void imeRule_data();
    void imeRule();
};

void TestLoginDialog::typedLoginSucceeds()
{
    FixtureDatabase db;
    // The password is stored in encoded form, and the dialog must match the typed "zs" against it.
    QVERIFY(db.dm().execute(SqlFragment(QStringLiteral("insert into OperList(F_Name,F_PassWord) values('张三', ?)"), {encodePassword("zs")})));
    LoginDialog dialog(db.dm(), nullptr, LoginService::Mode::FirstLogin);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Two entries: the operator inserted above plus the one the fixture already holds.
    QCOMPARE(dialog.operatorCombo()->count(), 2);
    // Cleared so the committed text replaces any preselected name instead of being added to it.
    dialog.operatorCombo()->setEditText(QString());
    // Chinese text arrives as committed input-method text, not as key codes.
    QTest::sendKeyEvent(QTest::Click, dialog.operatorCombo()->lineEdit(), Qt::Key_unknown, QStringLiteral("张三"), Qt::NoModifier);
    QTest::keyClicks(dialog.passwordEdit(), QStringLiteral("zs"));
    QTest::mouseClick(dialog.findChild<QPushButton *>("okButton"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.session().operatorName, QStringLiteral("张三"));
}

void TestLoginDialog::fourWrongPasswordsEndTheProgram()
{
    FixtureDatabase db;
    LoginDialog dialog(db.dm(), nullptr, LoginService::Mode::FirstLogin);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    BoxAnswerer answerer;
    auto *ok = dialog.findChild<QPushButton *>("okButton");
    dialog.operatorCombo()->setEditText(QStringLiteral("admin"));
    // The first three wrong attempts each show the retry message; the fourth shows the
    // illegal-operator message and ends the dialog.
    for (int i = 0; i < 4; ++i) {
        dialog.passwordEdit()->setText(QStringLiteral("wrong"));
        QTest::mouseClick(ok, Qt::LeftButton);
    }
    // Exactly one box per attempt; a missing or extra box shifts the indexes checked below.
    QCOMPARE(answerer.texts.size(), 4);
    QCOMPARE(answerer.texts.at(2), QStringLiteral("用户名或密码不正确，请重新输入！"));
    QCOMPARE(answerer.texts.at(3), QStringLiteral("非法操作员!"));
    // Terminated is a result code of LoginDialog's own, separate from Accepted and Rejected.
    QCOMPARE(dialog.result(), int(LoginDialog::Terminated));
    QVERIFY(!dialog.isVisible());
    // The failed login leaves a record in LogRec.
    QCOMPARE(db.dm().queryText("select F_OperType from LogRec"), QStringLiteral("登录失败！"));
}

void TestLoginDialog::enterMovesToTheNextField()
{
    FixtureDatabase db;
    LoginDialog dialog(db.dm(), nullptr, LoginService::Mode::FirstLogin);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The window must be active for setFocus to take effect; QTRY_VERIFY then spins the event loop
    // until the focus change arrives.
    QApplication::setActiveWindow(&dialog);
    dialog.operatorCombo()->setFocus();
    QTRY_VERIFY(dialog.operatorCombo()->hasFocus());
    // Return on the name field moves focus on rather than submitting the form.
    QTest::keyClick(dialog.operatorCombo(), Qt::Key_Return);
    QTRY_VERIFY(dialog.passwordEdit()->hasFocus());
    QTest::keyClick(dialog.passwordEdit(), Qt::Key_Return);
    auto *ok = dialog.findChild<QPushButton *>("okButton");
    QTRY_VERIFY(ok->hasFocus());
    // Two Returns have only moved focus, so the dialog is still open.
    QVERIFY(dialog.isVisible());
    // On the focused button Enter presses it: admin with the empty password.
    QTest::keyClick(ok, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestLoginDialog::cannotBeClosedFromTheTitleBar()
{
    FixtureDatabase db;
    LoginDialog dialog(db.dm(), nullptr, LoginService::Mode::FirstLogin);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // close() returns false when the close event is ignored, which is how the title-bar close is
    // refused.
    QVERIFY(!dialog.close());
    QVERIFY(dialog.isVisible());
}

void TestLoginDialog::cancelKeepsThePreviousOperator()
{
    FixtureDatabase db;
    LoginSession current;
    current.operatorName = QStringLiteral("admin");
    // In ChangeOperator mode the current session is passed in.
    LoginDialog dialog(db.dm(), nullptr, LoginService::Mode::ChangeOperator, &current);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // After Escape the dialog's own session stays invalid, so the caller keeps using its existing
    // session.
    QVERIFY(!dialog.session().isValid());
}

void TestLoginDialog::preferredInputMethodReachesTheNameField()
{
    FixtureDatabase db;
    QTemporaryDir dir;
    // A temporary directory keeps the written setting out of any real configuration file.
    AppConfig config(dir.filePath("config.ini"));
    config.setInputMethodName(QStringLiteral("搜狗拼音"));
    LoginDialog dialog(db.dm(), &config, LoginService::Mode::FirstLogin);
    // The rule is applied in the constructor, before the dialog is shown.
    QCOMPARE(ImeRule::name(dialog.operatorCombo()), QStringLiteral("搜狗拼音"));
    QCOMPARE(ImeRule::mode(dialog.operatorCombo()), ImeRule::ImeChinese);
    QCOMPARE(ImeRule::mode(dialog.passwordEdit()), ImeRule::ImeDontCare);
    QCOMPARE(ImeRule::name(dialog.passwordEdit()), QString());
}

void TestLoginDialog::imeRule_data()
{
    QTest::addColumn<QString>("preference");
    // Whitespace only, which the trimmed check below treats as no preference.
    QTest::newRow("no preference") << "  ";
    QTest::newRow("preference") << "搜狗拼音 ";
}

void TestLoginDialog::imeRule()
{
    QFETCH(QString, preference);
    const bool have = !preference.trimmed().isEmpty();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *chineseName = new QLineEdit(&window);
    ImeRule::markChinese(chineseName);
    auto *code = new QLineEdit(&window);
    // An explicit Disable mode, which apply is expected to replace with DontCare.
    code->setProperty(ImeRule::ModeProperty, int(ImeRule::ImeDisable));
    auto *tabs = new QTabWidget(&window);
    // The page behind the second tab is never shown, so apply must reach widgets on hidden pages
    // and inside group boxes.
    auto *hiddenPage = new QWidget;
    auto *memo = new QTextEdit(hiddenPage);
    ImeRule::markChinese(memo);
    auto *box = new QGroupBox(hiddenPage);
    auto *combo = new QComboBox(box);
    combo->setEditable(true);
    ImeRule::markChinese(combo);
    // A plain text edit with no Chinese mark.
    auto *plain = new QPlainTextEdit(box);
    tabs->addTab(new QLabel("first"), "a");
    tabs->addTab(hiddenPage, "b");
    auto *date = new QDateEdit(&window);
    auto *spin = new QSpinBox(&window);
    auto *button = new QPushButton(&window);
    button->setProperty(ImeRule::ModeProperty, int(ImeRule::ImeChinese));
    auto *grid = new QTableView(&window);
    grid->setProperty(ImeRule::ModeProperty, int(ImeRule::ImeChinese));
    for (QWidget *w : {static_cast<QWidget *>(chineseName), static_cast<QWidget *>(code), static_cast<QWidget *>(tabs),
                       static_cast<QWidget *>(date), static_cast<QWidget *>(spin), static_cast<QWidget *>(button),
                       static_cast<QWidget *>(grid)})
        layout->addWidget(w);

    // Walks every descendant of the window.
    ImeRule::apply(&window, preference);

    for (QWidget *field : {static_cast<QWidget *>(chineseName), static_cast<QWidget *>(memo), static_cast<QWidget *>(combo)}) {
        QCOMPARE(ImeRule::mode(field), have ? ImeRule::ImeChinese : ImeRule::ImeDontCare);
        QCOMPARE(ImeRule::name(field), have ? preference : QString());
    }
    // The explicit Disable on code has been reset to DontCare.
    QCOMPARE(ImeRule::mode(code), ImeRule::ImeDontCare);
    QCOMPARE(ImeRule::mode(plain), ImeRule::ImeDontCare);
    QCOMPARE(ImeRule::name(code), QString());
    // Controls of other kinds are left as they were.
    QCOMPARE(ImeRule::mode(button), ImeRule::ImeChinese);
    QCOMPARE(ImeRule::mode(grid), ImeRule::ImeChinese);
    // Date and spin boxes get no mode property at all, not even DontCare.
    QVERIFY(!date->property(ImeRule::ModeProperty).isValid());
    QVERIFY(!spin->property(ImeRule::ModeProperty).isValid());
    // The line edits inside the date edit are not marked either.
    const auto inner = date->findChildren<QLineEdit *>();
    for (QLineEdit *e : inner)
        QVERIFY(!e->property(ImeRule::ModeProperty).isValid());
}

QUELLON_TEST_MAIN(TestLoginDialog)
#include "tst_logindialog.moc"
