#pragma once

#include "ServerAddress.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace QuellonTest {

// Databases of a test's own on the server that libpq's environment names
// (PGHOST, PGPORT, PGUSER, PGPASSWORD; pg_virtualenv sets them), dropped
// again when the object goes. Unavailable, with the reason, when no server
// is given or none answers: the test then skips.
class ScratchServer
{
public:
    ScratchServer();
    ~ScratchServer();
    ScratchServer(const ScratchServer &) = delete;
    ScratchServer &operator=(const ScratchServer &) = delete;

    bool isAvailable() const { return m_available; }
    QString unavailableReason() const { return m_reason; }

    // A new, empty database; its name, or empty text when the server refuses.
    QString createDatabase(QString *error = nullptr);
    // Runs a statement in one of them, such as a table of some other program.
    bool execute(const QString &database, const QString &sql, QString *error = nullptr);

    // The server, signing in as the environment's user.
    Quellon::ServerAddress address(const QString &database) const;
    // The environment's password for the user (may be empty).
    QString password() const { return m_password; }

private:
    QString m_adminName;
    QString m_password;
    QStringList m_created;
    bool m_available = false;
    QString m_reason;
};

// While alive, the client library finds no password of its own: none in the
// environment, and a password file of the test's own (empty at first), so
// that the server asks for one.
class NoRememberedPassword
{
public:
    NoRememberedPassword();
    ~NoRememberedPassword();
    QString passFile() const { return m_dir.filePath(QStringLiteral("pgpass")); }

private:
    QTemporaryDir m_dir;
    std::optional<QByteArray> m_password;
    std::optional<QByteArray> m_passFile;
};

} // namespace QuellonTest

// In a test function: declares `name`, a new database on `server`. The test
// is skipped when no server is given and fails when the server refuses one.
#define QUELLON_SCRATCH_DATABASE(server, name)                                                                         \
    if (!(server).isAvailable())                                                                                       \
        QSKIP(qPrintable((server).unavailableReason()));                                                               \
    QString name;                                                                                                      \
    do {                                                                                                               \
        QString scratchError;                                                                                          \
        name = (server).createDatabase(&scratchError);                                                                 \
        QVERIFY2(!name.isEmpty(), qPrintable(scratchError));                                                           \
    } while (false)
