/*
 * Finds the settings file, loads it, and reads or writes the database and operator settings in it.
 * defaultPath() picks the file beside the program, or a per-user copy when the program is
 * installed or its folder cannot be written. The setters change only the loaded ini; nothing
 * reaches disk until save(), which reports a failure to both the log and the user. The engine key
 * selects server or file storage. databaseFolder() resolves the configured folder against the
 * program folder.
 */
#include "AppConfig.h"

#include "Messages.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Quellon {

QString AppConfig::programFolder()
{
    return QCoreApplication::applicationDirPath();
}

bool AppConfig::isInstalled(const QString &programFolder)
{
    return QFileInfo::exists(QDir(programFolder).filePath(InstalledMarker));
}

QString AppConfig::defaultPath()
{
    const QString beside = QDir(programFolder()).filePath(FileName);
    const QFileInfo info(beside);
    // Installed, the folder may still be writable (for root): one user's
    // settings would then be every user's.
    if (!isInstalled(programFolder()) && (info.exists() ? info.isWritable() : QFileInfo(programFolder()).isWritable()))
        return beside;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // mkpath's result is not checked.
    QDir().mkpath(folder);
    const QString own = QDir(folder).filePath(FileName);
    // A read-only installation may ship its settings beside the program: start from them.
    if (!QFileInfo::exists(own) && info.exists())
        QFile::copy(beside, own);
    return own;
}

AppConfig::AppConfig(const QString &path) : m_ini(path)
{
    QString error;
    if (!m_ini.load(&error)) {
        // The system's reason is English: it is for the log, not the message.
        qWarning().noquote() << "reading" << path << "failed:" << error;
        showMessage(QStringLiteral("无法读取配置文件“%1”，将使用默认设置。").arg(QDir::toNativeSeparators(path)),
                    MessageKind::Warning);
    }
}

bool AppConfig::save()
{
    QString error;
    if (m_ini.save(&error))
        return true;
    qWarning().noquote() << "saving" << path() << "failed:" << error;
    showMessage(QStringLiteral("无法保存配置文件“%1”，请检查该文件及其所在的文件夹是否可写。").arg(QDir::toNativeSeparators(path())),
                MessageKind::Warning);
    return false;
}

void AppConfig::setDatabaseFolder(const QString &folder)
{
    QString f = QDir::toNativeSeparators(folder);
    // Stored with a trailing native separator, for example "C:/q/data" becomes "C:\q\data\" on
    // Windows; an empty folder stays empty.
    if (!f.isEmpty() && !f.endsWith(QDir::separator()))
        f += QDir::separator();
    m_ini.setValue(ConfigSection, DatabaseFolderKey, f);
}

void AppConfig::setAutoBackupChoice(int choice)
{
    m_ini.setValue(ConfigSection, AutoBackupKey, QString::number(choice));
}

void AppConfig::setLastOperatorName(const QString &name)
{
    m_ini.setValue(OperatorSection, OperatorNameKey, name);
}

void AppConfig::setInputMethodName(const QString &name)
{
    m_ini.setValue(OperatorSection, InputMethodKey, name);
}

void AppConfig::setRemindersAtStart(bool on)
{
    // Older installations read the flag as a number.
    m_ini.setValue(SettingsSection, RemindersAtStartKey, on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool AppConfig::usesServer() const
{
    // Surrounding spaces and letter case are ignored when matching the server engine name.
    return m_ini.value(DatabaseSection, EngineKey).trimmed().compare(ServerEngine, Qt::CaseInsensitive) == 0;
}

AppConfig::Server AppConfig::server() const
{
    Server s;
    s.host = m_ini.value(DatabaseSection, HostKey).trimmed();
    const int port = m_ini.intValue(DatabaseSection, PortKey, DefaultServerPort);
    // A port outside 1–65535, for example 0 or 70000, falls back to the default.
    s.port = port > 0 && port < 65536 ? port : DefaultServerPort;
    s.database = m_ini.value(DatabaseSection, NameKey).trimmed();
    s.user = m_ini.value(DatabaseSection, UserKey).trimmed();
    return s;
}

void AppConfig::useServer(const Server &server)
{
    m_ini.setValue(DatabaseSection, EngineKey, ServerEngine);
    m_ini.setValue(DatabaseSection, HostKey, server.host.trimmed());
    // Written as given; server() replaces an out-of-range port when reading it back.
    m_ini.setValue(DatabaseSection, PortKey, QString::number(server.port));
    m_ini.setValue(DatabaseSection, NameKey, server.database.trimmed());
    m_ini.setValue(DatabaseSection, UserKey, server.user.trimmed());
}

void AppConfig::useFile()
{
    // The server's details stay for the next time it is chosen.
    m_ini.setValue(DatabaseSection, EngineKey, FileEngine);
}

QString AppConfig::databaseFolder(const QString &ds, const QString &programFolder)
{
    const QString trimmed = ds.trimmed();
    if (trimmed.isEmpty()) {
        // An empty setting means a "data" folder in the per-user app data when installed, and
        // beside the program otherwise.
        if (isInstalled(programFolder))
            return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("data"));
        return QDir(programFolder).filePath(QStringLiteral("data"));
    }
    // Older files name Windows folders with backslashes; both separators work.
    QString folder = trimmed;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A relative folder is resolved against the program folder: "..\shared" under "/opt/q/bin"
    // becomes "/opt/q/shared". An absolute folder stays as it is, only cleaned.
    return QDir::cleanPath(QDir(programFolder).absoluteFilePath(folder));
}

} // namespace Quellon
