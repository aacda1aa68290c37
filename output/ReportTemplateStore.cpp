#include "ReportTemplateStore.h"

#include "ReportTemplateFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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
    const QString own = findIn(m_userFolder, baseName);
    return own.isEmpty() ? findIn(m_shippedFolder, baseName) : own;
}

std::optional<ReportTemplate> ReportTemplateStore::load(const QString &baseName, QString *error) const
{
    const QString path = find(baseName);
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("报表模板文件“%1”不存在。").arg(baseName);
        return std::nullopt;
    }
    return ReportTemplateFile::load(path, error);
}

bool ReportTemplateStore::save(const ReportTemplate &report, const QString &baseName, QString *error) const
{
    if (!QDir().mkpath(m_userFolder)) {
        if (error)
            *error = QStringLiteral("无法建立报表模板文件夹“%1”。").arg(m_userFolder);
        return false;
    }
    QString path = findIn(m_userFolder, baseName);
    if (path.isEmpty())
        path = QDir(m_userFolder).filePath(baseName);
    return ReportTemplateFile::save(report, path, error);
}

} // namespace Quellon
