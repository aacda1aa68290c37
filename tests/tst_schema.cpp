#include "PasswordCodec.h"
#include "SchemaInstaller.h"
#include "TestSupport.h"
#include "TestMain.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace Quellon;

// A new database holds every table, the seed rows the program relies on,
// and behaves as the program's statements expect.
class TestSchema : public QObject
{
    Q_OBJECT
private slots:
    void seedRows_data();
    void seedRows();
    void adminHasTheEmptyPassword();
    void everyPermissionKeyIsSeeded();
    void keyValueOrder();
    void flagDefaultsToLive();
    void namesIgnoreCase_data();
    void namesIgnoreCase();
    void addressFitsCompanyRow();
    void newDatabaseBacksUpBesideItself();
    void everyGridLayoutHasItsRows_data();
    void everyGridLayoutHasItsRows();
    void houseLayoutFieldsExist();
    void olderDatabaseIsUpgradedOnOpen();
    void olderDatabaseGainsTheSourceLinks();
    void olderLayoutsTakeTheCaptionsOfTheWindows_data();
    void olderLayoutsTakeTheCaptionsOfTheWindows();
    void olderClientPickLayoutGainsTheFacilitiesColumn_data();
    void olderClientPickLayoutGainsTheFacilitiesColumn();
    void versionIsStored();
    void indexesServeTheHouseList();

private:
    // Built once with the test object and shared by every slot below, including each row of the
    // data-driven ones, so whatever one slot leaves in the database is seen by the slots that run
    // after it.
    QuellonTest::FixtureDatabase m_db;
    // Runs a statement that yields one integer and returns the first column of its first row. A
    // failed statement or an empty result gives -1, which no expected count equals, so a broken
    // query fails the comparison instead of passing as zero.
    int count(const QString &sql)
    {
        QSqlQuery q(m_db.dm().database());
        if (!q.exec(sql) || !q.next())
            return -1;
        return q.value(0).toInt();
    }
};

// Each row pairs a count query with the number of rows a new database must hold: one operator, one
// company row, 15 settings, 9 codes of kind 'fwtype', and empty house and log tables.
void TestSchema::seedRows_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("expected");
    QTest::newRow("one operator") << "select count(*) from OperList" << 1;
    QTest::newRow("fifteen settings") << "select count(*) from KeyValue" << 15;
    QTest::newRow("one company row") << "select count(*) from SysInfo" << 1;
    QTest::newRow("no houses") << "select count(*) from House" << 0;
    QTest::newRow("house types") << "select count(*) from t_code where F_type = 'fwtype'" << 9;
    QTest::newRow("no log") << "select count(*) from LogRec" << 0;
}

void TestSchema::seedRows()
{
    // Checked first, so a fixture that could not be built reports that rather than a run of
    // mismatched counts.
    QVERIFY(m_db.isValid());
    QFETCH(QString, sql);
    QFETCH(int, expected);
    QCOMPARE(count(sql), expected);
}

void TestSchema::adminHasTheEmptyPassword()
{
    QSqlQuery q(m_db.dm().database());
    // The admin row must exist, since the query must return a row.
    QVERIFY(q.exec("select F_PassWord, F_Flag, F_empFlag from OperList where F_Name = 'admin'") && q.next());
    bool ok = false;
    // The stored text must decode with ok set to true and give an empty password; a value that
    // fails to decode is rejected here too.
    QCOMPARE(decodePassword(q.value(0).toString(), &ok), QString());
    QVERIFY(ok);
    // Both flag columns of the seeded admin are 0.
    QCOMPARE(q.value(1).toInt(), 0);
    QCOMPARE(q.value(2).toInt(), 0);
}

void TestSchema::everyPermissionKeyIsSeeded()
{
    // Codes grouped by hundreds, from 101 to 608.
    const QList<int> keys = {101, 102, 103, 104, 105, 106, 201, 202, 203, 204, 205, 206, 207, 301, 302, 303, 304,
                             305, 306, 307, 401, 402, 403, 404, 405, 501, 502, 503, 504, 505, 506, 601, 602, 603,
                             604, 605, 606, 607, 608};
    // Each code must match exactly one row; the failure message names the code.
    for (int key : keys)
        QVERIFY2(count(QStringLiteral("select count(*) from Limits where F_code = '%1'").arg(key)) == 1,
                 qPrintable(QString::number(key)));
    // Since each listed code was found once, an equal total means the table holds no other rows.
    QCOMPARE(count("select count(*) from Limits"), int(keys.size()));
    // Grants join by name, so names must be unique.
    QCOMPARE(count("select count(distinct F_name) from Limits"), int(keys.size()));
}

void TestSchema::keyValueOrder()
{
    QSqlQuery q(m_db.dm().database());
    // Ordered by F_ID so that positions in the list are stable.
    QVERIFY(q.exec("select F_Value from KeyValue order by F_ID"));
    QStringList values;
    while (q.next())
        values << q.value(0).toString();
    // QStringList::value returns an empty string past the end, so a table with fewer rows fails
    // these comparisons instead of reading out of range.
    QCOMPARE(values.value(0), QStringLiteral("字符项一"));
    QCOMPARE(values.value(6), QStringLiteral("数值项一"));
    QCOMPARE(values.value(9), QStringLiteral("日期项一"));
    // mid(12) takes the last three of the 15 settings, each of which must be "2".
    QCOMPARE(values.mid(12), (QStringList{"2", "2", "2"}));
}

void TestSchema::flagDefaultsToLive()
{
    QSqlQuery q(m_db.dm().database());
    // Neither insert names F_flag, so the counts below show the column defaults to 0 in both
    // tables.
    QVERIFY(q.exec("insert into House(F_mainID, F_code, F_name) values(1, '00000001', 'x')"));
    QVERIFY(q.exec("insert into Client(F_mainID, F_code) values(1, '00000001')"));
    QCOMPARE(count("select count(*) from House where F_flag=0"), 1);
    QCOMPARE(count("select count(*) from Client where F_flag=0"), 1);
    // The rows are removed because m_db stays in use for the slots that follow.
    QVERIFY(q.exec("delete from House"));
    QVERIFY(q.exec("delete from Client"));
}

void TestSchema::namesIgnoreCase_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("expected");
    // Each query differs from a seeded name only in letter case. Table and column names match
    // regardless of case in SQLite, but the last two rows compare stored values, which the default
    // '=' compares case-sensitively, so they pass only when those columns compare without case.
    QTest::newRow("table name") << "select count(*) from operlist" << 1;
    QTest::newRow("column name") << "select count(f_name) from OPERLIST" << 1;
    QTest::newRow("operator name") << "select count(*) from OperList where F_Name = 'ADMIN'" << 1;
    QTest::newRow("code kind") << "select count(*) from t_code where F_type = 'FWTYPE'" << 9;
}

void TestSchema::namesIgnoreCase()
{
    QFETCH(QString, sql);
    QFETCH(int, expected);
    QCOMPARE(count(sql), expected);
}

void TestSchema::addressFitsCompanyRow()
{
    // A long text with full-width punctuation goes in through a bound parameter and must come back
    // unchanged, so the company name column neither cuts nor recodes it.
    const QString address = QStringLiteral("浙江省杭州市西湖区文三路某某大厦十二层1203室（地铁二号线出口向北二百米）");
    QVERIFY(m_db.dm().execute(SqlFragment(QStringLiteral("update SysInfo set F_Name = ?"), {address})));
    QCOMPARE(m_db.dm().queryText("select F_Name from SysInfo"), address);
}

void TestSchema::newDatabaseBacksUpBesideItself()
{
    // The expected path is the "backup" folder inside the folder that holds the database.
    QCOMPARE(m_db.dm().queryText("select F_BakPath from SysInfo"), QDir(m_db.folder()).filePath("backup"));
}

// Each row is a layout name as stored in cfg_grid.
void TestSchema::everyGridLayoutHasItsRows_data()
{
    QTest::addColumn<QString>("layout");
    // Saved under a name that differs only in letter case from the loaded one
    // for some grids: both must find the rows.
    for (const char *name : {"housemain", "HouseMain", "clientmain", "ClientMain", "HouseCJdetail", "HouseGJdetail",
                             "HousePPdetail", "clientGJdetail", "clientPPdetail", "houseHuishou", "HouseHuishou",
                             "ClientHuishou", "houseGJ", "houseCJ", "clientGJ", "ClientGJ", "fygjdetailtj",
                             "fycjdetailtj", "khgjdetailtj", "fykhpsdetailtj", "fycltlinkedit1", "fycltlinkedit2",
                             "DLGclientXZ", "DLGhouseXZ"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestSchema::everyGridLayoutHasItsRows()
{
    QFETCH(QString, layout);
    // Appends the same from and where clause to a select list, binds the layout name and returns
    // the single integer.
    const auto ofLayout = [&](const char *select) {
        return m_db.dm().queryInt(SqlFragment(QLatin1String(select) + QStringLiteral(" from cfg_grid where F_name = ?"), {layout}));
    };
    // Only rows with a field name count here; the checks below count every row of the layout, so a
    // row with an empty field name would push them past this number and fail.
    const qint64 rows = m_db.dm().queryInt(
        SqlFragment(QStringLiteral("select count(*) from cfg_grid where F_name = ? and F_fieldname <> ''"), {layout}));
    QVERIFY(rows > 0);
    // One row per field, positions 0 .. n-1, so the stored order is a whole order.
    QCOMPARE(ofLayout("select count(distinct lower(F_fieldname))"), rows);
    // Traced for five fields: five distinct lowercase names, five distinct orders and a largest
    // order of 4 leave the orders 0 to 4 with none repeated, as long as no order is negative.
    QCOMPARE(ofLayout("select count(distinct F_Order)"), rows);
    QCOMPARE(ofLayout("select max(F_Order)"), rows - 1);
}

void TestSchema::houseLayoutFieldsExist()
{
    // Every field of the house list's layout is a column of House.
    QSqlQuery q(m_db.dm().database());
    // housemain is the layout read here; each of its field names is looked up below.
    QVERIFY(q.exec("select F_fieldname from cfg_grid where F_name = 'housemain'"));
    QSqlQuery columns(m_db.dm().database());
    // The always-false condition returns no rows, but the result's record still lists every column
    // of House, which indexOf then searches by name.
    QVERIFY(columns.exec("select * from House where 1<>1"));
    const QSqlRecord record = columns.record();
    while (q.next())
        QVERIFY2(record.indexOf(q.value(0).toString()) >= 0, qPrintable(q.value(0).toString()));
}

void TestSchema::olderDatabaseIsUpgradedOnOpen()
{
    // A private fixture, so the changes below leave m_db as it was.
    QuellonTest::FixtureDatabase db;
    // A database of the first version: no layouts yet.
    QVERIFY(db.dm().execute("delete from cfg_grid"));
    // Stored version 1 marks the database as the first version.
    QVERIFY(db.dm().execute("PRAGMA user_version = 1"));
    QVERIFY(db.dm().execute("insert into House(F_mainID, F_name) values(1, '保留')"));
    // The fixture's connection is closed before a fresh Database opens the same folder.
    db.dm().closeDatabase();
    Database reopened;
    QVERIFY(reopened.openDatabase(db.folder(), false).ok());
    // Reopening must raise the stored version, bring back the house list layout deleted above, and
    // keep the house row inserted before closing.
    QCOMPARE(SchemaInstaller::storedVersion(reopened.database()), SchemaInstaller::currentVersion());
    QVERIFY(reopened.queryInt("select count(*) from cfg_grid where F_name = 'housemain'") > 0);
    QCOMPARE(reopened.queryText("select F_name from House"), QStringLiteral("保留"));
}

void TestSchema::olderDatabaseGainsTheSourceLinks()
{
    QuellonTest::FixtureDatabase db;
    QVERIFY(db.isValid());
    // The version before: no link columns, no mapping rows for them, and a
    // mapping the office changed.
    for (const char *sql : {"drop index ix_house_lylink", "drop index ix_client_lylink",
                            "alter table House drop column F_LYlink", "alter table Client drop column F_LYlink",
                            "delete from cfg_import where S_Field = 'F_LYlink'",
                            "update cfg_import set F_field = '电话（办公室）' where S_Field = 'F_LXphone'",
                            "insert into House(F_mainID, F_name) values(1, '保留')"})
        QVERIFY2(db.dm().execute(sql), sql);
    // The statements above drop the two indexes before their columns, because SQLite refuses to
    // drop a column that an index uses; the version is then set one below the current so the
    // reopen treats the database as the version before.
    QVERIFY(db.dm().execute(QStringLiteral("PRAGMA user_version = %1").arg(SchemaInstaller::currentVersion() - 1)));
    db.dm().closeDatabase();
    Database reopened;
    QVERIFY(reopened.openDatabase(db.folder(), false).ok());
    QCOMPARE(SchemaInstaller::storedVersion(reopened.database()), SchemaInstaller::currentVersion());
    // After reopening, missingStructure reports nothing absent.
    QVERIFY(SchemaInstaller::missingStructure(reopened.database()).isEmpty());
    // '_' in LIKE matches any single character; the pattern finds both lylink indexes.
    QCOMPARE(reopened.queryInt("select count(*) from sqlite_master where type = 'index' and name like 'ix_%_lylink'"), 2);
    const QString offered = QStringLiteral("select count(*) from cfg_import where S_Field = 'F_LYlink'");
    QCOMPARE(reopened.queryInt(offered), 2);
    // The mapping edited before the upgrade keeps its edited text, so the step adds mapping rows
    // without rewriting those already there.
    QCOMPARE(reopened.queryText("select F_field from cfg_import where S_Field = 'F_LXphone'"), QStringLiteral("电话（办公室）"));
    QVERIFY(reopened.execute("update House set F_LYlink = 'https://example.com/1'"));
    // The house row from before the upgrade keeps its name and takes a value in the new column.
    QCOMPARE(reopened.queryText("select F_name || '|' || F_LYlink from House"), QStringLiteral("保留|https://example.com/1"));

    // Run again over the columns it made, the step keeps them and their values.
    QVERIFY(reopened.execute(QStringLiteral("PRAGMA user_version = %1").arg(SchemaInstaller::currentVersion() - 1)));
    QString error;
    // Called directly this time, with an error text that is shown if the call fails.
    QVERIFY2(SchemaInstaller::upgrade(reopened.database(), &error), qPrintable(error));
    // Still two mapping rows, and the value written into the new column survives.
    QCOMPARE(reopened.queryInt(offered), 2);
    QCOMPARE(reopened.queryText("select F_LYlink from House"), QStringLiteral("https://example.com/1"));
}

namespace {
// Turns a fixture database back into one of the version before the column
// titles were corrected, runs statements on it as that version, and opens it
// as the program does, which upgrades it.
bool reopenAsVersion5(QuellonTest::FixtureDatabase &db, const QStringList &statements, Database &reopened)
{
    // Statements run in order; the first that fails returns false before the version is changed.
    for (const QString &sql : statements) {
        if (!db.dm().execute(sql))
            return false;
    }
    // The caption and pick-layout slots both start from version 5.
    if (!db.dm().execute("PRAGMA user_version = 5"))
        return false;
    // Closed first, so the open below is a separate connection to the same file.
    db.dm().closeDatabase();
    // True only when the open, and the upgrade it brings, succeed.
    return reopened.openDatabase(db.folder(), false).ok();
}
} // namespace

// Each row names a layout field, the caption version 5 databases held for it, and the caption a
// new database has.
void TestSchema::olderLayoutsTakeTheCaptionsOfTheWindows_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("oldCaption");
    QTest::addColumn<QString>("corrected");
    QTest::addColumn<int>("savedWidth"); // 0: the row as shipped; else a width the agent saved, which keeps it

    QTest::newRow("house follow-up subject") << "HouseCJdetail" << "F_GJcaption" << "跟进主题" << "主    题" << 0;
    QTest::newRow("house follow-up agent") << "HouseCJdetail" << "F_empName" << "跟进人" << "跟 进 人" << 0;
    QTest::newRow("client follow-up subject") << "clientGJdetail" << "F_GJcaption" << "跟进主题" << "主    题" << 0;
    QTest::newRow("client follow-up agent") << "clientGJdetail" << "F_empName" << "跟进人" << "跟 进 人" << 0;
    QTest::newRow("deal agent") << "HouseGJdetail" << "F_empName" << "经办人" << "经 办 人" << 0;
    QTest::newRow("deal note") << "HouseGJdetail" << "F_memo1" << "备注" << "备    注" << 0;
    QTest::newRow("client reminder salesperson") << "clientGJ" << "gj_EmpName" << "跟进人" << "业务员" << 0;
    QTest::newRow("client reminder mode") << "clientGJ" << "F_GJmode" << "跟进方式" << "跟进模式" << 0;
    QTest::newRow("client pick code") << "DLGclientXZ" << "F_code" << "客户编号" << "编号" << 0;
    QTest::newRow("client pick name") << "DLGclientXZ" << "F_cltName" << "客户姓名" << "客户名称" << 0;
    // Same field as the first row, but with a width saved: caption and width must both stay.
    QTest::newRow("saved by the agent: kept") << "HouseCJdetail" << "F_GJcaption" << "跟进主题" << "主    题" << 150;
    QTest::newRow("saved by the agent, other layout: kept") << "clientGJ" << "gj_EmpName" << "跟进人" << "业务员" << 95;
}

void TestSchema::olderLayoutsTakeTheCaptionsOfTheWindows()
{
    QFETCH(QString, layout);
    QFETCH(QString, field);
    QFETCH(QString, oldCaption);
    QFETCH(QString, corrected);
    QFETCH(int, savedWidth);

    // A private fixture, so m_db stays as it was built.
    QuellonTest::FixtureDatabase db;
    QVERIFY(db.isValid());
    // The statements below all end on the layout's row of the field.
    const QString ofRow = QStringLiteral(" where F_name = ? and F_fieldname = ?");
    const SqlFragment caption(QStringLiteral("select F_caption from cfg_grid") + ofRow, {layout, field});
    // A new database has the corrected title from the start.
    QCOMPARE(db.dm().queryText(caption), corrected);
    // Writing the old caption back makes the row look as a version 5 database holds it.
    QVERIFY(db.dm().execute(SqlFragment(QStringLiteral("update cfg_grid set F_caption = ?") + ofRow, {oldCaption, layout, field})));
    // A nonzero savedWidth also changes the row's width.
    if (savedWidth > 0)
        QVERIFY(db.dm().execute(SqlFragment(QStringLiteral("update cfg_grid set F_width = ?") + ofRow, {savedWidth, layout, field})));
    Database reopened;
    QVERIFY(reopenAsVersion5(db, {}, reopened));
    QCOMPARE(SchemaInstaller::storedVersion(reopened.database()), SchemaInstaller::currentVersion());
    // A row with a saved width keeps its old caption; otherwise the upgrade puts in the corrected
    // one.
    QCOMPARE(reopened.queryText(caption), savedWidth > 0 ? oldCaption : corrected);
    if (savedWidth > 0)
        QCOMPARE(reopened.queryInt(SqlFragment(QStringLiteral("select F_width from cfg_grid") + ofRow, {layout, field})), savedWidth);
}

// The first row keeps the shipped layout; the second deletes it, and the upgrade must not create a
// layout the database no longer had.
void TestSchema::olderClientPickLayoutGainsTheFacilitiesColumn_data()
{
    QTest::addColumn<QString>("before"); // what the older database did to the pick layout
    QTest::addColumn<int>("rows");       // of the layout after the upgrade

    // 25 is the layout's row count after the upgrade, including the added column.
    QTest::newRow("as shipped") << "" << 25;
    QTest::newRow("no layout rows at all") << "delete from cfg_grid where F_name = 'DLGclientXZ'" << 0;
}

void TestSchema::olderClientPickLayoutGainsTheFacilitiesColumn()
{
    QFETCH(QString, before);
    QFETCH(int, rows);

    QuellonTest::FixtureDatabase db;
    QVERIFY(db.isValid());
    // Every F_ZSinfo row in every layout is removed first, so the database lacks the column the
    // upgrade adds; the row's own statement, if any, runs after it.
    QStringList statements{QStringLiteral("delete from cfg_grid where F_fieldname = 'F_ZSinfo'")};
    if (!before.isEmpty())
        statements << before;
    Database reopened;
    QVERIFY(reopenAsVersion5(db, statements, reopened));
    const QString count = QStringLiteral("select count(*) from cfg_grid where F_name = 'DLGclientXZ'");
    QCOMPARE(reopened.queryInt(count), rows);
    if (rows == 0)
        return;
    // After the columns already there, hidden until chosen.
    QCOMPARE(reopened.queryText("select F_caption || '|' || F_Order || '|' || F_visible from cfg_grid "
                                "where F_name = 'DLGclientXZ' and F_fieldname = 'F_ZSinfo'"),
             QStringLiteral("配套设施要求|%1|0").arg(rows - 1));
    // A second upgrade adds no second row.
    QVERIFY(reopened.execute("PRAGMA user_version = 5"));
    // With the version back at 5, a second upgrade must leave the count unchanged.
    QVERIFY(SchemaInstaller::upgrade(reopened.database()));
    QCOMPARE(reopened.queryInt(count), rows);
}

void TestSchema::versionIsStored()
{
    // m_db was built at the current version.
    QCOMPARE(SchemaInstaller::storedVersion(m_db.dm().database()), SchemaInstaller::currentVersion());
    // A second upgrade has nothing to do and changes nothing.
    QVERIFY(SchemaInstaller::upgrade(m_db.dm().database()));
    // Still 15 settings, so the upgrade on a current database did not seed them again.
    QCOMPARE(count("select count(*) from KeyValue"), 15);
}

void TestSchema::indexesServeTheHouseList()
{
    // Without an index on both the filter and the order, the first rows of the
    // list wait for a sort of every house.
    QSqlQuery q(m_db.dm().database());
    // In SQLite's EXPLAIN QUERY PLAN output, column 3 holds each step's text; a sort no index
    // serves appears as a TEMP B-TREE step.
    QVERIFY(q.exec("explain query plan select * from House where F_flag=0 order by F_code"));
    QString plan;
    while (q.next())
        plan += q.value(3).toString() + QLatin1Char('\n');
    QVERIFY2(!plan.contains("TEMP B-TREE"), qPrintable(plan));
}

QUELLON_GUILESS_TEST_MAIN(TestSchema)
#include "tst_schema.moc"
