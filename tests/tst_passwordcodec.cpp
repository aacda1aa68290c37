/*
 * Checks that encodePassword and decodePassword invert each other for a range of plain texts, and
 * that decodePassword refuses text it did not write, returning an empty string and clearing its ok
 * flag.
 */
#include "PasswordCodec.h"
#include "TestMain.h"

#include <QtTest>

using namespace Quellon;

class TestPassCodec : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void rejectsWhatItDidNotWrite_data();
    void rejectsWhatItDidNotWrite();
};

void TestPassCodec::roundTrip_data()
{
    QTest::addColumn<QString>("plain");
    QTest::newRow("empty") << QString();
    QTest::newRow("ascii") << QStringLiteral("secret");
    QTest::newRow("blanks kept") << QStringLiteral("  a b  ");
    QTest::newRow("chinese") << QStringLiteral("密码123");
    QTest::newRow("quote") << QStringLiteral("O'Brien");
    QTest::newRow("longest") << QString(MaxPasswordLength, QChar(0x5BC6));
}

void TestPassCodec::roundTrip()
{
    QFETCH(QString, plain);
    const QString stored = encodePassword(plain);
    QVERIFY(stored.size() <= 255);
    // Empty and one-character passwords are exempt, since every string contains the empty one and
    // a single character may occur by chance.
    QVERIFY(!stored.contains(plain) || plain.size() < 2);
    bool ok = false;
    QCOMPARE(decodePassword(stored, &ok), plain);
    QVERIFY(ok);
}

void TestPassCodec::rejectsWhatItDidNotWrite_data()
{
    QTest::addColumn<QString>("stored");
    // An empty column fails to decode, so encodePassword must give the empty password a non-empty
    // stored form, as the empty row in roundTrip requires.
    QTest::newRow("empty column") << QString();
    QTest::newRow("plain text") << QStringLiteral("secret");
    QTest::newRow("bad base64") << QStringLiteral("QK1$***");
    QTest::newRow("non-latin") << QStringLiteral("QK1$密码");
}

void TestPassCodec::rejectsWhatItDidNotWrite()
{
    QFETCH(QString, stored);
    // ok starts true, so the test sees decodePassword clear it.
    bool ok = true;
    QCOMPARE(decodePassword(stored, &ok), QString());
    QVERIFY(!ok);
}

QUELLON_GUILESS_TEST_MAIN(TestPassCodec)
#include "tst_passwordcodec.moc"
