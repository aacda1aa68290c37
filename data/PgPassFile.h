#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace Quellon {

// The database server's passwords in the client library's own password file
// (~/.pgpass, or the file PGPASSFILE names): config.ini never holds one, and
// the client library reads this file itself when it connects. Lines are
// "host:port:database:user:password", "*" matching anything, with ':' and '\'
// escaped by a backslash; the file is private to its user (mode 0600), or
// the library ignores it.
class PgPassFile
{
public:
    struct Entry
    {
        QString host, port, database, user, password;
    };

    explicit PgPassFile(const QString &path = defaultPath()) : m_path(path) {}
    static QString defaultPath();
    QString path() const { return m_path; }

    // The password the library would use for this server, database and user:
    // the first line that matches, as the library reads them.
    std::optional<QString> password(const QString &host, int port, const QString &database, const QString &user) const;
    // Remembers the password for exactly this server, database and user, in
    // place of a line for them, keeping every other line as it was. Written
    // whole under a temporary name and moved into place, private to the user.
    bool store(const Entry &entry, QString *error = nullptr);

    static QString escaped(const QString &field);
    // The fields of one line, unescaped; empty for a comment or a bad line.
    static QList<QString> fieldsOf(const QString &line);

private:
    QString m_path;
};

} // namespace Quellon
