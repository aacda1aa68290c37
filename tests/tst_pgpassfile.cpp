/*
 * Checks PgPassFile's field escaping, its password lookup and its store, each against a file
 * written into a QTemporaryDir that is removed with it. The round-trip rows feed escaped and
 * fieldsOf with awkward values. The lookup rows read one fixed file for two hosts, plus the case
 * where no file exists. The store test starts from a file with other lines and loose permissions,
 * then reads the result back both through PgPassFile and as raw text.
 */
#include "PgPassFile.h"
#include "TestSupport.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Quellon;

class TestPgPassFile : public QObject
{
    Q_OBJECT
private slots:
    void fieldsRoundTrip_data();
    void fieldsRoundTrip();
    void passwordIsTheFirstMatchingLine_data();
    void passwordIsTheFirstMatchingLine();
    void storeKeepsOtherLinesAndIsPrivate();
};

void TestPgPassFile::fieldsRoundTrip_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "quellon";
    QTest::newRow("colon") << "pa:ss";
    QTest::newRow("backslash") << "a\\b";
    // The value is a backslash followed by a colon, so its escaped form ends right where a
    // separator follows; the split must still find five fields.
    QTest::newRow("both at the end") << "x\\:";
    QTest::newRow("Chinese") << "密码:一";
    // An empty value must still count as one of the five fields, not merge with its neighbour.
    QTest::newRow("empty") << "";
}

void TestPgPassFile::fieldsRoundTrip()
{
    QFETCH(QString, field);
    // The escaped value goes first and last, so both ends of the split are checked; for "pa:ss" an
    // unescaped colon would turn five fields into six.
    const QString line = QStringList{PgPassFile::escaped(field), "5432", "db", "user", PgPassFile::escaped(field)}.join(':');
    const QList<QString> fields = PgPassFile::fieldsOf(line);
    QCOMPARE(fields.size(), 5);
    QCOMPARE(fields.first(), field);
    QCOMPARE(fields.last(), field);
}

void TestPgPassFile::passwordIsTheFirstMatchingLine_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("password");
    // The comment line has five colon-separated parts, and the wildcard line ends in CRLF, so a
    // stray carriage return would show up in its password.
    const QString lines = "# a comment:with:five:colons:here\n"
                          "office:5432:quellon:agent:first\n"
                          "office:5432:quellon:agent:second\n"
                          "*:*:*:agent:any\\:thing\r\n"
                          "broken line\n";
    QTest::newRow("exact, first wins") << lines << "office" << true << "first";
    // "elsewhere" matches neither office line, so only the wildcard line applies; its \: must come
    // back as a plain colon.
    QTest::newRow("wildcards, escaped colon, CRLF") << lines << "elsewhere" << true << "any:thing";
    // A null file value means nothing is written, so the lookup must report no password at all.
    QTest::newRow("no file") << QString() << "office" << false << QString();
}

void TestPgPassFile::passwordIsTheFirstMatchingLine()
{
    QFETCH(QString, file);
    QFETCH(QString, host);
    QFETCH(bool, found);
    QFETCH(QString, password);
    QTemporaryDir dir;
    const QString path = dir.filePath(".pgpass");
    // isNull rather than isEmpty, so only the "no file" row skips writing.
    if (!file.isNull())
        QVERIFY(QuellonTest::writeFile(path, file.toUtf8()));
    const std::optional<QString> got = PgPassFile(path).password(host, 5432, "quellon", "agent");
    QCOMPARE(got.has_value(), found);
    if (found)
        QCOMPARE(*got, password);
}

void TestPgPassFile::storeKeepsOtherLinesAndIsPrivate()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(".pgpass");
    QVERIFY(QuellonTest::writeFile(path, "# mine\n*:*:*:agent:wild\nother:5432:x:y:keep\noffice:5432:quellon:agent:old\n"));
    // A file others could read: the library would ignore it.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    PgPassFile pass(path);
    QString error;
    // The new password holds both a colon and a backslash, so store has to escape it for the
    // lookups below to read it back.
    QVERIFY2(pass.store({"office", "5432", "quellon", "agent", "n:ew\\1"}, &error), qPrintable(error));
    // The new password is found before the older wildcard line.
    QCOMPARE(pass.password("office", 5432, "quellon", "agent").value_or("none"), QStringLiteral("n:ew\\1"));
    QCOMPARE(pass.password("other", 5432, "x", "y").value_or("none"), QStringLiteral("keep"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY(text.contains("# mine\n") && text.contains("*:*:*:agent:wild\n"));
    // The old office line is replaced, not kept beside the new one.
    QVERIFY(!text.contains(":old"));
    QCOMPARE(text.count("office:5432:quellon:agent:"), 1);
    // Qt reports the owner's bits a second time as the User bits for a file the current user owns;
    // the ReadOther bit set above is gone.
    QCOMPARE(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                           | QFileDevice::WriteUser);
    // No temporary or backup file may be left beside .pgpass.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{".pgpass"});
}

QUELLON_GUILESS_TEST_MAIN(TestPgPassFile)
#include "tst_pgpassfile.moc"
