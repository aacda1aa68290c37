#pragma once

#include <QString>

#include <memory>

namespace Quellon {

// Keeps a database file in a network folder to one computer at a time. The
// engine's own locks cannot be trusted across computers in its write-ahead
// mode, so the program holds a lock of its own on a small file beside the
// database for as long as it uses it. The lock is the operating system's
// (released when the program ends, also when it crashes), and the file
// names who holds it, so that the next one can be told.
class WorkstationLock
{
public:
    ~WorkstationLock();
    WorkstationLock(const WorkstationLock &) = delete;
    WorkstationLock &operator=(const WorkstationLock &) = delete;

    // Who holds the lock, as the holder wrote it; empty when unknown.
    struct Holder
    {
        QString computer;
        QString user;
    };
    // The lock for this database file; null when another program holds it
    // (holder then says who) or the lock file cannot be made (error says why).
    static std::unique_ptr<WorkstationLock> acquire(const QString &databaseFile, Holder *holder, QString *error);
    // The lock file's name beside a database file.
    static QString lockFileOf(const QString &databaseFile);

private:
    explicit WorkstationLock(int descriptor) : m_descriptor(descriptor) {}
    int m_descriptor;
};

} // namespace Quellon
