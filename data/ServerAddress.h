#pragma once

#include <QString>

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
    // "user@host:port/database", for messages and the log.
    QString displayName() const
    {
        return QStringLiteral("%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
    }
};

} // namespace Quellon
