#pragma once

#include "IniFile.h"

#include <QString>

namespace Quellon {

// config.ini of the program: where it lives and the keys the program uses.
class AppConfig
{
public:
    // Sections and keys as older installations wrote them; they compare
    // without regard to letter case.
    static inline const QString ConfigSection = QStringLiteral("config");
    static inline const QString DatabaseFolderKey = QStringLiteral("ds");
    static inline const QString AutoBackupKey = QStringLiteral("ibak");
    static inline const QString OperatorSection = QStringLiteral("Config");
    static inline const QString OperatorNameKey = QStringLiteral("CurOperName");
    static inline const QString InputMethodKey = QStringLiteral("CurImeName");
    static inline const QString SettingsSection = QStringLiteral("set");
    static inline const QString RemindersAtStartKey = QStringLiteral("awokeflag");
    static inline const QString FileName = QStringLiteral("config.ini");
    // Which database the program uses: the file of `ds` (the default) or a
    // database server. The server's password is never kept here: it lives
    // in the client library's password file (PgPassFile) or is asked for.
    static inline const QString DatabaseSection = QStringLiteral("database");
    static inline const QString EngineKey = QStringLiteral("engine");
    static inline const QString HostKey = QStringLiteral("host");
    static inline const QString PortKey = QStringLiteral("port");
    static inline const QString NameKey = QStringLiteral("name");
    static inline const QString UserKey = QStringLiteral("user");
    static inline const QString FileEngine = QStringLiteral("sqlite");
    static inline const QString ServerEngine = QStringLiteral("postgresql");
    static constexpr int DefaultServerPort = 5432;

    // The config.ini beside the executable, or in the user's configuration
    // folder when the program is installed for every user of the computer or
    // its folder cannot be written.
    static QString defaultPath();
    static QString programFolder();
    // A file the installation package puts beside the program: its folder
    // belongs to the system, and each user's settings, database and log live
    // in that user's own folders.
    static inline const QString InstalledMarker = QStringLiteral("quellon.installed");
    static bool isInstalled(const QString &programFolder);

    explicit AppConfig(const QString &path = defaultPath());

    IniFile &ini() { return m_ini; }
    QString path() const { return m_ini.path(); }
    // Writes the file; a failure is reported once to the user as a warning.
    bool save();

    QString databaseFolderSetting() const { return m_ini.value(ConfigSection, DatabaseFolderKey); }
    void setDatabaseFolder(const QString &folder);
    int autoBackupChoice() const { return m_ini.intValue(ConfigSection, AutoBackupKey, 0); }
    void setAutoBackupChoice(int choice);
    QString lastOperatorName() const { return m_ini.value(OperatorSection, OperatorNameKey); }
    bool hasLastOperatorName() const { return m_ini.contains(OperatorSection, OperatorNameKey); }
    void setLastOperatorName(const QString &name);
    QString inputMethodName() const { return m_ini.value(OperatorSection, InputMethodKey); }
    void setInputMethodName(const QString &name);
    struct Server
    {
        QString host;
        int port = DefaultServerPort;
        QString database;
        QString user;
    };
    // True when the database is a server; an unknown engine name means the
    // file, which every installation has.
    bool usesServer() const;
    Server server() const;
    // Chooses the server (the next start connects to it) or, with
    // useFile(), the database file again.
    void useServer(const Server &server);
    void useFile();

    bool remindersAtStart() const { return m_ini.boolValue(SettingsSection, RemindersAtStartKey, false); }
    void setRemindersAtStart(bool on);

    // The folder the database is looked for in: `ds` taken as a folder
    // whether or not it ends with a separator, or data/ beside the program
    // (in the user's data folder when the program is installed).
    static QString databaseFolder(const QString &setting, const QString &programFolder);
    static bool isDefaultFolder(const QString &setting) { return setting.trimmed().isEmpty(); }

private:
    IniFile m_ini;
};

} // namespace Quellon
