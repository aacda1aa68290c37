#pragma once

#include <QString>
#include <QtGlobal>

namespace Quellon {

// Where an office's database server is and whom the program signs in as.
// The password is not part of it: it comes from the client library's
// password file or from the user, and is never written to config.ini.
struct ServerAddress
{
    static constexpr int DefaultPort = 5432;

    QString host;
    int port = DefaultPort;
    QString database;
    QString user;

    bool operator==(const ServerAddress &) const = default;
    // The server the client library's environment names (PGHOST, PGPORT,
    // PGUSER, as pg_virtualenv and an administrator's shell set them), with
    // the library's own defaults for what it leaves out.
    static ServerAddress fromEnvironment(const QString &database)
    {
        ServerAddress address;
        address.host = qEnvironmentVariable("PGHOST");
        const int port = qEnvironmentVariableIntValue("PGPORT");
        address.port = port > 0 ? port : DefaultPort;
        address.user = qEnvironmentVariable("PGUSER", qEnvironmentVariable("USER"));
        address.database = database;
        return address;
    }
    // "user@host:port/database", for messages and the log.
    QString displayName() const
    {
        return QStringLiteral("%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
    }
};

} // namespace Quellon
