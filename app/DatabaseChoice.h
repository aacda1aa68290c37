#pragma once

#include "AppConfig.h"
#include "OpenStatus.h"
#include "ServerAddress.h"

#include <QString>

namespace Quellon {

class PgPassFile;

// Which database the program uses, as the user fills it in: the folder that
// holds House.db, or a database server. What was typed is checked here, a
// server is tried here, and the choice is written here: the address to
// config.ini, the password only to the client library's password file and
// only when the user asks. The choice takes effect at the next start.
class DatabaseChoice
{
public:
    enum class Kind { File, Server };
    // The field a problem is in, so the window can put the cursor there.
    enum class Field { None, Folder, Host, Port, Database, User };

    struct Form
    {
        Kind kind = Kind::File;
        // Empty: the program's own data folder. A path to House.db itself
        // means its folder.
        QString folder;
        QString host;
        QString port = QString::number(ServerAddress::DefaultPort);
        QString database;
        QString user;
        QString password;
        bool rememberPassword = false;
    };

    struct Problem
    {
        Field field = Field::None;
        QString message;
        bool ok() const { return field == Field::None; }
    };

    struct TestResult
    {
        bool works = false;
        QString message;
    };

    // The choice config.ini holds now; no password.
    static Form fromConfig(const AppConfig &config);
    // The first thing wrong with the fields of the chosen kind, in Chinese.
    static Problem check(const Form &form);
    // The folder the file choice names (folder of House.db when the path is
    // the file itself).
    static QString folderOf(const QString &folderOrFile);
    static ServerAddress addressOf(const Form &form);
    static ServerAddress addressOf(const AppConfig::Server &server);

    // Connects to the server of the form with a connection of its own and
    // closes it again; an empty database is left as it is. Checks the fields
    // first.
    static TestResult testConnection(const Form &form);
    // The result of a trial connection, in the user's words.
    static TestResult describeTest(const OpenStatus &status, const ServerAddress &address);

    // Writes the choice to config.ini and saves it; with a server, remembers
    // the password when asked. False when the fields are wrong (nothing is
    // written) or config.ini could not be saved (the user has been told).
    static bool apply(const Form &form, AppConfig &config, PgPassFile &passwords);
    // Keeps the password for this server, database and user in the password
    // file; a failure is told to the user as a warning. Nothing to keep for
    // an empty password.
    static bool rememberPassword(const ServerAddress &address, const QString &password, PgPassFile &passwords);

    static QString takesEffectMessage() { return QStringLiteral("数据库设置已保存，下次启动程序时生效。"); }
};

} // namespace Quellon
