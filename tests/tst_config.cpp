/*
 * Exercises AppConfig against config.ini files written into temporary folders: hand-edited and
 * malformed text, saving that must keep unrelated lines, a missing file, resolution of the
 * database folder, the installed marker, the database server choice and a file in a legacy code
 * page. Each test builds its own folder, file and AppConfig, so no state passes between tests.
 * Reads are checked through the accessors, and writes are checked by reading the file back with a
 * second AppConfig or through ini().text().
 */
#include "AppConfig.h"
#include "IniFile.h"
#include "TestSupport.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QFileInfo>
#include <QtTest>

using namespace Quellon;

class TestConfig : public QObject
{
    Q_OBJECT
private slots:
    void readsHandEditedFiles_data();
    void readsHandEditedFiles();
    void writingKeepsOtherLines();
    void missingFileGivesDefaults();
    void databaseFolder_data();
    void databaseFolder();
    void installedProgramKeepsDataInUserFolders();
    void serverChoiceRoundTrips_data();
    void serverChoiceRoundTrips();
    void dsIsWrittenAsAFolder();
    void gbkFileIsRead();
};

void TestConfig::readsHandEditedFiles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ds");
    QTest::addColumn<int>("ibak");
    QTest::addColumn<QString>("oper");
    // Section and key names match without regard to case, so [config] and [Config] feed one set of
    // values.
    QTest::newRow("plain") << "[config]\nds=/srv/house/\nibak=2\n[Config]\nCurOperName=张三\n" << "/srv/house/" << 2 << "张三";
    QTest::newRow("case of names") << "[CONFIG]\nDS=/a/\nIBAK=1\n[config]\ncuropername=admin\n" << "/a/" << 1 << "admin";
    // Lines without '=', an unclosed section header, an empty key and control bytes are skipped
    // rather than failing; blanks around "ds = /b/ " are trimmed, and a non-numeric ibak reads as
    // 0.
    QTest::newRow("garbage lines") << "garbage\n\x01\x02\n[config\nds\n[config]\n=x\nnonsense line\nds = /b/ \nibak=abc\n"
                                   << "/b/" << 0 << "";
    // A UTF-8 byte order mark and CRLF endings must not leak into the first section name or into
    // the values.
    QTest::newRow("crlf and bom") << "\xEF\xBB\xBF[config]\r\nds=/c/\r\nibak=3\r\n" << "/c/" << 3 << "";
    // Lines starting with ';' or '#' are comments, so the commented ds=/wrong/ never wins over
    // ds=/d/.
    QTest::newRow("comments") << "; note\n[config]\n# ds=/wrong/\nds=/d/\n" << "/d/" << 0 << "";
}

void TestConfig::readsHandEditedFiles()
{
    QFETCH(QString, text);
    QFETCH(QString, ds);
    QFETCH(int, ibak);
    QFETCH(QString, oper);
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    // Each row is written as UTF-8 bytes; a file in another code page is covered by gbkFileIsRead.
    QVERIFY(QuellonTest::writeFile(path, text.toUtf8()));
    QuellonTest::MessageRecorder messages;
    AppConfig config(path);
    QCOMPARE(config.databaseFolderSetting(), ds);
    QCOMPARE(config.autoBackupChoice(), ibak);
    QCOMPARE(config.lastOperatorName(), oper);
    QCOMPARE(messages.count(), 0);
}

void TestConfig::writingKeepsOtherLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    // The comment, the unknown key and the [set] section are all things save must leave in place.
    QVERIFY(QuellonTest::writeFile(path, "; kept comment\n[config]\nds=/x/\nother=1\n[set]\nawokeflag=1\n"));
    {
        AppConfig config(path);
        config.setLastOperatorName(QStringLiteral("李四"));
        config.setAutoBackupChoice(2);
        // The block ends this AppConfig before a second one opens the same path, so the checks
        // below see only what save wrote.
        QVERIFY(config.save());
    }
    AppConfig again(path);
    QCOMPARE(again.lastOperatorName(), QStringLiteral("李四"));
    QCOMPARE(again.autoBackupChoice(), 2);
    QCOMPARE(again.databaseFolderSetting(), QStringLiteral("/x/"));
    // remindersAtStart is true here but false for a missing file, so the kept [set] line is still
    // read after saving.
    QVERIFY(again.remindersAtStart());
    // [config] and [Config] are one section: names compare without regard to case.
    QCOMPARE(again.ini().text(),
             QStringLiteral("; kept comment\n[config]\nds=/x/\nother=1\nCurOperName=李四\nibak=2\n[set]\nawokeflag=1\n"));
}

void TestConfig::missingFileGivesDefaults()
{
    QTemporaryDir dir;
    // The file does not exist, and the constructor must not create it, as the last check confirms.
    AppConfig config(dir.filePath("config.ini"));
    QCOMPARE(config.databaseFolderSetting(), QString());
    QCOMPARE(config.autoBackupChoice(), 0);
    QVERIFY(!config.remindersAtStart());
    QVERIFY(!QFile::exists(dir.filePath("config.ini")));
}

void TestConfig::databaseFolder_data()
{
    QTest::addColumn<QString>("ds");
    QTest::addColumn<QString>("folder");
    // An empty or blank ds falls back to a data folder under the program folder given as the
    // second argument: "" with /opt/quellon gives /opt/quellon/data.
    QTest::newRow("empty") << "" << "/opt/quellon/data";
    QTest::newRow("blanks") << "   " << "/opt/quellon/data";
    QTest::newRow("trailing separator") << "/srv/office/" << "/srv/office";
    QTest::newRow("no trailing separator") << "/srv/office" << "/srv/office";
    QTest::newRow("windows separators") << "\\\\srv\\office\\" << "/srv/office";
    // A relative ds is resolved against the program folder: shared/ under /opt/quellon gives
    // /opt/quellon/shared.
    QTest::newRow("relative") << "shared/" << "/opt/quellon/shared";
}

void TestConfig::databaseFolder()
{
    QFETCH(QString, ds);
    QFETCH(QString, folder);
    QCOMPARE(AppConfig::databaseFolder(ds, "/opt/quellon"), folder);
}

void TestConfig::installedProgramKeepsDataInUserFolders()
{
    // Test mode points QStandardPaths at test locations, so the user's real app data folder is not
    // touched.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir program;
    const QString own = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath("data");
    // Before the marker exists, the default data folder lies inside the program folder.
    QCOMPARE(AppConfig::databaseFolder("", program.path()), QDir(program.path()).filePath("data"));
    QFile marker(QDir(program.path()).filePath(AppConfig::InstalledMarker));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    // The program's folder is writable here (as it is for root): the marker
    // alone decides.
    QVERIFY(QFileInfo(program.path()).isWritable());
    QVERIFY(AppConfig::isInstalled(program.path()));
    // With the marker present, the default moves to the per-user app data location computed above.
    QCOMPARE(AppConfig::databaseFolder("", program.path()), own);
    // A folder the office configured stays where it was configured.
    QCOMPARE(AppConfig::databaseFolder("/srv/office/", program.path()), QStringLiteral("/srv/office"));
}

void TestConfig::serverChoiceRoundTrips_data()
{
    QTest::addColumn<QString>("file"); // config.ini as found
    QTest::addColumn<bool>("server");
    QTest::addColumn<int>("port");
    // Without a [database] section the file database is used, and the port still reads as the
    // default 5432.
    QTest::newRow("no section: the file") << "[config]\nds=\n" << false << 5432;
    QTest::newRow("server") << "[database]\nengine=PostgreSQL\nhost=office\nport=6543\nname=quellon\nuser=agent\n" << true << 6543;
    QTest::newRow("unknown engine: the file") << "[database]\nengine=oracle\n" << false << 5432;
    // An out-of-range port keeps the server choice but falls back to 5432; engine names match
    // without regard to case.
    QTest::newRow("bad port: the default") << "[database]\nengine=postgresql\nport=99999\n" << true << 5432;
}

void TestConfig::serverChoiceRoundTrips()
{
    QFETCH(QString, file);
    QFETCH(bool, server);
    QFETCH(int, port);
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    QVERIFY(QuellonTest::writeFile(path, file.toUtf8()));
    AppConfig config(path);
    QCOMPARE(config.usesServer(), server);
    QCOMPARE(config.server().port, port);

    // Chosen and saved, read back the same; no password anywhere in the file.
    config.useServer({" office-db ", 5433, "quellon", "agent"});
    QVERIFY(config.save());
    AppConfig again(path);
    QVERIFY(again.usesServer());
    // The host was given with blanks around it and must read back trimmed.
    QCOMPARE(again.server().host, QStringLiteral("office-db"));
    QCOMPARE(again.server().port, 5433);
    QCOMPARE(again.server().database, QStringLiteral("quellon"));
    QCOMPARE(again.server().user, QStringLiteral("agent"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(!QString::fromUtf8(f.readAll()).contains("password", Qt::CaseInsensitive));
    // Back to the file: the server's details wait for the next time.
    again.useFile();
    QVERIFY(!again.usesServer());
    // useFile only switches the choice; the stored host stays for a later switch back.
    QCOMPARE(again.server().host, QStringLiteral("office-db"));
}

void TestConfig::dsIsWrittenAsAFolder()
{
    QTemporaryDir dir;
    AppConfig config(dir.filePath("config.ini"));
    config.setDatabaseFolder("/srv/office");
    // setDatabaseFolder stores the folder with exactly one trailing separator, whether or not one
    // was given.
    QCOMPARE(config.databaseFolderSetting(), QStringLiteral("/srv/office/"));
    config.setDatabaseFolder("/srv/office/");
    QCOMPARE(config.databaseFolderSetting(), QStringLiteral("/srv/office/"));
}

void TestConfig::gbkFileIsRead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    // "[Config]\nCurOperName=张三\n" in the old code page.
    QVERIFY(QuellonTest::writeFile(path, "[Config]\nCurOperName=\xD5\xC5\xC8\xFD\n"));
    AppConfig config(path);
    QCOMPARE(config.lastOperatorName(), QStringLiteral("张三"));
}

QUELLON_GUILESS_TEST_MAIN(TestConfig)
#include "tst_config.moc"
