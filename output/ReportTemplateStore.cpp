/*
 * Finds, reads and saves report templates across up to four places: a database server's table, a
 * folder beside a database file, the user's folder and the program's folder. Reads try the server
 * first, then the folders in the order office, user, shipped. Saves go to one place only: the
 * server when there is one, else the office folder, else the user's folder. forDatabase decides
 * which of the server and the office folder is set; the plain constructors leave both unset.
 */
#include "ReportTemplateStore.h"

#include "Clock.h"
#include "Database.h"
#include "ReportTemplateFile.h"
#include "SqlFragment.h"
#include "StoredNames.h"
#include "WriteTransaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStandardPaths>

namespace Quellon {

namespace {
const QString TemplateFolder = QStringLiteral("Qr");
}

ReportTemplateStore::ReportTemplateStore()
    : ReportTemplateStore(QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(TemplateFolder),
                          QDir(QCoreApplication::applicationDirPath()).filePath(TemplateFolder))
{
}

ReportTemplateStore::ReportTemplateStore(const QString &userFolder, const QString &shippedFolder)
    : m_userFolder(userFolder)
    , m_shippedFolder(shippedFolder)
{
}

ReportTemplateStore ReportTemplateStore::forDatabase(Database &db, const QString &operatorName)
{
    // Starting from the default constructor keeps the user and shipped folders set. At most one of
    // m_server and m_officeFolder is then filled, and the server takes precedence. A non-server
    // database with an empty file name gets neither.
    ReportTemplateStore store;
    store.m_operatorName = operatorName;
    if (db.isServer())
        store.m_server = &db;
    else if (!db.databaseFile().isEmpty())
        store.m_officeFolder = QFileInfo(db.databaseFile()).absoluteDir().filePath(TemplateFolder);
    return store;
}

// An exact name is tried first, so the usual case needs no directory listing. Otherwise the first
// listed file whose name equals baseName, ignoring case, wins. An empty folder or name gives an
// empty string, which callers treat as not found.
QString ReportTemplateStore::findIn(const QString &folder, const QString &baseName)
{
    if (folder.isEmpty() || baseName.isEmpty())
        return {};
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(baseName)).isFile())
        return dir.filePath(baseName);
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString &entry : entries) {
        if (entry.compare(baseName, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

QString ReportTemplateStore::find(const QString &baseName) const
{
    // Unset folders are empty strings, which findIn skips.
    for (const QString &folder : {m_officeFolder, m_userFolder, m_shippedFolder}) {
        const QString found = findIn(folder, baseName);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// *failed is reset first, so callers can tell no server or no row (nullopt, false) from an
// unreadable server (nullopt, true). The error text is written only in the second case.
std::optional<QByteArray> ReportTemplateStore::serverCopy(const QString &baseName, QString *error, bool *failed) const
{
    *failed = false;
    if (!m_server)
        return std::nullopt;
    QSqlQuery q;
    QString why;
    const SqlFragment statement(
        QStringLiteral("select F_json from %1 where lower(F_name) = lower(?)").arg(Table::ReportTemplate), {baseName});
    if (!m_server->tryQuery(statement, q, &why)) {
        *failed = true;
        if (error)
            *error = QStringLiteral("无法从数据库读取报表模板“%1”。\n%2").arg(baseName, why);
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString().toUtf8();
}

bool ReportTemplateStore::exists(const QString &baseName) const
{
    bool failed = false;
    // A server that cannot be read counts as one without the template, so the folders still
    // decide.
    return serverCopy(baseName, nullptr, &failed).has_value() || !find(baseName).isEmpty();
}

std::optional<ReportTemplate> ReportTemplateStore::load(const QString &baseName, QString *error) const
{
    bool failed = false;
    if (const std::optional<QByteArray> json = serverCopy(baseName, error, &failed))
        return ReportTemplateFile::fromJson(*json, baseName, error);
    // A failed server read returns with the server's message instead of falling back to a file.
    if (failed)
        return std::nullopt;
    const QString path = find(baseName);
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("报表模板文件“%1”不存在。").arg(baseName);
        return std::nullopt;
    }
    return ReportTemplateFile::load(path, error);
}

// Update first, then insert. A row matched ignoring case gets the new JSON, operator and time, and
// its F_version goes up by one. When no row matched, a new row starts at version 1. Both
// statements run inside one WriteTransaction, and the commit is tried only when every earlier step
// succeeded.
bool ReportTemplateStore::saveToServer(const ReportTemplate &report, const QString &baseName, QString *error) const
{
    const QString json = QString::fromUtf8(ReportTemplateFile::toJson(report));
    const QString now = Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    WriteTransaction transaction(*m_server);
    QString why;
    bool ok = transaction.ok();
    QSqlQuery q;
    if (ok) {
        ok = m_server->tryQuery(SqlFragment(QStringLiteral("update %1 set F_json = ?, F_version = F_version + 1, "
                                                           "F_empName = ?, F_savedAt = ? where lower(F_name) = lower(?)")
                                                .arg(Table::ReportTemplate),
                                            {json, m_operatorName, now, baseName}),
                                q, &why);
    }
    if (ok && q.numRowsAffected() < 1) {
        q.finish();
        ok = m_server->tryQuery(SqlFragment(QStringLiteral("insert into %1 (F_name, F_json, F_version, F_empName, F_savedAt) "
                                                           "values (?, ?, 1, ?, ?)")
                                                .arg(Table::ReportTemplate),
                                            {baseName, json, m_operatorName, now}),
                                q, &why);
    }
    q.finish();
    ok = ok && transaction.commit();
    if (!ok && error)
        *error = QStringLiteral("报表模板“%1”无法保存到数据库。\n%2").arg(baseName, why);
    return ok;
}

bool ReportTemplateStore::save(const ReportTemplate &report, const QString &baseName, QString *error, QString *place) const
{
    if (m_server) {
        if (!saveToServer(report, baseName, error))
            return false;
        if (place)
            *place = QStringLiteral("数据库服务器（所有工作站都使用这个模板）");
        return true;
    }
    // Only this one folder is written. A template of the same name in a later folder stays as it
    // is, but this copy shadows it.
    const QString folder = m_officeFolder.isEmpty() ? m_userFolder : m_officeFolder;
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("无法建立报表模板文件夹“%1”。").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // Reusing an existing file's spelling overwrites that file instead of adding a second one that
    // differs only in letter case.
    QString path = findIn(folder, baseName);
    if (path.isEmpty())
        path = QDir(folder).filePath(baseName);
    if (!ReportTemplateFile::save(report, path, error))
        return false;
    if (place)
        *place = QStringLiteral("文件“%1”").arg(QDir::toNativeSeparators(path));
    return true;
}

} // namespace Quellon
