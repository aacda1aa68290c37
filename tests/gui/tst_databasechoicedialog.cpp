/*
 * Drives the database choice dialog, its start-up variant and the server password question with
 * clicks and typed text. It then checks the saved config file, the password file and, where a
 * scratch PostgreSQL server is available, the server's contents. init gives each test its own
 * temporary folder for config.ini and its own NoRememberedPassword, and cleanup closes any modal
 * dialog left open before dropping both. BoxAnswerer polls the active modal widget every 10 ms to
 * answer message boxes and watch copy progress, while WhenModal callbacks fill in the dialog. The
 * copy tests cover the offer to copy current data to an empty target, a finished copy, a cancelled
 * copy and a target filled meanwhile.
 */
#include "AppConfig.h"
#include "Database.h"
#include "DatabaseChoiceDialog.h"
#include "MessageBoxPresenter.h"
#include "PgPassFile.h"
#include "ScratchServer.h"
#include "ServerPasswordDialog.h"
#include "TestSupport.h"
#include "TypeText.h"
#include "WhenModal.h"
#include "TestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace Quellon;
using namespace QuellonTest;

// The database choice and the server's password question, driven by clicks
// and typing with real message boxes answered from a timer.
class TestDatabaseChoiceDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensWithTheChoiceInConfig();
    void okWritesWhatWasTyped_data();
    void okWritesWhatWasTyped();
    void wrongFieldKeepsTheDialogOpen_data();
    void wrongFieldKeepsTheDialogOpen();
    void testButtonSaysWhatHappened_data();
    void testButtonSaysWhatHappened();
    void atStartTheReasonIsShown();
    void passwordQuestion_data();
    void passwordQuestion();
    void copyOntoAnEmptyServer_data();
    void copyOntoAnEmptyServer();
    void copyIntoANewFile();
    void copyNotDoneChangesNothing_data();
    void copyNotDoneChangesNothing();

private:
    // config.ini inside the current test's temporary folder; valid only between init and cleanup.
    QString iniPath() const { return m_dir->filePath(QStringLiteral("config.ini")); }
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<NoRememberedPassword> m_passwords;
};

namespace {
// Answers every message box that opens with its first button, keeping its
// kind and text; a question that contains `decline` gets its last button.
// Keeps what a copy's progress window says, and cancels the copy when asked.
class BoxAnswerer : public QObject
{
public:
    // Box texts in the order the boxes were answered; icons runs in parallel with the same index.
    QStringList texts;
    QList<QMessageBox::Icon> icons;
    // A text fragment; while it is empty, no box is declined.
    QString decline;
    // Runs before a box is answered, with its text.
    std::function<void(const QString &)> beforeAnswer;
    // Each progress label is recorded once for each run of ticks that show it.
    QStringList progressTexts;
    // When set, the copy's progress window is cancelled on the first tick that finds it.
    bool cancelCopy = false;
    BoxAnswerer()
    {
        // Only the active modal widget is looked at, so a box that is not modal is never answered.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                texts << box->text();
                icons << box->icon();
                if (beforeAnswer)
                    beforeAnswer(box->text());
                const bool no = !decline.isEmpty() && box->text().contains(decline);
                (no ? box->buttons().last() : box->buttons().first())->click();
            } else if (auto *progress = qobject_cast<QProgressDialog *>(modal)) {
                // A label is recorded only when it differs from the last one recorded, so ticks on
                // an unchanged label add nothing.
                if (progressTexts.isEmpty() || progressTexts.constLast() != progress->labelText())
                    progressTexts << progress->labelText();
                // wasCanceled keeps later ticks from clicking again once the first click has
                // cancelled.
                if (cancelCopy && !progress->wasCanceled())
                    progress->findChild<QPushButton *>()->click();
            }
        });
        // The timer is a member, so answering stops when the answerer goes out of scope at the end
        // of the test.
        m_timer.start(10);
    }

private:
    QTimer m_timer;
};

template<typename T>
T *child(QWidget *dialog, const char *name)
{
    // A missing widget is logged by name, so a renamed widget shows up in the test output; null is
    // returned.
    T *widget = dialog->findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qWarning("no %s in the dialog", name);
    return widget;
}

// Types into a field as the user does: what was there selected and replaced.
void retype(QWidget *dialog, const char *field, const QString &text)
{
    auto *edit = child<QLineEdit>(dialog, field);
    edit->setFocus();
    // Select-all then Backspace clears the field through a key, as a user would, before the new
    // text is typed.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    typeText(edit, text);
}

void click(QWidget *dialog, const char *button)
{
    auto *target = child<QAbstractButton>(dialog, button);
    // A radio button or check box answers a click on its mark or caption,
    // not on the empty width its layout gives it.
    const bool hasMark = qobject_cast<QRadioButton *>(target) || qobject_cast<QCheckBox *>(target);
    // Radio buttons and check boxes are clicked at x 8, mid-height, on their mark; other buttons
    // at their centre.
    QTest::mouseClick(target, Qt::LeftButton, {}, hasMark ? QPoint(8, target->height() / 2) : QPoint());
}

// Picks the server choice and types all five server fields, the port as a decimal number.
void fillServer(QWidget *dialog, const ServerAddress &address, const QString &password)
{
    click(dialog, "serverChoice");
    retype(dialog, "hostEdit", address.host);
    retype(dialog, "portEdit", QString::number(address.port));
    retype(dialog, "databaseEdit", address.database);
    retype(dialog, "userEdit", address.user);
    retype(dialog, "passwordEdit", password);
}

// Enough follow-ups that a copy is still running when its cancel is clicked.
bool addManyFollowUps(Database &db)
{
    // The recursive query counts i from 1 to 50000 and inserts one follow-up row for each, each
    // with its own F_mainID.
    return db.execute(QStringLiteral("insert into T_gjREC (F_mainID, F_GJdate, F_GJcaption) "
                                     "with recursive n(i) as (select 1 union all select i + 1 from n where i < 50000) "
                                     "select i, '2026-01-05', '带看' from n"));
}

QString copyQuestionMark()
{
    // A fragment of the copy offer's text, used to decline the offer or to act just before it is
    // answered.
    return QStringLiteral("复制到");
}
} // namespace

void TestDatabaseChoiceDialog::initTestCase()
{
    // Message calls then show real message boxes, which BoxAnswerer finds and answers.
    installMessageBoxPresenter();
}

void TestDatabaseChoiceDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The password file of the test's own: the user's is never touched.
    m_passwords = std::make_unique<NoRememberedPassword>();
}

void TestDatabaseChoiceDialog::cleanup()
{
    // Closes a dialog left open by a failed test, so the next test does not start inside it.
    WhenModal<QDialog>::closeModalDialogs();
    // The password file goes before the folder that holds the config.
    m_passwords.reset();
    m_dir.reset();
}

void TestDatabaseChoiceDialog::opensWithTheChoiceInConfig()
{
    // The file does not exist yet, so the dialog shows the defaults: file choice and port 5432.
    AppConfig config(iniPath());
    {
        DatabaseChoiceDialog dialog(config);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("连接网络数据库"));
        QVERIFY(child<QRadioButton>(&dialog, "fileChoice")->isChecked());
        QCOMPARE(child<QLineEdit>(&dialog, "portEdit")->text(), QStringLiteral("5432"));
        QVERIFY(!child<QLineEdit>(&dialog, "hostEdit")->isEnabled());
        QVERIFY(child<QLineEdit>(&dialog, "folderEdit")->isEnabled());
    }
    // Changed in memory only; the second dialog reads the server from the config object.
    config.useServer({QStringLiteral("db.office.lan"), 5433, QStringLiteral("house"), QStringLiteral("agent")});
    DatabaseChoiceDialog dialog(config);
    QVERIFY(child<QRadioButton>(&dialog, "serverChoice")->isChecked());
    QCOMPARE(child<QLineEdit>(&dialog, "hostEdit")->text(), QStringLiteral("db.office.lan"));
    QCOMPARE(child<QLineEdit>(&dialog, "portEdit")->text(), QStringLiteral("5433"));
    QCOMPARE(child<QLineEdit>(&dialog, "databaseEdit")->text(), QStringLiteral("house"));
    QCOMPARE(child<QLineEdit>(&dialog, "userEdit")->text(), QStringLiteral("agent"));
    // The password is never filled in from the config.
    QVERIFY(child<QLineEdit>(&dialog, "passwordEdit")->text().isEmpty());
    QVERIFY(!child<QLineEdit>(&dialog, "folderEdit")->isEnabled());
    // The reason label only shows when the dialog is opened at start.
    QVERIFY(!child<QLabel>(&dialog, "reasonLabel")->isVisibleTo(&dialog));
}

void TestDatabaseChoiceDialog::okWritesWhatWasTyped_data()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<bool>("remember");
    QTest::newRow("file") << false << false;
    QTest::newRow("server") << true << false;
    QTest::newRow("server, password remembered") << true << true;
}

void TestDatabaseChoiceDialog::okWritesWhatWasTyped()
{
    QFETCH(bool, server);
    QFETCH(bool, remember);
    QTemporaryDir office;
    // The chosen folder already holds a House.db before the dialog opens.
    QVERIFY(writeFile(QDir(office.path()).filePath("House.db"), "any"));
    AppConfig config(iniPath());
    // For the file row, the config starts on a server, so choosing the folder is a change.
    if (!server)
        config.useServer({QStringLiteral("old.lan"), 5432, QStringLiteral("old"), QStringLiteral("someone")});
    WhenModal<DatabaseChoiceDialog> fill([&](DatabaseChoiceDialog *dialog) {
        if (server) {
            click(dialog, "serverChoice");
            retype(dialog, "hostEdit", QStringLiteral("db.office.lan"));
            retype(dialog, "portEdit", QStringLiteral("5433"));
            retype(dialog, "databaseEdit", QStringLiteral("house"));
            retype(dialog, "userEdit", QStringLiteral("agent"));
            retype(dialog, "passwordEdit", QStringLiteral("s3cret"));
            if (remember)
                click(dialog, "rememberCheck");
        } else {
            click(dialog, "fileChoice");
            retype(dialog, "folderEdit", QDir::toNativeSeparators(office.path()));
        }
        click(dialog, "okButton");
    });
    BoxAnswerer boxes;
    // No current database is given, so no copy is offered and only the saved message follows.
    DatabaseChoiceDialog::choose(config, nullptr, nullptr);
    QCOMPARE(fill.seen, 1);
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("数据库设置已保存，下次启动程序时生效。")});

    const AppConfig saved(iniPath());
    QCOMPARE(saved.usesServer(), server);
    if (server) {
        QCOMPARE(saved.server().host, QStringLiteral("db.office.lan"));
        QCOMPARE(saved.server().port, 5433);
        QCOMPARE(saved.server().database, QStringLiteral("house"));
        QCOMPARE(saved.server().user, QStringLiteral("agent"));
    } else {
        // The folder is saved in native form with a separator at the end.
        QCOMPARE(saved.databaseFolderSetting(), QDir::toNativeSeparators(office.path()) + QDir::separator());
    }
    QFile ini(iniPath());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // The typed password never reaches config.ini.
    QVERIFY(!ini.readAll().contains("s3cret"));
    // The password file is written only when remember was checked.
    QCOMPARE(QFile::exists(m_passwords->passFile()), remember);
    if (remember)
        QCOMPARE(PgPassFile(m_passwords->passFile()).password("db.office.lan", 5433, "house", "agent"),
                 std::optional<QString>(QStringLiteral("s3cret")));
}

void TestDatabaseChoiceDialog::wrongFieldKeepsTheDialogOpen_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("says");
    // Each row blanks or spoils one field of a valid, saved server setting.
    QTest::newRow("no host") << QByteArray("hostEdit") << "" << "服务器的地址";
    QTest::newRow("bad port") << QByteArray("portEdit") << "5x" << "端口";
    QTest::newRow("no database") << QByteArray("databaseEdit") << "" << "数据库名";
    QTest::newRow("no user") << QByteArray("userEdit") << "" << "用户名";
}

void TestDatabaseChoiceDialog::wrongFieldKeepsTheDialogOpen()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, text);
    QFETCH(QString, says);
    AppConfig config(iniPath());
    config.useServer({QStringLiteral("db.office.lan"), 5432, QStringLiteral("house"), QStringLiteral("agent")});
    // Saved first, so there are bytes to compare with afterwards.
    QVERIFY(config.save());
    const QByteArray before = [this] {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    DatabaseChoiceDialog dialog(config);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    retype(&dialog, field.constData(), text);
    BoxAnswerer boxes;
    click(&dialog, "okButton");
    // The box is answered from the timer, so the count is waited for.
    QTRY_COMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts.first().contains(says), qPrintable(boxes.texts.first()));
    QVERIFY(dialog.isVisible());
    // The dialog did not finish, so its result is still 0.
    QCOMPARE(dialog.result(), 0);
    // Focus moves to the field that was wrong.
    QCOMPARE(dialog.focusWidget(), child<QWidget>(&dialog, field.constData()));
    QFile f(iniPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // config.ini is byte for byte as it was before OK.
    QCOMPARE(f.readAll(), before);
}

void TestDatabaseChoiceDialog::testButtonSaysWhatHappened_data()
{
    QTest::addColumn<QString>("password"); // "right", "wrong"; "" leaves it to the password file
    QTest::addColumn<QString>("database"); // "ours" or "missing"
    QTest::addColumn<QString>("says");
    QTest::addColumn<int>("icon");
    QTest::newRow("works") << "right" << "ours" << "连接成功" << int(QMessageBox::Information);
    QTest::newRow("wrong password") << "wrong" << "ours" << "用户名或密码不正确" << int(QMessageBox::Warning);
    QTest::newRow("password needed") << "" << "ours" << "要求输入" << int(QMessageBox::Warning);
    QTest::newRow("database missing") << "right" << "missing" << "没有数据库" << int(QMessageBox::Warning);
}

void TestDatabaseChoiceDialog::testButtonSaysWhatHappened()
{
    QFETCH(QString, password);
    QFETCH(QString, database);
    QFETCH(QString, says);
    QFETCH(int, icon);
    // The environment's password is hidden by now: the scratch server is
    // reached with it given by hand.
    m_passwords.reset();
    ScratchServer server;
    // Without a reachable scratch server the case is skipped.
    if (!server.isAvailable())
        QSKIP(qPrintable(server.unavailableReason()));
    const QString right = server.password();
    QString error;
    // An empty name means the database could not be created, and error says why.
    QString name = server.createDatabase(&error);
    QVERIFY2(!name.isEmpty(), qPrintable(error));
    // A name that no database on the server has.
    if (database == "missing")
        name += QStringLiteral("_gone");
    const ServerAddress address = server.address(name);
    // A fresh password file for the dialog, made after the server was reached.
    m_passwords = std::make_unique<NoRememberedPassword>();
    // With no password on the server, a wrong or empty password could still connect, so those rows
    // cannot show their message.
    if (right.isEmpty() && password != "right")
        QSKIP("the server's user needs a password (PGPASSWORD) for this case");

    AppConfig config(iniPath());
    DatabaseChoiceDialog dialog(config);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    click(&dialog, "serverChoice");
    retype(&dialog, "hostEdit", address.host);
    retype(&dialog, "portEdit", QString::number(address.port));
    retype(&dialog, "databaseEdit", address.database);
    retype(&dialog, "userEdit", address.user);
    // "right" types the server's password, "wrong" types not-it, and "" leaves the field blank.
    retype(&dialog, "passwordEdit", password == "right" ? right : password == "wrong" ? QStringLiteral("not-it") : QString());
    BoxAnswerer boxes;
    click(&dialog, "testButton");
    QTRY_COMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts.first().contains(says), qPrintable(boxes.texts.first()));
    QCOMPARE(int(boxes.icons.first()), icon);
    // Only tried: nothing written, the dialog still open.
    QVERIFY(dialog.isVisible());
    // Testing writes no config file at all.
    QVERIFY(!QFile::exists(iniPath()));
}

void TestDatabaseChoiceDialog::atStartTheReasonIsShown()
{
    AppConfig config(iniPath());
    // Port 1 is the one the given reason names.
    config.useServer({QStringLiteral("127.0.0.1"), 1, QStringLiteral("house"), QStringLiteral("agent")});
    const QString reason = QStringLiteral("无法连接数据库服务器“127.0.0.1:1”：服务器没有响应。");
    WhenModal<DatabaseChoiceDialog> fill([&](DatabaseChoiceDialog *dialog) {
        auto *label = child<QLabel>(dialog, "reasonLabel");
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), reason);
        retype(dialog, "portEdit", QStringLiteral("5432"));
        retype(dialog, "passwordEdit", QStringLiteral("typed"));
        click(dialog, "okButton");
    });
    BoxAnswerer boxes;
    // Accepting returns the typed password.
    QCOMPARE(DatabaseChoiceDialog::chooseAtStart(config, reason), std::optional<QString>(QStringLiteral("typed")));
    // The start goes on at once: no word of the next start.
    QCOMPARE(boxes.texts, QStringList());
    // The new port is saved right away.
    QCOMPARE(AppConfig(iniPath()).server().port, 5432);

    WhenModal<DatabaseChoiceDialog> cancel([](DatabaseChoiceDialog *dialog) { click(dialog, "cancelButton"); });
    // Cancel returns no password.
    QCOMPARE(DatabaseChoiceDialog::chooseAtStart(config, reason), std::nullopt);
    QCOMPARE(cancel.seen, 1);
}

void TestDatabaseChoiceDialog::passwordQuestion_data()
{
    QTest::addColumn<QStringList>("typed"); // tried in turn before "确定"; "cancel" ends it
    QTest::addColumn<bool>("remember");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("boxes");
    QTest::newRow("typed") << QStringList{"pw"} << false << true << 0;
    QTest::newRow("typed and remembered") << QStringList{"pw"} << true << true << 0;
    // An empty first try gets one box asking for a password, and the dialog stays open for the
    // second try.
    QTest::newRow("empty first") << QStringList{"", "pw"} << false << true << 1;
    QTest::newRow("cancelled") << QStringList{"cancel"} << false << false << 0;
}

void TestDatabaseChoiceDialog::passwordQuestion()
{
    QFETCH(QStringList, typed);
    QFETCH(bool, remember);
    QFETCH(bool, answered);
    QFETCH(int, boxes);
    const ServerAddress server{QStringLiteral("db.office.lan"), 5432, QStringLiteral("house"), QStringLiteral("agent")};
    const QString reason = QStringLiteral("数据库服务器“db.office.lan”要求输入用户“agent”的密码。");
    BoxAnswerer answerer;
    WhenModal<ServerPasswordDialog> answer([&](ServerPasswordDialog *dialog) {
        // The reason is shown as given.
        QVERIFY(child<QLabel>(dialog, "reasonLabel")->text() == reason);
        QCOMPARE(child<QLabel>(dialog, "serverLabel")->text(), server.displayName());
        QCOMPARE(child<QLineEdit>(dialog, "passwordEdit")->echoMode(), QLineEdit::Password);
        if (remember)
            click(dialog, "rememberCheck");
        for (const QString &text : typed) {
            if (text == "cancel") {
                click(dialog, "cancelButton");
                // Ends the callback; cancel has closed the dialog.
                return;
            }
            retype(dialog, "passwordEdit", text);
            // Return in the field answers, as "确定" does.
            QTest::keyClick(child<QLineEdit>(dialog, "passwordEdit"), Qt::Key_Return);
            if (text.isEmpty())
                QTRY_COMPARE(answerer.texts.size(), 1);
        }
    });
    // Returns no value on cancel, otherwise the password and the remember choice.
    const auto result = ServerPasswordDialog::ask(reason, server);
    QCOMPARE(answer.seen, 1);
    QCOMPARE(result.has_value(), answered);
    if (answered) {
        QCOMPARE(result->password, QStringLiteral("pw"));
        QCOMPARE(result->remember, remember);
    }
    QCOMPARE(answerer.texts.size(), boxes);
    if (boxes)
        QCOMPARE(answerer.texts.first(), QStringLiteral("请输入密码。"));
}

void TestDatabaseChoiceDialog::copyOntoAnEmptyServer_data()
{
    QTest::addColumn<QByteArray>("button"); // the one the empty server is found with
    QTest::addColumn<bool>("copy");         // the answer to the offer
    // The copy offer can come from the test button or from OK.
    QTest::newRow("found by the test, copied") << QByteArray("testButton") << true;
    QTest::newRow("found on OK, copied") << QByteArray("okButton") << true;
    QTest::newRow("found on OK, not copied") << QByteArray("okButton") << false;
}

void TestDatabaseChoiceDialog::copyOntoAnEmptyServer()
{
    QFETCH(QByteArray, button);
    QFETCH(bool, copy);
    // The password file is dropped while the scratch server is reached, as in the other server
    // tests.
    m_passwords.reset();
    ScratchServer server;
    QUELLON_SCRATCH_DATABASE(server, name);
    const ServerAddress address = server.address(name);
    m_passwords = std::make_unique<NoRememberedPassword>();

    // The program runs on a file with a house in it.
    QTemporaryDir office;
    Database current;
    // Opening with true creates the database file in the folder before the house is inserted.
    QVERIFY(current.openDatabase(office.path(), true).ok());
    QVERIFY(current.execute(QStringLiteral("insert into House (F_mainID, F_code, F_name) values (1, '00000001', '阳光花园')")));

    AppConfig config(iniPath());
    WhenModal<DatabaseChoiceDialog> fill([&](DatabaseChoiceDialog *dialog) {
        fillServer(dialog, address, server.password());
        click(dialog, button.constData());
    });
    BoxAnswerer boxes;
    // Declines the offer by matching its text.
    if (!copy)
        boxes.decline = copyQuestionMark();
    // Passing the current database lets choose offer a copy when the target is empty.
    DatabaseChoiceDialog::choose(config, &current, nullptr);
    QCOMPARE(fill.seen, 1);
    // Exactly two boxes: the offer, then the outcome.
    QCOMPARE(boxes.texts.size(), 2);
    QVERIFY2(boxes.texts.first().contains(QStringLiteral("将当前数据复制到该服务器")), qPrintable(boxes.texts.first()));
    QVERIFY2(boxes.texts.first().contains(address.displayName()), qPrintable(boxes.texts.first()));
    QCOMPARE(int(boxes.icons.first()), int(QMessageBox::Question));

    // Either way the server is chosen for the next start.
    const AppConfig saved(iniPath());
    QVERIFY(saved.usesServer());
    QCOMPARE(saved.server().database, name);
    Database look;
    if (!copy) {
        QCOMPARE(boxes.texts.last(), QStringLiteral("数据库设置已保存，下次启动程序时生效。"));
        QVERIFY(boxes.progressTexts.isEmpty());
        // A declined offer leaves the server empty.
        QCOMPARE(look.openServer(address, server.password(), false).result, OpenResult::Empty);
        return;
    }
    // The completion message begins with the number of program tables copied.
    QVERIFY2(boxes.texts.last().startsWith(QStringLiteral("复制完成：共复制 %1 个数据表、")
                                               .arg(DatabaseCopier::programTables().size())),
             qPrintable(boxes.texts.last()));
    QVERIFY2(boxes.texts.last().contains(QStringLiteral("下次启动程序时生效")), qPrintable(boxes.texts.last()));
    QVERIFY(!boxes.progressTexts.isEmpty());
    QVERIFY2(boxes.progressTexts.first().startsWith(QStringLiteral("正在复制…")), qPrintable(boxes.progressTexts.first()));
    // The server now opens as a program database and holds the house.
    QVERIFY(look.openServer(address, server.password(), false).ok());
    QCOMPARE(rowText(look, QStringLiteral("select F_code, F_name from House")), QStringLiteral("00000001|阳光花园"));
    // The program goes on with the file until its next start.
    QCOMPARE(current.databaseFile(), QDir(office.path()).filePath(QStringLiteral("House.db")));
    // The program stays on its file until the next start.
    QVERIFY(current.isConnected());
}

void TestDatabaseChoiceDialog::copyIntoANewFile()
{
    m_passwords.reset();
    ScratchServer server;
    QUELLON_SCRATCH_DATABASE(server, name);
    const ServerAddress address = server.address(name);
    // The program runs on the server with a house in it.
    Database current;
    // The current database is on the server this time, created there with true.
    QVERIFY(current.openServer(address, server.password(), true).ok());
    QVERIFY(current.execute(QStringLiteral("insert into House (F_mainID, F_code, F_name) values (1, '00000001', '阳光花园')")));
    m_passwords = std::make_unique<NoRememberedPassword>();

    QTemporaryDir target;
    const QString file = QDir(target.path()).filePath(QStringLiteral("House.db"));
    AppConfig config(iniPath());
    // The config starts on the server, so the new folder is the change.
    config.useServer({address.host, address.port, address.database, address.user});
    WhenModal<DatabaseChoiceDialog> fill([&](DatabaseChoiceDialog *dialog) {
        click(dialog, "fileChoice");
        retype(dialog, "folderEdit", QDir::toNativeSeparators(target.path()));
        click(dialog, "okButton");
    });
    BoxAnswerer boxes;
    DatabaseChoiceDialog::choose(config, &current, nullptr);
    QCOMPARE(fill.seen, 1);
    QCOMPARE(boxes.texts.size(), 2);
    // The offer names the new file in native form.
    QVERIFY2(boxes.texts.first().contains(QDir::toNativeSeparators(file)), qPrintable(boxes.texts.first()));
    QVERIFY2(boxes.texts.first().contains(QStringLiteral("复制到这个新的数据库文件")), qPrintable(boxes.texts.first()));
    QVERIFY2(boxes.texts.last().startsWith(QStringLiteral("复制完成")), qPrintable(boxes.texts.last()));

    const AppConfig saved(iniPath());
    QVERIFY(!saved.usesServer());
    QCOMPARE(saved.databaseFolderSetting(), QDir::toNativeSeparators(target.path()) + QDir::separator());
    Database copied;
    QVERIFY(copied.openDatabase(target.path(), false).ok());
    QCOMPARE(rowText(copied, QStringLiteral("select F_code, F_name from House")), QStringLiteral("00000001|阳光花园"));
    // The current server connection is left open and in use.
    QVERIFY(current.isServer() && current.isConnected());
}

void TestDatabaseChoiceDialog::copyNotDoneChangesNothing_data()
{
    QTest::addColumn<bool>("toServer");
    // cancelled means the copy is cancelled from its progress window; filled meanwhile means the
    // target gets another table before the offer is answered.
    QTest::addColumn<QString>("how"); // "cancelled", or the server "filled meanwhile" by another program
    QTest::addColumn<QString>("says");
    QTest::addColumn<int>("icon");
    QTest::newRow("cancelled onto a server") << true << "cancelled" << "复制已取消" << int(QMessageBox::Information);
    QTest::newRow("server filled meanwhile") << true << "filled meanwhile" << "复制失败：目标数据库中已有其他数据表"
                                             << int(QMessageBox::Warning);
    QTest::newRow("cancelled into a file") << false << "cancelled" << "复制已取消" << int(QMessageBox::Information);
}

void TestDatabaseChoiceDialog::copyNotDoneChangesNothing()
{
    QFETCH(bool, toServer);
    QFETCH(QString, how);
    QFETCH(QString, says);
    QFETCH(int, icon);
    m_passwords.reset();
    ScratchServer server;
    QUELLON_SCRATCH_DATABASE(server, name);
    const ServerAddress address = server.address(name);
    QTemporaryDir office;
    Database current;
    // Copying to a server starts from a new file; copying to a file starts from the server.
    QVERIFY(toServer ? current.openDatabase(office.path(), true).ok() : current.openServer(address, server.password(), true).ok());
    // Many rows, so the copy is still running when its cancel is clicked.
    QVERIFY(addManyFollowUps(current));
    m_passwords = std::make_unique<NoRememberedPassword>();

    QTemporaryDir target;
    AppConfig config(iniPath());
    // With a file as the target, the config starts on the server.
    if (!toServer)
        config.useServer({address.host, address.port, address.database, address.user});
    BoxAnswerer boxes;
    boxes.cancelCopy = how == "cancelled";
    if (how == "filled meanwhile") {
        // Just before the offer is answered, a foreign table is created on the target, so the copy
        // finds it no longer empty.
        boxes.beforeAnswer = [&](const QString &text) {
            if (text.contains(copyQuestionMark()))
                QVERIFY(server.execute(name, QStringLiteral("create table other_program (x integer)")));
        };
    }
    WhenModal<DatabaseChoiceDialog> fill([&](DatabaseChoiceDialog *dialog) {
        if (toServer) {
            fillServer(dialog, address, server.password());
        } else {
            click(dialog, "fileChoice");
            retype(dialog, "folderEdit", QDir::toNativeSeparators(target.path()));
        }
        click(dialog, "okButton");
        // Told, and still open with everything as it was typed.
        QVERIFY(dialog->isVisible());
        QCOMPARE(child<QRadioButton>(dialog, "serverChoice")->isChecked(), toServer);
        // Cancel ends the dialog so that choose returns.
        click(dialog, "cancelButton");
    });
    DatabaseChoiceDialog::choose(config, &current, nullptr);
    QCOMPARE(fill.seen, 1);
    // Two boxes: the offer, then the cancel or failure message.
    QCOMPARE(boxes.texts.size(), 2);
    QVERIFY2(boxes.texts.last().startsWith(says), qPrintable(boxes.texts.last()));
    QVERIFY2(boxes.texts.last().contains(QStringLiteral("目标保持原样")), qPrintable(boxes.texts.last()));
    QCOMPARE(int(boxes.icons.last()), icon);
    // Only a cancelled copy got as far as showing its progress window.
    if (how == "cancelled")
        QVERIFY(!boxes.progressTexts.isEmpty());

    // Nothing chosen, nothing left in the target.
    QVERIFY(!QFile::exists(iniPath()));
    if (!toServer) {
        // A file target leaves no file behind in the folder.
        QVERIFY(QDir(target.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
        return;
    }
    Database look;
    // After a cancel the server is empty again; after the foreign table it is another program's
    // database.
    QCOMPARE(look.openServer(address, server.password(), false).result,
             how == "cancelled" ? OpenResult::Empty : OpenResult::NotOurs);
}

QUELLON_TEST_MAIN(TestDatabaseChoiceDialog)
#include "tst_databasechoicedialog.moc"
