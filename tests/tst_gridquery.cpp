/*
 * Checks, through table-driven Qt Test slots, how DisplayFormat turns stored numbers, dates and
 * unset values into grid text, how GridQuery parses and rewrites a sort text, and how RowCache
 * keeps a bounded set of row chunks. Each _data slot declares columns and named rows, and Qt Test
 * runs the matching slot once per row; that slot fetches the row's values and compares one call's
 * result with the expected text. The slots share no state, and each builds whatever it checks.
 */
#include "DisplayFormat.h"
#include "GridQuery.h"
#include "RowCache.h"
#include "TestMain.h"

#include <QtTest>

using namespace Quellon;

// The grid's plain parts: display formats, sort texts and the row cache.
// (Its statements are run in tst_boundfilters.)
class TestGridQuery : public QObject
{
    Q_OBJECT
private slots:
    void numbers_data();
    void numbers();
    void dates_data();
    void dates();
    void unsetMoneyShowsEmpty_data();
    void unsetMoneyShowsEmpty();
    void sortText_data();
    void sortText();
    void cacheIsBounded();
};

void TestGridQuery::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");
    // A format of 0.## keeps up to two places and drops trailing zeros, so 12.5 stays 12.5 and
    // 12.0 becomes 12.
    QTest::newRow("quantity") << 12.5 << "0.##" << "12.5";
    QTest::newRow("quantity whole") << 12.0 << "0.##" << "12";
    // A bare point means no places, so 12.6 rounds to 13.
    QTest::newRow("quantity no places") << 12.6 << "0." << "13";
    // A leading comma turns on thousands grouping, and the prefix is copied as text: 1234567.891
    // rounds to .89 and groups as 1,234,567.
    QTest::newRow("price") << 1234567.891 << QStringLiteral("￥,0.00") << QStringLiteral("￥1,234,567.89");
    // The # after the fixed places is an optional third place: 1234.5 shows .50, while 1234.567 in
    // the next row needs it and keeps .567.
    QTest::newRow("price optional digit") << 1234.5 << QStringLiteral("￥,0.00#") << QStringLiteral("￥1,234.50");
    QTest::newRow("price optional digit used") << 1234.567 << QStringLiteral("￥,0.00#") << QStringLiteral("￥1,234.567");
    // Rounding happens before grouping, so 999.5 becomes 1000 and then 1,000.
    QTest::newRow("value no places") << 999.5 << QStringLiteral("￥,0.") << QStringLiteral("￥1,000");
    // The minus sign goes in front of the prefix, not between the prefix and the digits.
    QTest::newRow("negative") << -1500.0 << QStringLiteral("￥,0.00") << QStringLiteral("-￥1,500.00");
    QTest::newRow("zero") << 0.0 << "0.##" << "0";
    // A value that rounds to zero at the given places loses its sign, so -0.001 shows 0.00 rather
    // than -0.00.
    QTest::newRow("negative rounding to zero") << -0.001 << "0.00" << "0.00";
    QTest::newRow("suffix") << 88.0 << QStringLiteral("0.0㎡") << QStringLiteral("88.0㎡");
}

void TestGridQuery::numbers()
{
    QFETCH(double, value);
    QFETCH(QString, format);
    QFETCH(QString, shown);
    QCOMPARE(DisplayFormat::formatNumber(value, format), shown);
    // The QVariant entry point must agree with the double one for every row.
    QCOMPARE(DisplayFormat::format(QVariant(value), format), shown);
}

void TestGridQuery::dates_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");
    QTest::newRow("date") << QVariant("2008-05-01") << "yyyy-mm-dd" << "2008-05-01";
    // An empty format on a date-and-time text shows the date part only.
    QTest::newRow("moment, no format") << QVariant("2008-05-01 14:05:09") << "" << "2008-05-01";
    QTest::newRow("moment with time") << QVariant("2008-05-01 14:05:09") << "yyyy-mm-dd hh:nn:ss" << "2008-05-01 14:05:09";
    // A stored 1900-08-14, and in the next row 1901-08-13, shows as empty whatever the format.
    QTest::newRow("sentinel") << QVariant("1900-08-14") << "yyyy-mm-dd" << "";
    QTest::newRow("before cut-off") << QVariant("1901-08-13") << "" << "";
    // Text that does not read as a date passes through unchanged.
    QTest::newRow("text that is no date") << QVariant("幸福路12号") << "yyyy-mm-dd" << QStringLiteral("幸福路12号");
    QTest::newRow("null") << QVariant() << "yyyy-mm-dd" << "";
}

void TestGridQuery::dates()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, format);
    QFETCH(QString, shown);
    QCOMPARE(DisplayFormat::format(stored, format), shown);
}

void TestGridQuery::unsetMoneyShowsEmpty_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");
    // formatCell decides by the field name: a zero in money fields such as F_zuPrice, F_fyZuPrice
    // or F_amount shows empty, with or without a format, whether it is stored as a double or as an
    // integer.
    QTest::newRow("rent never set") << "F_zuPrice" << QVariant(0.0) << QStringLiteral("￥,0.00") << "";
    QTest::newRow("sale price set") << "F_salePrice" << QVariant(120.0) << QStringLiteral("￥,0.00") << QStringLiteral("￥120.00");
    QTest::newRow("copied rent of a match, no format") << "F_fyZuPrice" << QVariant(0.0) << "" << "";
    QTest::newRow("an amount never set, as a whole number") << "F_amount" << QVariant(qlonglong(0)) << "" << "";
    QTest::newRow("a negative price stays") << "F_SJprice1" << QVariant(-5.0) << "0.00" << "-5.00";
    // F_SZ1 is not treated as money, so its zero shows as 0.
    QTest::newRow("a quantity of nothing is a number") << "F_SZ1" << QVariant(0.0) << "0.##" << "0";
    // Text stored in a money field is shown as it is, and the number format is not applied.
    QTest::newRow("the unit beside a rent is text") << "F_dprice1" << QVariant(QStringLiteral("元/月")) << QStringLiteral("￥,0.00")
                                                    << QStringLiteral("元/月");
    QTest::newRow("a date never set") << "F_RQ1" << QVariant("1900-08-14") << "" << "";
    // A QDate value gets the same cut-off as a date text, so 1901-01-01 shows empty.
    QTest::newRow("a date read as a date, before the cut-off") << "F_RQ2" << QVariant(QDate(1901, 1, 1)) << "yyyy-mm-dd" << "";
}

void TestGridQuery::unsetMoneyShowsEmpty()
{
    QFETCH(QString, field);
    QFETCH(QVariant, stored);
    QFETCH(QString, format);
    QFETCH(QString, shown);
    QCOMPARE(DisplayFormat::formatCell(stored, field, format), shown);
}

void TestGridQuery::sortText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalised");
    // parseSort followed by sortText lower-cases each column, upper-cases its direction and ends
    // every key with a comma. An empty text stays empty.
    QTest::newRow("two keys") << "f_code ASC,f_editdate DESC," << "f_code ASC,f_editdate DESC,";
    QTest::newRow("no trailing comma") << "F_Code asc" << "f_code ASC,";
    QTest::newRow("empty") << "" << "";
    // A key whose column part is not a plain name is dropped, and the keys after it are kept.
    QTest::newRow("injection dropped") << "f_code; drop table House ASC,f_name DESC" << "f_name DESC,";
}

void TestGridQuery::sortText()
{
    QFETCH(QString, text);
    QFETCH(QString, normalised);
    QCOMPARE(GridQuery::sortText(GridQuery::parseSort(text)), normalised);
}

void TestGridQuery::cacheIsBounded()
{
    // This cache uses chunks of 10 rows, and at most 3 chunks stay: after chunks 0 to 4 are
    // stored, only chunks 2, 3 and 4 remain.
    RowCache cache(10, 3);
    for (int chunk = 0; chunk < 5; ++chunk)
        cache.store(chunk, QVector<RowCache::Row>(10, RowCache::Row{QVariant(chunk)}));
    QCOMPARE(cache.chunkCount(), 3);
    QVERIFY(!cache.contains(0));
    // Row 45 lies in chunk 4 (45 / 10), whose rows were filled with the chunk number.
    QVERIFY(cache.row(45));
    QCOMPARE(cache.row(45)->at(0).toInt(), 4);
    // Using chunk 2 keeps it when another chunk arrives.
    QVERIFY(cache.row(25));
    // Reading row 25 made chunk 2 the most recently used, so storing chunk 7 pushes out chunk 3,
    // which holds row 35.
    cache.store(7, QVector<RowCache::Row>(10));
    QVERIFY(cache.contains(25));
    QVERIFY(!cache.contains(35));
    // A short last chunk has no rows past its end.
    cache.store(9, QVector<RowCache::Row>(4));
    // Chunk 9 holds only rows 90 to 93, so row 95 gives no row.
    QVERIFY(!cache.row(95));
}

QUELLON_GUILESS_TEST_MAIN(TestGridQuery)
#include "tst_gridquery.moc"
