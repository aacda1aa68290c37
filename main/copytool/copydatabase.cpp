// quellon-copy-database FROM TO: copies an office's database between a file
// and a database server, for the administrator moving an office onto a
// server or making a file of a server's database.

#include "Database.h"
#include "DatabaseCopier.h"
#include "PostgresServer.h"
#include "ServerAddress.h"
#include "SqliteFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>

#include <csignal>
#include <cstdio>

using namespace Quellon;

namespace {
// Usage is kept apart from Failed so a wrong command line can be told from a failed copy.
enum ExitCode { Copied = 0, Failed = 1, Usage = 2 };

// Ctrl+C cancels the copy at its next step instead of ending the program
// halfway: the copier then removes the half-made file.
volatile std::sig_atomic_t g_interrupted = 0;
void interrupt(int)
{
    // The handler only sets the flag; the progress callback reads it.
    g_interrupted = 1;
}

void say(FILE *stream, const QString &text)
{
    // Written as UTF-8 and flushed after each line, so progress shows at once.
    std::fputs(text.toUtf8().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

const char *const Help =
    "用法：quellon-copy-database 来源 目标\n"
    "\n"
    "将本程序的整个数据库复制到另一处：把数据库文件搬到数据库服务器上，\n"
    "或把服务器上的数据库复制成一个文件（任何一台电脑上的本程序都能打开）。\n"
    "\n"
    "来源和目标各是以下之一：\n"
    "  数据库文件 House.db 的路径，或存放它的文件夹；\n"
    "  数据库服务器，写作 postgresql://用户@服务器:端口/数据库名\n"
    "  （缺少的部分取自 PGHOST、PGPORT、PGUSER、PGDATABASE 环境变量，\n"
    "   也可写 ?host=/套接字目录；密码取自 ~/.pgpass 或 PGPASSWORD）。\n"
    "\n"
    "来源必须是本程序当前版本的数据库（旧版本的请先用本程序打开一次），\n"
    "来源不会被修改。目标必须是新文件（已有的文件不会被覆盖），或服务器上\n"
    "的空数据库（或由本程序建立、尚无房源客源等记录的数据库）。\n"
    "复制中途出错或被中断时，目标中不会留下复制了一半的资料。\n"
    "\n"
    "选项：\n"
    "  -h, --help  显示本说明\n";

bool isServerUri(const QString &text)
{
    // Both schemes name a server; anything else is taken as a file or folder path.
    return text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"));
}

// A libpq URI: what it leaves out comes from the same environment
// variables the client library reads.
bool parseServer(const QString &text, ServerAddress *address, QString *password)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QUrlQuery query(url);
    // A ?host= item wins over the URL's host, which lets a socket directory be given; an empty
    // result falls back to PGHOST.
    address->host = query.hasQueryItem(QStringLiteral("host")) ? query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded)
                                                               : url.host();
    if (address->host.isEmpty())
        address->host = qEnvironmentVariable("PGHOST");
    int port = url.port(-1);
    if (query.hasQueryItem(QStringLiteral("port")))
        port = query.queryItemValue(QStringLiteral("port")).toInt();
    if (port <= 0)
        port = qEnvironmentVariableIntValue("PGPORT");
    address->port = port > 0 ? port : ServerAddress::DefaultPort;
    address->user = url.userName(QUrl::FullyDecoded);
    if (address->user.isEmpty())
        address->user = qEnvironmentVariable("PGUSER", qEnvironmentVariable("USER"));
    // mid(1) drops the path's leading slash: "/office" gives "office"; with no path, PGDATABASE,
    // then the user name.
    address->database = url.path(QUrl::FullyDecoded).mid(1);
    if (address->database.isEmpty())
        address->database = qEnvironmentVariable("PGDATABASE", address->user);
    // An empty password leaves it to ~/.pgpass and PGPASSWORD.
    *password = url.password(QUrl::FullyDecoded);
    return true;
}

// A folder, or a name without an extension (a folder still to be made),
// means House.db in it.
QString databaseFile(const QString &path)
{
    const QFileInfo info(path);
    // Example: "backup" or "backup/" means backup/ plus Database::databaseFileName(), while
    // "copy.db" is used as it is.
    const bool folder = info.isDir() || path.endsWith(QLatin1Char('/')) || !info.fileName().contains(QLatin1Char('.'));
    return folder ? QDir(path).filePath(Database::databaseFileName()) : path;
}

// Opens one end of the copy under the given connection name; a file is
// opened read-only when it is the source.
bool open(const QString &where, const QString &name, bool source, QString *error)
{
    if (isServerUri(where)) {
        ServerAddress address;
        QString password;
        if (!parseServer(where, &address, &password)) {
            *error = QStringLiteral("“%1”不是有效的服务器地址，应写作 postgresql://用户@服务器:端口/数据库名。").arg(where);
            return false;
        }
        return PostgresServer::openConnection(name, address, password, error);
    }
    const QString file = databaseFile(where);
    // Only the source has to exist; this branch is reached only for the source, since run opens no
    // file target here.
    if (source && !QFileInfo(file).isFile()) {
        *error = QStringLiteral("找不到数据库文件“%1”。").arg(QDir::toNativeSeparators(file));
        return false;
    }
    if (!SqliteFile::Connection::add(name, file, SqliteFile::Connection::Access::ReadOnly)) {
        *error = QStringLiteral("无法打开数据库文件“%1”。").arg(QDir::toNativeSeparators(file));
        return false;
    }
    return true;
}

int run(const QString &from, const QString &to)
{
    QString error;
    if (!open(from, QStringLiteral("source"), true, &error)) {
        say(stderr, error);
        return Failed;
    }
    // false: the handle is fetched without opening the connection again.
    QSqlDatabase source = QSqlDatabase::database(QStringLiteral("source"), false);
    // A file target is not opened here; copyToFile makes the file itself.
    const bool toFile = !isServerUri(to);
    if (!toFile && !open(to, QStringLiteral("target"), false, &error)) {
        say(stderr, error);
        return Failed;
    }

    DatabaseCopier copier;
    QString current;
    int shownPercent = -1;
    copier.setProgress([&](const QString &table, qint64 done, qint64 total) {
        // A table with no rows counts as 100%.
        const int percent = total > 0 ? int(done * 100 / total) : 100;
        // A line prints when the table changes or the percent enters a new tens band: 9 to 10
        // prints, 11 to 19 does not.
        if (table != current || percent / 10 != shownPercent / 10) {
            if (!table.isEmpty())
                say(stdout, QStringLiteral("  %1%  %2（已复制 %3 / %4 行）").arg(percent, 3).arg(table).arg(done).arg(total));
            current = table;
            shownPercent = percent;
        }
        // Returning false asks the copier to stop at its next step.
        return g_interrupted == 0;
    });
    // The handlers go in only after both ends are open, so a Ctrl+C before that ends the program
    // in the usual way.
    std::signal(SIGINT, interrupt);
    std::signal(SIGTERM, interrupt);
    QElapsedTimer clock;
    clock.start();
    const DatabaseCopier::Result result = toFile ? copier.copyToFile(source, databaseFile(to))
                                                 : copier.copy(source, QSqlDatabase::database(QStringLiteral("target"), false));
    if (result != DatabaseCopier::Result::Done) {
        say(stderr, QStringLiteral("复制失败：") + copier.errorText() + QStringLiteral("\n没有任何资料复制到目标中。"));
        return Failed;
    }
    say(stdout, QStringLiteral("复制完成：%1 个数据表，共 %2 行，用时 %3 秒。")
                    .arg(copier.tablesCopied())
                    .arg(copier.rowsCopied())
                    .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 1));
    return Copied;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The first argument is the program itself.
    QStringList arguments = app.arguments().mid(1);
    // A help option wins wherever it appears, even among other arguments.
    if (arguments.contains(QStringLiteral("-h")) || arguments.contains(QStringLiteral("--help"))) {
        std::fputs(Help, stdout);
        return Copied;
    }
    if (arguments.size() != 2) {
        say(stderr, QStringLiteral("需要两个参数：来源和目标。用 --help 查看用法。"));
        return Usage;
    }
    int code = run(arguments.at(0), arguments.at(1));
    // Both names are closed and removed even when never opened; database(name, false) opens
    // nothing, and its temporary handle is gone before removeDatabase runs.
    for (const QString &name : {QStringLiteral("source"), QStringLiteral("target")}) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    return code;
}
