/*
 * Exercises MatchStore, which pairs houses with clients. pickQuery builds the grid query of
 * records that may still be matched to a given one, and build copies fields from one house and one
 * client into a link row. save writes a batch of such rows into T_FYcltLink so that a failure
 * leaves none of them, and load lists the links from either side. Each test gets a fresh fixture
 * database with three houses and six clients inserted in init, plus a recorder of Qt messages. The
 * offered helper turns a query's keys back into codes, so expectations read as lists of codes.
 */
#include "Database.h"
#include "LoginSession.h"
#include "MatchStore.h"
#include "TestSupport.h"
#include "TreePath.h"
#include "TestMain.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using namespace Quellon;
using namespace QuellonTest;

namespace {
// Fills only the operator name, scope and listed salespersons; every other session field keeps its
// default.
LoginSession sessionOf(const QString &name, int scope = LoginSession::AllRecords, const QStringList &listed = {})
{
    LoginSession s;
    s.operatorName = name;
    s.scope = scope;
    s.salespersons = listed;
    return s;
}
} // namespace

class TestMatchStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pickListLeavesOutMatched_data();
    void pickListLeavesOutMatched();
    void housePickFilters_data();
    void housePickFilters();
    void matchCopiesBothRecords();
    void pairIsNeverWrittenTwice();
    void failedBatchWritesNothing();
    void longCategoryPathFits();

private:
    QStringList offered(const GridQuery &query);
    QVariantMap row(const QString &table, qint64 mainId);

    std::unique_ptr<FixtureDatabase> m_db;
    std::unique_ptr<MessageRecorder> m_messages;
};

void TestMatchStore::init()
{
    m_messages = std::make_unique<MessageRecorder>();
    m_db = std::make_unique<FixtureDatabase>();
    // Rows are inserted only after the fixture reports a usable database.
    QVERIFY(m_db->isValid());
    Database &db = m_db->dm();
    // House 1 (link 10); clients by code with their link numbers. "A1"+"23"
    // and "A"+"123" read alike when code and name are run together; K5 has
    // no name; K7 has no link number; K8 is in the recycle bin.
    QVERIFY(db.execute(QStringLiteral("insert into House (F_mainID, F_code, F_name, F_area, F_FWtype, F_FWhtype, F_EmpName, "
                                      "F_zuPrice, F_Laiyuan) values (10, 'H1', '阳光花园', '\\\\杭州\\西湖', '住宅', '三室', "
                                      "'张三', 3000, '来访'), (11, 'H2', '阳光小区', '\\\\杭州', '公寓', '两室', '李四', 0, ''), "
                                      "(12, 'H3', '翠苑', '\\\\宁波', '住宅', '三室', '张三', 0, '')")));
    QVERIFY(db.execute(QStringLiteral("insert into Client (F_mainID, F_code, F_cltName, F_cltAddress, F_JYtype, F_empName, "
                                      "F_flag, F_sex, F_cltType) values "
                                      "(1, 'A1', '23', '文三路', '求租', '张三', 0, '男', '\\\\个人'), "
                                      "(2, 'A', '123', '文一路', '求购', '李四', 0, '女', '\\\\公司'), "
                                      "(3, 'K3', '王五', '文三路', '求租', '张三', 0, '', '\\\\个人'), "
                                      "(5, 'K5', '', '', '', '张三', 0, '', ''), "
                                      "(0, 'K7', '无编号', '', '', '张三', 0, '', ''), "
                                      "(8, 'K8', '回收', '', '', '张三', 2, '', '')")));
}

void TestMatchStore::cleanup()
{
    m_db.reset();
    m_messages.reset();
}

// Runs the key SQL with its bound values and looks up each key's F_code in the query's row table,
// keeping the order the keys come in.
QStringList TestMatchStore::offered(const GridQuery &query)
{
    QSqlQuery q(m_db->dm().database());
    const SqlFragment keys = query.keysSql();
    q.prepare(keys.sql());
    Database::bind(q, keys.values());
    if (!q.exec())
        return {QStringLiteral("error: ") + q.lastError().text()};
    QStringList codes;
    while (q.next())
        codes << m_db->dm().queryText(SqlFragment(QStringLiteral("select F_code from %1 where F_ID = ?").arg(query.rowTable()),
                                                  {q.value(0)}));
    return codes;
}

QVariantMap TestMatchStore::row(const QString &table, qint64 mainId)
{
    // Maps the main ID to F_ID, then reads the full row through MatchStore in the form build
    // takes.
    const qint64 id = m_db->dm().queryInt(SqlFragment(QStringLiteral("select F_ID from %1 where F_mainID = ?").arg(table), {mainId}));
    return MatchStore(m_db->dm()).record(table, id);
}

void TestMatchStore::pickListLeavesOutMatched_data()
{
    QTest::addColumn<QString>("setup");        // run before the pick list
    QTest::addColumn<QList<qint64>>("pending"); // picked in the window, not stored yet
    QTest::addColumn<int>("scope");
    QTest::addColumn<QStringList>("expected");

    const QString none;
    // K7, with main ID 0, and K8, in the recycle bin, are never offered. The rest come in code
    // order.
    QTest::newRow("nothing matched") << none << QList<qint64>() << 0 << QStringList{"A", "A1", "K3", "K5"};
    // Matched as code A1 and name 23: A with 123 is another client.
    QTest::newRow("code and name run together")
        << "insert into T_FYcltLink (F_fyID, F_cltID, F_cltCode, F_cltName) values (10, 1, 'A1', '23')" << QList<qint64>()
        << 0 << QStringList{"A", "K3", "K5"};
    QTest::newRow("client without a name")
        << "insert into T_FYcltLink (F_fyID, F_cltID, F_cltCode, F_cltName) values (10, 5, 'K5', '')" << QList<qint64>() << 0
        << QStringList{"A", "A1", "K3"};
    // A link made under an old name still hides the client, so the copied name does not decide
    // what is hidden. Together with the row above, client A stays offered although its code and
    // name run together read like A1's.
    QTest::newRow("renamed since")
        << "insert into T_FYcltLink (F_fyID, F_cltID, F_cltCode, F_cltName) values (10, 3, 'K3', '王老五')" << QList<qint64>()
        << 0 << QStringList{"A", "A1", "K5"};
    // Links to house 11 do not count against house 10.
    QTest::newRow("matched to another house only")
        << "insert into T_FYcltLink (F_fyID, F_cltID, F_cltCode, F_cltName) values (11, 3, 'K3', '王五')" << QList<qint64>()
        << 0 << QStringList{"A", "A1", "K3", "K5"};
    // Picks still in the window, main IDs 2 and 5, are left out before they are saved.
    QTest::newRow("pending picks") << none << QList<qint64>{2, 5} << 0 << QStringList{"A1", "K3"};
    // Own records offers only clients whose salesperson is the session's operator, which leaves
    // out A.
    QTest::newRow("own records only") << none << QList<qint64>() << int(LoginSession::OwnRecords)
                                      << QStringList{"A1", "K3", "K5"};
    // The listed scope with an empty list offers nothing rather than everything.
    QTest::newRow("empty salesperson list") << none << QList<qint64>() << int(LoginSession::ListedSalespersons)
                                            << QStringList();
}

void TestMatchStore::pickListLeavesOutMatched()
{
    QFETCH(QString, setup);
    QFETCH(QList<qint64>, pending);
    QFETCH(int, scope);
    QFETCH(QStringList, expected);
    Database &db = m_db->dm();
    if (!setup.isEmpty())
        QVERIFY(db.execute(setup));
    const QSet<qint64> picked(pending.cbegin(), pending.cend());
    const GridQuery query = MatchStore::pickQuery(RecordKind::House, 10, picked, {}, sessionOf(QStringLiteral("张三"), scope),
                                                  db.dialect());
    QCOMPARE(offered(query), expected);
}

void TestMatchStore::housePickFilters_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("all") << "" << "" << "" << QStringList{"H1", "H2", "H3"};
    // A tree path matches its region and everything below it, so both houses there are offered.
    // H3, in another region, is not.
    QTest::newRow("region and below") << TreePath::rootPath() + QStringLiteral("杭州") << "" << "" << QStringList{"H1", "H2"};
    QTest::newRow("name starts with") << "" << "阳光" << "" << QStringList{"H1", "H2"};
    // The quote is taken as part of the text, so the filter matches nothing instead of everything.
    QTest::newRow("quote in the name") << "" << "阳光' or '1'='1" << "" << QStringList();
    QTest::newRow("type") << "" << "" << "住宅" << QStringList{"H1", "H3"};
}

void TestMatchStore::housePickFilters()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QStringList, expected);
    MatchStore::PickFilter filter;
    filter.treePath = path;
    filter.text1 = name;
    filter.text2 = type;
    // Offers houses for client 3. The session keeps the default scope of all records, so only the
    // filter narrows the list.
    const GridQuery query = MatchStore::pickQuery(RecordKind::Client, 3, {}, filter, sessionOf(QStringLiteral("admin")),
                                                  m_db->dm().dialect());
    QCOMPARE(offered(query), expected);
}

void TestMatchStore::matchCopiesBothRecords()
{
    Database &db = m_db->dm();
    MatchStore store(db);
    const MatchStore::Row match = MatchStore::build(row(QStringLiteral("House"), 10), row(QStringLiteral("Client"), 3),
                                                    QStringLiteral("张三"), QDate(2026, 12, 1));
    QString message;
    QVERIFY2(store.save({match}, {}, &message), qPrintable(message));
    QSqlQuery q;
    QVERIFY(db.openQuery(QStringLiteral("select F_fyID, F_cltID, F_FYcode, F_fyName, F_fyZuPrice, F_fyLaiyuan, F_cltCode, "
                                        "F_cltName, F_cltJYtype, F_editDate, F_operName from T_FYcltLink"),
                         q)
            && q.next());
    QStringList values;
    // Column 9 is the edit date. It goes through displayDate so the comparison does not depend on
    // how the backend stores dates.
    for (int i = 0; i < 11; ++i)
        values << (i == 9 ? SqlDialect::displayDate(q.value(i)) : q.value(i).toString());
    QCOMPARE(values.join(QLatin1Char('|')), QStringLiteral("10|3|H1|阳光花园|3000|来访|K3|王五|求租|2026-12-01|张三"));
    // The copies stay as they were when the house changes.
    QVERIFY(db.execute(QStringLiteral("update House set F_name = '改名' where F_mainID = 10")));
    QCOMPARE(db.queryText(QStringLiteral("select F_fyName from T_FYcltLink")), QStringLiteral("阳光花园"));
    // Both sides list it.
    QCOMPARE(store.load(RecordKind::House, 10).size(), 1);
    QCOMPARE(store.load(RecordKind::Client, 3).size(), 1);
}

void TestMatchStore::pairIsNeverWrittenTwice()
{
    // Two windows picked the same client for the same house.
    Database &db = m_db->dm();
    // A second connection to the same database, standing for the other window.
    Database other;
    QVERIFY(m_db->openAnother(other));
    const MatchStore::Row match = MatchStore::build(row(QStringLiteral("House"), 10), row(QStringLiteral("Client"), 1),
                                                    QStringLiteral("张三"), QDate(2026, 12, 1));
    int written = -1;
    QVERIFY(MatchStore(db).save({match}, {}, nullptr, &written));
    QCOMPARE(written, 1);
    // A pair already stored is skipped, even when it comes twice in one batch: save still succeeds
    // and reports zero rows written.
    QVERIFY(MatchStore(other).save({match, match}, {}, nullptr, &written));
    QCOMPARE(written, 0);
    QCOMPARE(db.queryInt(QStringLiteral("select count(*) from T_FYcltLink")), 1);
    // Nor does the database take the pair again from any other writer.
    m_messages->clear();
    // The messages are cleared first, so the one counted below is the failure this execute
    // reports.
    QVERIFY(!other.execute(QStringLiteral("insert into T_FYcltLink (F_fyID, F_cltID) "
                                          "select F_fyID, F_cltID from T_FYcltLink")));
    QCOMPARE(m_messages->count(), 1);
    QCOMPARE(db.queryInt(QStringLiteral("select count(*) from T_FYcltLink")), 1);
}

void TestMatchStore::failedBatchWritesNothing()
{
    Database &db = m_db->dm();
    // The second insert of the batch fails.
    QVERIFY(refuseWrites(db, QStringLiteral("refuse"), QStringLiteral("insert"), QStringLiteral("T_FYcltLink"),
                         QStringLiteral("new.F_cltID = 2")));
    const QVariantMap house = row(QStringLiteral("House"), 10);
    const QList<MatchStore::Row> batch{
        MatchStore::build(house, row(QStringLiteral("Client"), 1), QStringLiteral("张三"), QDate(2026, 12, 1)),
        MatchStore::build(house, row(QStringLiteral("Client"), 2), QStringLiteral("张三"), QDate(2026, 12, 1))};
    QString message;
    // The failure comes back through the message argument, not only the return value.
    QVERIFY(!MatchStore(db).save(batch, {}, &message));
    QVERIFY(message.startsWith(QStringLiteral("保存失败，请检测数据库连接！")));
    // The first row is gone as well, and no transaction is left open.
    QCOMPARE(db.queryInt(QStringLiteral("select count(*) from T_FYcltLink")), 0);
    QCOMPARE(db.transactionDepth(), 0);
}

void TestMatchStore::longCategoryPathFits()
{
    QUELLON_SKIP_ON_SERVER("the server's column types are compared with the file's in the schema test");
    QSqlQuery q(m_db->dm().database());
    QVERIFY(q.exec(QStringLiteral("pragma table_info(T_FYcltLink)")));
    QHash<QString, QString> declared;
    while (q.next())
        declared.insert(q.value(1).toString().toLower(), q.value(2).toString().toUpper());
    // As wide as the columns they copy.
    QCOMPARE(declared.value(QStringLiteral("f_clttype")), QStringLiteral("VARCHAR(255)"));
    QCOMPARE(declared.value(QStringLiteral("f_fylaiyuan")), QStringLiteral("VARCHAR(255)"));
}

QUELLON_GUILESS_TEST_MAIN(TestMatchStore)
#include "tst_matchstore.moc"
