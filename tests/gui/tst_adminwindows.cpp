/*
 * Qt Test cases for the company information and custom settings dialogs. init creates a fresh
 * FixtureDatabase and a MessageRecorder for every case, and cleanup destroys them. The recorder
 * captures each message shown and supplies queued answers to questions. Each case acts through
 * widgets found by object name or accessor. It then checks what was shown and what reached the
 * database, the login session or config.ini. The renumbering case is data-driven, with one row per
 * operator and answer and the client codes expected afterwards.
 */
#include "AppConfig.h"
#include "CompanyInfo.h"
#include "CompanyInfoDialog.h"
#include "CustomSettings.h"
#include "CustomSettingsDialog.h"
#include "LoginService.h"
#include "NumberFormats.h"
#include "OfficeBuilder.h"
#include "Permissions.h"
#include "TestSupport.h"
#include "TestMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace Quellon;
using QuellonTest::FixtureDatabase;
using QuellonTest::MessageRecorder;
using QuellonTest::OfficeBuilder;

// The company information and custom settings windows, worked by keys and
// clicks on a fixture office.
class TestAdminWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void companySavesWhatIsTyped();
    void settingsReachTheLoginAndTheFile();
    void renumberingAsksFirst_data();
    void renumberingAsksFirst();

private:
    Database &db() { return m_db->dm(); }
    // Rebuilt for each case by init, so rows written by one case never reach the next.
    std::unique_ptr<FixtureDatabase> m_db;
    // Holds the recorded messages and the answers queued for questions; a case that expects a
    // question must queue its answer before the click.
    std::unique_ptr<MessageRecorder> m_messages;
    // One temporary folder for the whole test object. init does not reset it, and only the
    // settings case writes config.ini into it.
    QTemporaryDir m_dir;
};

void TestAdminWindows::init()
{
    m_messages = std::make_unique<MessageRecorder>();
    m_db = std::make_unique<FixtureDatabase>();
    QVERIFY(m_db->isValid());
}

void TestAdminWindows::cleanup()
{
    // Released in the reverse of init's order: the database goes first, and the recorder last.
    m_db.reset();
    m_messages.reset();
}

void TestAdminWindows::companySavesWhatIsTyped()
{
    CompanyInfoDialog dialog(db(), {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // 重填 empties every field; then the name is typed with a quote.
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("clearButton")), Qt::LeftButton);
    QLineEdit *name = dialog.field(QStringLiteral("companyName"));
    QVERIFY(name && name->text().isEmpty());
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("O'Neil "));
    name->insert(QStringLiteral("好家房产")); // as an input method would
    // Enter moves on to the address.
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dialog.field(QStringLiteral("address")));
    qobject_cast<QLineEdit *>(QApplication::focusWidget())->insert(QStringLiteral("解放路 1 号"));
    dialog.findChild<QPlainTextEdit *>(QStringLiteral("profile"))->setPlainText(QStringLiteral("诚信 '经营'"));
    QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
    // Saving reports success but leaves the dialog open, as the next check requires.
    QCOMPARE(m_messages->lastText(), QStringLiteral("当前更改成功！"));
    QVERIFY(dialog.isVisible());

    CompanyInfo stored;
    QVERIFY(CompanyInfo::load(db(), &stored));
    QCOMPARE(stored.name, QStringLiteral("O'Neil 好家房产"));
    QCOMPARE(stored.address, QStringLiteral("解放路 1 号"));
    QCOMPARE(stored.profile, QStringLiteral("诚信 '经营'"));
    // The phone was emptied by the clear button and never typed into, so it is stored empty.
    QCOMPARE(stored.phone, QString());
}

void TestAdminWindows::settingsReachTheLoginAndTheFile()
{
    AppConfig config(m_dir.filePath(QStringLiteral("config.ini")));
    LoginSession session = LoginService::loadState(db(), QStringLiteral("admin"), {});
    // Kept so the test can show that changing only the money places leaves the price format of the
    // live session untouched.
    const QString priceFormat = session.priceFormat;
    CustomSettingsDialog dialog(db(), session, &config);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // It opens on the decimal places.
    QCOMPARE(dialog.pages()->tabText(dialog.pages()->currentIndex()), QStringLiteral("小数位数"));
    // Four money places must turn into NumberFormats::pattern(4, Money) as the session's
    // valueFormat once OK is clicked.
    dialog.moneyPlaces()->setValue(4);
    dialog.inputMethod()->setEditText(QStringLiteral("fcitx5"));
    // Caption edit 0 is expected at session setting 1 and caption edit 10 at setting 12, so the
    // edits do not map to settings by one fixed offset.
    dialog.captionEdits().at(0)->setText(QStringLiteral("朝向"));
    dialog.captionEdits().at(10)->setText(QStringLiteral("交房日期"));
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(m_messages->lastText(), QStringLiteral("当前软件设置更改成功！"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    // The login has them at once, the next login from the table, and the
    // input method is in config.ini.
    QCOMPARE(session.valueFormat, NumberFormats::pattern(4, NumberFormats::Money));
    // The stored session is changed in place by the dialog, which is why these checks read session
    // itself rather than a copy.
    QCOMPARE(session.priceFormat, priceFormat);
    QCOMPARE(session.setting(1), QStringLiteral("朝向"));
    QCOMPARE(session.setting(12), QStringLiteral("交房日期"));
    QCOMPARE(session.imeName, QStringLiteral("fcitx5"));
    // A fresh load reads the settings table again; equal settings prove that the captions were
    // written to the table and not only to the live session.
    const LoginSession next = LoginService::loadState(db(), QStringLiteral("admin"), {});
    QCOMPARE(next.settings, session.settings);
    // A new AppConfig on the same path reads the file again, so this proves the input method name
    // was written to disk.
    QCOMPARE(AppConfig(m_dir.filePath(QStringLiteral("config.ini"))).inputMethodName(), QStringLiteral("fcitx5"));
}

void TestAdminWindows::renumberingAsksFirst_data()
{
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<bool>("grantedOperators"); // the operators' window
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("codes");
    // Each row gives the operator, whether that operator may open the operators' window, the
    // answer to the question, and the F_code values expected afterwards in F_ID order.
    QTest::addRow("confirmed") << "admin" << false << true << "00000001,00000002";
    QTest::addRow("cancelled") << "admin" << false << false << "甲,乙";
    // A non-admin operator who is granted the operators' window counts as an administrator, so the
    // codes are renumbered just as for admin.
    QTest::addRow("an administrator besides admin") << "李四" << true << true << "00000001,00000002";
    // Every code of the office is rewritten: a salesperson may not.
    QTest::addRow("a salesperson") << "张三" << false << true << "甲,乙";
}

void TestAdminWindows::renumberingAsksFirst()
{
    QFETCH(QString, operatorName);
    QFETCH(bool, grantedOperators);
    QFETCH(bool, yes);
    QFETCH(QString, codes);
    OfficeBuilder office(db());
    office.client({{"F_code", QStringLiteral("甲")}});
    office.client({{"F_code", QStringLiteral("乙")}});
    LoginSession session = LoginService::loadState(db(), QStringLiteral("admin"), {});
    // The session is loaded as admin and then renamed, so only the name and the visibility below
    // decide whether renumbering is allowed.
    session.operatorName = operatorName;
    // Only a non-admin session gets a visibility list, granting or denying the operators' window
    // as the row says.
    if (!session.isAdmin())
        session.visibility = {{Permissions::actionName(Command::Operators), grantedOperators}};
    // Taken from the session itself so the expected button states follow mayAdminister, not a
    // hard-coded flag per row.
    const bool allowed = session.mayAdminister();
    // Connected before the dialog exists, so every announcement the dialog makes is counted.
    QSignalSpy announced(&db(), &Database::dataChanged);
    CustomSettingsDialog dialog(db(), session, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *button = dialog.findChild<QPushButton *>(QStringLiteral("renumberClients"));
    QCOMPARE(button->isEnabled(), allowed);
    // A disabled button carries an explaining tool tip and an enabled one carries none, so
    // tool-tip emptiness matches permission.
    QCOMPARE(button->toolTip().isEmpty(), allowed);
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("renumberHouses"))->isEnabled(), allowed);
    // An answer is queued only when a question is expected; for a refused operator the click on
    // the disabled button must show nothing at all.
    if (allowed)
        m_messages->answerNext(yes ? AnswerYes : AnswerNo);
    QTest::mouseClick(button, Qt::LeftButton);
    if (!allowed) {
        QCOMPARE(m_messages->count(), 0);
        // The two clients keep the codes they were created with.
        QCOMPARE(QuellonTest::joinedRows(db(), QStringLiteral("select F_code from Client order by F_ID")), codes);
        return;
    }
    // The first message is the question, and it names the client codes.
    QVERIFY(m_messages->messages.first().second.contains(QStringLiteral("客户编号")));
    QCOMPARE(m_messages->titles.first(), QStringLiteral("系统提示"));
    QCOMPARE(QuellonTest::joinedRows(db(), QStringLiteral("select F_code from Client order by F_ID")), codes);
    // The client list reads its codes again.
    QCOMPARE(announced.count(), yes ? 1 : 0);
    if (yes)
        QCOMPARE(announced.first().first().value<DataChange>().table, QStringLiteral("Client"));
    if (yes)
        QCOMPARE(m_messages->lastText(), QStringLiteral("生成客户流水编号成功！"));
}

QUELLON_TEST_MAIN(TestAdminWindows)
#include "tst_adminwindows.moc"
