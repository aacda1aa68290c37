/*
 * Exercises the operator store, the login and the salesperson picker against a fresh fixture
 * database for each test function: init opens the database and a message recorder, and cleanup
 * drops both, so every test starts from the same rows. Most tests write through
 * OperatorStore::save, often via the saved helper. They then check the result with direct SQL
 * through grantsOf, operatorCount and the QuellonTest row helpers, or by logging in with
 * LoginService. Data-driven slots fetch their columns by name from the matching _data table. The
 * picker tests call SalespersonPick's static functions and use no rows.
 */
#include "LoginService.h"
#include "LoginSession.h"
#include "OfficeBuilder.h"
#include "OperatorStore.h"
#include "PasswordCodec.h"
#include "SalespersonPick.h"
#include "TestSupport.h"
#include "TestMain.h"

#include <QtTest>

using namespace Quellon;
using QuellonTest::FixtureDatabase;
using QuellonTest::MessageRecorder;
using OperatorOutcome = OperatorStore::Outcome;
using PasswordChange = OperatorStore::PasswordChange;

// These declarations let QTest::addColumn and QFETCH carry the two store enums as table columns,
// which refusedSaves_data and changePassword_data rely on.
Q_DECLARE_METATYPE(Quellon::OperatorStore::Outcome)
Q_DECLARE_METATYPE(Quellon::OperatorStore::PasswordChange)

// Operators and their grants as the operator windows keep them, and the
// salesperson picker's reading of the scope field, on a fixture database.
class TestOperators : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void savedOperatorReadsBackAsTyped_data();
    void savedOperatorReadsBackAsTyped();
    void grantsReachTheNextLogin();
    void failedGrantLeavesOperatorAsHeWas();
    void operatorDeletedMeanwhileIsNotRecreated();
    void refusedSaves_data();
    void refusedSaves();
    void changeKeepsOwnNameOnly();
    void builtInOperatorIsKept_data();
    void builtInOperatorIsKept();
    void deleteTakesGrantsAlong();
    void listHidesDisabledOperators();
    void disabledOperatorCannotLogIn();
    void changePassword_data();
    void changePassword();
    void pickerReadsWholeNames_data();
    void pickerReadsWholeNames();
    void pickerRoundTrip_data();
    void pickerRoundTrip();

private:
    // Valid only between init and cleanup, since m_db is created and reset around each test
    // function.
    Database &db() { return m_db->dm(); }
    Operator saved(const QString &name, const QStringList &grants = {}, const QString &password = {});
    // Counts every OperList row, the built-in admin row included, so a fresh fixture with one
    // operator deleted again reports 1.
    int operatorCount() { return int(db().queryInt(QStringLiteral("select count(*) from OperList"))); }
    // Grants are looked up by F_OperName rather than by id, so a rename must move them and a
    // delete must remove them. That is what several tests check through this helper.
    QString grantsOf(const QString &name)
    {
        QStringList grants;
        if (!db().readList(SqlFragment(QStringLiteral("select F_lmtName from OperLimit where F_OperName = ? order by F_lmtName"),
                                       {name}),
                           grants))
            return QStringLiteral("(unreadable)");
        // The query's order by makes the joined text independent of insertion order. An empty
        // string means no rows, which differs from the "(unreadable)" returned when the query
        // fails.
        return grants.join(QLatin1Char(','));
    }
    std::unique_ptr<FixtureDatabase> m_db;
    std::unique_ptr<MessageRecorder> m_messages;
};

void TestOperators::init()
{
    m_db = std::make_unique<FixtureDatabase>();
    QVERIFY(m_db->isValid());
    m_messages = std::make_unique<MessageRecorder>();
}

void TestOperators::cleanup()
{
    m_messages.reset();
    m_db.reset();
}

// Saves an operator with only a name, password and grants, passing the password as its own
// confirmation so the confirmation check passes. A refusal only logs a warning, so callers check
// op.id > 0 to see that the row was written.
Operator TestOperators::saved(const QString &name, const QStringList &grants, const QString &password)
{
    Operator op;
    op.name = name;
    op.password = password;
    op.grants = grants;
    OperatorStore store(db());
    const OperatorStore::Result result = store.save(&op, password, QStringLiteral("admin"));
    if (result.status != OperatorOutcome::Done)
        qWarning() << "saving" << name << "failed:" << result.message;
    return op;
}

void TestOperators::savedOperatorReadsBackAsTyped_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("scope");
    QTest::addColumn<QString>("salespersons");
    QTest::addColumn<QString>("storedList");

    // Quotes, double quotes and a fragment shaped like SQL in name, description and password must
    // reach the row as plain data and read back unchanged. Scope 0 stores an empty list.
    QTest::addRow("quotes") << "O'Neil" << "他说\"可以\" 'x', F_Mem = 'gone" << "p'w" << 0 << "" << "";
    // Scope 1 with no salespersons typed expects "admin" in the stored list.
    QTest::addRow("own records") << "张三" << "" << "" << 1 << "" << "admin";
    // Bare names with blanks and a full-width comma are stored trimmed, quoted and joined by plain
    // commas: " 王五 ，赵六" becomes "'王五','赵六'". The multi-line description must survive as typed.
    QTest::addRow("listed, typed bare") << "李四" << "多行\n描述" << " 密码 " << 2 << " 王五 ，赵六" << "'王五','赵六'";
    // Text already in the stored form, with a doubled quote, is stored unchanged.
    QTest::addRow("listed with a quote") << "钱七" << "" << "x" << 2 << "'O''Brien','孙八'" << "'O''Brien','孙八'";
}

void TestOperators::savedOperatorReadsBackAsTyped()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, password);
    QFETCH(int, scope);
    QFETCH(QString, salespersons);
    QFETCH(QString, storedList);

    Operator op;
    // The blanks around the name test that the stored name is trimmed, since read.name is compared
    // with the bare name.
    op.name = QStringLiteral("  ") + name + QStringLiteral(" ");
    op.password = password;
    op.description = description;
    op.masked = true;
    op.scope = scope;
    op.salespersons = salespersons;
    op.grants = {QStringLiteral("新增"), QStringLiteral("公司信息")};
    OperatorStore store(db());
    QCOMPARE(store.save(&op, password, QStringLiteral("admin")).status, OperatorOutcome::Done);
    QVERIFY(op.id > 0);
    QCOMPARE(m_messages->count(), 0);
    // Reads F_empQX directly to see the stored form, apart from whatever load makes of it.
    QCOMPARE(QuellonTest::rowText(db(), SqlFragment(QStringLiteral("select F_empQX from OperList where F_ID = ?"), {op.id})),
             storedList);

    Operator read;
    QVERIFY(store.load(op.id, &read));
    QCOMPARE(read.name, name);
    QCOMPARE(read.password, password);
    QCOMPARE(read.description, description);
    QCOMPARE(read.masked, true);
    QCOMPARE(read.disabled, false);
    QCOMPARE(read.scope, scope);
    // load returns the salesperson list only for scope 2, in its quoted stored form. Other scopes
    // read back empty even when the column holds text, as in the scope 1 row.
    QCOMPARE(read.salespersons, scope == 2 ? storedList : QString());
    // Compared as sets because the test does not fix the order in which load returns grants.
    QCOMPARE(QSet<QString>(read.grants.cbegin(), read.grants.cend()), QSet<QString>({"新增", "公司信息"}));
}

// The grants written here are what the login makes of them.
void TestOperators::grantsReachTheNextLogin()
{
    const Operator op = saved(QStringLiteral("张三"), {QStringLiteral("新增")}, QStringLiteral("pw"));
    QVERIFY(op.id > 0);
    LoginService login(db(), nullptr, LoginService::Mode::ChangeOperator);
    // ChangeOperator mode logs in from scratch, so the visibility checked next comes from the rows
    // just saved.
    QCOMPARE(login.attempt(QStringLiteral("张三"), QStringLiteral("pw")), LoginService::Outcome::Success);
    // The one grant saved must make act201 visible and leave act101 hidden.
    QVERIFY(login.state().isVisible(QStringLiteral("act201")));
    QVERIFY(!login.state().isVisible(QStringLiteral("act101")));

    // Saving again with nothing checked leaves him without any grant.
    Operator again = op;
    // Saving an empty grant list must delete the rows already stored, not just add nothing.
    again.grants.clear();
    QCOMPARE(OperatorStore(db()).save(&again, again.password, QStringLiteral("admin")).status, OperatorOutcome::Done);
    QCOMPARE(grantsOf(QStringLiteral("张三")), QString());
}

// A grant that cannot be written takes the renamed operator row back with it.
void TestOperators::failedGrantLeavesOperatorAsHeWas()
{
    Operator op = saved(QStringLiteral("张三"), {QStringLiteral("新增"), QStringLiteral("修改")}, QStringLiteral("old"));
    QVERIFY(op.id > 0);
    // Makes the database refuse only the insert of the 删除 grant row. The checks below then expect
    // the rename, the new password and the dropped 修改 grant all undone, as if nothing had been
    // written.
    QVERIFY(QuellonTest::refuseWrites(db(), QStringLiteral("refuse"), QStringLiteral("insert"), QStringLiteral("OperLimit"),
                                      QStringLiteral("new.F_lmtName = '删除'")));
    Operator changed = op;
    changed.name = QStringLiteral("张三丰");
    changed.password = QStringLiteral("new");
    changed.grants = {QStringLiteral("新增"), QStringLiteral("删除")};
    const OperatorStore::Result result = OperatorStore(db()).save(&changed, QStringLiteral("new"), QStringLiteral("admin"));
    QCOMPARE(result.status, OperatorOutcome::Failed);
    QVERIFY2(result.message.startsWith(QStringLiteral("保存失败，请检测数据库连接！")), qPrintable(result.message));
    // A database failure is reported with the Error kind, whereas the validation refusals in
    // refusedSaves use Information.
    QCOMPARE(int(result.kind), int(MessageKind::Error));

    Operator read;
    QVERIFY(OperatorStore(db()).load(op.id, &read));
    QCOMPARE(read.name, QStringLiteral("张三"));
    QCOMPARE(read.password, QStringLiteral("old"));
    // The old grant rows are still keyed by the old name and none exist under the new one.
    QCOMPARE(grantsOf(QStringLiteral("张三")), QStringLiteral("修改,新增"));
    QCOMPARE(grantsOf(QStringLiteral("张三丰")), QString());
}

// Another workstation deleted him while the form was open: the save says so
// and neither brings him back nor leaves grants behind.
void TestOperators::operatorDeletedMeanwhileIsNotRecreated()
{
    Operator op = saved(QStringLiteral("张三"), {QStringLiteral("新增")});
    QVERIFY(op.id > 0);
    // Removes the row behind the store's back, as another workstation would.
    QVERIFY(db().execute(SqlFragment(QStringLiteral("delete from OperList where F_ID = ?"), {op.id})));
    op.grants << QStringLiteral("删除");
    const OperatorStore::Result result = OperatorStore(db()).save(&op, op.password, QStringLiteral("admin"));
    QCOMPARE(result.status, OperatorOutcome::Failed);
    // The general failure text is followed by a second line naming the cause.
    QCOMPARE(result.message, QStringLiteral("保存失败，请检测数据库连接！\n该操作员已被其他用户删除。"));
    // Only the built-in row is left: the save did not insert the operator again. Below, his old
    // grant row is neither removed nor joined by 删除.
    QCOMPARE(operatorCount(), 1);
    QCOMPARE(grantsOf(QStringLiteral("张三")), QStringLiteral("新增"));
}

void TestOperators::refusedSaves_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("salespersons");
    QTest::addColumn<OperatorOutcome>("outcome");
    QTest::addColumn<QString>("message");

    // Fifty salespersons of three characters: 299 characters stored.
    QStringList many;
    // Each stored entry is three characters plus two quotes, so 50 × 5 plus 49 commas gives 299,
    // over the 255 limit.
    for (int i = 0; i < 50; ++i)
        many << QStringLiteral("业务%1").arg(QChar(0x4E00 + i));
    const QString tooLong = many.join(QLatin1Char(','));
    // A name of blanks only counts as empty once trimmed.
    QTest::addRow("empty name") << "   " << "" << "" << "" << OperatorOutcome::EmptyName << "操作员名称不能为空！";
    // The confirmation is compared untrimmed, so one trailing blank is enough to refuse.
    QTest::addRow("confirmation has a blank more") << "李四" << "abc" << "abc " << "" << OperatorOutcome::ConfirmationDiffers
                                                   << "验正码不正确，请重新确认输入！";
    // The duplicate check ignores letter case: ZhangSan clashes with the zhangsan saved in
    // refusedSaves.
    QTest::addRow("name in other case") << "ZhangSan" << "" << "" << "" << OperatorOutcome::DuplicateName
                                        << "操作员名称重复，请重新输入！";
    // The reserved-name check trims the name and ignores letter case.
    QTest::addRow("admin in capitals") << " ADMIN " << "" << "" << "" << OperatorOutcome::ReservedName
                                       << "“admin”是系统默认用户的名称，请换一个操作员名称！";
    QTest::addRow("admin in part") << "aDmin" << "" << "" << "" << OperatorOutcome::ReservedName
                                   << "“admin”是系统默认用户的名称，请换一个操作员名称！";
    QTest::addRow("scope list too long") << "李四" << "" << "" << tooLong << OperatorOutcome::ScopeListTooLong
                                         << "所列业务员超过 255 个字符，无法保存，请减少业务员！";
    // 51 characters, one more than the limit the message names.
    QTest::addRow("name too long") << QString(51, QLatin1Char('x')) << "" << "" << "" << OperatorOutcome::NameTooLong
                                   << "操作员名称最多 50 个字，请重新输入！";
}

// Refusals tell the user why and write nothing.
void TestOperators::refusedSaves()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, salespersons);
    QFETCH(OperatorOutcome, outcome);
    QFETCH(QString, message);

    // zhangsan is saved first so the duplicate-name row has a name to clash with. The count taken
    // after it is what every refusal must leave unchanged.
    QVERIFY(saved(QStringLiteral("zhangsan")).id > 0);
    const int before = operatorCount();
    Operator op;
    op.name = name;
    op.password = password;
    // Scope 2 is set only when a list is given, so the length check is met only in the row that
    // has one.
    op.scope = salespersons.isEmpty() ? 0 : 2;
    op.salespersons = salespersons;
    op.grants = {QStringLiteral("新增")};
    const OperatorStore::Result result = OperatorStore(db()).save(&op, confirmation, QStringLiteral("admin"));
    QCOMPARE(result.status, outcome);
    QCOMPARE(result.message, message);
    QCOMPARE(int(result.kind), int(MessageKind::Information));
    QCOMPARE(operatorCount(), before);
    // zhangsan was saved without grants, so any OperLimit row would have come from the refused
    // save.
    QCOMPARE(db().queryInt(QStringLiteral("select count(*) from OperLimit")), 0);
}

void TestOperators::changeKeepsOwnNameOnly()
{
    Operator zhang = saved(QStringLiteral("zhang"));
    QVERIFY(saved(QStringLiteral("li")).id > 0);
    OperatorStore store(db());
    zhang.name = QStringLiteral("Zhang");
    // Changing only the letter case of his own name passes, so the duplicate check must skip the
    // operator's own row.
    QCOMPARE(store.save(&zhang, zhang.password, QStringLiteral("admin")).status, OperatorOutcome::Done);
    zhang.name = QStringLiteral("LI");
    // LI clashes with another operator's li regardless of case.
    QCOMPARE(store.save(&zhang, zhang.password, QStringLiteral("admin")).status, OperatorOutcome::DuplicateName);
    // Ordered by F_ID, this shows the first rename stored and the refused one not.
    QCOMPARE(QuellonTest::joinedRows(db(), QStringLiteral("select F_Name from OperList order by F_ID")),
             QStringLiteral("admin,Zhang,li"));
}

void TestOperators::builtInOperatorIsKept_data()
{
    QTest::addColumn<QString>("spelling");
    QTest::addRow("small letters") << "admin";
    QTest::addRow("capital first") << "Admin";
    QTest::addRow("capitals") << "ADMIN";
}

void TestOperators::builtInOperatorIsKept()
{
    QFETCH(QString, spelling);
    // The fresh fixture's OperList holds only the built-in row, so this update without a where
    // clause and the select after it both touch that row.
    QVERIFY(db().execute(SqlFragment(QStringLiteral("update OperList set F_Name = ?"), {spelling})));
    const qint64 id = db().queryInt(QStringLiteral("select F_ID from OperList"));
    OperatorStore store(db());
    Operator admin;
    QVERIFY(store.load(id, &admin));
    // Both refusal checks work on the name alone and must answer for every spelling of admin.
    QVERIFY(!OperatorStore::changeRefusal(admin.name).isEmpty());
    QVERIFY(!OperatorStore::deleteRefusal(admin.name).isEmpty());

    // Tries both a rename and a disable, so the check at the end shows neither was written.
    admin.name = QStringLiteral("boss");
    admin.disabled = true;
    const OperatorStore::Result changed = store.save(&admin, admin.password, QStringLiteral("admin"));
    QCOMPARE(changed.status, OperatorOutcome::BuiltIn);
    QCOMPARE(changed.message, QStringLiteral("此用户为系统默认用户，不能修改和编辑！"));
    const OperatorStore::Result removed = store.remove(id);
    QCOMPARE(removed.status, OperatorOutcome::BuiltIn);
    QCOMPARE(removed.message, QStringLiteral("此用户为系统默认用户，不能删除！"));
    QCOMPARE(int(removed.kind), int(MessageKind::Error));
    // rowText joins the columns with '|'. The row keeps its spelling and F_Flag stays 0 after both
    // refusals.
    QCOMPARE(QuellonTest::rowText(db(), QStringLiteral("select F_Name, F_Flag from OperList")), spelling + "|0");
}

// A later operator of the same name must not inherit the deleted one's grants.
void TestOperators::deleteTakesGrantsAlong()
{
    // Both operators hold the same grant, so the checks show remove deletes only the removed
    // operator's grant rows.
    const Operator op = saved(QStringLiteral("张三"), {QStringLiteral("删除")});
    QVERIFY(saved(QStringLiteral("李四"), {QStringLiteral("删除")}).id > 0);
    QCOMPARE(OperatorStore(db()).remove(op.id).status, OperatorOutcome::Done);
    QCOMPARE(QuellonTest::joinedRows(db(), QStringLiteral("select F_Name from OperList order by F_ID")),
             QStringLiteral("admin,李四"));
    QCOMPARE(grantsOf(QStringLiteral("张三")), QString());
    QCOMPARE(grantsOf(QStringLiteral("李四")), QStringLiteral("删除"));
    // deleteQuestion puts the name in double quotes inside the confirmation text.
    QCOMPARE(OperatorStore::deleteQuestion(QStringLiteral("李四")), QStringLiteral("真的要删除当前操作员 \"李四\" 吗？"));
}

void TestOperators::listHidesDisabledOperators()
{
    QuellonTest::OfficeBuilder office(db());
    // The final argument true makes 停用 the disabled operator, as the check on shown.at(1)
    // confirms.
    QVERIFY(office.addOperator(QStringLiteral("停用"), QString(), 0, false, {}, true));
    QVERIFY(office.addOperator(QStringLiteral("在职"), QString()));
    OperatorStore store(db());
    QList<Operator> shown;
    // The lambda reads shown by reference, so it sees whatever the latest list call left there.
    const auto names = [&shown] {
        QStringList n;
        for (const Operator &op : std::as_const(shown))
            n << op.name;
        return n.join(QLatin1Char(','));
    };
    QVERIFY(store.list(false, &shown));
    QCOMPARE(names(), QStringLiteral("admin,在职"));
    // Three names and not five after the second call show that list replaces the contents of shown
    // rather than appending.
    QVERIFY(store.list(true, &shown));
    QCOMPARE(names(), QStringLiteral("admin,停用,在职"));
    QVERIFY(shown.at(1).disabled);
}

void TestOperators::disabledOperatorCannotLogIn()
{
    Operator op = saved(QStringLiteral("张三"), {}, QStringLiteral("pw"));
    op.disabled = true;
    QCOMPARE(OperatorStore(db()).save(&op, QStringLiteral("pw"), QStringLiteral("admin")).status, OperatorOutcome::Done);
    LoginService login(db(), nullptr, LoginService::Mode::ChangeOperator);
    // A disabled operator gets the same UnknownName outcome and message as a name that does not
    // exist.
    QCOMPARE(login.attempt(QStringLiteral("张三"), QStringLiteral("pw")), LoginService::Outcome::UnknownName);
    QCOMPARE(login.message(LoginService::Outcome::UnknownName).message, QStringLiteral("此操作员并不存在，请重新选择操作员！"));
}

void TestOperators::changePassword_data()
{
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<PasswordChange>("outcome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("nextLogin");

    // The nextLogin column is the password that must log in afterwards; after every refusal it is
    // still "old".
    QTest::addRow("changed") << "old" << "新密码" << "新密码" << PasswordChange::Changed << "更改口令成功！" << "新密码";
    QTest::addRow("trailing blank kept") << "old" << "abc " << "abc " << PasswordChange::Changed << "更改口令成功！" << "abc ";
    // An empty new password is accepted.
    QTest::addRow("empty new password") << "old" << "" << "" << PasswordChange::Changed << "更改口令成功！" << "";
    // The old password is compared untrimmed, so one trailing blank makes it wrong.
    QTest::addRow("old with a blank more") << "old " << "x" << "x" << PasswordChange::WrongOldPassword
                                           << "旧口令输入错误，不能更改！" << "old";
    // The repetition must match exactly, trailing blank included.
    QTest::addRow("repetition without the blank") << "old" << "abc " << "abc" << PasswordChange::Mismatch
                                                  << "新口令错误，不能更改！" << "old";
    // 61 characters, one more than the limit the message names.
    QTest::addRow("too long") << "old" << QString(61, 'x') << QString(61, 'x') << PasswordChange::TooLong
                              << "密码最多 60 个字符，请重新输入！" << "old";
}

// What is stored is what the next login compares with: nothing trimmed.
void TestOperators::changePassword()
{
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, repeated);
    QFETCH(PasswordChange, outcome);
    QFETCH(QString, message);
    QFETCH(QString, nextLogin);

    // The row is saved with password "old", which every data row's oldPassword is compared with.
    QVERIFY(saved(QStringLiteral("张三"), {}, QStringLiteral("old")).id > 0);
    const auto changed = OperatorStore(db()).changePassword(QStringLiteral("张三"), oldPassword, newPassword, repeated);
    QCOMPARE(changed.status, outcome);
    QCOMPARE(changed.message, message);

    LoginService login(db(), nullptr, LoginService::Mode::ChangeOperator);
    // For a password ending in a blank, the trimmed form must fail first, showing the blank was
    // stored as typed.
    if (nextLogin.endsWith(QLatin1Char(' ')))
        QCOMPARE(login.attempt(QStringLiteral("张三"), nextLogin.trimmed()), LoginService::Outcome::WrongPassword);
    QCOMPARE(login.attempt(QStringLiteral("张三"), nextLogin), LoginService::Outcome::Success);
}

void TestOperators::pickerReadsWholeNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");

    QTest::addRow("stored form") << "'王小明','李四'" << QStringList{"王小明", "李四"};
    // Blanks are trimmed, the full-width comma separates like a plain one, and the trailing comma
    // adds nothing.
    QTest::addRow("bare, full-width comma") << " 王小明 ，李四," << QStringList{"王小明", "李四"};
    // A comma inside quotes belongs to the name.
    QTest::addRow("comma inside quotes") << "'张,三','李四'" << QStringList{"张,三", "李四"};
    // A doubled quote inside quotes reads as one quote.
    QTest::addRow("doubled quote") << "'O''Brien'" << QStringList{"O'Brien"};
    // Entries that are empty or blank once trimmed are dropped, so this text yields no names.
    QTest::addRow("blank entries") << "'', ,'  '" << QStringList{};
    QTest::addRow("empty") << "" << QStringList{};
}

void TestOperators::pickerReadsWholeNames()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QCOMPARE(SalespersonPick::namesIn(text), names);
}

void TestOperators::pickerRoundTrip_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QList<bool>>("checked");
    QTest::addColumn<QString>("returned");

    // "王" is the start of "王小明", and the list also holds an empty item and a name with a quote, to
    // test whole-name matching, blank items and quoting.
    const QStringList names{"王", "王小明", "", "O'Brien", "李四"};
    // Given 王小明, only that item is checked and not 王, so a name contained in another does not
    // match it.
    QTest::addRow("contained name not checked") << names << "'王小明'" << QList<bool>{false, true, false, false, false}
                                                << "'王小明'";
    QTest::addRow("short name alone") << names << "'王'" << QList<bool>{true, false, false, false, false} << "'王'";
    // The empty item stays unchecked even though the text lists '', and the text written back
    // drops it.
    QTest::addRow("blank item never checked") << names << "'','李四'" << QList<bool>{false, false, false, false, true}
                                              << "'李四'";
    QTest::addRow("quote in a name") << names << "'O''Brien'" << QList<bool>{false, false, false, true, false}
                                     << "'O''Brien'";
    // Bare text with a full-width comma is read like the stored form and written back quoted.
    QTest::addRow("full-width comma") << names << "王，李四" << QList<bool>{true, false, false, false, true}
                                      << "'王','李四'";
    QTest::addRow("nothing") << names << "" << QList<bool>{false, false, false, false, false} << "";
    // Even a blank item given as '' leaves nothing checked and nothing written.
    QTest::addRow("checked blank adds nothing") << QStringList{"", "李四"} << "''" << QList<bool>{false, false} << "";
    // Both repeated items are checked, yet the text written back names 李四 once.
    QTest::addRow("repeated item once") << QStringList{"李四", "李四"} << "'李四'" << QList<bool>{true, true} << "'李四'";
}

// Field text -> checked items -> field text, as the picker does it.
void TestOperators::pickerRoundTrip()
{
    QFETCH(QStringList, items);
    QFETCH(QString, given);
    QFETCH(QList<bool>, checked);
    QFETCH(QString, returned);

    const QList<bool> pre = SalespersonPick::preChecked(items, given);
    QCOMPARE(pre, checked);
    // textOf turns the check marks back into the stored form, so text → checks → text must reach
    // the expected field text.
    QCOMPARE(SalespersonPick::textOf(items, pre), returned);
}

QUELLON_GUILESS_TEST_MAIN(TestOperators)
#include "tst_operators.moc"
