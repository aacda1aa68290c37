/*
 * Checks the logic behind choosing between a local House.db folder and a PostgreSQL server,
 * without any window. It covers field checks, how apply() splits the choice between config.ini and
 * a separate password file, how a form is read back from the config, trial connections against a
 * ScratchServer, when copying the office to a server or into a new file is offered, and
 * DatabaseCopyJob runs. serverForm provides one complete server form that rows alter field by
 * field. Tests that need a live server get it from ScratchServer; the trial connection test skips
 * when none is available.
 */
#include "AppConfig.h"
#include "Database.h"
#include "DatabaseChoice.h"
#include "DatabaseCopyJob.h"
#include "PgPassFile.h"
#include "ScratchServer.h"
#include "SchemaInstaller.h"
#include "StallingProxy.h"
#include "TestSupport.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace Quellon;
using namespace QuellonTest;

// Registers Field with the meta-type system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(DatabaseChoice::Field)

// Choosing the database without the window: the fields' checks, what goes
// to config.ini and to the password file, and the words of a trial
// connection (against a server from libpq's environment when one is given).
class TestDatabaseChoice : public QObject
{
    Q_OBJECT
private slots:
    void checkNamesTheWrongField_data();
    void checkNamesTheWrongField();
    void choiceIsWrittenWithoutThePassword_data();
    void choiceIsWrittenWithoutThePassword();
    void wrongFieldsWriteNothing();
    void formStartsFromConfig();
    void trialConnectionSaysWhatFailed_data();
    void trialConnectionSaysWhatFailed();
    void copyToServerIsOffered_data();
    void copyToServerIsOffered();
    void copyToFileIsOffered_data();
    void copyToFileIsOffered();
    void copyJobMovesTheOffice_data();
    void copyJobMovesTheOffice();

private:
    // A complete server form, with the port held as text as the form's fields hold it. Tests
    // change one field from here to provoke a single problem.
    static DatabaseChoice::Form serverForm()
    {
        DatabaseChoice::Form form;
        form.kind = DatabaseChoice::Kind::Server;
        form.host = QStringLiteral("db.office.lan");
        form.port = QStringLiteral("5433");
        form.database = QStringLiteral("house");
        form.user = QStringLiteral("agent");
        return form;
    }
};

void TestDatabaseChoice::checkNamesTheWrongField_data()
{
    // For the file: "" (blank), "missing" (a folder that is not there),
    // "empty" (a folder without House.db), "folder" or "file" (the folder
    // holding House.db, or the file itself).
    QTest::addColumn<QString>("folder");
    // Server rows leave the folder blank. Host and user made only of spaces count as missing. The
    // port " 5433 " passes with its surrounding spaces, while "54a2" and an empty port fail. The
    // port range is inclusive: 65535 is accepted, 0 and 65536 are refused. A blank folder on the
    // file side means the program's own folder and passes.
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<DatabaseChoice::Field>("field");
    QTest::addColumn<QString>("says");
    using F = DatabaseChoice::Field;
    const QString server; // the folder column is not used for a server
    QTest::newRow("file: program's own folder") << "" << "" << "" << "" << "" << F::None << "";
    QTest::newRow("file: folder gone") << "missing" << "" << "" << "" << "" << F::Folder << "找不到文件夹";
    QTest::newRow("file: no House.db") << "empty" << "" << "" << "" << "" << F::Folder << "没有数据库文件 House.db";
    QTest::newRow("file: folder") << "folder" << "" << "" << "" << "" << F::None << "";
    QTest::newRow("file: House.db itself") << "file" << "" << "" << "" << "" << F::None << "";
    QTest::newRow("server: complete") << server << "db.office.lan" << " 5433 " << "house" << "agent" << F::None << "";
    QTest::newRow("server: no host") << server << "  " << "5432" << "house" << "agent" << F::Host << "服务器的地址";
    QTest::newRow("server: port not a number") << server << "db" << "54a2" << "house" << "agent" << F::Port << "端口";
    QTest::newRow("server: port empty") << server << "db" << "" << "house" << "agent" << F::Port << "端口";
    QTest::newRow("server: port 0") << server << "db" << "0" << "house" << "agent" << F::Port << "1 到 65535";
    QTest::newRow("server: port too high") << server << "db" << "65536" << "house" << "agent" << F::Port << "1 到 65535";
    QTest::newRow("server: highest port") << server << "db" << "65535" << "house" << "agent" << F::None << "";
    QTest::newRow("server: no database") << server << "db" << "5432" << "" << "agent" << F::Database << "数据库名";
    QTest::newRow("server: no user") << server << "db" << "5432" << "house" << " " << F::User << "用户名";
}

void TestDatabaseChoice::checkNamesTheWrongField()
{
    QFETCH(QString, folder);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(DatabaseChoice::Field, field);
    QFETCH(QString, says);
    QTemporaryDir office, empty;
    QVERIFY(writeFile(QDir(office.path()).filePath(QStringLiteral("House.db")), "any"));
    DatabaseChoice::Form form;
    // The kind comes from the row tag's "server" prefix, not from a column. For a Folder problem
    // the message must also name the folder, written with native separators.
    const bool isServer = QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("server"));
    form.kind = isServer ? DatabaseChoice::Kind::Server : DatabaseChoice::Kind::File;
    if (folder == "missing")
        form.folder = empty.filePath("gone");
    else if (folder == "empty")
        form.folder = empty.path();
    else if (folder == "folder")
        form.folder = office.path();
    else if (folder == "file")
        form.folder = QDir(office.path()).filePath("House.db");
    form.host = host;
    form.port = port;
    form.database = database;
    form.user = user;
    const DatabaseChoice::Problem problem = DatabaseChoice::check(form);
    QCOMPARE(problem.field, field);
    QVERIFY2(problem.message.contains(says), qPrintable(problem.message));
    if (field == DatabaseChoice::Field::Folder)
        QVERIFY2(problem.message.contains(QDir::toNativeSeparators(form.folder)), qPrintable(problem.message));
}

void TestDatabaseChoice::choiceIsWrittenWithoutThePassword_data()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<bool>("remember");
    QTest::newRow("file") << false << false;
    QTest::newRow("server") << true << false;
    QTest::newRow("server, password remembered") << true << true;
}

// The config first holds the other choice, to prove that apply replaces it. A fresh AppConfig then
// rereads config.ini from disk. The password must be absent from that file. The password file may
// exist only when the password is remembered, and then must return the password for host, port
// 5433, database and user, with no read permission for group or others.
void TestDatabaseChoice::choiceIsWrittenWithoutThePassword()
{
    QFETCH(bool, server);
    QFETCH(bool, remember);
    QTemporaryDir program, office;
    QVERIFY(writeFile(QDir(office.path()).filePath(QStringLiteral("House.db")), "any"));
    const QString iniPath = program.filePath("config.ini");
    const QString password = QStringLiteral("s3cret:密码");
    AppConfig config(iniPath);
    // The other choice first, to see it replaced.
    if (server)
        config.setDatabaseFolder(office.path());
    else
        config.useServer({QStringLiteral("old.lan"), 5432, QStringLiteral("old"), QStringLiteral("someone")});

    DatabaseChoice::Form form = server ? serverForm() : DatabaseChoice::Form{};
    // The form is given the House.db path itself, yet the saved setting is its folder with a
    // trailing separator.
    if (!server)
        form.folder = QDir(office.path()).filePath("House.db");
    form.password = password;
    form.rememberPassword = remember;
    PgPassFile passwords(program.filePath("pgpass"));
    MessageRecorder messages;
    QVERIFY(DatabaseChoice::apply(form, config, passwords));
    QCOMPARE(messages.count(), 0);

    const AppConfig saved(iniPath);
    QCOMPARE(saved.usesServer(), server);
    if (server) {
        const AppConfig::Server s = saved.server();
        QCOMPARE(s.host, QStringLiteral("db.office.lan"));
        QCOMPARE(s.port, 5433);
        QCOMPARE(s.database, QStringLiteral("house"));
        QCOMPARE(s.user, QStringLiteral("agent"));
        // The file's folder stays for when the file is chosen again.
        QCOMPARE(saved.databaseFolderSetting(), QDir::toNativeSeparators(office.path()) + QDir::separator());
    } else {
        QCOMPARE(saved.databaseFolderSetting(), QDir::toNativeSeparators(office.path()) + QDir::separator());
    }
    QFile ini(iniPath);
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(!QString::fromUtf8(ini.readAll()).contains(QStringLiteral("s3cret")));
    QCOMPARE(QFile::exists(passwords.path()), remember);
    if (remember) {
        QCOMPARE(passwords.password(QStringLiteral("db.office.lan"), 5433, QStringLiteral("house"), QStringLiteral("agent")),
                 std::optional<QString>(password));
        QCOMPARE(QFile::permissions(passwords.path()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }
}

// Port "x" fails the check, so apply returns false. Neither config.ini nor the password file may
// be created, and the config still reports the file choice.
void TestDatabaseChoice::wrongFieldsWriteNothing()
{
    QTemporaryDir program;
    const QString iniPath = program.filePath("config.ini");
    AppConfig config(iniPath);
    DatabaseChoice::Form form = serverForm();
    form.port = QStringLiteral("x");
    form.password = QStringLiteral("pw");
    form.rememberPassword = true;
    PgPassFile passwords(program.filePath("pgpass"));
    QVERIFY(!DatabaseChoice::apply(form, config, passwords));
    QVERIFY(!QFile::exists(iniPath));
    QVERIFY(!QFile::exists(passwords.path()));
    QVERIFY(!config.usesServer());
}

// A fresh config gives a File form with an empty folder and port "5432" as text. After a folder
// and a server are stored, fromConfig returns a Server form whose address matches, but its
// password stays empty because the form does not read one back.
void TestDatabaseChoice::formStartsFromConfig()
{
    QTemporaryDir program;
    AppConfig config(program.filePath("config.ini"));
    DatabaseChoice::Form form = DatabaseChoice::fromConfig(config);
    QCOMPARE(form.kind, DatabaseChoice::Kind::File);
    QCOMPARE(form.folder, QString());
    QCOMPARE(form.port, QStringLiteral("5432"));

    config.setDatabaseFolder(program.path());
    config.useServer({QStringLiteral("db.office.lan"), 5433, QStringLiteral("house"), QStringLiteral("agent")});
    form = DatabaseChoice::fromConfig(config);
    QCOMPARE(form.kind, DatabaseChoice::Kind::Server);
    QCOMPARE(DatabaseChoice::addressOf(form), (ServerAddress{"db.office.lan", 5433, "house", "agent"}));
    QVERIFY(form.password.isEmpty());
    // Back to the file: the server's fields are still there to pick again.
    config.useFile();
    form = DatabaseChoice::fromConfig(config);
    QCOMPARE(form.kind, DatabaseChoice::Kind::File);
    QCOMPARE(form.folder, QDir::toNativeSeparators(program.path()) + QDir::separator());
    QCOMPARE(form.host, QStringLiteral("db.office.lan"));
}

void TestDatabaseChoice::trialConnectionSaysWhatFailed_data()
{
    // The database: "ours" (set up by the program), "empty", "foreign"
    // (another program's table), "newer" (set up by a newer program),
    // "missing" (no such database), or "nowhere" (no server at the address).
    QTest::addColumn<QString>("database");
    // An empty password means nothing typed, so the remembered password or the one in the
    // environment is used. Each row's fragment must appear in the result message.
    QTest::addColumn<QString>("password"); // "right", "wrong" or "none" (nothing remembered either)
    QTest::addColumn<bool>("works");
    QTest::addColumn<QString>("says");
    QTest::newRow("ours") << "ours" << "right" << true << "可以使用";
    QTest::newRow("empty") << "empty" << "right" << true << "第一次连接时将建立";
    QTest::newRow("remembered password") << "ours" << "" << true << "可以使用";
    QTest::newRow("not ours") << "foreign" << "right" << false << "不是本系统的数据库";
    QTest::newRow("newer program") << "newer" << "right" << false << "更新版本";
    QTest::newRow("database missing") << "missing" << "right" << false << "没有数据库";
    QTest::newRow("wrong password") << "ours" << "wrong" << false << "用户名或密码不正确";
    QTest::newRow("password needed") << "ours" << "none" << false << "要求输入";
    QTest::newRow("no server") << "nowhere" << "right" << false << "服务器没有响应";
    // Another program on the port: it takes the connection and drops it.
    QTest::newRow("not a database server") << "other" << "right" << false << "不是 PostgreSQL 数据库服务器";
}

void TestDatabaseChoice::trialConnectionSaysWhatFailed()
{
    QFETCH(QString, database);
    QFETCH(QString, password);
    QFETCH(bool, works);
    QFETCH(QString, says);
    ScratchServer server;
    if (!server.isAvailable())
        QSKIP(qPrintable(server.unavailableReason()));
    // The "missing", "nowhere" and "other" rows use a fixed name that is never created. Every
    // other row gets a fresh database from the server.
    QString error, name = QStringLiteral("quellon_not_there");
    if (database != "missing" && database != "nowhere" && database != "other") {
        name = server.createDatabase(&error);
        QVERIFY2(!name.isEmpty(), qPrintable(error));
    }
    // "ours" and "newer" are set up by opening with true. "newer" then has its schema_version
    // raised one above currentVersion, and "foreign" gets an unrelated table instead.
    if (database == "ours" || database == "newer") {
        Database setUp;
        QCOMPARE(setUp.openServer(server.address(name), QString(), true).result, OpenResult::Ok);
    }
    if (database == "foreign")
        QVERIFY2(server.execute(name, "CREATE TABLE ledger (id integer)", &error), qPrintable(error));
    if (database == "newer")
        QVERIFY2(server.execute(name, QStringLiteral("UPDATE schema_version SET version = %1")
                                          .arg(SchemaInstaller::currentVersion() + 1), &error),
                 qPrintable(error));

    const ServerAddress address = server.address(name);
    DatabaseChoice::Form form;
    form.kind = DatabaseChoice::Kind::File; // the trial is of the server fields, whatever is picked
    // Forwarding to a port where nothing listens, it closes what it takes.
    QuellonTest::StallingProxy otherProgram(QStringLiteral("127.0.0.1"), 1);
    // "nowhere" points at port 1 on the loopback host, where nothing listens; "other" points at
    // the proxy's port, which accepts the connection and drops it.
    form.host = database == "nowhere" || database == "other" ? QStringLiteral("127.0.0.1") : address.host;
    form.port = database == "nowhere" ? QStringLiteral("1")
                : database == "other" ? QString::number(otherProgram.port())
                                      : QString::number(address.port);
    form.database = name;
    form.user = address.user;
    // Without a password typed, the library's own (the environment's here)
    // is used; "none" takes that away too.
    form.password = password == "right" ? server.password() : password == "wrong" ? QStringLiteral("not-it") : QString();
    // Held only for the "none" row; while it is alive, a remembered password is not found.
    std::optional<NoRememberedPassword> hidden;
    if (password == "none")
        hidden.emplace();

    const DatabaseChoice::TestResult result = DatabaseChoice::testConnection(form);
    QVERIFY2(result.works == works, qPrintable(result.message));
    QVERIFY2(result.message.contains(says), qPrintable(result.message));
    // Every result message starts with the success or the failure wording, whatever the cause.
    QVERIFY2(result.message.startsWith(works ? QStringLiteral("连接成功") : QStringLiteral("连接失败")),
             qPrintable(result.message));
    // The trial must only look: an empty database still opens as Empty afterwards.
    if (database == "empty") {
        // Tried, not set up: the first start does that.
        Database look;
        QCOMPARE(look.openServer(address, server.password(), false).result, OpenResult::Empty);
    }
}

void TestDatabaseChoice::copyToServerIsOffered_data()
{
    // Columns are what is in use, the chosen form's user, what a trial connection found, and
    // whether a copy onto the chosen server is offered. The offer needs all three: a trial that
    // found Empty, a complete form, and a server other than the one already in use.
    QTest::addColumn<QString>("inUse"); // "file", "other server" or "that server"
    QTest::addColumn<QString>("user");  // of the chosen server's form
    QTest::addColumn<int>("trial");     // what a trial connection found
    QTest::addColumn<bool>("offered");
    const int empty = int(OpenResult::Empty);
    QTest::newRow("file in use, server empty") << "file" << "agent" << empty << true;
    QTest::newRow("file in use, server set up") << "file" << "agent" << int(OpenResult::Ok) << false;
    QTest::newRow("file in use, server unreachable") << "file" << "agent" << int(OpenResult::HostUnreachable) << false;
    QTest::newRow("file in use, password refused") << "file" << "agent" << int(OpenResult::WrongPassword) << false;
    QTest::newRow("file in use, form incomplete") << "file" << "" << empty << false;
    QTest::newRow("other server in use, server empty") << "other server" << "agent" << empty << true;
    QTest::newRow("that server in use") << "that server" << "agent" << empty << false;
}

void TestDatabaseChoice::copyToServerIsOffered()
{
    QFETCH(QString, inUse);
    QFETCH(QString, user);
    QFETCH(int, trial);
    QFETCH(bool, offered);
    DatabaseChoice::Form chosen = serverForm();
    chosen.user = user;
    DatabaseChoice::Current current;
    if (inUse == "file") {
        current.file = QStringLiteral("/office/House.db");
    } else {
        current.kind = DatabaseChoice::Kind::Server;
        // "that server" reuses the chosen form's address, so the copy would land on the database
        // already in use and is never offered.
        current.server = inUse == "that server" ? DatabaseChoice::addressOf(serverForm())
                                                : ServerAddress{QStringLiteral("old.lan"), 5432, QStringLiteral("house"),
                                                                QStringLiteral("agent")};
    }
    DatabaseChoice::TestResult found;
    found.result = OpenResult(trial);
    QCOMPARE(DatabaseChoice::offersCopyToServer(current, chosen, found), offered);
    // No trial is made where no offer could follow.
    QCOMPARE(DatabaseChoice::mayOfferCopyToServer(current, chosen), !user.isEmpty() && inUse != "that server");
}

void TestDatabaseChoice::copyToFileIsOffered_data()
{
    QTest::addColumn<bool>("serverInUse");
    QTest::addColumn<bool>("fileChosen");
    // A copy into a file is offered only when a server is in use, the file choice is picked, and
    // the folder exists without a House.db.
    QTest::addColumn<QString>("folder"); // "new" (no House.db), "holding" one, or "missing"
    QTest::addColumn<bool>("offered");
    QTest::newRow("server in use, folder without a database") << true << true << "new" << true;
    QTest::newRow("server in use, folder holding one") << true << true << "holding" << false;
    QTest::newRow("server in use, folder missing") << true << true << "missing" << false;
    QTest::newRow("server in use, server chosen") << true << false << "new" << false;
    QTest::newRow("file in use, folder without a database") << false << true << "new" << false;
}

void TestDatabaseChoice::copyToFileIsOffered()
{
    QFETCH(bool, serverInUse);
    QFETCH(bool, fileChosen);
    QFETCH(QString, folder);
    QFETCH(bool, offered);
    QTemporaryDir dir;
    if (folder == "holding")
        QVERIFY(writeFile(QDir(dir.path()).filePath(QStringLiteral("House.db")), "any"));
    DatabaseChoice::Current current;
    if (serverInUse) {
        current.kind = DatabaseChoice::Kind::Server;
        current.server = DatabaseChoice::addressOf(serverForm());
    } else {
        current.file = QStringLiteral("/office/House.db");
    }
    DatabaseChoice::Form chosen = serverForm();
    chosen.kind = fileChosen ? DatabaseChoice::Kind::File : DatabaseChoice::Kind::Server;
    chosen.folder = folder == "missing" ? dir.filePath(QStringLiteral("gone")) : dir.path();
    // fileOf must resolve the chosen folder to its House.db; both paths go through
    // absoluteFilePath so that separators and relative parts cannot make equal paths differ.
    QCOMPARE(DatabaseChoice::offersCopyToFile(current, chosen), offered);
    if (offered)
        QCOMPARE(QFileInfo(DatabaseChoice::fileOf(chosen)).absoluteFilePath(),
                 QFileInfo(QDir(dir.path()).filePath(QStringLiteral("House.db"))).absoluteFilePath());
}

void TestDatabaseChoice::copyJobMovesTheOffice_data()
{
    // "to server": the file in use onto a server database, "to file": the
    // server in use into a new file. The target: "empty", "holding" records
    // already, or an "existing" file.
    QTest::addColumn<bool>("toServer");
    // cancelled means cancel() is called before start(). result holds a DatabaseCopier::Result as
    // an int, and says is a fragment of the outcome message.
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("cancelled"); // before the job starts
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("says");
    const int done = int(DatabaseCopier::Result::Done);
    const int failed = int(DatabaseCopier::Result::Failed);
    const int cancelled = int(DatabaseCopier::Result::Cancelled);
    QTest::newRow("file onto an empty server") << true << "empty" << false << done << "复制完成";
    QTest::newRow("file onto a server holding records") << true << "holding" << false << failed << "已有房源";
    QTest::newRow("file onto a server, cancelled") << true << "empty" << true << cancelled << "复制已取消";
    QTest::newRow("server into a new file") << false << "empty" << false << done << "复制完成";
    QTest::newRow("server into a file that exists") << false << "existing" << false << failed << "已经存在";
    QTest::newRow("server into a file, cancelled") << false << "empty" << true << cancelled << "复制已取消";
}

void TestDatabaseChoice::copyJobMovesTheOffice()
{
    QFETCH(bool, toServer);
    QFETCH(QString, target);
    QFETCH(bool, cancelled);
    QFETCH(int, result);
    QFETCH(QString, says);
    ScratchServer server;
    QUELLON_SCRATCH_DATABASE(server, name);
    const ServerAddress address = server.address(name);
    QTemporaryDir folder;

    // The office in use, with a house and its follow-up.
    Database office;
    // With toServer the office in use is a new file; otherwise it is the scratch server database.
    // One House row and one follow-up row are enough to check the copy.
    QVERIFY(toServer ? office.openDatabase(folder.path(), true).ok() : office.openServer(address, server.password(), true).ok());
    QVERIFY(office.execute(QStringLiteral("insert into House (F_mainID, F_code, F_name) values (1, '00000001', '阳光花园')")));
    QVERIFY(office.execute(QStringLiteral("insert into T_gjREC (F_mainID, F_GJdate, F_GJcaption) values (1, '2026-01-05', '带看')")));
    QCOMPARE(DatabaseChoice::Current::of(office).kind, toServer ? DatabaseChoice::Kind::File : DatabaseChoice::Kind::Server);

    // Where it goes: a second database on the server, or a file in a folder of its own.
    QTemporaryDir newFolder;
    const QString newFile = QDir(newFolder.path()).filePath(QStringLiteral("House.db"));
    QString targetName;
    if (toServer) {
        QString error;
        targetName = server.createDatabase(&error);
        QVERIFY2(!targetName.isEmpty(), qPrintable(error));
        // "holding" puts a House row into the target first, so the copy must refuse it and leave
        // that row alone.
        if (target == "holding") {
            Database other;
            QVERIFY(other.openServer(server.address(targetName), server.password(), true).ok());
            QVERIFY(other.execute(QStringLiteral("insert into House (F_mainID, F_code, F_name) values (7, '00000007', '翠苑')")));
        }
    } else if (target == "existing") {
        QVERIFY(writeFile(newFile, "someone's file"));
    }
    // For a server the copy targets a second scratch database; for a file it targets House.db in a
    // folder of its own.
    const DatabaseCopyJob::Target to = toServer
                                           ? DatabaseCopyJob::Target::onServer(server.address(targetName), server.password())
                                           : DatabaseCopyJob::Target::newFile(newFile);
    DatabaseCopyJob job(office, to);
    QSignalSpy progress(&job, &DatabaseCopyJob::progress);
    QSignalSpy finished(&job, &DatabaseCopyJob::finished);
    // A cancel before start must still end with finished and a Cancelled result.
    if (cancelled)
        job.cancel();
    job.start();
    QVERIFY(finished.wait(60000));
    QVERIFY(!job.isRunning());
    QCOMPARE(int(job.result()), result);
    // copyOutcomeMessage builds the user's text from the result, the error and the counts, so it
    // is checked here, not on the job.
    const QString message = DatabaseChoice::copyOutcomeMessage(job.result(), job.errorText(), job.tablesCopied(), job.rowsCopied());
    QVERIFY2(message.contains(says), qPrintable(message));

    // The program's own connection still works.
    QCOMPARE(office.queryInt(QStringLiteral("select count(*) from House")), 1);
    Database copied;
    // On success, progress must have been emitted and every table in programTables must be
    // counted. The message must carry the table and row counts, and both rows must be readable
    // from the copy.
    if (result == int(DatabaseCopier::Result::Done)) {
        QVERIFY(!progress.isEmpty());
        QCOMPARE(job.tablesCopied(), int(DatabaseCopier::programTables().size()));
        QVERIFY2(message.contains(QStringLiteral("%1 个数据表、%2 行").arg(job.tablesCopied()).arg(job.rowsCopied())),
                 qPrintable(message));
        QVERIFY(toServer ? copied.openServer(server.address(targetName), server.password(), false).ok()
                         : copied.openDatabase(newFolder.path(), false).ok());
        QCOMPARE(rowText(copied, QStringLiteral("select F_code, F_name from House")), QStringLiteral("00000001|阳光花园"));
        QCOMPARE(rowText(copied, QStringLiteral("select F_mainID, F_GJcaption from T_gjREC")), QStringLiteral("1|带看"));
        return;
    }
    // The target as it was.
    QVERIFY2(message.contains(QStringLiteral("目标保持原样")), qPrintable(message));
    // A refused or cancelled file copy must leave an existing file's bytes as they were, or no
    // file at all. The folder count also rules out a temporary file left beside it.
    if (!toServer) {
        if (target == "existing") {
            QFile kept(newFile);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("someone's file"));
        } else {
            QVERIFY(!QFile::exists(newFile));
        }
        QCOMPARE(QDir(newFolder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), target == "existing" ? 1 : 0);
        return;
    }
    // A cancelled copy onto an empty server leaves it still Empty; the holding target keeps only
    // its own row.
    if (target == "empty") {
        QCOMPARE(copied.openServer(server.address(targetName), server.password(), false).result, OpenResult::Empty);
        return;
    }
    QVERIFY(copied.openServer(server.address(targetName), server.password(), false).ok());
    QCOMPARE(joinedRows(copied, QStringLiteral("select F_name from House")), QStringLiteral("翠苑"));
}

QUELLON_GUILESS_TEST_MAIN(TestDatabaseChoice)
#include "tst_databasechoice.moc"
