#include "StartupController.h"

#include "AppConfig.h"
#include "DatabaseChoice.h"
#include "Messages.h"
#include "Database.h"
#include "PgPassFile.h"

#include <QFileInfo>

namespace Quellon {

QString StartupController::recoveryFilter()
{
    return QStringLiteral("数据库文件 (%1)").arg(Database::databaseFileName());
}

QString StartupController::recoveryMessage(const Database::OpenStatus &status)
{
    const QString reason = status.message.isEmpty() ? QStringLiteral("无法连接数据库。") : status.message;
    return reason + QStringLiteral("\n\n请在接下来的窗口中选择数据库文件 %1。").arg(Database::databaseFileName());
}

QString StartupController::serverRecoveryMessage(const Database::OpenStatus &status)
{
    const QString reason = status.message.isEmpty() ? QStringLiteral("无法连接数据库服务器。") : status.message;
    return reason + QStringLiteral("\n请更正服务器的连接设置，或改用数据库文件。");
}

StartupController::StartupController(Database &dm, AppConfig &config, const QString &programFolder, Hooks hooks)
    : m_dm(dm), m_config(config), m_programFolder(programFolder), m_hooks(std::move(hooks))
{
}

void StartupController::setStatus(const QString &text)
{
    if (m_hooks.status)
        m_hooks.status(text);
}

bool StartupController::connectDatabase()
{
    for (;;) {
        const Next next = m_config.usesServer() ? connectServer() : connectFile();
        if (next == Next::Connected) {
            setStatus(QStringLiteral("连接成功，正在登录 ..."));
            return true;
        }
        if (next == Next::GiveUp)
            return false;
        if (m_hooks.showSplash)
            m_hooks.showSplash();
    }
}

StartupController::Next StartupController::connectFile()
{
    const QString ds = m_config.databaseFolderSetting();
    const QString folder = AppConfig::databaseFolder(ds, m_programFolder);
    setStatus(QStringLiteral("正在连接数据库 ....."));
    // Only the program's own data folder gets a new database: a configured
    // folder without one is a wrong folder, not a new office.
    const Database::OpenStatus status = m_dm.openDatabase(folder, AppConfig::isDefaultFolder(ds));
    if (status.ok())
        return Next::Connected;
    if (m_hooks.hideSplash)
        m_hooks.hideSplash();
    // A file dialog out of nowhere says nothing: the reason comes first,
    // every time.
    showMessage(recoveryMessage(status), MessageKind::Error);
    const QString file = m_hooks.chooseFile ? m_hooks.chooseFile(recoveryTitle(), recoveryFilter(), m_programFolder)
                                             : QString();
    if (file.isEmpty())
        return Next::GiveUp;
    m_config.setDatabaseFolder(QFileInfo(file).absolutePath());
    m_config.save();
    return Next::Retry;
}

StartupController::Next StartupController::connectServer()
{
    const ServerAddress address = DatabaseChoice::addressOf(m_config.server());
    setStatus(QStringLiteral("正在连接数据库服务器 ....."));
    const Database::OpenStatus status = m_dm.openServer(address, m_password, true);
    if (status.ok()) {
        // Only a password that let the program in is worth keeping.
        if (m_rememberPassword) {
            PgPassFile passwords;
            DatabaseChoice::rememberPassword(address, m_password, passwords);
            m_rememberPassword = false;
        }
        return Next::Connected;
    }
    if (m_hooks.hideSplash)
        m_hooks.hideSplash();
    const bool passwordWanted =
        status.result == OpenResult::PasswordRequired || status.result == OpenResult::WrongPassword;
    if (passwordWanted && m_hooks.askPassword) {
        if (const std::optional<ServerPassword> answer = m_hooks.askPassword(status.message, address)) {
            m_password = answer->password;
            m_rememberPassword = answer->remember;
            return Next::Retry;
        }
        // Without the password the user may still rather change the
        // connection, or go back to a file.
    }
    const std::optional<QString> chosen = m_hooks.chooseDatabase ? m_hooks.chooseDatabase(serverRecoveryMessage(status))
                                                                  : std::nullopt;
    if (!chosen)
        return Next::GiveUp;
    // The choice has remembered its own password itself when asked to.
    // Without one typed there, the one given a moment ago still counts.
    if (!chosen->isEmpty()) {
        m_password = *chosen;
        m_rememberPassword = false;
    }
    return Next::Retry;
}

} // namespace Quellon
