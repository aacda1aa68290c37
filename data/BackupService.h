#pragma once

#include <QDate>
#include <QString>

#include <functional>

namespace Quellon {

class Database;

// Copies of the open database: the automatic start-up copy, one a day, into
// the backup folder named in SysInfo, and copies to a chosen file. It asks
// nobody anything: a window decides whether a missing folder is created.
class BackupService
{
public:
    explicit BackupService(Database &db) : m_db(db) {}

    // Whether the automatic backup choice (config.ini "ibak") asks for a copy today.
    static bool isDue(int choice, const QDate &today);
    // "dp" + yyyyMMdd + ".back"
    static QString fileName(const QDate &day);

    struct Outcome
    {
        enum Result {
            Copied,
            AlreadyThere,  // today's copy exists: nothing to do
            FolderMissing, // the backup folder is missing and was not to be created
            Failed,        // message says why, for the user
        };
        Result result = Failed;
        QString folder;
        QString message;
    };
    // The office's backup folder (SysInfo), trimmed; *read false (and the
    // failure reported) when it cannot be read.
    QString storedFolder(bool *read = nullptr) const;
    bool storeFolder(const QString &folder);

    // Today's automatic copy into the backup folder of SysInfo. A missing
    // folder is created only when createMissingFolder is set: the caller asks
    // the user first.
    Outcome runAutomatic(const QDate &today, bool createMissingFolder);

    // A consistent copy of the open database to target: the engine's own
    // copy of a file, or the rows of a server read in one snapshot into a
    // new House.db file any copy of the program opens. The copy is checked
    // and on the disk before it takes the target's name, the name never
    // holds a half-written file, and an older copy is replaced in one step.
    // Fails when target exists and !overwrite. progress, when given, hears
    // the part done (0 to 100) of a server's copy.
    bool backupTo(const QString &target, bool overwrite, QString *error = nullptr,
                  const std::function<void(int)> &progress = {});

private:
    Database &m_db;
};

} // namespace Quellon
