/*
 * Drives the house, client, follow-up and deal edit windows, and the client pick dialog, through
 * real key presses and clicks against a fixture database, then checks both the widgets and the
 * stored rows. init() gives every test run a fresh FixtureDatabase and MessageRecorder, and
 * cleanup() drops them, so no rows or recorded messages carry from one run to the next. The
 * helpers at the top do three things: build login sessions, fetch a field widget by its column
 * name, and type into fields the way a user would. addHouse seeds House rows with fixed prices and
 * contacts that several tests compare against. Saves are triggered by the OK button, by Ctrl+S or
 * by save(), and failures are read back through the recorder's message count, last text and last
 * kind.
 */
#include "CheckListPickerDialog.h"
#include "ClientEditDialog.h"
#include "ClientPickerDialog.h"
#include "Clock.h"
#include "DataGrid.h"
#include "DealDialog.h"
#include "GridModel.h"
#include "GridLayoutStore.h"
#include "CodeTreeWindow.h"
#include "Database.h"
#include "FollowUpDialog.h"
#include "HouseEditDialog.h"
#include "ImeRule.h"
#include "NumberEdit.h"
#include "OptionalDateEdit.h"
#include "PickFromList.h"
#include "RecordStore.h"
#include "TestSupport.h"
#include "TypeText.h"
#include "TreePath.h"
#include "WhenModal.h"
#include "TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QClipboard>
#include <QtTest>

#include <memory>

using namespace Quellon;
using QuellonTest::typeText;
using QuellonTest::pickFromList;
using QuellonTest::FixtureDatabase;
using QuellonTest::MessageRecorder;

namespace {
// Stored and read back verbatim in several tests, so the round trip covers a quote mark and a
// percent sign, characters with meaning in SQL literals and in QString::arg() placeholders.
const QString Address = QStringLiteral("O'Brien路 5号 100%");
// addHouse writes this as the contact phone, and tests type it into phone fields; expected rows
// append it unchanged.
const QString Phone = QStringLiteral("13800000001");

// By default the session sees all records and masking is off; the input method name set here is
// the one inputMethodRuleOnShow expects on Chinese fields.
LoginSession sessionOf(const QString &name, int scope = LoginSession::AllRecords, bool masked = false)
{
    LoginSession s;
    s.operatorName = name;
    s.scope = scope;
    s.masked = masked;
    s.imeName = QStringLiteral("拼音");
    return s;
}

// qobject_cast gives null both when no widget has that column and when the widget is of another
// type; callers use the result without checking, so T must match the widget the dialog builds for
// that column.
template<typename T>
T *field(const RecordEditDialog &dialog, const char *column)
{
    return qobject_cast<T *>(dialog.fieldWidget(QString::fromLatin1(column)));
}

// Puts text into a field as the user would: focus, select all, type.
void retype(QWidget *widget, const QString &text)
{
    widget->setFocus();
    // Selecting everything makes the Delete below clear the old value; a widget that is neither a
    // line edit nor a combo gets no selection, so Delete and the typed text act on what it already
    // holds.
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->selectAll();
    else if (auto *combo = qobject_cast<QComboBox *>(widget))
        combo->lineEdit()->selectAll();
    // Clearing by key sends the field the same edit events a user would; with an empty text
    // argument the field is simply left blank, which the empty-code and empty-name rows rely on.
    QTest::keyClick(widget, Qt::Key_Delete);
    typeText(widget, text);
}

// A check box as the keyboard ticks it: a click lands beside the box when its
// cell is wider than its caption.
void toggle(QCheckBox *box)
{
    box->setFocus();
    // Each call flips the state once, so two calls restore it.
    QTest::keyClick(box, Qt::Key_Space);
}
} // namespace

// Each private slot is one Qt Test case; a _data slot supplies rows that QFETCH reads in the test
// of the same name, which then runs once per row with init and cleanup around every run.
class TestRecordEditDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newHousesWithContinuousAdd();
    void checksKeepTheWindowAndText_data();
    void checksKeepTheWindowAndText();
    void failedSaveKeepsEverythingTyped();
    void lostServerKeepsEverythingTyped();
    void maskedFieldsShowAsterisksAndSaveRealValues_data();
    void maskedFieldsShowAsterisksAndSaveRealValues();
    void editModeNavigatesAndKeepsOwnership();
    void keysMoveSaveAndCancel();
    void dropDownsRefillOnFocus();
    void pickFromDropDownSticks_data();
    void pickFromDropDownSticks();
    void doubleClickOnOkSavesOnce();
    void pastedTextIsCleanedAndCut_data();
    void pastedTextIsCleanedAndCut();
    void dealWindowMasksContactData();
    void detailEditMeetsAnotherWorkstationsWrite_data();
    void detailEditMeetsAnotherWorkstationsWrite();
    void scopeFixesTheSalesperson();
    void agencyCaptionsFormatsAndPriceBoxes();
    void copyTakesFieldsWithNewCode();
    void inputMethodRuleOnShow();
    void pickersFillTheirFields();
    void followUpWindowFromTheKeyboard();
    void pickDialogSavesItsColumns();

private:
    // Seeds one House row and returns its F_ID; the type defaults to the same value a new house
    // window proposes, which newHousesWithContinuousAdd checks in its stored row.
    qint64 addHouse(int number, const QString &name, const QString &salesperson, const QString &type = QStringLiteral("出租"));

    // Dialogs take the Database from dm() by reference and are locals of each test, so they are
    // gone before cleanup resets this.
    std::unique_ptr<FixtureDatabase> m_db;
    // Collects the messages the dialogs raise, so tests can count them, read the last text and
    // kind, and queue an answer with answerNext.
    std::unique_ptr<MessageRecorder> m_messages;
};

void TestRecordEditDialog::init()
{
    // The recorder is made first and dropped last, so it exists for as long as the database does.
    m_messages = std::make_unique<MessageRecorder>();
    m_db = std::make_unique<FixtureDatabase>();
    // A fixture that fails to open ends the test here, before any dialog touches it.
    QVERIFY(m_db->isValid());
}

void TestRecordEditDialog::cleanup()
{
    m_db.reset();
    m_messages.reset();
}

qint64 TestRecordEditDialog::addHouse(int number, const QString &name, const QString &salesperson, const QString &type)
{
    Database &db = m_db->dm();
    // Every seeded house is marked for both rent and sale, at 2500 rent with its unit and 88 sale
    // price. The code is the number padded to eight digits, so 5 gives "00000005", and address and
    // owner name carry the number, as in "地址1". F_RQ1 gets a fixed sentinel that the edit window
    // shows as no date.
    db.execute(SqlFragment(QStringLiteral("insert into House (F_mainID, F_code, F_name, F_FYaddress, F_EmpName, F_JYtype, "
                                          "F_IFzu, F_zuPrice, F_dprice1, F_IFsale, F_salePrice, F_LXphone, F_LXempName, "
                                          "F_editDate, F_RQ1) values (?, ?, ?, ?, ?, ?, true, 2500, '元/月', true, 88, ?, ?, "
                                          "'2026-01-05', '1900-08-14')"),
                           {number, QStringLiteral("%1").arg(number, 8, 10, QLatin1Char('0')), name,
                            QStringLiteral("地址%1").arg(number), salesperson, type, Phone, QStringLiteral("业主%1").arg(number)}));
    // The row is found again by F_mainID, so each call within a test needs a distinct number.
    return db.queryInt(SqlFragment(QStringLiteral("select F_ID from House where F_mainID = ?"), {number}));
}

void TestRecordEditDialog::newHousesWithContinuousAdd()
{
    Database &db = m_db->dm();
    HouseEditDialog dialog(db, sessionOf(QStringLiteral("张三")));
    QVERIFY(dialog.start(RecordEditDialog::Mode::New));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The spy counts every successful save, including saves that leave the window open for the
    // next record.
    QSignalSpy saved(&dialog, &RecordEditDialog::saved);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("房源信息 - 新增"));
    QVERIFY(dialog.continuousAddBox()->isVisible());
    QVERIFY(dialog.continuousAddBox()->isChecked());
    QVERIFY(!dialog.navigatorBar()->isVisible());
    // On an empty table the first proposed code is 1 padded to eight digits.
    QCOMPARE(field<QLineEdit>(dialog, "F_code")->text(), QStringLiteral("00000001"));
    QCOMPARE(field<QDateEdit>(dialog, "F_editDate")->date(), Clock::today());

    retype(dialog.fieldWidget("F_name"), QStringLiteral("阳光花园"));
    retype(dialog.fieldWidget("F_FYaddress"), Address);
    toggle(field<QCheckBox>(dialog, "F_IFzu"));
    // The decimal typed here reaches the stored row unrounded, as the expected 3500.5 below shows.
    retype(field<NumberEdit>(dialog, "F_zuPrice"), QStringLiteral("3500.5"));
    retype(dialog.fieldWidget("F_dprice1"), QStringLiteral("元/月"));
    // The memo's line break must come through the save unchanged, as the expected row shows.
    field<QPlainTextEdit>(dialog, "F_jzMem")->setPlainText(QStringLiteral("精装修\n家电齐全"));
    // With continuous add on, a good save writes the row and leaves the window open.
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);

    QCOMPARE(m_messages->count(), 0);
    QCOMPARE(saved.count(), 1);
    QVERIFY(dialog.isVisible());
    // F_JYtype holds the default type although the test never sets it, and F_mainID is 1 for the
    // first house.
    QCOMPARE(QuellonTest::rowText(db, QStringLiteral("select F_code, F_name, F_FYaddress, F_JYtype, F_zuPrice, F_dprice1, F_jzMem, F_mainID from House")),
             QStringLiteral("00000001|阳光花园|") + Address + QStringLiteral("|出租|3500.5|元/月|精装修\n家电齐全|1"));
    // Ready for the next: empty, a new code, the focus in the name.
    QCOMPARE(field<QLineEdit>(dialog, "F_code")->text(), QStringLiteral("00000002"));
    // After the save every field is reset: name empty, rent box unticked, rent price zero.
    QVERIFY(field<QLineEdit>(dialog, "F_name")->text().isEmpty());
    QVERIFY(!field<QCheckBox>(dialog, "F_IFzu")->isChecked());
    QCOMPARE(field<NumberEdit>(dialog, "F_zuPrice")->value(), 0.0);
    // QTRY_ lets the event loop run, so focus that moves to the name after the click has returned
    // still counts.
    QTRY_COMPARE(QApplication::focusWidget(), dialog.fieldWidget("F_name"));

    retype(dialog.fieldWidget("F_name"), QStringLiteral("翠苑"));
    // With continuous add unticked, this save closes the window with Accepted instead of resetting
    // it.
    toggle(dialog.continuousAddBox());
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(saved.count(), 2);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Codes and main ids both advance by one per saved record: 00000001 with 1, then 00000002 with
    // 2.
    QCOMPARE(QuellonTest::joinedRows(db, QStringLiteral("select F_code || F_name || F_mainID from House order by F_ID")),
             QStringLiteral("00000001阳光花园1,00000002翠苑2"));
}

// houses picks the house window or the client window; column is the field left bad, text is what
// gets typed into it, and message is the exact information text expected.
void TestRecordEditDialog::checksKeepTheWindowAndText_data()
{
    QTest::addColumn<bool>("houses");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty code") << true << "F_code" << "" << "当前房源编号不能为空！";
    QTest::newRow("repeated name") << true << "F_name" << "阳光花园" << "房源名称重复，请重新输入！";
    // In the house window a repeated address is reported with the same message as a repeated name.
    QTest::newRow("repeated address") << true << "F_FYaddress" << "地址1" << "房源名称重复，请重新输入！";
    QTest::newRow("client empty code") << false << "F_code" << "" << "当前客源编号不能为空！";
    QTest::newRow("client empty name") << false << "F_cltName" << "" << "当前客户名称不能为空！";
    QTest::newRow("client repeated name") << false << "F_cltName" << "赵一" << "客户名称重复，请重新输入！";
}

void TestRecordEditDialog::checksKeepTheWindowAndText()
{
    QFETCH(bool, houses);
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QString, message);
    Database &db = m_db->dm();
    // One house and one client exist beforehand, so the repeated-name and repeated-address rows
    // have something to collide with; the count check at the end expects exactly these rows.
    addHouse(1, QStringLiteral("阳光花园"), QStringLiteral("张三"));
    QVERIFY(db.execute(QStringLiteral("insert into Client (F_mainID, F_code, F_cltName) values (1, '00000001', '赵一')")));

    std::unique_ptr<RecordEditDialog> dialog;
    if (houses)
        dialog = std::make_unique<HouseEditDialog>(db, sessionOf(QStringLiteral("张三")));
    else
        dialog = std::make_unique<ClientEditDialog>(db, sessionOf(QStringLiteral("张三")));
    QVERIFY(dialog->start(RecordEditDialog::Mode::New));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // A client row that tests something other than the name still needs a name, so that only the
    // row's column is left bad.
    if (!houses && column != QLatin1String("F_cltName"))
        retype(dialog->fieldWidget("F_cltName"), QStringLiteral("新客户"));
    // Fills the client phone if the window has one, else the house contact phone.
    retype(dialog->fieldWidget("F_cltPhone") ? dialog->fieldWidget("F_cltPhone") : dialog->fieldWidget("F_LXphone"), Phone);
    retype(dialog->fieldWidget(column), text);
    // A field outside the check gets text too; it must survive the refused save unchanged.
    QWidget *other = dialog->fieldWidget(houses ? "F_louceng" : "F_cltWork");
    retype(other, QStringLiteral("5楼"));
    // Ctrl+S on the dialog runs the same checks as OK.
    QTest::keyClick(dialog.get(), Qt::Key_S, Qt::ControlModifier);

    // A failed check gives exactly one information message, keeps the window open, returns focus
    // to the offending field and writes no row.
    QCOMPARE(m_messages->count(), 1);
    QCOMPARE(m_messages->lastText(), message);
    QCOMPARE(m_messages->lastKind(), int(MessageKind::Information));
    QVERIFY(dialog->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), dialog->fieldWidget(column));
    QCOMPARE(qobject_cast<QLineEdit *>(other)->text(), QStringLiteral("5楼"));
    QCOMPARE(db.queryInt(houses ? QStringLiteral("select count(*) from House") : QStringLiteral("select count(*) from Client")), 1);
}

void TestRecordEditDialog::failedSaveKeepsEverythingTyped()
{
    Database &db = m_db->dm();
    // From here on, inserts into House are refused; the name "refuse" is how allowWrites lifts the
    // refusal later.
    QVERIFY(QuellonTest::refuseWrites(db, QStringLiteral("refuse"), QStringLiteral("insert"), QStringLiteral("House")));
    HouseEditDialog dialog(db, sessionOf(QStringLiteral("张三")));
    QVERIFY(dialog.start(RecordEditDialog::Mode::New));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    retype(dialog.fieldWidget("F_name"), QStringLiteral("阳光花园"));
    retype(dialog.fieldWidget("F_FYaddress"), Address);
    // A value on another tab page must also survive the failed save.
    dialog.findChild<QTabWidget *>()->setCurrentIndex(1);
    qobject_cast<OptionalDateEdit *>(dialog.fieldWidget("F_RQ1"))->setDate(QDate(2026, 5, 1));
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);

    // The error text starts with the fixed message and may carry more after it. The mode stays
    // New, the proposed code is not used up, and no transaction is left open.
    QCOMPARE(m_messages->count(), 1);
    QVERIFY(m_messages->lastText().startsWith(QStringLiteral("保存失败，请检测数据库连接！")));
    QCOMPARE(m_messages->lastKind(), int(MessageKind::Error));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.mode(), RecordEditDialog::Mode::New);
    QCOMPARE(field<QLineEdit>(dialog, "F_name")->text(), QStringLiteral("阳光花园"));
    QCOMPARE(field<QLineEdit>(dialog, "F_FYaddress")->text(), Address);
    QCOMPARE(field<QLineEdit>(dialog, "F_code")->text(), QStringLiteral("00000001"));
    QCOMPARE(qobject_cast<OptionalDateEdit *>(dialog.fieldWidget("F_RQ1"))->date(), QDate(2026, 5, 1));
    QCOMPARE(db.transactionDepth(), 0);

    // Once the database takes it again, the same window saves what was typed.
    QVERIFY(QuellonTest::allowWrites(db, QStringLiteral("refuse"), QStringLiteral("House")));
    // The retry uses what the widgets still hold, with nothing retyped.
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(db.queryText(QStringLiteral("select F_name || F_FYaddress || F_RQ1 from House")),
             QStringLiteral("阳光花园") + Address + QStringLiteral("2026-05-01"));
}

void TestRecordEditDialog::lostServerKeepsEverythingTyped()
{
    // Only a server fixture has a connection that can be cut; a file database skips the test.
    if (!m_db->onServer())
        QSKIP("a database file has no server connection to lose");
    Database &db = m_db->dm();
    const QString database = m_db->serverAddress().database;
    HouseEditDialog dialog(db, sessionOf(QStringLiteral("张三")));
    QVERIFY(dialog.start(RecordEditDialog::Mode::New));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    retype(dialog.fieldWidget("F_name"), QStringLiteral("阳光花园"));
    retype(dialog.fieldWidget("F_FYaddress"), Address);

    // The server goes away while the agent types: its connection is cut,
    // and no new one is let in until it is back.
    {
        // The admin session connects to the server's postgres database, so terminating every
        // session on the fixture database does not end this session as well.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("server-admin"));
        raw.setDatabaseName(QStringLiteral("postgres"));
        QVERIFY(raw.open());
        QSqlQuery q(raw);
        // A database name is an identifier; this one the fixture made of digits.
        QVERIFY(q.exec(QStringLiteral("alter database %1 allow_connections false").arg(database)));
        // Blocking new connections before terminating the existing ones keeps the dialog's
        // database from reconnecting before the click.
        QVERIFY(q.exec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where datname = '%1'").arg(database)));
        q.finish();
        raw.close();
    }
    // The block ends first, so no QSqlDatabase copy still refers to the named connection when it
    // is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("server-admin"));
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);

    // Besides the fixed failure text, the message must name the connection as the cause.
    QCOMPARE(m_messages->count(), 1);
    QVERIFY2(m_messages->lastText().startsWith(QStringLiteral("保存失败，请检测数据库连接！")), qPrintable(m_messages->lastText()));
    QVERIFY2(m_messages->lastText().contains(QStringLiteral("连接")), qPrintable(m_messages->lastText()));
    QVERIFY(dialog.isVisible());
    QCOMPARE(field<QLineEdit>(dialog, "F_name")->text(), QStringLiteral("阳光花园"));
    QCOMPARE(field<QLineEdit>(dialog, "F_FYaddress")->text(), Address);
    QCOMPARE(db.transactionDepth(), 0);

    // Once the server is back, the same window saves what was typed, without
    // restarting the program.
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("server-admin"));
        raw.setDatabaseName(QStringLiteral("postgres"));
        QVERIFY(raw.open());
        // Only new connections are allowed again; the dialog's Database has to reconnect on its
        // own for the next click to save.
        QVERIFY(QSqlQuery(raw).exec(QStringLiteral("alter database %1 allow_connections true").arg(database)));
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("server-admin"));
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    // Still one message: the successful retry adds none.
    QCOMPARE(m_messages->count(), 1);
    QCOMPARE(QuellonTest::rowText(db, QStringLiteral("select F_name, F_FYaddress from House"), {}), QStringLiteral("阳光花园") + Address);
}

void TestRecordEditDialog::maskedFieldsShowAsterisksAndSaveRealValues_data()
{
    // hidden states whether masking applies. Here it applies only to a masking session whose
    // operator does not own the records, the admin row; the owner and an unflagged session see
    // everything.
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<bool>("masked");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("masked admin on 张三's house") << "admin" << true << true;
    QTest::newRow("owner sees his own") << "张三" << true << false;
    QTest::newRow("no masking flag") << "admin" << false << false;
}

void TestRecordEditDialog::maskedFieldsShowAsterisksAndSaveRealValues()
{
    QFETCH(QString, operatorName);
    QFETCH(bool, masked);
    QFETCH(bool, hidden);
    Database &db = m_db->dm();
    const qint64 id = addHouse(1, QStringLiteral("阳光花园"), QStringLiteral("张三"));
    // The client belongs to the same salesperson as the house, so both windows mask or not
    // together.
    QVERIFY(db.execute(QStringLiteral("insert into Client (F_mainID, F_code, F_cltName, F_cltPhone, F_cltAddress, F_empName) "
                                      "values (1, 'K1', '赵一', '13900000001', '文三路', '张三')")));
    const LoginSession session = sessionOf(operatorName, LoginSession::AllRecords, masked);

    HouseEditDialog house(db, session);
    QVERIFY(house.start(RecordEditDialog::Mode::Edit, id));
    house.show();
    QVERIFY(QTest::qWaitForWindowExposed(&house));
    // Masked line edits keep the real text and show one asterisk per character, so the shown text
    // is as long as the stored one.
    QCOMPARE(house.isMasking(), hidden);
    for (const char *column : {"F_LXempName", "F_LXphone", "F_FYaddress"}) {
        auto *edit = field<QLineEdit>(house, column);
        const QString shown = hidden ? QString(edit->text().size(), QLatin1Char('*')) : edit->text();
        QCOMPARE(edit->displayText(), shown);
    }
    // Saving a masked window must write the stored contact values back, not asterisks, alongside
    // the one retyped field.
    retype(house.fieldWidget("F_louceng"), QStringLiteral("3/7"));
    QTest::mouseClick(house.okButton(), Qt::LeftButton);
    QCOMPARE(m_messages->count(), 0);
    QCOMPARE(QuellonTest::rowText(db, QStringLiteral("select F_LXphone, F_LXempName, F_FYaddress, F_louceng from House")),
             Phone + QStringLiteral("|业主1|地址1|3/7"));

    ClientEditDialog client(db, session);
    QVERIFY(client.start(RecordEditDialog::Mode::Edit, 1));
    client.show();
    QVERIFY(QTest::qWaitForWindowExposed(&client));
    // The two-character name shows as two asterisks and the 11-digit phone as eleven; the client
    // address stays in the clear even when masking.
    QCOMPARE(field<QLineEdit>(client, "F_cltName")->displayText(), hidden ? QStringLiteral("**") : QStringLiteral("赵一"));
    QCOMPARE(field<QLineEdit>(client, "F_cltPhone")->displayText(),
             hidden ? QString(11, QLatin1Char('*')) : QStringLiteral("13900000001"));
    QCOMPARE(field<QLineEdit>(client, "F_cltAddress")->displayText(), QStringLiteral("文三路"));
    QTest::mouseClick(client.okButton(), Qt::LeftButton);
    // The client's F_operName becomes the logged-in operator, admin included.
    QCOMPARE(db.queryText(QStringLiteral("select F_cltName || F_cltPhone || F_operName from Client")),
             QStringLiteral("赵一13900000001") + operatorName);
}

void TestRecordEditDialog::editModeNavigatesAndKeepsOwnership()
{
    Database &db = m_db->dm();
    const QList<qint64> ids{addHouse(1, QStringLiteral("阳光花园"), QStringLiteral("张三")),
                            addHouse(2, QStringLiteral("翠苑"), QStringLiteral("李四")),
                            addHouse(3, QStringLiteral("湾畔"), QStringLiteral("张三"))};
    // current indexes ids; the callback keeps it within 0..2, so Prior at the first record and
    // Next at the last stay put. From index 0, Next gives 1 and Last gives 2.
    int current = 0;
    HouseEditDialog dialog(db, sessionOf(QStringLiteral("张三")));
    // For each navigator button the dialog asks this callback for an id and loads the record it
    // returns.
    dialog.setNavigator([&](RecordEditDialog::Step step) {
        switch (step) {
        case RecordEditDialog::Step::First: current = 0; break;
        case RecordEditDialog::Step::Prior: current = qMax(0, current - 1); break;
        case RecordEditDialog::Step::Next: current = qMin(2, current + 1); break;
        case RecordEditDialog::Step::Last: current = 2; break;
        }
        return ids.at(current);
    });
    QVERIFY(dialog.start(RecordEditDialog::Mode::Edit, ids.first()));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("房源信息 - 修改"));
    QVERIFY(!dialog.continuousAddBox()->isVisible());
    QVERIFY(dialog.navigatorBar()->isVisible());
    QCOMPARE(field<QLineEdit>(dialog, "F_name")->text(), QStringLiteral("阳光花园"));

    QTest::mouseClick(dialog.navigatorButton(RecordEditDialog::Step::Next), Qt::LeftButton);
    QCOMPARE(field<QLineEdit>(dialog, "F_name")->text(), QStringLiteral("翠苑"));
    // The salesperson combo follows the loaded record's owner.
    QCOMPARE(field<QComboBox>(dialog, "F_EmpName")->currentText(), QStringLiteral("李四"));
    // Another salesperson's house: refused, nothing written.
    retype(dialog.fieldWidget("F_louceng"), QStringLiteral("9楼"));
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(m_messages->lastText(), QStringLiteral("此房产记录不是当前业务员的，您不能修改当前记录!"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(db.queryInt(QStringLiteral("select count(*) from House where F_louceng = '9楼'")), 0);

    QTest::mouseClick(dialog.navigatorButton(RecordEditDialog::Step::Last), Qt::LeftButton);
    QCOMPARE(field<QLineEdit>(dialog, "F_name")->text(), QStringLiteral("湾畔"));
    retype(dialog.fieldWidget("F_louceng"), QStringLiteral("2楼"));
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    // In edit mode, with continuous add hidden, a good save closes the window. The stored row
    // keeps code 00000003 and main id 3; only the floor changes.
    QVERIFY(!dialog.isVisible());
    QCOMPARE(db.queryText(QStringLiteral("select F_code || F_louceng || F_mainID from House where F_louceng <> ''")),
             QStringLiteral("000000032楼3"));
}

void TestRecordEditDialog::keysMoveSaveAndCancel()
{
    Database &db = m_db->dm();
    ClientEditDialog dialog(db, sessionOf(QStringLiteral("张三")));
    QVERIFY(dialog.start(RecordEditDialog::Mode::New));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // A new client window starts with focus in the code field.
    QTRY_COMPARE(QApplication::focusWidget(), dialog.fieldWidget("F_code"));
    // Return and keypad Enter both move focus to the next field; the zero message count shows
    // neither started a save.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dialog.fieldWidget("F_cltName"));
    typeText(QApplication::focusWidget(), QStringLiteral("赵一"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    QCOMPARE(QApplication::focusWidget(), dialog.fieldWidget("F_sex"));
    QCOMPARE(m_messages->count(), 0);

    // Enter in a memo starts a new line.
    auto *memo = field<QPlainTextEdit>(dialog, "F_cltInfo");
    memo->setFocus();
    typeText(memo, QStringLiteral("一"));
    QTest::keyClick(memo, Qt::Key_Return);
    typeText(memo, QStringLiteral("二"));
    QCOMPARE(memo->toPlainText(), QStringLiteral("一\n二"));
    QCOMPARE(QApplication::focusWidget(), memo);

    // Ctrl+S saves from inside the memo, where Return only adds a line.
    QTest::keyClick(memo, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(QuellonTest::rowText(db, QStringLiteral("select F_cltName, F_cltInfo from Client")), QStringLiteral("赵一|一\n二"));
    QVERIFY(dialog.isVisible()); // continuous add

    retype(dialog.fieldWidget("F_cltName"), QStringLiteral("钱二"));
    // Escape discards the unsaved second name: the window rejects and only the first client
    // exists.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(db.queryInt(QStringLiteral("select count(*) from Client")), 1);
}

void TestRecordEditDialog::dropDownsRefillOnFocus()
{
    Database &db = m_db->dm();
    HouseEditDialog dialog(db, sessionOf(QStringLiteral("张三")));
    QVERIFY(dialog.start(RecordEditDialog::Mode::New));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *type = field<QComboBox>(dialog, "F_FWtype");
    type->setFocus();
    // Text typed but not in the list must survive the refill.
    typeText(type, QStringLiteral("自建房"));
    dialog.fieldWidget("F_name")->setFocus();
    // Another window adds an entry meanwhile.
    QVERIFY(db.execute(QStringLiteral("insert into t_code (F_type, F_name) values ('fwtype', '新类型'), ('fwtype', ' ')")));
    type->setFocus();
    // QTRY_ lets events run, since the list is refreshed when the combo takes focus again.
    QTRY_VERIFY(type->findText(QStringLiteral("新类型")) >= 0);
    QCOMPARE(type->findText(QStringLiteral(" ")), -1);
    QCOMPARE(type->currentText(), QStringLiteral("自建房"));
}

void TestRecordEditDialog::pickFromDropDownSticks_data()
{
    QTest::addColumn<bool>("followUp"); // else the house window
    QTest::addColumn<bool>("withKeys");
    QTest::newRow("house type by mouse") << false << false;
    QTest::newRow("house type by keys") << false << true;
    QTest::newRow("follow-up subject by mouse") << true << false;
    QTest::newRow("follow-up subject by keys") << true << true;
}

void TestRecordEditDialog::pickFromDropDownSticks()
{
    QFETCH(bool, followUp);
    QFETCH(bool, withKeys);
    Database &db = m_db->dm();
    // The follow-up subject list is filled from these rows; the house type entries picked below
    // come from the fixture itself.
    QVERIFY(db.execute(QStringLiteral("insert into t_code (F_type, F_name) values ('gjcaption', '带看'), "
                                      "('gjcaption', '议价')")));
    std::unique_ptr<QDialog> dialog;
    QComboBox *combo = nullptr;
    QWidget *other = nullptr;
    QString first = QStringLiteral("别墅");
    QString second = QStringLiteral("公寓");
    if (followUp) {
        auto *window = new FollowUpDialog(db, RecordKind::Client, sessionOf(QStringLiteral("张三")));
        dialog.reset(window);
        QVERIFY(window->start(false, 0, 4));
        combo = qobject_cast<QComboBox *>(window->fieldWidget("F_GJcaption"));
        other = window->fieldWidget("F_empName");
        first = QStringLiteral("议价");
        second = QStringLiteral("带看");
    } else {
        auto *window = new HouseEditDialog(db, sessionOf(QStringLiteral("张三")));
        dialog.reset(window);
        QVERIFY(window->start(RecordEditDialog::Mode::New));
        combo = field<QComboBox>(*window, "F_FWtype");
        other = window->fieldWidget("F_name");
    }
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // Focus starts elsewhere, so each pick has to enter the combo the way a user would.
    other->setFocus();
    QVERIFY(pickFromList(combo, first, withKeys));
    QCOMPARE(combo->currentText(), first);
    // A second pick over the first, coming to the field again from elsewhere.
    other->setFocus();
    QVERIFY(pickFromList(combo, second, withKeys));
    QCOMPARE(combo->currentText(), second);
    // Tabbing away must not bring back the earlier pick.
    QTest::keyClick(other, Qt::Key_Tab);
    QCOMPARE(combo->currentText(), second);

    if (auto *house = qobject_cast<HouseEditDialog *>(dialog.get())) {
        // Continuous add is switched off, as before every direct save() call in these tests.
        house->continuousAddBox()->setChecked(false);
        QVERIFY(house->save());
        QCOMPARE(db.queryText(QStringLiteral("select F_FWtype from House")), second);
    } else {
        QVERIFY(static_cast<FollowUpDialog *>(dialog.get())->save());
        QCOMPARE(db.queryText(QStringLiteral("select F_GJcaption from T_KHgjREC")), second);
    }
    QCOMPARE(m_messages->count(), 0);
}

void TestRecordEditDialog::doubleClickOnOkSavesOnce()
{
    Database &db = m_db->dm();
    HouseEditDialog dialog(db, sessionOf(QStringLiteral("张三")));
    QVERIFY(dialog.start(RecordEditDialog::Mode::New));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.continuousAddBox()->isChecked());
    retype(dialog.fieldWidget("F_name"), QStringLiteral("阳光花园"));
    // A double-click reaches a button as two clicks in quick succession.
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    // The second click comes within the double-click interval and is ignored: one row for two
    // clicks, and no empty-window complaint.
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(db.queryInt(QStringLiteral("select count(*) from House")), 1);
    // A third quick click is ignored as well, although the reset window is now empty and a real
    // press would be refused with a message.
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(db.queryInt(QStringLiteral("select count(*) from House")), 1);
    QCOMPARE(m_messages->count(), 0);
    QVERIFY(dialog.isVisible());

    // Later, a press on the empty window is told why nothing was saved.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // Once the wait has passed the double-click interval, this click counts as a fresh press.
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(db.queryInt(QStringLiteral("select count(*) from House")), 1);
    QCOMPARE(m_messages->count(), 1);
    QCOMPARE(m_messages->lastText(), QStringLiteral("当前房源信息为空，不能保存！"));

    // Nothing typed in a client either.
    ClientEditDialog client(db, sessionOf(QStringLiteral("张三")));
    QVERIFY(client.start(RecordEditDialog::Mode::New));
    client.show();
    QVERIFY(QTest::qWaitForWindowExposed(&client));
    // An empty client window is refused in the same way, through Ctrl+S.
    QTest::keyClick(&client, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_messages->lastText(), QStringLiteral("当前客户信息为空，不能保存！"));
    QCOMPARE(db.queryInt(QStringLiteral("select count(*) from Client")), 0);

    // A follow-up with continuous add: one double-click, one follow-up.
    FollowUpDialog followUp(db, RecordKind::House, sessionOf(QStringLiteral("张三")));
    // The follow-up window uses the same guard: with continuous add on, two quick clicks write one
    // follow-up and the window stays open.
    QVERIFY(followUp.start(false, 0, 4));
    followUp.show();
    QVERIFY(QTest::qWaitForWindowExposed(&followUp));
    followUp.continuousAddBox()->setChecked(true);
    retype(followUp.fieldWidget("F_GJcaption"), QStringLiteral("带看"));
    QTest::mouseClick(followUp.okButton(), Qt::LeftButton);
    QTest::mouseClick(followUp.okButton(), Qt::LeftButton);
    QCOMPARE(db.queryInt(QStringLiteral("select count(*) from T_gjREC")), 1);
    QVERIFY(followUp.isVisible());
}

void TestRecordEditDialog::pastedTextIsCleanedAndCut_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("cut");
    // A paste longer than the field's limit keeps only its first characters: 255 for the name, 50
    // for code and phone. cut marks the rows where the length notice must appear.
    QTest::newRow("name cut at 255") << "F_name" << QString(300, QChar(0x6C34)) << QString(255, QChar(0x6C34)) << true;
    QTest::newRow("code cut at 50") << "F_code" << QString(60, QLatin1Char('7')) << QString(50, QLatin1Char('7')) << true;
    QTest::newRow("phone cut at 50") << "F_LXphone" << QString(51, QLatin1Char('1')) << QString(50, QLatin1Char('1'))
                                     << true;
    // A CR LF pair becomes one space, and so does a tab.
    QTest::newRow("line breaks and tab") << "F_name" << QStringLiteral("阳光\r\n花园\t3期") << QStringLiteral("阳光 花园 3期")
                                         << false;
    // The escape and direction-override characters are dropped without leaving a space.
    QTest::newRow("escape and override") << "F_LXphone" << QStringLiteral("138\x1b" "0000\u202e1234")
                                         << QStringLiteral("13800001234") << false;
    // The line edit inside a drop-down gets the same cleaning.
    QTest::newRow("drop-down") << "F_FWtype" << QStringLiteral("别\n墅") << QStringLiteral("别 墅") << false;
}

void TestRecordEditDialog::pastedTextIsCleanedAndCut()
{
    QFETCH(QString, column);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    QFETCH(bool, cut);
    Database &db = m_db->dm();
    HouseEditDialog dialog(db, sessionOf(QStringLiteral("张三")));
    QVERIFY(dialog.start(RecordEditDialog::Mode::New));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QWidget *w = dialog.fieldWidget(column);
    auto *combo = qobject_cast<QComboBox *>(w);
    // A combo is pasted into through its line edit, which is also where the notice label is looked
    // for.
    QLineEdit *edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit *>(w);
    QVERIFY(edit);
    w->setFocus();
    edit->selectAll();
    // The paste goes through the system clipboard and Ctrl+V, as a user's would.
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), shown);
    // The notice is found as a child QLabel of the edit by object name; when nothing was cut it is
    // absent or hidden.
    auto *notice = edit->findChild<QLabel *>(QStringLiteral("lengthNotice"));
    QCOMPARE(notice && notice->isVisible(), cut);
    if (cut) {
        QVERIFY2(notice->text().contains(QStringLiteral("最多只能输入")), qPrintable(notice->text()));
        // Typing on past the end keeps the notice up (a tool tip would go
        // with the key's release), and leaving the field takes it away.
        QTest::keyClick(edit, Qt::Key_9);
        QCOMPARE(edit->text(), shown);
        QVERIFY(notice->isVisible());
        dialog.fieldWidget("F_louceng")->setFocus();
        QTRY_VERIFY(!notice->isVisible());
        // One character typed at the end of a full field brings it back.
        w->setFocus();
        // end(false) moves the cursor to the end without selecting, so the key tries to add to a
        // full field rather than replace its text.
        edit->end(false);
        QTest::keyClick(edit, Qt::Key_5);
        QCOMPARE(edit->text(), shown);
        QVERIFY(notice->isVisible());
    }
    retype(dialog.fieldWidget("F_louceng"), QStringLiteral("3楼")); // not a blank house
    dialog.continuousAddBox()->setChecked(false);
    // The stored value equals what was shown, so cutting and cleaning happen before the save and
    // are not only on screen.
    QVERIFY(dialog.save());
    QCOMPARE(db.queryText(QStringLiteral("select %1 from House").arg(column)), shown);
}

void TestRecordEditDialog::dealWindowMasksContactData()
{
    Database &db = m_db->dm();
    // Two deals on main id 4: the first belongs to another salesperson, the second to the
    // session's operator.
    QVERIFY(db.execute(QStringLiteral("insert into T_cjREC (F_mainID, F_CJdate, F_cltName, F_cltPhone, F_empName) values "
                                      "(4, '2026-11-02', '钱七', '13911112222', '李四'), "
                                      "(4, '2026-11-03', '孙八', '13933334444', '张三')")));
    const qint64 others = db.queryInt(QStringLiteral("select F_ID from T_cjREC where F_empName = '李四'"));
    const qint64 own = db.queryInt(QStringLiteral("select F_ID from T_cjREC where F_empName = '张三'"));
    DealDialog dialog(db, sessionOf(QStringLiteral("张三"), LoginSession::AllRecords, true));
    // Next always yields the operator's own deal and every other step the other one, so Next then
    // Prior flips between them.
    dialog.setNavigator([&](RecordEditDialog::Step step) { return step == RecordEditDialog::Step::Next ? own : others; });
    // The window opens on the other salesperson's deal in a masking session.
    QVERIFY(dialog.start(true, others, 4));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *name = qobject_cast<QLineEdit *>(dialog.fieldWidget("F_cltName"));
    auto *phone = qobject_cast<QLineEdit *>(dialog.fieldWidget("F_cltPhone"));
    QVERIFY(dialog.isMasking());
    for (QLineEdit *e : {name, phone}) {
        // In this window masking uses password echo, so the shown text holds none of the phone's
        // digits or the name's characters.
        QCOMPARE(e->echoMode(), QLineEdit::Password);
        QVERIFY(!e->displayText().contains(QLatin1Char('1')) && !e->displayText().contains(QStringLiteral("钱")));
    }
    // His own deal shows in the clear.
    QTest::mouseClick(dialog.navigatorButton(RecordEditDialog::Step::Next), Qt::LeftButton);
    // Moving to a record the operator owns turns masking off.
    QVERIFY(!dialog.isMasking());
    QCOMPARE(phone->displayText(), QStringLiteral("13933334444"));
    // Back on the other's deal, a save writes the stored values, never a mask.
    QTest::mouseClick(dialog.navigatorButton(RecordEditDialog::Step::Prior), Qt::LeftButton);
    QVERIFY(dialog.isMasking());
    // save() on the masked record must write the stored name and phone back unchanged.
    QVERIFY(dialog.save());
    QCOMPARE(db.queryText(SqlFragment(QStringLiteral("select F_cltName || F_cltPhone from T_cjREC where F_ID = ?"), {others})),
             QStringLiteral("钱七13911112222"));
}

void TestRecordEditDialog::detailEditMeetsAnotherWorkstationsWrite_data()
{
    QTest::addColumn<bool>("deal");
    QTest::addColumn<QString>("column"); // the field this workstation retypes
    // Each row also chooses the table and its date column: deals go to T_cjREC with F_CJdate,
    // follow-ups to T_gjREC with F_GJdate.
    QTest::newRow("follow-up") << false << "F_GJcaption";
    QTest::newRow("deal") << true << "F_ZJcode";
}

void TestRecordEditDialog::detailEditMeetsAnotherWorkstationsWrite()
{
    QFETCH(bool, deal);
    QFETCH(QString, column);
    Database &db = m_db->dm();
    const QString table = deal ? QStringLiteral("T_cjREC") : QStringLiteral("T_gjREC");
    const QString dateColumn = deal ? QStringLiteral("F_CJdate") : QStringLiteral("F_GJdate");
    // The retyped column starts with a known value, so the final check can show that the other
    // write survived and this one did not.
    QVERIFY(db.execute(SqlFragment(QStringLiteral("insert into %1 (F_mainID, %2, %3, F_memo1, F_empName) values "
                                                  "(4, '2026-11-02', '原来的', '原来的描述', '张三')")
                                       .arg(table, dateColumn, column))));
    const qint64 id = db.queryInt(QStringLiteral("select F_ID from %1").arg(table));
    std::unique_ptr<DetailRecordDialog> dialog;
    if (deal)
        dialog = std::make_unique<DealDialog>(db, sessionOf(QStringLiteral("张三")));
    else
        dialog = std::make_unique<FollowUpDialog>(db, RecordKind::House, sessionOf(QStringLiteral("张三")));
    QVERIFY(dialog->start(true, id, 4));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    retype(dialog->fieldWidget(column), QStringLiteral("我的修改"));

    // Another workstation saves the same record meanwhile.
    {
        // A second Database opened on the same fixture makes its write and is closed before the
        // click.
        Database other;
        QVERIFY(m_db->openAnother(other));
        // The other connection changes only F_memo1, not the field retyped here, and the save is
        // still refused.
        QVERIFY(other.execute(SqlFragment(QStringLiteral("update %1 set F_memo1 = '对方的描述' where F_ID = ?").arg(table), {id})));
    }
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    // The conflict is reported once, with RecordStore's message as information, and the window
    // stays open.
    QCOMPARE(m_messages->count(), 1);
    QCOMPARE(m_messages->lastText(), RecordStore::changedMeanwhileMessage());
    QCOMPARE(m_messages->lastKind(), int(MessageKind::Information));
    QVERIFY(dialog->isVisible());
    const QWidget *typed = dialog->fieldWidget(column);
    // Depending on the row the field is a combo or a line edit, so its text is read either way.
    QCOMPARE(qobject_cast<const QComboBox *>(typed) ? qobject_cast<const QComboBox *>(typed)->currentText()
                                                    : qobject_cast<const QLineEdit *>(typed)->text(),
             QStringLiteral("我的修改"));
    QCOMPARE(QuellonTest::rowText(db, SqlFragment(QStringLiteral("select %1, F_memo1 from %2 where F_ID = ?").arg(column, table), {id})),
             QStringLiteral("原来的|对方的描述"));
    // Both stored columns keep the other connection's values, and no transaction is left open.
    QCOMPARE(db.transactionDepth(), 0);
}

void TestRecordEditDialog::scopeFixesTheSalesperson()
{
    Database &db = m_db->dm();
    // OwnRecords limits the session to its own records.
    HouseEditDialog dialog(db, sessionOf(QStringLiteral("张三"), LoginSession::OwnRecords));
    QVERIFY(dialog.start(RecordEditDialog::Mode::New));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The salesperson is fixed to the operator: the combo is disabled and cannot take focus.
    QComboBox *salesperson = dialog.salespersonCombo();
    QCOMPARE(salesperson->currentText(), QStringLiteral("张三"));
    QVERIFY(!salesperson->isEnabled());
    QCOMPARE(salesperson->focusPolicy(), Qt::NoFocus);
    retype(dialog.fieldWidget("F_name"), QStringLiteral("阳光花园"));
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(db.queryText(QStringLiteral("select F_EmpName from House")), QStringLiteral("张三"));
    // The next one gets him too.
    QCOMPARE(salesperson->currentText(), QStringLiteral("张三"));
}

void TestRecordEditDialog::agencyCaptionsFormatsAndPriceBoxes()
{
    Database &db = m_db->dm();
    const qint64 id = addHouse(1, QStringLiteral("阳光花园"), QStringLiteral("张三"), QStringLiteral("出售"));
    LoginSession session = sessionOf(QStringLiteral("张三"));
    // Fifteen custom settings, all empty but three. The checks pair setting 0 with caption 0,
    // setting 6 with caption 5 and setting 11 with caption 10. An empty setting gives a built-in
    // caption, and every caption ends with a full-width colon.
    session.settings = QStringList(15, QString());
    session.settings[0] = QStringLiteral("朝向");
    session.settings[6] = QStringLiteral("车位数");
    session.settings[11] = QStringLiteral("交房日期");
    // With this format the seeded sale price 88 shows as "￥88.00".
    session.valueFormat = QStringLiteral("￥,0.00");
    HouseEditDialog dialog(db, session);
    QVERIFY(dialog.start(RecordEditDialog::Mode::Edit, id));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.customCaption(0), QStringLiteral("朝向："));
    QCOMPARE(dialog.customCaption(1), QStringLiteral("字符项二："));
    QCOMPARE(dialog.customCaption(5), QStringLiteral("车位数："));
    QCOMPARE(dialog.customCaption(10), QStringLiteral("交房日期："));
    // The prices in their two groups.
    const auto groupOf = [&](const char *column) {
        // A price field's direct parent must be the group box; otherwise groupOf gives an empty
        // title.
        auto *group = qobject_cast<QGroupBox *>(dialog.fieldWidget(QString::fromLatin1(column))->parentWidget());
        return group ? group->title() : QString();
    };
    QCOMPARE(groupOf("F_zuPrice"), QStringLiteral("出租信息"));
    QCOMPARE(groupOf("F_salePrice"), QStringLiteral("出售信息"));
    // "出售": the sale box and prices, the rent ones cleared and greyed.
    QVERIFY(field<QCheckBox>(dialog, "F_IFsale")->isChecked());
    QVERIFY(!field<QCheckBox>(dialog, "F_IFzu")->isChecked());
    QCOMPARE(field<NumberEdit>(dialog, "F_zuPrice")->value(), 0.0);
    QVERIFY(!dialog.fieldWidget("F_zuPrice")->isEnabled());
    QVERIFY(dialog.fieldWidget("F_salePrice")->isEnabled());
    QCOMPARE(field<NumberEdit>(dialog, "F_salePrice")->text(), QStringLiteral("￥88.00"));
    // The stored sentinel shows as no date.
    QVERIFY(!qobject_cast<OptionalDateEdit *>(dialog.fieldWidget("F_RQ1"))->checkBox()->isChecked());

    // Ticking rent enables its price again, and the save stores the type as both rent and sale.
    toggle(field<QCheckBox>(dialog, "F_IFzu"));
    QVERIFY(dialog.fieldWidget("F_zuPrice")->isEnabled());
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    // With {}, rowText joins without separators: type "租售", both flags 1, and the sentinel date
    // comes back unchanged although the window showed no date.
    QCOMPARE(QuellonTest::rowText(db, QStringLiteral("select F_JYtype, F_IFzu, F_IFsale, F_RQ1 from House"), {}),
             QStringLiteral("租售111900-08-14"));
}

void TestRecordEditDialog::copyTakesFieldsWithNewCode()
{
    Database &db = m_db->dm();
    const qint64 id = addHouse(5, QStringLiteral("阳光花园"), QStringLiteral("张三"));
    // A follow-up row with main id 9 exists while the highest House main id is 5, and the copy
    // below is expected to get main id 10.
    QVERIFY(db.execute(QStringLiteral("insert into T_gjREC (F_mainID) values (9)")));
    HouseEditDialog dialog(db, sessionOf(QStringLiteral("张三")));
    // Copy mode titles the window as a new record and proposes the next code, 00000006 after
    // 00000005; other fields, such as the contact phone, come from the source.
    QVERIFY(dialog.start(RecordEditDialog::Mode::Copy, id));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("房源信息 - 新增"));
    QCOMPARE(field<QLineEdit>(dialog, "F_code")->text(), QStringLiteral("00000006"));
    QCOMPARE(field<QLineEdit>(dialog, "F_LXphone")->text(), Phone);
    // Name and address must not repeat.
    retype(dialog.fieldWidget("F_name"), QStringLiteral("阳光花园二期"));
    retype(dialog.fieldWidget("F_FYaddress"), QStringLiteral("地址5-2"));
    // Continuous add off, so this save closes the window.
    toggle(dialog.continuousAddBox());
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(m_messages->count(), 0);
    QCOMPARE(QuellonTest::joinedRows(db, QStringLiteral("select F_code || F_mainID || F_LXphone from House order by F_ID")),
             QStringLiteral("000000055") + Phone + QStringLiteral(",0000000610") + Phone);
    // The rent price is copied from the source without being retyped.
    QCOMPARE(QuellonTest::joinedRows(db, QStringLiteral("select F_zuPrice from House order by F_ID")), QStringLiteral("2500,2500"));
}

void TestRecordEditDialog::inputMethodRuleOnShow()
{
    Database &db = m_db->dm();
    HouseEditDialog dialog(db, sessionOf(QStringLiteral("张三")));
    QVERIFY(dialog.start(RecordEditDialog::Mode::New));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Chinese fields take the preferred input method, on pages not shown too;
    // codes and numbers leave it alone.
    QCOMPARE(ImeRule::name(dialog.fieldWidget("F_name")), QStringLiteral("拼音"));
    QCOMPARE(ImeRule::name(dialog.fieldWidget("F_memo3")), QStringLiteral("拼音"));
    QCOMPARE(ImeRule::name(dialog.fieldWidget("F_ZF1")), QStringLiteral("拼音"));
    QCOMPARE(ImeRule::mode(dialog.fieldWidget("F_code")), ImeRule::ImeDontCare);
    QCOMPARE(ImeRule::mode(dialog.fieldWidget("F_LXphone")), ImeRule::ImeDontCare);
}

void TestRecordEditDialog::pickersFillTheirFields()
{
    Database &db = m_db->dm();
    // Paths are built with TreePath, so they have the form the area picker marks and writes back.
    const QString hangzhou = TreePath::childPath(TreePath::rootPath(), QStringLiteral("杭州"));
    const QString xihu = TreePath::childPath(hangzhou, QStringLiteral("西湖"));
    QVERIFY(QuellonTest::storeTreeNode(db, "area", "001", QStringLiteral("杭州"), hangzhou));
    QVERIFY(QuellonTest::storeTreeNode(db, "area", "001001", QStringLiteral("西湖"), xihu));
    // The shop list is cleared first, so the picker shows exactly these three boxes, indexed in
    // this order.
    QVERIFY(db.execute(QStringLiteral("delete from t_code where F_type = 'chaoshi'")));
    QVERIFY(db.execute(QStringLiteral("insert into t_code (F_type, F_name) values ('chaoshi', '联华'), ('chaoshi', '世纪联华'), "
                                      "('chaoshi', '物美')")));
    HouseEditDialog dialog(db, sessionOf(QStringLiteral("张三")));
    QVERIFY(dialog.start(RecordEditDialog::Mode::New));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // The handler acts on the CodeTreeWindow that the picker button opens and must close it, here
    // with OK; seen counts its runs.
    QuellonTest::WhenModal<CodeTreeWindow> pickRegion([&](CodeTreeWindow *tree) {
        QCOMPARE(tree->mode(), CodeTreeWindow::SelectArea);
        tree->markPath(xihu);
        QTest::mouseClick(tree->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
    });
    QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("F_areaPicker")), Qt::LeftButton);
    QCOMPARE(pickRegion.seen, 1);
    // The chosen node's full path is written into the field.
    QCOMPARE(field<QLineEdit>(dialog, "F_area")->text(), xihu);

    // The spaces around the entry are trimmed before it is matched against the list.
    field<QLineEdit>(dialog, "F_chaoshi")->setText(QStringLiteral(" 物美 "));
    QuellonTest::WhenModal<CheckListPickerDialog> pickShops([&](CheckListPickerDialog *picker) {
        QCOMPARE(picker->windowTitle(), QStringLiteral("超市项目列表"));
        const QList<QCheckBox *> &boxes = picker->checkBoxes();
        QCOMPARE(boxes.size(), 3);
        QVERIFY(boxes.at(2)->isChecked()); // the field's entry
        QVERIFY(!boxes.at(1)->isChecked()); // "世纪联华" holds "联华" but is not it
        boxes.at(0)->setChecked(true);
        QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
    });
    QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("F_chaoshiPicker")), Qt::LeftButton);
    QCOMPARE(pickShops.seen, 1);
    // The ticked entries are joined with commas in list order, without spaces.
    QCOMPARE(field<QLineEdit>(dialog, "F_chaoshi")->text(), QStringLiteral("联华,物美"));
}

void TestRecordEditDialog::followUpWindowFromTheKeyboard()
{
    Database &db = m_db->dm();
    FollowUpDialog dialog(db, RecordKind::House, sessionOf(QStringLiteral("张三")));
    dialog.setSummary(QStringLiteral("房源编号:00000001"));
    QVERIFY(dialog.start(false, 0, 4));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("房源跟进记录 - 新增"));
    // A new follow-up starts with continuous add off, and the reminder date and days stay disabled
    // until the reminder box is ticked.
    QVERIFY(!dialog.continuousAddBox()->isChecked());
    QVERIFY(!dialog.reminderDate()->isEnabled() && !dialog.daysAhead()->isEnabled());
    // Enter leaves the date for the subject, though a date field takes Tab for itself.
    QTRY_COMPARE(QApplication::focusWidget(), dialog.fieldWidget("F_GJdate"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dialog.fieldWidget("F_GJcaption"));
    typeText(QApplication::focusWidget(), QStringLiteral("带看"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dialog.fieldWidget("F_empName"));
    typeText(QApplication::focusWidget(), QStringLiteral("张三"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The description is no tab stop: the reminder box comes next.
    QCOMPARE(QApplication::focusWidget(), dialog.reminderBox());
    QTest::keyClick(dialog.reminderBox(), Qt::Key_Space);
    QVERIFY(dialog.reminderDate()->isEnabled() && dialog.daysAhead()->isEnabled());
    // Ctrl+S closes the window because continuous add is off. The 4 given to start comes back as
    // F_mainID, and the ticked reminder is stored as 1 in F_IFawoke.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(QuellonTest::rowText(db, QStringLiteral("select F_mainID, F_GJcaption, F_empName, F_IFawoke from T_gjREC"), {}),
             QStringLiteral("4带看张三1"));
}

void TestRecordEditDialog::pickDialogSavesItsColumns()
{
    Database &db = m_db->dm();
    // runQuery fills the grid before its columns are inspected.
    ClientPickerDialog picker(db, sessionOf(QStringLiteral("admin")), 1);
    picker.runQuery();
    DataGrid *grid = picker.grid();
    QVERIFY(!grid->columns().isEmpty());
    // Titles as the pick dialog names them, and the facilities a client asks
    // for among the columns that can be chosen.
    QCOMPARE(grid->columns().at(0).caption, QStringLiteral("编号"));
    QCOMPARE(grid->columns().at(1).caption, QStringLiteral("客户名称"));
    // columnOfField maps a field name to its model column, giving a negative value when the field
    // is absent.
    const int facilities = grid->model()->columnOfField(QStringLiteral("F_ZSinfo"));
    QVERIFY(facilities >= 0);
    QCOMPARE(grid->model()->columns().at(facilities).caption, QStringLiteral("配套设施要求"));
    // Hiding the first column gives the stored layout a difference to check.
    grid->setColumnVisible(0, false);
    QAction *save = nullptr;
    // The save command is found by its menu text among the view's actions.
    for (QAction *action : grid->view()->actions()) {
        if (action->text() == QStringLiteral("保存当前网格"))
            save = action;
    }
    QVERIFY(save);
    // The confirmation is answered yes in advance, so the trigger stores the layout without a real
    // prompt.
    m_messages->answerNext(AnswerYes);
    save->trigger();
    QCOMPARE(m_messages->lastText(), QStringLiteral("真的要保存当前网格设置吗？"));
    // The layout is stored under the dialog's key; a fresh GridLayoutStore reads back every column
    // with its visibility.
    const GridColumns stored = GridLayoutStore(db).load(QStringLiteral("DLGclientXZ"));
    QCOMPARE(stored.size(), grid->columns().size());
    QVERIFY(!stored.first().visible);
}

// Expands to the test runner's main for this class; the moc include supplies the meta-object code
// that Q_OBJECT needs in a .cpp file.
QUELLON_TEST_MAIN(TestRecordEditDialog)
#include "tst_recordeditdialog.moc"
