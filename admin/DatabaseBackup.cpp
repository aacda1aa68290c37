#include "DatabaseBackup.h"

#include "BackupService.h"
#include "Clock.h"
#include "Database.h"
#include "DatabaseCopier.h"
#include "FileMover.h"
#include "PostgresServer.h"
#include "SchemaInstaller.h"
#include "SqliteFile.h"
#include "StoredNames.h"
#include "WorkstationLock.h"
#include "WriteTransaction.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <unistd.h>


namespace Quellon {

namespace {

const QString InUseMessage = QStringLiteral("数据库正在被使用！请确定已关闭其它使用该数据库程序！");
const QString RestoreFailed = QStringLiteral("恢复失败！");

// Tables every version of the program has had: a file without one of them is
// no backup of ours, whatever else it holds.
const QStringList &coreTables()
{
    static const QStringList tables = {Table::House, Table::Client, Table::HouseFollowUp, Table::ClientFollowUp,
                                       Table::HouseDeal, Table::Match, Table::Picture, QStringLiteral("t_code"),
                                       QStringLiteral("T_treeCode"), QStringLiteral("SysInfo")};
    return tables;
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

const QString SafetyCopyMark = QStringLiteral(".恢复前-");

// A name for the next safety copy that no file has and that sorts after
// every earlier one: two restores in the same second would otherwise meet at
// one name and the second would fail.
QString newSafetyCopy(const QString &folder)
{
    const QString stem = QDir(folder).filePath(Database::databaseFileName() + SafetyCopyMark
                                               + Clock::now().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz")));
    QString name = stem;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = stem + QStringLiteral("-%1").arg(n, 2, 10, QLatin1Char('0'));
    return name;
}

// Every restore keeps a whole database; kept for ever they would fill the disk.
void pruneSafetyCopies(const QString &folder)
{
    const QStringList copies = DatabaseBackup::safetyCopies(folder);
    for (qsizetype i = DatabaseBackup::KeptSafetyCopies; i < copies.size(); ++i) {
        if (!QFile::remove(copies.at(i)))
            qWarning().noquote() << "cannot remove the old safety copy" << copies.at(i);
    }
}

void removeWithCompanions(const QString &file)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

DatabaseBackup::Outcome outcome(DatabaseBackup::Outcome::Result result, const QString &message = {},
                                const QString &file = {})
{
    DatabaseBackup::Outcome o;
    o.result = result;
    o.message = message;
    o.file = file;
    return o;
}

// A backup that passes for one but lacks tables or columns its version has.
DatabaseBackup::Outcome incomplete(const QString &file, const QStringList &missing)
{
    qWarning().noquote() << "the backup" << file << "lacks" << missing.join(QLatin1String(", "));
    QStringList named = missing.mid(0, 5);
    if (missing.size() > named.size())
        named << QStringLiteral("等 %1 项").arg(missing.size());
    return outcome(DatabaseBackup::Outcome::Refused,
                   QStringLiteral("备份文件“%1”的结构不完整（缺少 %2），不能用于恢复。当前数据未作任何改动。")
                       .arg(native(file), named.join(QStringLiteral("、"))));
}

// The day's backup is there already: the window asks before replacing it.
DatabaseBackup::Outcome alreadyThere(const QString &target)
{
    return outcome(DatabaseBackup::Outcome::Exists,
                   QStringLiteral("备份文件 \"%1\" 已经存在，\r真的要复盖当前备份吗？").arg(native(target)), target);
}

} // namespace

QString DatabaseBackup::backupFile(const QString &folder, const QDate &day)
{
    return QDir(folder).filePath(BackupService::fileName(day));
}

DatabaseBackup::Outcome DatabaseBackup::backupNow(const QString &folder, const QDate &day, bool replace)
{
    if (!m_db.isConnected())
        return outcome(Outcome::Failed, QStringLiteral("数据备份失败！") + QLatin1Char('\n') + QStringLiteral("数据库未连接。"));
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
        return outcome(Outcome::Failed, QStringLiteral("目录") + folder + QStringLiteral(" 创建失败,请检测路径是否合法!"));
    const QString target = backupFile(folder, day);
    if (!replace && QFileInfo::exists(target))
        return alreadyThere(target);
    return backupFile(target, replace);
}

DatabaseBackup::Outcome DatabaseBackup::backupFile(const QString &target, bool replace)
{
    progress(0);
    QString error;
    if (!BackupService(m_db).backupTo(target, replace, &error, m_progress)) {
        if (!replace && QFileInfo::exists(target))
            return alreadyThere(target);
        return outcome(Outcome::Failed, QStringLiteral("数据备份失败！") + QLatin1Char('\n') + error);
    }
    progress(100);
    return outcome(Outcome::Done, {}, target);
}

DatabaseBackup::Outcome DatabaseBackup::checkBackup(const QString &file)
{
    const QString shown = native(file);
    const QFileInfo info(file);
    if (!info.isFile())
        return outcome(Outcome::Refused, QStringLiteral("找不到文件“%1”。").arg(shown));
    const QString notABackup = QStringLiteral("文件“%1”不是本系统的备份文件，没有恢复。当前数据未作任何改动。").arg(shown);
    // The engine takes an empty file for a new, empty database.
    if (info.size() == 0)
        return outcome(Outcome::Refused, notABackup);
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return outcome(Outcome::Refused, QStringLiteral("无法读取文件“%1”。").arg(shown));
        // Spreadsheets, old office databases and text all fail here, before
        // the engine is asked anything.
        if (!f.read(16).startsWith("SQLite format 3"))
            return outcome(Outcome::Refused, notABackup);
    }
    QString why;
    if (!SqliteFile::checkIntegrity(file, &why))
        return outcome(Outcome::Refused,
                       why + QLatin1Char('\n') + QStringLiteral("该文件不能用于恢复，当前数据未作任何改动。"));
    SqliteFile::Connection connection(file, SqliteFile::Connection::Access::ReadOnly);
    if (!connection.isOpen())
        return outcome(Outcome::Refused, QStringLiteral("无法打开文件“%1”。").arg(shown));
    const QSqlDatabase db = connection.db();
    const QStringList tables = db.tables();
    for (const QString &table : coreTables()) {
        if (!tables.contains(table, Qt::CaseInsensitive))
            return outcome(Outcome::Refused, notABackup);
    }
    const int version = SchemaInstaller::storedVersion(db);
    if (version < 0 || !SchemaInstaller::looksLikeQuellonDatabase(db))
        return outcome(Outcome::Refused, notABackup);
    if (version > SchemaInstaller::currentVersion())
        return outcome(Outcome::Refused,
                       QStringLiteral("备份文件“%1”由更新版本的程序建立，本程序不能恢复它，请先升级本程序。").arg(shown));
    // An older backup is checked once it has taken the later steps.
    if (version == SchemaInstaller::currentVersion()) {
        const QStringList missing = SchemaInstaller::missingStructure(db);
        if (!missing.isEmpty())
            return incomplete(file, missing);
    }
    return outcome(Outcome::Done);
}

DatabaseBackup::Outcome DatabaseBackup::restore(const QString &file, const QString &backupFolder)
{
    if (!m_db.isConnected())
        return outcome(Outcome::Failed, RestoreFailed + QLatin1Char('\n') + QStringLiteral("数据库未连接。"));
    Outcome checked = checkBackup(file);
    if (!checked.ok())
        return checked;
    // Rows replaced under another workstation's open windows would be
    // saved back over the restored ones.
    if (m_db.isServer() && PostgresServer::otherProgramConnections(m_db.database()) > 0)
        return outcome(Outcome::InUse, InUseMessage);
    progress(5);

    // The chosen file is never opened for writing: a copy of it is brought up
    // to date and prepared, beside the database file so that it can take the
    // database's name in one step.
    QTemporaryDir scratch;
    const QString folder = m_db.isServer() ? scratch.path() : QFileInfo(m_db.databaseFile()).absolutePath();
    const QString prepared =
        QDir(folder).filePath(QStringLiteral("%1.restore-%2").arg(Database::databaseFileName(),
                                                                   QUuid::createUuid().toString(QUuid::Id128).left(12)));
    if (!QFile::copy(file, prepared)) {
        QFile::remove(prepared);
        return outcome(Outcome::Failed,
                       RestoreFailed + QLatin1Char('\n') + QStringLiteral("无法在文件夹“%1”中写入文件。").arg(native(folder)));
    }
    // The restored file takes the place of the database file with the
    // permissions that file had: others of the office may need to read it.
    QFile(prepared).setPermissions(m_db.isServer() ? QFile::ReadOwner | QFile::WriteOwner
                                                   : QFileInfo(m_db.databaseFile()).permissions());
    {
        SqliteFile::Connection connection(prepared);
        QString error;
        bool ok = connection.isOpen() && SchemaInstaller::upgrade(connection.db(), &error);
        if (ok) {
            const QStringList missing = SchemaInstaller::missingStructure(connection.db());
            if (!missing.isEmpty()) {
                connection.db().close();
                removeWithCompanions(prepared);
                return incomplete(file, missing);
            }
        }
        ok = ok && SqliteFile::finishBulkLoad(connection.db(), prepared, &error);
        if (!ok) {
            qWarning().noquote() << "preparing" << prepared << "for the restore failed:" << error
                                 << connection.db().lastError().text();
            removeWithCompanions(prepared);
            return outcome(Outcome::Failed,
                           RestoreFailed + QLatin1Char('\n') + QStringLiteral("备份文件无法升级到本程序的版本，详细原因已记入日志。"));
        }
    }
    progress(20);
    // Without a usable backup folder the server's safety copy goes beside
    // the backup being restored.
    const QString safetyFolder = !backupFolder.trimmed().isEmpty() && QFileInfo(backupFolder).isDir()
                                     ? backupFolder
                                     : QFileInfo(file).absolutePath();
    Outcome done = m_db.isServer() ? restoreServer(prepared, safetyFolder) : restoreFile(prepared);
    removeWithCompanions(prepared);
    if (done.ok()) {
        pruneSafetyCopies(QFileInfo(done.file).absolutePath());
        progress(100);
        m_db.announce({{}, DataChange::Replaced, {}});
    }
    return done;
}

QStringList DatabaseBackup::safetyCopies(const QString &folder)
{
    // The names end in the time they were made, so the names sort by age.
    QDir dir(folder);
    QStringList copies;
    const QStringList names = dir.entryList({Database::databaseFileName() + SafetyCopyMark + QLatin1Char('*')}, QDir::Files,
                                            QDir::Name | QDir::Reversed);
    for (const QString &name : names) {
        if (!name.endsWith(QLatin1String("-wal")) && !name.endsWith(QLatin1String("-shm"))
            && !name.endsWith(QLatin1String("-journal")))
            copies << dir.filePath(name);
    }
    return copies;
}

bool DatabaseBackup::usedByOthers(const QString &file) const
{
    // Holding the file's lock, the program is the only one on it; taking
    // the lock again here and letting it go would release the held one.
    if (!m_db.holdsWorkstationLock() && SqliteFile::isOnNetworkFileSystem(QFileInfo(file).absolutePath())) {
        WorkstationLock::Holder holder;
        QString error;
        if (!WorkstationLock::acquire(file, &holder, &error))
            return true;
    }
    return SqliteFile::usedByOthers(file);
}

DatabaseBackup::Outcome DatabaseBackup::restoreFile(const QString &prepared)
{
    const QString databaseFile = m_db.databaseFile();
    const QFileInfo info(databaseFile);
    const QString safety = newSafetyCopy(info.absolutePath());
    m_db.closeDatabase(Database::WorkstationLockOnClose::Keep);
    if (usedByOthers(databaseFile)) {
        m_db.reopenDatabase();
        return outcome(Outcome::InUse, InUseMessage);
    }
    progress(50);
    // Nobody has the file open and its log has been played into it: the
    // file alone is the current data. It keeps a second name as the safety
    // copy (a copy where the file system has no such names).
    if (::link(QFile::encodeName(databaseFile).constData(), QFile::encodeName(safety).constData()) != 0
        && !QFile::copy(databaseFile, safety)) {
        m_db.reopenDatabase();
        return outcome(Outcome::Failed, RestoreFailed + QLatin1Char('\n')
                                            + QStringLiteral("无法在文件夹“%1”中保留当前数据库的安全副本。").arg(native(info.absolutePath())));
    }
    // The old file's work files belong to the old file: left beside the new
    // one they would be played into it.
    QFile::remove(databaseFile + QStringLiteral("-wal"));
    QFile::remove(databaseFile + QStringLiteral("-shm"));
    QString why;
    bool replaced = FileMover::flushFile(prepared, &why) && FileMover::replace(prepared, databaseFile, &why);
    if (replaced) {
        FileMover::flushFolder(info.absolutePath(), &why);
        if (m_db.reopenDatabase())
            return outcome(Outcome::Done, {}, safety);
        why = QStringLiteral("the restored file could not be opened");
    }
    qWarning().noquote() << "restoring" << databaseFile << "failed:" << why;
    // Back to the data as it was before the restore.
    m_db.closeDatabase(Database::WorkstationLockOnClose::Keep);
    const QString back = databaseFile + QStringLiteral(".back-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    QFile::remove(databaseFile + QStringLiteral("-wal"));
    QFile::remove(databaseFile + QStringLiteral("-shm"));
    if (!QFile::copy(safety, back) || !FileMover::replace(back, databaseFile, &why))
        qWarning().noquote() << "putting the safety copy back failed:" << why;
    QFile::remove(back);
    m_db.reopenDatabase();
    return outcome(Outcome::Failed,
                   RestoreFailed + QLatin1Char('\n') + QStringLiteral("原有数据已保留，安全副本为“%1”。").arg(native(safety)),
                   safety);
}

DatabaseBackup::Outcome DatabaseBackup::restoreServer(const QString &prepared, const QString &backupFolder)
{
    // The server's current rows are kept as a file first, in the backup
    // folder, should the restored data turn out to be the wrong ones.
    const QString safety = newSafetyCopy(backupFolder);
    QString error;
    if (!BackupService(m_db).backupTo(safety, true, &error))
        return outcome(Outcome::Failed, RestoreFailed + QLatin1Char('\n') + QStringLiteral("无法保留当前数据库的安全副本：") + error);
    progress(50);

    // Every table is emptied and filled in one transaction on the server:
    // a failure leaves the server's data exactly as it was.
    Outcome done;
    {
        SqliteFile::Connection source(prepared, SqliteFile::Connection::Access::ReadOnly);
        DatabaseCopier copier;
        copier.setReplaceRecords(true);
        copier.setProgress([this](const QString &, qint64 rows, qint64 total) {
            progress(50 + (total > 0 ? int(rows * 45 / total) : 0));
            return true;
        });
        if (!source.isOpen())
            done = outcome(Outcome::Failed, RestoreFailed);
        else if (copier.copy(source.db(), m_db.database()) != DatabaseCopier::Result::Done)
            done = outcome(Outcome::Failed, RestoreFailed + QLatin1Char('\n') + copier.errorText(), safety);
        else
            done = outcome(Outcome::Done, {}, safety);
    }
    // The windows read everything again.
    m_db.reopenDatabase();
    return done;
}

DatabaseBackup::Outcome DatabaseBackup::compact()
{
    if (!m_db.isConnected())
        return outcome(Outcome::Failed, QStringLiteral("压缩数据库失败！"));
    if (m_db.isServer()) {
        QSqlQuery q(m_db.database());
        if (!q.exec(QStringLiteral("VACUUM ANALYZE"))) {
            qWarning().noquote() << "compacting on the server failed:" << q.lastError().text();
            return outcome(Outcome::Failed, QStringLiteral("压缩数据库失败！") + QLatin1Char('\n') + Database::explainError(q.lastError()));
        }
        return outcome(Outcome::Done);
    }
    const QString file = m_db.databaseFile();
    m_db.closeDatabase(Database::WorkstationLockOnClose::Keep);
    progress(10);
    QString error;
    const bool ok = SqliteFile::compact(file, &error);
    const bool reopened = m_db.reopenDatabase();
    // The lists read through the new connection.
    if (reopened)
        m_db.announce({{}, DataChange::Replaced, {}});
    if (!reopened)
        return outcome(Outcome::Failed, QStringLiteral("压缩数据库失败！") + QLatin1Char('\n') + QStringLiteral("数据库无法重新打开。"));
    if (!ok)
        return outcome(Outcome::Failed, QStringLiteral("压缩数据库失败！") + QLatin1Char('\n') + error);
    return outcome(Outcome::Done);
}

// ------------------------------------------------------------------ clean-up

QString DataCleanup::caption(Group group)
{
    switch (group) {
    case Houses: return QStringLiteral("房源资料");
    case HouseFollowUps: return QStringLiteral("房源跟进记录");
    case HouseDeals: return QStringLiteral("房源成交记录");
    case Clients: return QStringLiteral("客户资料");
    case ClientFollowUps: return QStringLiteral("客户跟进记录");
    case Matches: return QStringLiteral("房源客户匹配记录");
    case Areas: return QStringLiteral("区域资料");
    case ClientTypes: return QStringLiteral("客户分类");
    case Codes: return QStringLiteral("选项资料");
    case GroupCount: break;
    }
    return {};
}

QList<DataCleanup::Group> DataCleanup::impliedBy(Group group)
{
    switch (group) {
    case Houses: return {HouseFollowUps, HouseDeals, Areas};
    case Clients: return {ClientFollowUps, Areas};
    default: return {};
    }
}

namespace {

// Every statement or none; the lists read everything again afterwards.
bool runAll(Database &db, const QList<SqlFragment> &statements, QString *error, QList<int> *rows = nullptr)
{
    WriteTransaction write(db);
    for (const SqlFragment &statement : statements) {
        if (!write.exec(statement))
            break;
        if (rows)
            *rows << write.rowsAffected();
    }
    write.announce({{}, DataChange::Replaced, {}});
    if (write.commit())
        return true;
    if (error)
        *error = write.explanation();
    if (rows)
        rows->clear();
    return false;
}

SqlFragment deleteAll(const QString &table)
{
    return SqlFragment(QStringLiteral("delete from ") + table);
}

SqlFragment deleteTree(const QString &flag)
{
    return SqlFragment(QStringLiteral("delete from T_treeCode where F_flag = ?"), {flag});
}

// The empty rows of a house or client table: code and name both empty text.
// A house's name is F_name, a client's F_cltName.
QString nameColumn(const QString &owner)
{
    return owner == Table::Client ? Column::ClientName : QStringLiteral("F_name");
}

SqlFragment deleteDetailsOfEmpty(const QString &detail, const QString &link, const QString &owner)
{
    return SqlFragment(QStringLiteral("delete from %1 where %2 in (select %3 from %4 where %5 = ? and %6 = ?)")
                           .arg(detail, link, Column::LinkNumber, owner, Column::Code, nameColumn(owner)),
                       {QString(QLatin1String("")), QString(QLatin1String(""))});
}

SqlFragment deleteEmpty(const QString &owner)
{
    return SqlFragment(QStringLiteral("delete from %1 where %2 = ? and %3 = ?").arg(owner, Column::Code, nameColumn(owner)),
                       {QString(QLatin1String("")), QString(QLatin1String(""))});
}

} // namespace

bool DataCleanup::clear(Database &db, const QList<Group> &groups, QString *error)
{
    QList<SqlFragment> statements;
    QStringList done;
    auto add = [&](const SqlFragment &statement) {
        if (done.contains(statement.sql()) && statement.values().isEmpty())
            return;
        done.append(statement.sql());
        statements.append(statement);
    };
    for (int g = 0; g < GroupCount; ++g) {
        if (!groups.contains(Group(g)))
            continue;
        switch (Group(g)) {
        case Houses:
            add(deleteAll(Table::House));
            // The next house starts its link numbers again: nothing of the
            // old ones may stay to be shown with it.
            add(deleteAll(Table::Picture));
            add(deleteAll(Table::HouseFollowUp));
            add(deleteAll(Table::HouseDeal));
            add(deleteAll(Table::Match));
            break;
        case HouseFollowUps: add(deleteAll(Table::HouseFollowUp)); break;
        case HouseDeals: add(deleteAll(Table::HouseDeal)); break;
        case Clients:
            add(deleteAll(Table::Client));
            add(deleteAll(Table::ClientFollowUp));
            add(deleteAll(Table::Match));
            break;
        case ClientFollowUps: add(deleteAll(Table::ClientFollowUp)); break;
        case Matches: add(deleteAll(Table::Match)); break;
        case Areas: add(deleteTree(QStringLiteral("area"))); break;
        case ClientTypes: add(deleteTree(QStringLiteral("clttype"))); break;
        case Codes: add(deleteAll(QStringLiteral("t_code"))); break;
        case GroupCount: break;
        }
    }
    return runAll(db, statements, error);
}

namespace {
// The details first, the records last: the counts of a run of runAll().
DataCleanup::Removed removedBy(const QList<SqlFragment> &statements, Database &db, QString *error)
{
    QList<int> rows;
    DataCleanup::Removed removed;
    if (!runAll(db, statements, error, &rows) || rows.isEmpty())
        return removed;
    removed.records = std::max(0, rows.takeLast());
    for (const int detailRows : std::as_const(rows))
        removed.details += std::max(0, detailRows);
    return removed;
}
} // namespace

QString DataCleanup::Removed::message(const QString &kind) const
{
    if (records == 0)
        return QStringLiteral("没有找到编号和名称都为空的%1记录。").arg(kind);
    QString text = QStringLiteral("已清除 %1 条编号和名称都为空的%2记录").arg(records).arg(kind);
    if (details > 0)
        text += QStringLiteral("，及其 %1 条附属记录（图片、跟进、成交和配对）").arg(details);
    return text + QStringLiteral("。");
}

DataCleanup::Removed DataCleanup::removeEmptyHouses(Database &db, QString *error)
{
    return removedBy({deleteDetailsOfEmpty(Table::Picture, Column::LinkNumber, Table::House),
                      deleteDetailsOfEmpty(Table::HouseFollowUp, Column::LinkNumber, Table::House),
                      deleteDetailsOfEmpty(Table::HouseDeal, Column::LinkNumber, Table::House),
                      deleteDetailsOfEmpty(Table::Match, Column::MatchHouse, Table::House), deleteEmpty(Table::House)},
                     db, error);
}

DataCleanup::Removed DataCleanup::removeEmptyClients(Database &db, QString *error)
{
    return removedBy({deleteDetailsOfEmpty(Table::ClientFollowUp, Column::LinkNumber, Table::Client),
                      deleteDetailsOfEmpty(Table::Match, Column::MatchClient, Table::Client), deleteEmpty(Table::Client)},
                     db, error);
}

} // namespace Quellon
