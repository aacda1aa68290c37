/*
 * Turns the database form into config.ini entries, checks, trial connections and the texts of a
 * copy between a file and a server. fromConfig fills the form and check finds its first wrong
 * field. testConnection and describeTest try a server, and apply writes the choice. Current,
 * together with the offer methods, decides whether the database in use may be copied to the chosen
 * place. The text methods word each step of that copy for the user.
 */
#include "DatabaseChoice.h"

#include "Database.h"
#include "Messages.h"
#include "PgPassFile.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace Quellon {

namespace {
// Ports are 16-bit numbers, so 65535 is the highest value check accepts.
constexpr int HighestPort = 65535;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}
} // namespace

// The password is never filled in because config.ini has none. The port becomes text because the
// form edits it as a string.
DatabaseChoice::Form DatabaseChoice::fromConfig(const AppConfig &config)
{
    Form form;
    form.kind = config.usesServer() ? Kind::Server : Kind::File;
    form.folder = config.databaseFolderSetting().trimmed();
    const AppConfig::Server server = config.server();
    form.host = server.host;
    form.port = QString::number(server.port);
    form.database = server.database;
    form.user = server.user;
    return form;
}

// A path whose file name matches the database file name, compared case-insensitively, counts as
// that file even if it does not exist yet. For example, "D:/office/house.db" gives the absolute
// "D:/office". Any other path is returned trimmed but not made absolute.
QString DatabaseChoice::folderOf(const QString &folderOrFile)
{
    const QString path = folderOrFile.trimmed();
    if (path.isEmpty())
        return path;
    const QFileInfo info(path);
    if (info.isFile() || info.fileName().compare(Database::databaseFileName(), Qt::CaseInsensitive) == 0)
        return info.absolutePath();
    return path;
}

// An empty folder is accepted without any test. Server fields are tested in the order host, port,
// database, user, and only the first failure is returned. Port examples: " 5432 " passes, while
// "0", "70000" and "abc" fail.
DatabaseChoice::Problem DatabaseChoice::check(const Form &form)
{
    if (form.kind == Kind::File) {
        const QString folder = folderOf(form.folder);
        if (folder.isEmpty())
            return {};
        // Only the program's own folder gets a new database at start: any
        // other folder must hold one already.
        if (!QFileInfo(folder).isDir())
            return {Field::Folder, QStringLiteral("找不到文件夹“%1”。").arg(native(folder))};
        if (!QFileInfo::exists(QDir(folder).filePath(Database::databaseFileName())))
            return {Field::Folder, QStringLiteral("文件夹“%1”中没有数据库文件 %2。")
                                       .arg(native(folder), Database::databaseFileName())};
        return {};
    }
    if (form.host.trimmed().isEmpty())
        return {Field::Host, QStringLiteral("请填写数据库服务器的地址。")};
    bool isNumber = false;
    const int port = form.port.trimmed().toInt(&isNumber);
    if (!isNumber || port < 1 || port > HighestPort)
        return {Field::Port, QStringLiteral("端口应是 1 到 %1 之间的数字。").arg(HighestPort)};
    if (form.database.trimmed().isEmpty())
        return {Field::Database, QStringLiteral("请填写数据库名。")};
    if (form.user.trimmed().isEmpty())
        return {Field::User, QStringLiteral("请填写用户名。")};
    return {};
}

// toInt is not checked here, so this expects a form that has passed check. An unchecked "abc"
// would give port 0.
ServerAddress DatabaseChoice::addressOf(const Form &form)
{
    ServerAddress address;
    address.host = form.host.trimmed();
    address.port = form.port.trimmed().toInt();
    address.database = form.database.trimmed();
    address.user = form.user.trimmed();
    return address;
}

ServerAddress DatabaseChoice::addressOf(const AppConfig::Server &server)
{
    return {server.host, server.port, server.database, server.user};
}

// Ok and Empty both count as working. Only Empty adds the status message to the success text.
// Every other result fails, with the status message or, when that is empty, a general one.
DatabaseChoice::TestResult DatabaseChoice::describeTest(const OpenStatus &status, const ServerAddress &address)
{
    switch (status.result) {
    case OpenResult::Ok:
        return {true, QStringLiteral("连接成功，数据库“%1”可以使用。").arg(address.displayName()), status.result};
    case OpenResult::Empty:
        return {true, QStringLiteral("连接成功。") + status.message, status.result};
    default:
        break;
    }
    const QString reason = status.message.isEmpty() ? QStringLiteral("无法连接数据库服务器。") : status.message;
    return {false, QStringLiteral("连接失败。") + reason, status.result};
}

// The kind is forced to Server so that server fields can be tested while the form still shows the
// file choice. The trial Database is local, so its connection goes away when this returns.
DatabaseChoice::TestResult DatabaseChoice::testConnection(const Form &form)
{
    Form server = form;
    server.kind = Kind::Server;
    const Problem problem = check(server);
    if (!problem.ok())
        return {false, problem.message};
    const ServerAddress address = addressOf(server);
    Database trial;
    return describeTest(trial.openServer(address, server.password, false), address);
}

// The password file line holds host, the port as text, database, user and password. An empty
// password stores nothing and still counts as success.
bool DatabaseChoice::rememberPassword(const ServerAddress &address, const QString &password, PgPassFile &passwords)
{
    if (password.isEmpty())
        return true;
    QString error;
    if (passwords.store({address.host, QString::number(address.port), address.database, address.user, password}, &error))
        return true;
    qWarning().noquote() << "storing the password in" << passwords.path() << "failed:" << error;
    showMessage(QStringLiteral("无法把密码记入密码文件“%1”，下次连接时需要重新输入密码。").arg(native(passwords.path())),
                MessageKind::Warning);
    return false;
}

// A form that fails check writes nothing at all. For a file, folderOf stores the folder even when
// the file itself was typed. For a server, config.ini is saved before the password is stored, so a
// failed save leaves the password file untouched. A failed password store does not change the
// result, because the address was saved and the user was warned.
bool DatabaseChoice::apply(const Form &form, AppConfig &config, PgPassFile &passwords)
{
    if (!check(form).ok())
        return false;
    if (form.kind == Kind::File) {
        config.setDatabaseFolder(folderOf(form.folder));
        config.useFile();
        return config.save();
    }
    const ServerAddress address = addressOf(form);
    config.useServer({address.host, address.port, address.database, address.user});
    if (!config.save())
        return false;
    if (form.rememberPassword)
        rememberPassword(address, form.password, passwords);
    return true;
}

// The server address is filled only when the program runs on a server. Otherwise it keeps its
// default value.
DatabaseChoice::Current DatabaseChoice::Current::of(const Database &db)
{
    Current current;
    current.kind = db.isServer() ? Kind::Server : Kind::File;
    current.file = db.databaseFile();
    if (db.isServer())
        current.server = db.serverAddress();
    return current;
}

// Running on a file, any complete server form qualifies. Running on a server, the form must name a
// different address than the one in use.
bool DatabaseChoice::mayOfferCopyToServer(const Current &current, const Form &chosen)
{
    if (chosen.kind != Kind::Server || !check(chosen).ok())
        return false;
    return current.kind != Kind::Server || !(current.server == addressOf(chosen));
}

// Only a trial that found the server's database empty leads to the offer.
bool DatabaseChoice::offersCopyToServer(const Current &current, const Form &chosen, const TestResult &trial)
{
    return trial.result == OpenResult::Empty && mayOfferCopyToServer(current, chosen);
}

// An empty folder resolves through AppConfig::databaseFolder to the program's own data folder.
QString DatabaseChoice::fileOf(const Form &chosen)
{
    const QString folder = AppConfig::databaseFolder(folderOf(chosen.folder), AppConfig::programFolder());
    return QDir(folder).filePath(Database::databaseFileName());
}

// The file must not exist yet, so this offer never leads to overwriting a database file.
bool DatabaseChoice::offersCopyToFile(const Current &current, const Form &chosen)
{
    if (current.kind != Kind::Server || chosen.kind != Kind::File)
        return false;
    const QFileInfo file(fileOf(chosen));
    // The program's own folder is made at its start; any other must exist.
    const bool folderReady = file.absoluteDir().exists() || AppConfig::isDefaultFolder(folderOf(chosen.folder));
    return folderReady && !file.exists();
}

QString DatabaseChoice::copyToServerQuestion(const ServerAddress &server)
{
    return QStringLiteral("服务器上的数据库“%1”还是空的。\n\n是否将当前数据复制到该服务器？"
                          "复制完成后，下次启动程序时将使用该服务器上的数据。")
        .arg(server.displayName());
}

QString DatabaseChoice::copyToFileQuestion(const QString &file)
{
    return QStringLiteral("“%1”还不存在。\n\n是否将服务器上的当前数据复制到这个新的数据库文件中？"
                          "复制完成后，下次启动程序时将使用该文件。")
        .arg(native(file));
}

// An empty table name marks the final saving step. total is then the number of rows copied in all.
QString DatabaseChoice::copyProgressText(const QString &table, qint64 done, qint64 total)
{
    if (table.isEmpty())
        return QStringLiteral("正在复制…\n正在保存复制的资料（共 %1 行）").arg(total);
    return QStringLiteral("正在复制…\n数据表 %1（已复制 %2 / %3 行）").arg(table).arg(done).arg(total);
}

// A cancelled copy shows the copier's own words without the failure prefix. Failed leaves the
// switch and reaches the final return.
QString DatabaseChoice::copyOutcomeMessage(DatabaseCopier::Result result, const QString &errorText, int tables, qint64 rows)
{
    switch (result) {
    case DatabaseCopier::Result::Done:
        return QStringLiteral("复制完成：共复制 %1 个数据表、%2 行数据。\n").arg(tables).arg(rows) + takesEffectMessage();
    case DatabaseCopier::Result::Cancelled:
        return errorText + QStringLiteral("\n目标保持原样，没有复制任何资料；数据库设置没有改变。");
    case DatabaseCopier::Result::Failed:
        break;
    }
    return QStringLiteral("复制失败：") + errorText + QStringLiteral("\n目标保持原样，没有复制任何资料；数据库设置没有改变。");
}

} // namespace Quellon
