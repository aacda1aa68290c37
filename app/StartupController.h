#pragma once

#include "Database.h"

#include <QString>
#include <functional>
#include <optional>

namespace Quellon {

class AppConfig;

// Connecting at start: find the database from config.ini, open it, and while
// that fails let the user point at the folder that holds it, or, for a
// database server, type the password or change the connection. The screens
// it drives (splash, file dialog, password and database questions) are
// hooks, so the sequence runs in tests.
class StartupController
{
public:
    struct ServerPassword
    {
        QString password;
        // Kept in the client library's password file once it has let the
        // program in.
        bool remember = false;
    };

    struct Hooks
    {
        std::function<void(const QString &text)> status;
        std::function<void()> hideSplash;
        std::function<void()> showSplash;
        // Returns the chosen file, or empty text when the user cancels.
        std::function<QString(const QString &title, const QString &filter, const QString &startFolder)> chooseFile;
        // The server wants a password, or refused the one given: reason says
        // which. Nothing when the user cancels, who is then offered the
        // database choice.
        std::function<std::optional<ServerPassword>(const QString &reason, const ServerAddress &server)> askPassword;
        // The server could not be used: the user may correct the address or
        // go back to a file, the choice written to config.ini. The password
        // typed there (empty text for none), or nothing when the user
        // cancels, which ends the start.
        std::function<std::optional<QString>(const QString &reason)> chooseDatabase;
    };

    static QString recoveryTitle() { return QStringLiteral("连接网络数据库"); }
    static QString recoveryFilter();
    // What the user reads before the file dialog: why the database could not
    // be opened, and what the dialog is for.
    static QString recoveryMessage(const Database::OpenStatus &status);
    // What the database choice shows on top when a server could not be used.
    static QString serverRecoveryMessage(const Database::OpenStatus &status);

    StartupController(Database &dm, AppConfig &config, const QString &programFolder, Hooks hooks);

    // Connects, asking again after every failure with the reason first.
    // False when the user gave up.
    bool connectDatabase();

private:
    enum class Next { Connected, Retry, GiveUp };
    Next connectFile();
    Next connectServer();
    void setStatus(const QString &text);

    // Typed this run, for the server config.ini names; empty leaves it to
    // the client library's password file.
    QString m_password;
    bool m_rememberPassword = false;
    Database &m_dm;
    AppConfig &m_config;
    QString m_programFolder;
    Hooks m_hooks;
};

} // namespace Quellon
