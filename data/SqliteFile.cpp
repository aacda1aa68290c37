#include "SqliteFile.h"

#include "FileMover.h"
#include "SchemaInstaller.h"
#include "SqlDialect.h"
#include "WorkstationLock.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QUuid>

#include <sys/vfs.h>

namespace Quellon {

namespace {
// The path itself, or the nearest folder above it that exists.
QFileInfo nearestExisting(const QString &path)
{
    QFileInfo place(path);
    while (!place.exists() && !place.isRoot())
        place.setFile(place.absolutePath());
    return place;
}
} // namespace

// Whether the program can use the file where it is, asked before SQLite is:
// in WAL mode SQLite cannot even read a database when it may not write the
// file, its folder or its -wal and -shm files, and it reports that as a
// failed read, which would pass for a damaged file.
OpenStatus SqliteFile::accessProblem(const QString &file)
{
    using R = OpenResult;
    const QFileInfo info(file);
    if (info.isDir())
        return OpenStatus::refused(R::NotADatabase, QStringLiteral("“%1”是一个文件夹，不是数据库文件。").arg(QDir::toNativeSeparators(file)));
    if (!info.isReadable())
        return OpenStatus::refused(R::Failed, QStringLiteral("没有读取数据库文件“%1”的权限，请让管理员为您开放该文件的读写权限。").arg(QDir::toNativeSeparators(file)));
    if (!info.isWritable())
        return OpenStatus::refused(R::ReadOnly, QStringLiteral("数据库文件“%1”是只读的，本程序无法在其中保存数据。"
                                                   "请取消该文件的只读属性，或让管理员为您开放写入权限。")
                                        .arg(QDir::toNativeSeparators(file)));
    const QFileInfo wal(file + QStringLiteral("-wal")), shm(file + QStringLiteral("-shm"));
    for (const QFileInfo &companion : {wal, shm}) {
        if (companion.exists() && !companion.isWritable())
            return OpenStatus::refused(R::ReadOnly, QStringLiteral("数据库的工作文件“%1”是只读的（可能由其他用户留下），本程序无法使用该数据库。"
                                                       "请让管理员为您开放该文件的写入权限。")
                                            .arg(QDir::toNativeSeparators(companion.absoluteFilePath())));
    }
    // The -wal and -shm files are made beside the database when it opens.
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isWritable() && !(wal.isWritable() && shm.isWritable()))
        return OpenStatus::refused(R::ReadOnly, QStringLiteral("数据库所在的文件夹“%1”是只读的，本程序需要在该文件夹中写入数据库的工作文件。"
                                                   "请让管理员为您开放该文件夹的写入权限。")
                                        .arg(QDir::toNativeSeparators(folder)));
    return OpenStatus::success();
}

namespace {
bool hasSqliteHeader(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// The reason a database could not be read, for the user; the engine's words
// go to the log.
} // namespace

OpenStatus SqliteFile::openFailure(const QString &file, const QSqlError &error, const std::function<QString(const QSqlError &)> &explain)
{
    using R = OpenResult;
    qWarning().noquote() << "opening" << file << "failed:" << error.nativeErrorCode() << error.text();
    bool isNumber = false;
    const int code = error.nativeErrorCode().toInt(&isNumber) & 0xff;
    if (isNumber && (code == 3 || code == 8)) // permission, read-only
        return OpenStatus::refused(R::ReadOnly, QStringLiteral("无法写入数据库文件“%1”或它所在的文件夹（只读），因此无法打开该数据库。"
                                                   "请让管理员为您开放写入权限。")
                                        .arg(QDir::toNativeSeparators(file)));
    if (isNumber && (code == 11 || code == 26)) { // corrupt, not a database
        if (!hasSqliteHeader(file))
            return OpenStatus::refused(R::NotADatabase, QStringLiteral("文件“%1”不是数据库文件。").arg(QDir::toNativeSeparators(file)));
        return OpenStatus::refused(R::NotADatabase, QStringLiteral("数据库文件“%1”已损坏，请用备份恢复。").arg(QDir::toNativeSeparators(file)));
    }
    return OpenStatus::refused(R::Failed, QStringLiteral("无法打开数据库文件“%1”：%2").arg(QDir::toNativeSeparators(file), explain(error)));
}

void SqliteFile::removeWithCompanions(const QString &file)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

OpenStatus SqliteFile::create(const QString &file)
{
    OpenStatus status;
    const QString dir = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(dir)) {
        // A program installed where its users may not write cannot make data/ beside itself.
        const QFileInfo parent = nearestExisting(dir);
        if (parent.isDir() && !parent.isWritable())
            return OpenStatus::refused(OpenResult::ReadOnly,
                           QStringLiteral("文件夹“%1”是只读的，无法在其中创建数据文件夹“%2”。请让管理员为您开放该文件夹的写入权限。")
                               .arg(QDir::toNativeSeparators(parent.absoluteFilePath()), QDir::toNativeSeparators(dir)));
        status.result = OpenResult::CannotCreate;
        status.message = QStringLiteral("无法创建数据文件夹“%1”，请检查该位置是否可写。").arg(QDir::toNativeSeparators(dir));
        return status;
    }
    if (!QFileInfo(dir).isWritable())
        return OpenStatus::refused(OpenResult::ReadOnly,
                       QStringLiteral("数据文件夹“%1”是只读的，无法在其中创建数据库。请让管理员为您开放该文件夹的写入权限。")
                           .arg(QDir::toNativeSeparators(dir)));
    // Built under a name of this program's own: another copy of the program
    // starting at the same moment builds its own file beside this one.
    const QString part = QDir(dir).filePath(
        QStringLiteral("%1.%2.new").arg(QFileInfo(file).fileName(), QUuid::createUuid().toString(QUuid::Id128)));
    const QString name = QStringLiteral("create-") + QUuid::createUuid().toString(QUuid::Id128);
    QString error;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(part);
        if (db.open()) {
            ok = SchemaInstaller::upgrade(db, &error);
            // A new office keeps its backups beside its data until told otherwise.
            QSqlQuery q(db);
            if (ok && q.prepare(QStringLiteral("update SysInfo set F_BakPath = ? where F_BakPath = ''"))) {
                q.addBindValue(QDir::toNativeSeparators(QDir(dir).filePath(QStringLiteral("backup"))));
                ok = q.exec();
                if (!ok)
                    error = q.lastError().text();
            }
            // The file is in its journal mode before it is shared: the first
            // programs to open it do not both try to switch it.
            SqlDialect dialect;
            dialect.setNetworkFolder(isOnNetworkFileSystem(dir));
            const QString journal = dialect.journalMode();
            if (ok && !(q.exec(QStringLiteral("PRAGMA journal_mode=") + journal) && q.next()
                        && q.value(0).toString() == journal)) {
                ok = false;
                error = QStringLiteral("journal_mode=%1 refused: ").arg(journal) + q.lastError().text();
            }
            q.finish();
            db.close();
        } else {
            error = db.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (ok && !FileMover::flushFile(part, &error))
        ok = false;
    if (ok) {
        // The first program to get here puts its file in place; a later one
        // throws its own away and opens the first one's.
        switch (FileMover::moveUnlessExists(part, file, &error)) {
        case FileMover::Result::Moved:
            if (!FileMover::flushFolder(dir, &error))
                qWarning().noquote() << "new database's folder not flushed:" << error;
            break;
        case FileMover::Result::TargetExists:
            removeWithCompanions(part);
            break;
        case FileMover::Result::Failed:
            ok = false;
            break;
        }
    }
    if (!ok) {
        qWarning().noquote() << "creating" << file << "failed:" << error;
        removeWithCompanions(part);
        status.result = OpenResult::CannotCreate;
        status.message = QStringLiteral("无法在文件夹“%1”中创建数据库，请检查该位置是否可写、磁盘空间是否足够。")
                             .arg(QDir::toNativeSeparators(dir));
        return status;
    }
    status.result = OpenResult::Ok;
    return status;
}

QList<std::pair<QString, QString>> SqliteFile::columnTypes(QSqlDatabase db, const QString &table)
{
    QList<std::pair<QString, QString>> columns;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select name, type from pragma_table_info(?) order by cid"));
    q.addBindValue(table);
    if (!q.exec())
        return columns;
    while (q.next())
        columns.append({q.value(0).toString(), q.value(1).toString()});
    return columns;
}

bool SqliteFile::startBulkLoad(QSqlDatabase db, QString *error)
{
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("PRAGMA journal_mode=OFF")) && q.exec(QStringLiteral("PRAGMA synchronous=OFF")))
        return true;
    *error = q.lastError().text();
    return false;
}

bool SqliteFile::finishBulkLoad(QSqlDatabase db, const QString &file, QString *error)
{
    SqlDialect dialect;
    dialect.setNetworkFolder(isOnNetworkFileSystem(QFileInfo(file).absolutePath()));
    const QString journal = dialect.journalMode();
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("PRAGMA synchronous=FULL")) && q.exec(QStringLiteral("PRAGMA journal_mode=") + journal) && q.next()
        && q.value(0).toString() == journal)
        return true;
    *error = QStringLiteral("journal_mode=%1 refused: ").arg(journal) + q.lastError().text();
    return false;
}

void SqliteFile::optimize(QSqlDatabase db)
{
    // Keeps the planner's statistics in step with tables that grew, so
    // lists keep choosing their indexes as an office's data builds up.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA optimize"));
}

void SqliteFile::refreshStatistics(QSqlDatabase db)
{
    // Without statistics the planner takes F_flag, which every live row shares,
    // for a narrow filter and reads lists through it; a sampled ANALYZE is a
    // matter of milliseconds even on a large office.
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("select count(*) from sqlite_master where name = 'sqlite_stat1'")) && q.next()
        && q.value(0).toInt() > 0 && q.exec(QStringLiteral("select count(*) from sqlite_stat1")) && q.next()
        && q.value(0).toInt() > 0)
        return;
    q.exec(QStringLiteral("PRAGMA analysis_limit=1000"));
    q.exec(QStringLiteral("ANALYZE"));
}

bool SqliteFile::isNetworkFileSystemType(long type)
{
    // The magic numbers of linux/magic.h and of the file systems' sources.
    switch (static_cast<unsigned long>(type) & 0xFFFFFFFFUL) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x01021997UL: // 9p
    case 0x65735546UL: // FUSE (sshfs, rclone, ...)
    case 0x564CUL:     // NCP
    case 0x5346414FUL: // AFS
    case 0x6B414653UL: // kAFS
    case 0x73757245UL: // Coda
    case 0x00C36400UL: // Ceph
    case 0x47504653UL: // GPFS
    case 0x0BD00BD0UL: // Lustre
        return true;
    default:
        return false;
    }
}

bool SqliteFile::isOnNetworkFileSystem(const QString &folder)
{
    if (qEnvironmentVariableIntValue("QUELLON_NETWORK_FOLDER") == 1)
        return true;
    // The folder itself may not exist yet: the nearest one that does decides.
    const QFileInfo place = nearestExisting(folder);
    struct statfs info = {};
    if (statfs(QFile::encodeName(place.absoluteFilePath()).constData(), &info) != 0)
        return false;
    return isNetworkFileSystemType(long(info.f_type));
}

OpenStatus SqliteFile::lockForOneComputer(const QString &file, std::unique_ptr<WorkstationLock> &lock)
{
    if (lock)
        return OpenStatus::success();
    WorkstationLock::Holder holder;
    QString error;
    lock = WorkstationLock::acquire(file, &holder, &error);
    if (lock)
        return OpenStatus::success();
    if (!error.isEmpty()) {
        qWarning().noquote() << "workstation lock for" << file << "not taken:" << error;
        return OpenStatus::refused(OpenResult::ReadOnly,
                                   QStringLiteral("无法在数据库“%1”所在的文件夹中建立锁定文件，请检查该文件夹是否可写。")
                                       .arg(QDir::toNativeSeparators(file)));
    }
    QString where = QStringLiteral("另一台电脑上");
    if (holder.computer == QSysInfo::machineHostName())
        where = QStringLiteral("本电脑的另一个程序中");
    else if (!holder.computer.isEmpty())
        where = QStringLiteral("另一台电脑“%1”上").arg(holder.computer);
    if (!holder.user.isEmpty())
        where += QStringLiteral("（用户 %1）").arg(holder.user);
    return OpenStatus::refused(OpenResult::InUseElsewhere,
                               QStringLiteral("数据库“%1”正在%2使用。\n网络文件夹中的数据库同一时间只能由一台电脑使用；"
                                              "几台电脑要共用资料，请改用数据库服务器（“数据”菜单中的“连接网络数据库”）。")
                                   .arg(QDir::toNativeSeparators(file), where));
}

bool SqliteFile::checkIntegrity(const QString &file, QString *error, Check check)
{
    const QString shown = QDir::toNativeSeparators(file);
    QString why;
    const QString connection = QStringLiteral("integrity-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            qWarning().noquote() << "checking" << file << "failed:" << db.lastError().text();
            why = QStringLiteral("无法打开文件“%1”。").arg(shown);
        } else {
            QSqlQuery q(db);
            // The engine answers "ok" alone, or one line per fault.
            if (!q.exec(check == Check::Full ? QStringLiteral("PRAGMA integrity_check") : QStringLiteral("PRAGMA quick_check"))
                || !q.next()) {
                qWarning().noquote() << "checking" << file << "failed:" << q.lastError().text();
                why = QStringLiteral("文件“%1”不是完整的数据库文件。").arg(shown);
            } else if (q.value(0).toString() != QLatin1String("ok")) {
                qWarning().noquote() << "integrity check of" << file << ":" << q.value(0).toString();
                why = QStringLiteral("文件“%1”已损坏，没有通过完整性检查。").arg(shown);
            }
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (!why.isEmpty() && error)
        *error = why;
    return why.isEmpty();
}

SqliteFile::Connection::Connection(const QString &file, Access access)
    : m_name(QStringLiteral("file-") + QUuid::createUuid().toString(QUuid::Id128))
{
    m_open = add(m_name, file, access);
}

bool SqliteFile::Connection::add(const QString &name, const QString &file, Access access)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    db.setConnectOptions(access == Access::ReadOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000")
                                                    : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (db.open())
        return true;
    qWarning().noquote() << "opening" << file << "failed:" << db.lastError().text();
    return false;
}

SqliteFile::Connection::~Connection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool SqliteFile::compact(const QString &file, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QFileInfo(file).isFile())
        return fail(QStringLiteral("数据库文件“%1”不存在。").arg(QDir::toNativeSeparators(file)));
    Connection connection(file);
    if (!connection.isOpen())
        return fail(QStringLiteral("无法打开数据库文件“%1”。").arg(QDir::toNativeSeparators(file)));
    QSqlQuery q(connection.db());
    if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next() || q.value(0).toString() != QLatin1String("ok"))
        return fail(QStringLiteral("数据库完整性检查未通过"));
    q.finish();
    if (!q.exec(QStringLiteral("VACUUM"))) {
        qWarning().noquote() << "compacting" << file << "failed:" << q.lastError().text();
        return fail(QStringLiteral("数据库压缩失败，请确认没有其他人正在使用该数据库、磁盘空间是否足够。"));
    }
    return true;
}

bool SqliteFile::usedByOthers(const QString &file)
{
    const QString name = QStringLiteral("probe-") + QUuid::createUuid().toString(QUuid::Id128);
    bool alone = false;
    {
        // Any connection to the file, busy or idle, keeps this one from
        // taking the file for itself; without waiting, the attempt says at once.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (db.open()) {
            QSqlQuery q(db);
            alone = q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")) && q.exec(QStringLiteral("BEGIN EXCLUSIVE"));
            if (alone) {
                q.exec(QStringLiteral("ROLLBACK"));
                // The last connection to close removes the log.
                alone = q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && q.next() && q.value(0).toInt() == 0;
            }
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return !alone;
}

} // namespace Quellon
