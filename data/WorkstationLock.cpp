#include "WorkstationLock.h"

#include <QByteArray>
#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Quellon {

namespace {
WorkstationLock::Holder whoHolds(int descriptor)
{
    char buffer[512] = {};
    const ssize_t read = pread(descriptor, buffer, sizeof buffer - 1, 0);
    if (read <= 0)
        return {};
    const QStringList lines = QString::fromUtf8(buffer, int(read)).split(QLatin1Char('\n'));
    return {lines.value(0).trimmed(), lines.value(1).trimmed()};
}
} // namespace

QString WorkstationLock::lockFileOf(const QString &databaseFile)
{
    return databaseFile + QStringLiteral("-lock");
}

std::unique_ptr<WorkstationLock> WorkstationLock::acquire(const QString &databaseFile, Holder *holder, QString *error)
{
    const QByteArray path = QFile::encodeName(lockFileOf(databaseFile));
    const int descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    // A lock on the whole file, which the file system's server keeps for
    // every computer that shares the folder, as it keeps the engine's own.
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fcntl(descriptor, F_SETLK, &whole) != 0) {
        const int reason = errno;
        if (reason == EACCES || reason == EAGAIN) {
            if (holder)
                *holder = whoHolds(descriptor);
        } else if (error) {
            *error = QString::fromLocal8Bit(std::strerror(reason));
        }
        ::close(descriptor);
        return nullptr;
    }
    const QByteArray who = QSysInfo::machineHostName().toUtf8() + '\n' + qgetenv("USER") + '\n';
    if (ftruncate(descriptor, 0) != 0 || pwrite(descriptor, who.constData(), size_t(who.size()), 0) < 0) {
        // Who holds it is only for the message; the lock itself stands.
    }
    return std::unique_ptr<WorkstationLock>(new WorkstationLock(descriptor));
}

WorkstationLock::~WorkstationLock()
{
    // Closing the file gives the lock up.
    ::close(m_descriptor);
}

} // namespace Quellon
