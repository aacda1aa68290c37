/*
 * Checks the SQL dialect helpers and the script splitter against a live fixture database. Each
 * helper's fragment is run as a "select" through selectText, and the engine's answer is compared
 * with the expected text. Each _data slot builds rows that QtTest feeds, one at a time, to the
 * test slot of the same name. The date and display helpers are static and are checked without a
 * query, and the splitter is checked only by how many statements it returns.
 */
#include "SqlDialect.h"
#include "SqlScript.h"
#include "TestSupport.h"
#include "TestMain.h"

#include <QSqlQuery>
#include <QtTest>

using namespace Quellon;

// The dialect's helpers are checked against the real engines: what
// matters is what the engine reads back, not the text we build.
class TestSqlDialect : public QObject
{
    Q_OBJECT
private slots:
    void boundValuesRoundTrip_data();
    void boundValuesRoundTrip();
    void likeTakesWildcardsLiterally_data();
    void likeTakesWildcardsLiterally();
    void storedDatesCompareAsDates();
    void emptyDateDisplay_data();
    void emptyDateDisplay();
    void rightAndLength();
    void splitScript_data();
    void splitScript();

private:
    QuellonTest::FixtureDatabase m_db;
    // Prepares "select " plus the fragment and binds its values in placeholder order. It returns
    // the first column of the first row as text. A failed prepare, a failed exec or an empty
    // result gives "<error>", so the QCOMPARE fails with that marker shown instead of reading a
    // missing row.
    QString selectText(const SqlFragment &expr)
    {
        QSqlQuery q(m_db.dm().database());
        if (!q.prepare(QStringLiteral("select ") + expr.sql()))
            return QStringLiteral("<error>");
        Database::bind(q, expr.values());
        if (!q.exec() || !q.next())
            return QStringLiteral("<error>");
        return q.value(0).toString();
    }
    QString selectText(const QString &expr) { return selectText(SqlFragment(expr)); }
};

void TestSqlDialect::boundValuesRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << QStringLiteral("幸福路12号");
    QTest::newRow("apostrophe") << QStringLiteral("O'Brien");
    QTest::newRow("only quotes") << QStringLiteral("''");
    QTest::newRow("percent and underscore") << QStringLiteral("50%_off");
    QTest::newRow("backslash path") << QStringLiteral("\\\\华东\\杭州");
    QTest::newRow("injection") << QStringLiteral("x'); delete from OperList; --");
    // Whether the engine gives back NULL or empty text, toString yields an empty string, and
    // QString comparison treats that as equal to a null QString.
    QTest::newRow("empty") << QString();
}

void TestSqlDialect::boundValuesRoundTrip()
{
    QFETCH(QString, value);
    QCOMPARE(selectText(SqlFragment(QStringLiteral("?"), {value})), value);
    // Runs after the round trip. The table must still hold its single fixture row, which shows the
    // "injection" text was read as a value and not run as statements.
    QSqlQuery q(m_db.dm().database());
    QVERIFY(q.exec(QStringLiteral("select count(*) from OperList")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

void TestSqlDialect::likeTakesWildcardsLiterally_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("contains");
    QTest::addColumn<bool>("startsWith");
    QTest::addColumn<bool>("pathOrBelow"); // needle taken as a path
    QTest::newRow("chinese") << QStringLiteral("幸福路12号") << QStringLiteral("福路1") << true << false << false;
    QTest::newRow("percent literal") << QStringLiteral("打9折") << QStringLiteral("%") << false << false << false;
    QTest::newRow("percent present") << QStringLiteral("降价10%") << QStringLiteral("10%") << true << false << false;
    QTest::newRow("underscore literal") << QStringLiteral("AB") << QStringLiteral("_") << false << false << false;
    QTest::newRow("quote") << QStringLiteral("O'Brien家") << QStringLiteral("O'B") << true << true << false;
    QTest::newRow("path prefix") << QStringLiteral("\\\\华东\\杭州") << QStringLiteral("\\\\华东") << true << true << true;
    // The text starts with the needle, so contains and startsWith hold, but it is not the needle
    // path or a path under it.
    QTest::newRow("sibling path") << QStringLiteral("\\\\华东湾") << QStringLiteral("\\\\华东") << true << true << false;
    QTest::newRow("same path") << QStringLiteral("\\\\华东") << QStringLiteral("\\\\华东") << true << true << true;
    QTest::newRow("sibling sorting within") << QStringLiteral("\\\\华东A") << QStringLiteral("\\\\华东") << true << true << false;
    QTest::newRow("path below") << QStringLiteral("\\\\华东\\杭州") << QStringLiteral("\\\\华东\\") << true << true << false;
    // The needle ends in a backslash, and ']' stands where that backslash would be, so neither a
    // literal match nor a prefix match may succeed.
    QTest::newRow("path next to") << QStringLiteral("\\\\华东]") << QStringLiteral("\\\\华东\\") << false << false << false;
    QTest::newRow("ascii case") << QStringLiteral("Building A") << QStringLiteral("building") << true << true << false;
    QTest::newRow("letter beside chinese") << QStringLiteral("金色雅苑B座") << QStringLiteral("b座") << true << false << false;
    QTest::newRow("digits only") << QStringLiteral("A-106") << QStringLiteral("106") << true << false << false;
    QTest::newRow("chinese case is none") << QStringLiteral("中山路") << QStringLiteral("山") << true << false << false;
}

void TestSqlDialect::likeTakesWildcardsLiterally()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(bool, contains);
    QFETCH(bool, startsWith);
    QFETCH(bool, pathOrBelow);
    const SqlDialect d = m_db.dm().dialect();
    const auto test = [&](const SqlFragment &condition) {
        return selectText(SqlFragment(QStringLiteral("case when ")) + condition + SqlFragment(QStringLiteral(" then 1 else 0 end")));
    };
    // The subject is bound too: its placeholder comes first in the text.
    const auto on = [&](const SqlFragment &like) {
        // The subject's value goes first because the subject "?" comes before the needle's
        // placeholders in the SQL.
        return SqlFragment(like.sql(), QVariantList{text} + like.values());
    };
    QCOMPARE(test(on(d.contains(QStringLiteral("?"), needle))), contains ? QStringLiteral("1") : QStringLiteral("0"));
    QCOMPARE(test(on(d.startsWith(QStringLiteral("?"), needle))), startsWith ? QStringLiteral("1") : QStringLiteral("0"));
    // The path test names its subject four times, each before its value.
    const SqlFragment path = d.pathOrBelow(QStringLiteral("?"), needle, QStringLiteral("\\"));
    QVariantList values;
    // The values are interleaved as text, v1, text, v2 and so on, so each placeholder for the
    // subject gets the text.
    for (const QVariant &value : path.values())
        values << text << value;
    QCOMPARE(test(SqlFragment(path.sql(), values)), pathOrBelow ? QStringLiteral("1") : QStringLiteral("0"));
}

void TestSqlDialect::storedDatesCompareAsDates()
{
    // Stored ISO text must order like the dates, across months and years.
    const SqlFragment compare(QStringLiteral("case when ? < ? then 1 else 0 end"),
                              {SqlDialect::dateValue(QDate(2008, 9, 30)), SqlDialect::dateValue(QDate(2008, 10, 1))});
    // The values are zero-padded ISO text, so "2008-09-30" < "2008-10-01" holds at the sixth
    // character ('0' < '1'). Unpadded text such as "2008-9-30" would sort after "2008-10-01".
    QCOMPARE(selectText(compare), QStringLiteral("1"));
    QCOMPARE(selectText(SqlFragment(QStringLiteral("?"), {SqlDialect::dateValue(QDate(2008, 5, 1))})), QStringLiteral("2008-05-01"));
    QCOMPARE(SqlDialect::dateTimeValue(QDateTime(QDate(2008, 5, 1), QTime(9, 5, 7))).toString(),
             QStringLiteral("2008-05-01 09:05:07"));
    // An invalid QDate gives a null variant, so an empty date is stored as NULL.
    QVERIFY(SqlDialect::dateValue(QDate()).isNull());
}

void TestSqlDialect::emptyDateDisplay_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("sentinel") << QVariant(QStringLiteral("1900-08-14")) << QString();
    // displayDate blanks every stored date before 1901-08-14. The cut-off day itself is shown.
    QTest::newRow("before cut-off") << QVariant(QStringLiteral("1901-08-13")) << QString();
    QTest::newRow("cut-off day") << QVariant(QStringLiteral("1901-08-14")) << QStringLiteral("1901-08-14");
    // A stored moment is shown as its date part only.
    QTest::newRow("moment") << QVariant(QStringLiteral("2008-05-01 10:00:00")) << QStringLiteral("2008-05-01");
    QTest::newRow("null") << QVariant() << QString();
    QTest::newRow("garbage") << QVariant(QStringLiteral("abc")) << QString();
}

void TestSqlDialect::emptyDateDisplay()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    QCOMPARE(SqlDialect::displayDate(stored), shown);
}

void TestSqlDialect::rightAndLength()
{
    const SqlDialect d = m_db.dm().dialect();
    // The value "HF00000041" has ten characters, and right(…, 8) keeps the last eight, giving
    // "00000041".
    QCOMPARE(selectText(SqlFragment(d.right(QStringLiteral("?"), 8), {QStringLiteral("HF00000041")})), QStringLiteral("00000041"));
    // Characters are counted, not bytes, so the two Chinese characters give 2.
    QCOMPARE(selectText(SqlFragment(d.length(QStringLiteral("?")), {QStringLiteral("房源")})), QStringLiteral("2"));
    QCOMPARE(selectText(SqlFragment(d.concat({QStringLiteral("?"), QStringLiteral("?")}),
                                    {QStringLiteral("0000000"), QStringLiteral("1")})),
             QStringLiteral("00000001"));
    // Only the PostgreSQL text is compared, so no server is needed for this check.
    QCOMPARE(SqlDialect(SqlDialect::PostgreSQL).right(QStringLiteral("F_code"), 3), QStringLiteral("right(F_code, 3)"));
}

void TestSqlDialect::splitScript_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("count");
    QTest::newRow("two") << QStringLiteral("create table a(x);\ninsert into a values(1);") << 2;
    QTest::newRow("semicolon in string") << QStringLiteral("insert into a values('x;y');") << 1;
    QTest::newRow("comment with semicolon") << QStringLiteral("-- a; b\ninsert into a values(1);") << 1;
    // The doubled quote keeps the string open, so the semicolon inside it does not split. The lone
    // ";" that follows adds no statement, which gives a count of 1.
    QTest::newRow("doubled quote") << QStringLiteral("insert into a values('it''s;');\n;\n") << 1;
}

void TestSqlDialect::splitScript()
{
    QFETCH(QString, script);
    QFETCH(int, count);
    QCOMPARE(splitSqlScript(script).size(), count);
}

// The moc include must follow, because TestSqlDialect declares Q_OBJECT inside this .cpp file.
QUELLON_GUILESS_TEST_MAIN(TestSqlDialect)
#include "tst_sqldialect.moc"
