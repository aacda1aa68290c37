/*
 * Reads and rewrites the client library's password file. fieldsOf splits and unescapes one line
 * for both lookup and rewrite. password scans lines top-down as the library does, and store
 * rebuilds the whole file with the new line first, in a fresh 0600 temporary that FileMover moves
 * over the path.
 */
#include "PgPassFile.h"

#include "FileMover.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Quellon {

namespace {
// Matching is exact and case-sensitive; only a field that is wholly "*" is a wildcard, so "db*"
// matches just that literal name.
bool matches(const QString &pattern, const QString &value)
{
    return pattern == QLatin1String("*") || pattern == value;
}

// A missing or unreadable file reads as empty text: lookups find nothing and store writes a file
// of one line.
QString readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}
} // namespace

QString PgPassFile::defaultPath()
{
    const QString named = qEnvironmentVariable("PGPASSFILE");
    if (!named.isEmpty())
        return named;
    return QDir::home().filePath(QStringLiteral(".pgpass"));
}

QString PgPassFile::escaped(const QString &field)
{
    QString out;
    out.reserve(field.size());
    for (const QChar c : field) {
        if (c == QLatin1Char(':') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QList<QString> PgPassFile::fieldsOf(const QString &line)
{
    if (line.startsWith(QLatin1Char('#')))
        return {};
    // Starts with one field, so an empty line gives one field and is rejected. Colons split only
    // until there are five fields, so "h:5432:db:u:a:b" yields the password "a:b".
    QList<QString> fields{QString()};
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            fields.last() += line.at(++i);
        } else if (c == QLatin1Char(':') && fields.size() < 5) {
            fields << QString();
        } else {
            fields.last() += c;
        }
    }
    if (fields.size() != 5)
        return {};
    return fields;
}

std::optional<QString> PgPassFile::password(const QString &host, int port, const QString &database,
                                            const QString &user) const
{
    const QStringList lines = readAll(m_path).split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Without the chop, a line ending in CRLF would leave a carriage return at the end of the
        // password.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QList<QString> f = fieldsOf(line);
        if (f.isEmpty())
            continue;
        if (matches(f.at(0), host) && matches(f.at(1), QString::number(port)) && matches(f.at(2), database)
            && matches(f.at(3), user))
            return f.at(4);
    }
    return std::nullopt;
}

bool PgPassFile::store(const Entry &entry, QString *error)
{
    const QString own = QStringList{escaped(entry.host), escaped(entry.port), escaped(entry.database),
                                    escaped(entry.user)}
                            .join(QLatin1Char(':'));
    QStringList kept;
    const QString text = readAll(m_path);
    if (!text.isEmpty()) {
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            const QList<QString> f = fieldsOf(line);
            // Only a line for exactly this server, database and user goes:
            // wildcards and every other line stay as their owner wrote them.
            if (!f.isEmpty() && f.at(0) == entry.host && f.at(1) == entry.port && f.at(2) == entry.database
                && f.at(3) == entry.user)
                continue;
            kept << line;
        }
        // Trailing blank lines are dropped so repeated stores do not grow the file; one final
        // newline is added when writing.
        while (!kept.isEmpty() && kept.last().isEmpty())
            kept.removeLast();
    }
    // Ours first: the library takes the first line that matches, and a
    // wildcard line of older date must not shadow what was just confirmed.
    kept.prepend(own + QLatin1Char(':') + escaped(entry.password));

    // Created private before the first byte: a file that showed the
    // password to others for a moment would be no better than config.ini.
    const QString temporary = m_path + QStringLiteral(".new-") + QUuid::createUuid().toString(QUuid::Id128);
    const QByteArray name = QFile::encodeName(temporary);
    const int descriptor = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const QByteArray bytes = (kept.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    qint64 written = 0;
    // write may take fewer bytes than asked, so the loop resumes where it stopped; a zero or
    // negative return leaves written short and ok false.
    while (written < bytes.size()) {
        const ssize_t n = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0)
            break;
        written += n;
    }
    // fsync before the move so that, after a crash, the replaced file holds the bytes and not only
    // its name.
    const bool ok = written == bytes.size() && ::fsync(descriptor) == 0;
    ::close(descriptor);
    // When only the replace fails, error keeps what FileMover set; either way the temporary is
    // removed.
    if (!ok || !FileMover::replace(temporary, m_path, error)) {
        if (!ok && error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace Quellon
