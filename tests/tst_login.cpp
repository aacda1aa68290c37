/*
 * Drives LoginService against a fixture database that holds an admin operator plus the three
 * operators added in init, one of them disabled. A recorder catches Qt messages so tests can check
 * that ordinary refusals raise none. attempt returns an Outcome, message turns it into text and a
 * kind, and state gives the LoginSession of whoever got in; loadState builds the same session
 * directly. Wrong passwords are counted, and the fourth one ends the login with a single LogRec
 * row. The session's scope yields an SQL condition that is run against House rows to count what
 * the operator may see.
 */
#include "AppConfig.h"
#include "LoginService.h"
#include "OfficeBuilder.h"
#include "PasswordCodec.h"
#include "Permissions.h"
#include "TestSupport.h"
#include "TestMain.h"

#include <QSqlQuery>
#include <QtTest>

using namespace Quellon;
using QuellonTest::FixtureDatabase;
using QuellonTest::MessageRecorder;
using LoginOutcome = LoginService::Outcome;
using Mode = LoginService::Mode;

class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void adminWithEmptyPassword();
    void outcomes_data();
    void outcomes();
    void fourthWrongPasswordEnds_data();
    void fourthWrongPasswordEnds();
    void correctFourthTrySucceeds();
    void unreadablePasswordIsRefused();
    void damagedStoredPasswordIsRefused();
    void stateOfAnOperator();
    void nonNumericDecimalPlacesFallBack();
    void unknownScopeMeansOwnRecords_data();
    void unknownScopeMeansOwnRecords();
    void successRemembersTheName();

private:
    void addOperator(const QString &name, const QString &password, bool disabled = false, bool masked = false,
                     int scope = 0, const QStringList &list = {});
    std::unique_ptr<FixtureDatabase> m_db;
    std::unique_ptr<MessageRecorder> m_messages;
};

void TestLogin::init()
{
    // A fresh database per test keeps attempts and LogRec rows from one test out of the next.
    m_db = std::make_unique<FixtureDatabase>();
    m_messages = std::make_unique<MessageRecorder>();
    // The added operators cover a non-Latin name, a quote in both name and password, and a
    // disabled operator without a password.
    addOperator(QStringLiteral("张三"), QStringLiteral("zs123"));
    addOperator(QStringLiteral("O'Brien"), QStringLiteral("pw'1"));
    addOperator(QStringLiteral("离职员工"), QString(), true);
}

void TestLogin::cleanup()
{
    m_messages.reset();
    // Reset in the reverse order of init.
    m_db.reset();
}

void TestLogin::addOperator(const QString &name, const QString &password, bool disabled, bool masked, int scope,
                            const QStringList &list)
{
    // QVERIFY in a void helper returns only from the helper. QTest still records the failure, but
    // the calling test runs on.
    QVERIFY(QuellonTest::OfficeBuilder(m_db->dm()).addOperator(name, password, scope, masked, list, disabled));
}

void TestLogin::adminWithEmptyPassword()
{
    LoginService login(m_db->dm(), nullptr, Mode::FirstLogin);
    // The name is trimmed before lookup and the session keeps the trimmed name. The fixture's
    // admin accepts an empty password.
    QCOMPARE(login.attempt(QStringLiteral(" admin "), QString()), LoginOutcome::Success);
    QCOMPARE(login.state().operatorName, QStringLiteral("admin"));
    QVERIFY(login.state().isAdmin());
    QCOMPARE(m_messages->count(), 0);
}

void TestLogin::outcomes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    // The name is trimmed, so spaces alone count as an empty name.
    QTest::newRow("empty name") << "  " << "" << int(LoginOutcome::EmptyName) << QStringLiteral("请选择用户！");
    QTest::newRow("unknown") << "王五" << "" << int(LoginOutcome::UnknownName) << QStringLiteral("此操作员并不存在，请重新选择操作员！");
    // A disabled operator is reported exactly as an unknown one.
    QTest::newRow("disabled operator") << "离职员工" << "" << int(LoginOutcome::UnknownName)
                                       << QStringLiteral("此操作员并不存在，请重新选择操作员！");
    QTest::newRow("wrong password") << "张三" << "zs124" << int(LoginOutcome::WrongPassword)
                                    << QStringLiteral("用户名或密码不正确，请重新输入！");
    // Passwords are compared as typed; only the name is trimmed.
    QTest::newRow("password not trimmed") << "张三" << "zs123 " << int(LoginOutcome::WrongPassword)
                                          << QStringLiteral("用户名或密码不正确，请重新输入！");
    QTest::newRow("quote in the name") << "O'Brien" << "pw'1" << int(LoginOutcome::Success) << QString();
    // A name shaped like an SQL condition still finds nobody, so the name is not spliced into the
    // lookup's SQL text.
    QTest::newRow("injection in the name") << "x' or '1'='1" << "" << int(LoginOutcome::UnknownName)
                                           << QStringLiteral("此操作员并不存在，请重新选择操作员！");
    // A capital first letter still finds admin.
    QTest::newRow("capital admin") << "Admin" << "" << int(LoginOutcome::Success) << QString();
}

void TestLogin::outcomes()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    LoginService login(m_db->dm(), nullptr, Mode::FirstLogin);
    const LoginService::Outcome attempted = login.attempt(name, password);
    QCOMPARE(int(attempted), outcome);
    const Quellon::Outcome told = login.message(attempted);
    QCOMPARE(told.message, message);
    // Refusals of these kinds are shown as information. Success has no message to check.
    if (!message.isEmpty())
        QCOMPARE(int(told.kind), int(MessageKind::Information));
    QCOMPARE(m_messages->count(), 0);
    // Only a wrong password adds to the count; empty, unknown and disabled names leave it at zero.
    QCOMPARE(login.wrongCount(), outcome == int(LoginOutcome::WrongPassword) ? 1 : 0);
}

void TestLogin::fourthWrongPasswordEnds_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("logText");
    QTest::addColumn<QString>("message");
    QTest::newRow("first login") << int(Mode::FirstLogin) << QStringLiteral("登录失败！") << QStringLiteral("非法操作员!");
    QTest::newRow("change operator") << int(Mode::ChangeOperator) << QStringLiteral("更换操作员失败！")
                                     << QStringLiteral("更换操作员失败!");
}

void TestLogin::fourthWrongPasswordEnds()
{
    QFETCH(int, mode);
    QFETCH(QString, logText);
    QFETCH(QString, message);
    // In ChangeOperator mode the operator already logged in is passed in, and LogRec records that
    // name. On a first login nobody is in yet, so the name column stays empty.
    LoginService login(m_db->dm(), nullptr, Mode(mode), mode == int(Mode::ChangeOperator) ? QStringLiteral("admin") : QString());
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(login.attempt(QStringLiteral("张三"), QStringLiteral("bad")), LoginOutcome::WrongPassword);
    // Names not found do not count as wrong passwords.
    QCOMPARE(login.attempt(QStringLiteral("nobody"), QStringLiteral("bad")), LoginOutcome::UnknownName);
    // Trace: three wrong tries bring the count to 3, and the unknown name leaves it there. The
    // next wrong password is therefore refused instead of reported as wrong.
    QCOMPARE(login.attempt(QStringLiteral("张三"), QStringLiteral("bad")), LoginOutcome::Refused);
    QCOMPARE(login.message(LoginOutcome::Refused).message, message);
    QCOMPARE(int(login.message(LoginOutcome::Refused).kind), int(MessageKind::Error));
    QSqlQuery q(m_db->dm().database());
    // Exactly one LogRec row is written for the refusal, holding the mode's own text.
    QVERIFY(q.exec("select F_EmpName, F_OperType from LogRec") && q.next());
    QCOMPARE(q.value(0).toString(), mode == int(Mode::ChangeOperator) ? QStringLiteral("admin") : QString());
    QCOMPARE(q.value(1).toString(), logText);
    QVERIFY(!q.next());
}

void TestLogin::correctFourthTrySucceeds()
{
    LoginService login(m_db->dm(), nullptr, Mode::FirstLogin);
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(login.attempt(QStringLiteral("张三"), QStringLiteral("bad")), LoginOutcome::WrongPassword);
    QCOMPARE(login.attempt(QStringLiteral("张三"), QStringLiteral("zs123")), LoginOutcome::Success);
    // A success on the fourth try writes no LogRec row; only a refusal is logged.
    QCOMPARE(m_db->dm().queryInt("select count(*) from LogRec"), 0);
}

void TestLogin::unreadablePasswordIsRefused()
{
    // The password column is gone: the read fails, and an empty password must
    // not be let in because of it.
    QVERIFY(m_db->dm().execute("alter table OperList rename column F_PassWord to F_Other"));
    LoginService login(m_db->dm(), nullptr, Mode::FirstLogin);
    // A failed read gives Unavailable rather than WrongPassword. The count stays zero, and an
    // error message is raised instead of the usual information.
    QCOMPARE(login.attempt(QStringLiteral("admin"), QString()), LoginOutcome::Unavailable);
    QCOMPARE(login.wrongCount(), 0);
    QCOMPARE(m_messages->lastKind(), int(MessageKind::Error));
}

void TestLogin::damagedStoredPasswordIsRefused()
{
    // A NULL stored password is not treated as empty, so an empty password given against it is
    // refused as wrong.
    QVERIFY(m_db->dm().execute("update OperList set F_PassWord = null where F_Name = 'admin'"));
    LoginService login(m_db->dm(), nullptr, Mode::FirstLogin);
    QCOMPARE(login.attempt(QStringLiteral("admin"), QString()), LoginOutcome::WrongPassword);
}

void TestLogin::stateOfAnOperator()
{
    // The new operator is masked, has scope 2 and lists two salespersons.
    addOperator(QStringLiteral("李四"), QStringLiteral("ls"), false, true, 2, {QStringLiteral("张三"), QStringLiteral("O'Brien")});
    QVERIFY(m_db->dm().execute("insert into OperLimit(F_OperName,F_lmtName) values('李四','新增')"));
    // The stored setting is changed before the service is built, so the session reads it from the
    // database.
    QVERIFY(m_db->dm().execute("update KeyValue set F_Value = '3' where F_ID = 14"));
    LoginService login(m_db->dm(), nullptr, Mode::ChangeOperator);
    QCOMPARE(login.attempt(QStringLiteral("李四"), QStringLiteral("ls")), LoginOutcome::Success);
    const LoginSession &s = login.state();
    QVERIFY(s.masked);
    QCOMPARE(s.scope, 2);
    QCOMPARE(s.setting(1), QStringLiteral("字符项一"));
    QCOMPARE(s.amountFormat, QStringLiteral("0.##"));
    QCOMPARE(s.priceFormat, QStringLiteral("￥,0.00#"));
    QCOMPARE(s.valueFormat, QStringLiteral("￥,0.00"));
    QVERIFY(s.isVisible("act201"));
    QVERIFY(s.isVisible("act901"));
    QVERIFY(!s.isVisible("act202"));
    QVERIFY(s.isVisible("editMenu"));
    QVERIFY(!s.isVisible("fileMenu"));
    // The listed names come back in stored order, quote included.
    QCOMPARE(s.salespersons, (QStringList{"张三", "O'Brien"}));
    // The scope condition works as SQL, quote in a listed name included.
    QVERIFY(m_db->dm().execute("insert into House(F_mainID, F_EmpName) values(1,'张三'),(2,'O''Brien'),(3,'王五')"));
    // scopeFilter is joined to the count through SqlFragment::where. Of the three houses, two
    // carry a listed salesperson, one of them written with a doubled quote, so the count is 2.
    QCOMPARE(m_db->dm().queryInt(SqlFragment(QStringLiteral("select count(*) from House")) + SqlFragment::where(s.scopeFilter())), 2);
}

void TestLogin::nonNumericDecimalPlacesFallBack()
{
    // A non-numeric value in setting 15 gives the same value format as untouched settings, with
    // two decimal places.
    QVERIFY(m_db->dm().execute("update KeyValue set F_Value = 'abc' where F_ID = 15"));
    const LoginSession s = LoginService::loadState(m_db->dm(), QStringLiteral("admin"), QString());
    QCOMPARE(s.valueFormat, QStringLiteral("￥,0.00"));
}

void TestLogin::unknownScopeMeansOwnRecords_data()
{
    QTest::addColumn<QString>("stored"); // the F_empFlag text; "null" for NULL
    QTest::addColumn<int>("scope");
    QTest::addColumn<qint64>("visible"); // of three houses, one his own
    // Only 0, 1 and 2 map to their own scopes. Every other stored value, whether a whole number, a
    // fraction, text or NULL, falls back to own records, which see one of the three houses.
    QTest::newRow("all") << "0" << int(LoginSession::AllRecords) << 3ll;
    QTest::newRow("own") << "1" << int(LoginSession::OwnRecords) << 1ll;
    QTest::newRow("listed") << "2" << int(LoginSession::ListedSalespersons) << 2ll;
    QTest::newRow("three") << "3" << int(LoginSession::OwnRecords) << 1ll;
    QTest::newRow("minus one") << "-1" << int(LoginSession::OwnRecords) << 1ll;
    QTest::newRow("large") << "99999" << int(LoginSession::OwnRecords) << 1ll;
    QTest::newRow("text") << "全部" << int(LoginSession::OwnRecords) << 1ll;
    QTest::newRow("fraction") << "0.5" << int(LoginSession::OwnRecords) << 1ll;
    QTest::newRow("null") << "null" << int(LoginSession::OwnRecords) << 1ll;
}

void TestLogin::unknownScopeMeansOwnRecords()
{
    QFETCH(QString, stored);
    QFETCH(int, scope);
    QFETCH(qint64, visible);
    Database &db = m_db->dm();
    bool whole = false;
    // toInt reports whether the text is a whole number. Text and fractions cannot go into the
    // server's integer column, so those rows are skipped there.
    stored.toInt(&whole);
    if (!whole && stored != QLatin1String("null"))
        QUELLON_SKIP_ON_SERVER("the server's integer column holds whole numbers only");
    // The list holds the operator himself and one other salesperson, so the listed scope sees two
    // houses.
    addOperator(QStringLiteral("李四"), QStringLiteral("ls"), false, false, 0, {QStringLiteral("李四"), QStringLiteral("张三")});
    // Stored as a hand-edited database would hold it: text, number or nothing.
    QVERIFY(db.execute(SqlFragment(QStringLiteral("update OperList set F_empFlag = ? where F_Name = '李四'"),
                                   {stored == QLatin1String("null") ? QVariant() : QVariant(stored)})));
    // On the file database the value is bound as text. Adding 0 to values made only of digits,
    // dots and minus signs that contain a digit stores them as numbers, as a hand edit would. For
    // example, "0.5" becomes 0.5, while the text row stays text.
    if (stored != QLatin1String("null") && !db.isServer())
        QVERIFY(db.execute(QStringLiteral("update OperList set F_empFlag = F_empFlag + 0 where F_Name = '李四' "
                                          "and F_empFlag glob '*[0-9]*' and F_empFlag not glob '*[^0-9.-]*'")));
    const LoginSession s = LoginService::loadState(db, QStringLiteral("李四"), QString());
    QCOMPARE(s.scope, scope);
    QVERIFY(db.execute("insert into House(F_mainID, F_EmpName) values(1,'张三'),(2,'李四'),(3,'王五')"));
    QCOMPARE(db.queryInt(SqlFragment(QStringLiteral("select count(*) from House")) + SqlFragment::where(s.scopeFilter())),
             visible);
}

void TestLogin::successRemembersTheName()
{
    QTemporaryDir dir;
    AppConfig config(dir.filePath("config.ini"));
    config.setInputMethodName(QStringLiteral("搜狗拼音"));
    LoginService login(m_db->dm(), &config, Mode::FirstLogin);
    // The name is given with spaces around it; the trimmed name is what gets saved.
    QCOMPARE(login.attempt(QStringLiteral(" 张三 "), QStringLiteral("zs123")), LoginOutcome::Success);
    // A fresh AppConfig read from the same file shows the name was written out, not only held in
    // memory.
    QCOMPARE(AppConfig(dir.filePath("config.ini")).lastOperatorName(), QStringLiteral("张三"));
    // The input method name set in the config is carried into the session.
    QCOMPARE(login.state().imeName, QStringLiteral("搜狗拼音"));
}

QUELLON_GUILESS_TEST_MAIN(TestLogin)
#include "tst_login.moc"
