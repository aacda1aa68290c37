#pragma once

#include "OpenStatus.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

class QSqlError;

namespace Quellon {

class WorkstationLock;

// What is particular to a database that is one SQLite file: creating it
// whole under a name of its own, telling why it cannot be used (access, not
// a database, damaged) before the engine says something misleading, and the
// planner's statistics. The connection and the statements stay in Database,
// which any engine serves.
class SqliteFile
{
public:
    // Creates the file with the schema and seed rows in WAL mode, built
    // under a name of its own and moved into place: a failed creation leaves
    // nothing, and of two programs creating it at once the second opens the
    // first one's.
    static OpenStatus create(const QString &file);
    // Whether the program may read and write the file, its folder and the
    // engine's work files; Ok when it may.
    static OpenStatus accessProblem(const QString &file);
    // Why opening or reading failed, for the user; explain gives the words
    // for an error that has no reason of its own here.
    static OpenStatus openFailure(const QString &file, const QSqlError &error,
                                  const std::function<QString(const QSqlError &)> &explain);
    // The columns of a table in their order, each with the type its
    // statement declared ("VARCHAR(50)", "DATE", "BLOB"...); empty when the
    // table cannot be read.
    static QList<std::pair<QString, QString>> columnTypes(QSqlDatabase db, const QString &table);
    // For filling a new file that is thrown away unless the filling ends
    // well: no journal and no waiting for the disk while the rows go in
    // (a failed transaction may leave the file damaged, so it must be
    // removed); the finish puts the file in the journal mode of its folder,
    // as create() does.
    static bool startBulkLoad(QSqlDatabase db, QString *error);
    static bool finishBulkLoad(QSqlDatabase db, const QString &file, QString *error);
    // Whether the file is a whole, undamaged SQLite database, read through a
    // connection of its own that writes nothing; *error says why not, in
    // Chinese. The quick form checks every page's structure but not that
    // each index matches its table: enough for a copy the engine itself
    // has just written, whose indexes it built from the rows.
    enum class Check { Full, Quick };
    static bool checkIntegrity(const QString &file, QString *error, Check check = Check::Full);
    // Gathers the planner's statistics when the file has none yet.
    static void refreshStatistics(QSqlDatabase db);
    // Brings the statistics up to date before the connection closes.
    static void optimize(QSqlDatabase db);
    // Compacts the file in place after checking it whole; the caller's own
    // connection is closed first and opened again afterwards. False, the
    // file left as it was, when it cannot be opened, fails its check or
    // cannot be rewritten: *error says why in Chinese, the engine's words go
    // to the log.
    static bool compact(const QString &file, QString *error = nullptr);
    // Whether any other connection, of this program or another, has the
    // file open: asked without waiting, by trying to take it for a moment.
    // Alone, whatever a program that ended without closing left in the
    // write-ahead log goes into the file on the way.
    static bool usedByOthers(const QString &file);

    // A connection of its own to a file, for the copies, checks and
    // restores that work beside the program's connection; closed and
    // removed with the object.
    class Connection
    {
    public:
        enum class Access { ReadOnly, ReadWrite };
        explicit Connection(const QString &file, Access access = Access::ReadWrite);
        // The same under a name the caller keeps (and removes itself).
        static bool add(const QString &name, const QString &file, Access access);
        ~Connection();
        Connection(const Connection &) = delete;
        Connection &operator=(const Connection &) = delete;
        bool isOpen() const { return m_open; }
        QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    private:
        QString m_name;
        bool m_open = false;
    };

    // Removes a database file with the journal and log files SQLite keeps beside it.
    static void removeWithCompanions(const QString &file);

    // Whether the folder lies on a file system shared over the network (NFS,
    // SMB/CIFS, 9p, FUSE mounts such as sshfs, and the like): there the
    // write-ahead log, whose index lives in shared memory, cannot be shared
    // between computers, so the file is used with a rollback journal by one
    // computer at a time. QUELLON_NETWORK_FOLDER=1 in the environment treats
    // every folder so, for trying it on one computer.
    static bool isOnNetworkFileSystem(const QString &folder);
    // The same decision for a file system type as statfs() reports it.
    static bool isNetworkFileSystemType(long type);
    // Takes the lock that keeps a file in a network folder to this program
    // (unless it holds it already); when another program holds it, says
    // who, and that a database server is the way to share.
    static OpenStatus lockForOneComputer(const QString &file, std::unique_ptr<WorkstationLock> &lock);
};

} // namespace Quellon
