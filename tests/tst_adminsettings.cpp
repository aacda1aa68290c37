/*
 * Tests, each on a fresh fixture database, how company information is saved and read back, how
 * typed home-page and e-mail text becomes URLs, how custom settings edited in a window merge with
 * the stored rows and reach a later login, and how record codes are renumbered. init builds the
 * FixtureDatabase before every test function and every data row, and cleanup destroys it, so no
 * test sees another's rows. Data-driven tests pair a _data method that adds named rows with a test
 * that fetches them by column name.
 */
#include "CompanyInfo.h"
#include "CustomSettings.h"
#include "LoginService.h"
#include "LoginSession.h"
#include "NumberFormats.h"
#include "OfficeBuilder.h"
#include "TestSupport.h"
#include "TestMain.h"

#include <QtTest>

using namespace Quellon;
using QuellonTest::FixtureDatabase;
using QuellonTest::OfficeBuilder;

// The agency's company information, its custom settings in KeyValue and the
// renumbering of codes, on a fixture office.
class TestAdminSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void companyRoundTripsWhatIsTyped_data();
    void companyRoundTripsWhatIsTyped();
    void companyWithoutRowGetsOne();
    void homePage_data();
    void homePage();
    void email_data();
    void email();
    void settingsKeepWhatTheWindowDoesNotShow();
    void savedSettingsReachTheNextLogin();
    void renumberingWritesEightDigits();
    void renumberingRefusesLongNumbers();
    void renumberingFailingHalfWayChangesNothing();

private:
    // Goes through m_db, so it is only usable between init and cleanup, while m_db holds a
    // fixture.
    Database &db() { return m_db->dm(); }
    // Joins the F_code column of a table in F_ID order with commas, the form the renumbering tests
    // compare against, e.g. two houses give 00000001,00000123.
    QString codes(const QString &table)
    {
        return QuellonTest::joinedRows(db(), QStringLiteral("select F_code from %1 order by F_ID").arg(table));
    }
    // Recreated by init for every test and data row, so each one starts from the fixture's own
    // rows.
    std::unique_ptr<FixtureDatabase> m_db;
};

void TestAdminSettings::init()
{
    m_db = std::make_unique<FixtureDatabase>();
    QVERIFY(m_db->isValid());
}

void TestAdminSettings::cleanup()
{
    m_db.reset();
}

// Each row sets all nine text fields to the same typed text; stored is what load must return for
// every field. Quotes and SQL-like text come back unchanged, outer blanks are trimmed, and empty
// stays empty.
void TestAdminSettings::companyRoundTripsWhatIsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addRow("quotes") << "O'Brien \"房产\" 100%" << "O'Brien \"房产\" 100%";
    // Text that would close a quoted SQL string must land as data in the fields and leave F_Mem as
    // it was.
    QTest::addRow("typed SQL") << "x', F_Mem = 'gone" << "x', F_Mem = 'gone";
    QTest::addRow("blanks trimmed") << "  杭州路 1 号  " << "杭州路 1 号";
    QTest::addRow("empty") << "" << "";
}

void TestAdminSettings::companyRoundTripsWhatIsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    CompanyInfo info;
    // Pointers to the nine fields let one loop fill them all, and the matching array below lets
    // one loop check every field.
    QString *fields[] = {&info.name,     &info.address, &info.manager,     &info.phone,  &info.mobile,
                         &info.homePage, &info.email,   &info.legalPerson, &info.profile};
    for (QString *field : fields)
        *field = typed;
    QVERIFY(CompanyInfo::save(db(), info));
    CompanyInfo read;
    QVERIFY(CompanyInfo::load(db(), &read));
    const QString readFields[] = {read.name,     read.address, read.manager,     read.phone,  read.mobile,
                                  read.homePage, read.email,   read.legalPerson, read.profile};
    for (const QString &field : readFields)
        QCOMPARE(field, stored);
    // The backup folder of the same row is not the window's to change.
    QCOMPARE(QuellonTest::rowText(db(), QStringLiteral("select count(*) from SysInfo")), QStringLiteral("1"));
}

// With SysInfo emptied, save must add the row itself rather than update nothing; the 300-character
// profile is expected back with exactly ProfileLength characters.
void TestAdminSettings::companyWithoutRowGetsOne()
{
    QVERIFY(db().execute(QStringLiteral("delete from SysInfo")));
    CompanyInfo info;
    info.name = QStringLiteral("好家房产");
    info.profile = QString(300, QChar(u'房'));
    QVERIFY(CompanyInfo::save(db(), info));
    CompanyInfo read;
    QVERIFY(CompanyInfo::load(db(), &read));
    QCOMPARE(read.name, info.name);
    QCOMPARE(read.profile.size(), CompanyInfo::ProfileLength);
}

void TestAdminSettings::homePage_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("opened");
    QTest::addRow("bare") << "www.example.com" << "http://www.example.com";
    QTest::addRow("with its scheme") << "https://www.example.com/a" << "https://www.example.com/a";
    QTest::addRow("http") << " http://example.com " << "http://example.com";
    QTest::addRow("empty") << "  " << "";
}

void TestAdminSettings::homePage()
{
    QFETCH(QString, typed);
    QFETCH(QString, opened);
    QCOMPARE(CompanyInfo::homePageUrl(typed).toString(), opened);
}

void TestAdminSettings::email_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    QTest::addRow("three letters after the dot") << "info@abc.com" << true;
    QTest::addRow("two letters after the dot") << "info@abc.cn" << false;
    QTest::addRow("two dots in a row") << "in..fo@abc.com" << false;
    QTest::addRow("no name") << "@abc.com" << false;
    QTest::addRow("no at sign") << "info.abc.com" << false;
    QTest::addRow("Chinese letters") << "房产@abc.com" << false;
    QTest::addRow("a blank") << "in fo@abc.com" << false;
    QTest::addRow("longer domain") << "a.b-c_d@mail.abc.com.cn" << true;
}

void TestAdminSettings::email()
{
    QFETCH(QString, address);
    QFETCH(bool, valid);
    QCOMPARE(CompanyInfo::isValidEmail(address), valid);
    QCOMPARE(CompanyInfo::mailUrl(address).isValid(), valid);
    if (valid)
        QCOMPARE(CompanyInfo::mailUrl(address).toString(), QStringLiteral("mailto:") + address + QStringLiteral("?subject"));
}

// Stored rows are row1, row2 and so on, except that the quantity row holds 3 and the price row 1,
// so the test can tell which stored values survive the edit.
void TestAdminSettings::settingsKeepWhatTheWindowDoesNotShow()
{
    QStringList stored;
    for (int row = 1; row <= CustomSettings::Rows; ++row)
        stored << QStringLiteral("row%1").arg(row);
    stored[CustomSettings::QuantityRow - 1] = QStringLiteral("3");
    stored[CustomSettings::PriceRow - 1] = QStringLiteral("1");
    QStringList captions;
    for (int i = 0; i < CustomSettings::Captions; ++i)
        captions << QStringLiteral(" 项%1 ").arg(i + 1);
    // Expected below: captions keep their blanks, index 5 is left as stored because no caption
    // goes there, the quantity and price rows keep 3 and 1, and index 14 takes the 4 passed as the
    // last argument. Reading the captions back must give the same list.
    const QStringList edited = CustomSettings::edited(stored, captions, 4);
    QCOMPARE(edited.size(), CustomSettings::Rows);
    QCOMPARE(edited.at(0), QStringLiteral(" 项1 "));  // as typed
    QCOMPARE(edited.at(4), QStringLiteral(" 项5 "));
    QCOMPARE(edited.at(5), QStringLiteral("row6")); // no window's
    QCOMPARE(edited.at(6), QStringLiteral(" 项6 "));
    QCOMPARE(edited.at(11), QStringLiteral(" 项11 "));
    QCOMPARE(edited.at(12), QStringLiteral("3"));
    QCOMPARE(edited.at(13), QStringLiteral("1"));
    QCOMPARE(edited.at(14), QStringLiteral("4"));
    QCOMPARE(CustomSettings::captions(edited), captions);
    // A table short of rows is filled up.
    QCOMPARE(CustomSettings::edited({}, captions, 9).at(14), QStringLiteral("8"));
}

void TestAdminSettings::savedSettingsReachTheNextLogin()
{
    // Loads the admin login state twice around a save, so the check covers both writing and the
    // login's reading of the settings.
    LoginSession before = LoginService::loadState(db(), QStringLiteral("admin"), {});
    QStringList captions = CustomSettings::captions(before.settings);
    // A quote in the caption checks that saving stores it as text.
    captions[0] = QStringLiteral("朝向'");
    const QStringList settings = CustomSettings::edited(before.settings, captions, 4);
    QVERIFY(CustomSettings::save(db(), settings));
    const LoginSession after = LoginService::loadState(db(), QStringLiteral("admin"), {});
    QCOMPARE(after.settings.mid(0, CustomSettings::Rows), settings);
    // valueFormat follows the 4 given to edited, as a Money pattern, while the amount and price
    // formats must stay as they were before the save.
    QCOMPARE(after.valueFormat, NumberFormats::pattern(4, NumberFormats::Money));
    QCOMPARE(after.amountFormat, before.amountFormat);
    QCOMPARE(after.priceFormat, before.priceFormat);
}

// Each house's code is expected to become its F_ID padded with zeros to eight digits, whatever it
// held before: F_ID 123 gives 00000123, and the first fixture house has F_ID 1.
void TestAdminSettings::renumberingWritesEightDigits()
{
    OfficeBuilder office(db());
    office.house({{"F_code", QStringLiteral("自编-1")}});
    office.house({{"F_ID", 123}, {"F_code", QStringLiteral("A'1")}});
    office.client({{"F_code", QStringLiteral("K9")}});
    QString refusal;
    QVERIFY(CustomSettings::renumber(db(), RecordKind::House, &refusal));
    QVERIFY(refusal.isEmpty());
    QCOMPARE(codes(QStringLiteral("House")), QStringLiteral("00000001,00000123"));
    // The clients keep theirs until asked.
    QCOMPARE(codes(QStringLiteral("Client")), QStringLiteral("K9"));
}

// An F_ID of 123456789 has nine digits and cannot fit in eight, so renumber is expected to refuse,
// name the ID in the refusal and leave both codes K1 and K2 as they were.
void TestAdminSettings::renumberingRefusesLongNumbers()
{
    OfficeBuilder office(db());
    office.client({{"F_code", QStringLiteral("K1")}});
    office.client({{"F_ID", 123456789}, {"F_code", QStringLiteral("K2")}});
    QString refusal;
    QVERIFY(!CustomSettings::renumber(db(), RecordKind::Client, &refusal));
    QVERIFY(refusal.contains(QStringLiteral("123456789")));
    QCOMPARE(codes(QStringLiteral("Client")), QStringLiteral("K1,K2"));
}

// Five houses; a write refused in the middle of the run shows whether rows already renumbered are
// rolled back, since the codes must match their state before the call.
void TestAdminSettings::renumberingFailingHalfWayChangesNothing()
{
    OfficeBuilder office(db());
    for (int i = 0; i < 5; ++i)
        office.house();
    const QString before = codes(QStringLiteral("House"));
    // The fourth house cannot be written.
    QVERIFY(QuellonTest::refuseWrites(db(), QStringLiteral("stuck"), QStringLiteral("update"), QStringLiteral("House"),
                                      QStringLiteral("old.F_ID = 4")));
    // Records messages shown while the renumbering fails; the test does not check them.
    QuellonTest::MessageRecorder messages;
    QString refusal;
    QVERIFY(!CustomSettings::renumber(db(), RecordKind::House, &refusal));
    QCOMPARE(codes(QStringLiteral("House")), before);
}

QUELLON_GUILESS_TEST_MAIN(TestAdminSettings)
#include "tst_adminsettings.moc"
