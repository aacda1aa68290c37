#pragma once

#include "AppConfig.h"
#include "DatabaseCopier.h"
#include "OpenStatus.h"
#include "ServerAddress.h"

#include <QString>

namespace Quellon {

class Database;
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
        OpenResult result = OpenResult::Failed;
    };

    // The database the program runs on now, which a copy would take.
    struct Current
    {
        Kind kind = Kind::File;
        QString file;         // House.db, for a file
        ServerAddress server; // for a server
        static Current of(const Database &db);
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

    // Moving an office: the database in use is offered for a copy onto the
    // chosen server when a trial found that server's database empty (and it
    // is not the very database in use), ...
    static bool offersCopyToServer(const Current &current, const Form &chosen, const TestResult &trial);
    // ... and into the chosen folder when the program runs on a server and
    // the folder is there without a database file.
    static bool offersCopyToFile(const Current &current, const Form &chosen);
    // Whether a trial is worth making for the offer onto a server: a
    // complete server form that does not name the database in use.
    static bool mayOfferCopyToServer(const Current &current, const Form &chosen);
    // House.db in the chosen folder (the program's own data folder for an
    // empty one).
    static QString fileOf(const Form &chosen);

    static QString copyToServerQuestion(const ServerAddress &server);
    static QString copyToFileQuestion(const QString &file);
    // What the copy is at: the table and its rows, or the end.
    static QString copyProgressText(const QString &table, qint64 done, qint64 total);
    // After the copy: on success how much was copied and when the choice
    // takes effect; otherwise the copier's words and that the target is as
    // it was.
    static QString copyOutcomeMessage(DatabaseCopier::Result result, const QString &errorText, int tables, qint64 rows);
};

} // namespace Quellon
