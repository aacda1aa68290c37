#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace Quellon {

class Database;

// Backup, restore and compacting of the database the program has open,
// wherever it lies: a file (House.db in any folder) or a server. It asks
// nobody anything; the window asks and calls again with the answer.
class DatabaseBackup
{
public:
    explicit DatabaseBackup(Database &db) : m_db(db) {}

    // Typed by the user before a restore.
    static QString restoreCode() { return QStringLiteral("628493"); }
    static bool isRestoreCode(const QString &typed) { return typed == restoreCode(); }

    struct Outcome
    {
        enum Result {
            Done,
            Exists,  // today's backup is there: ask, then call again with replace
            Refused, // the chosen file is no backup this program can restore
            InUse,   // another program uses the database file
            Failed,
        };
        Result result = Failed;
        QString file;    // the backup written, or the safety copy kept by a restore
        QString message; // Chinese, for the user, unless Done
        bool ok() const { return result == Done; }
    };

    // Called now and then during long work with the part done, 0 to 100.
    using Progress = std::function<void(int percent)>;
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // The day's backup file in the folder.
    static QString backupFile(const QString &folder, const QDate &day);

    // A consistent copy of the database into the folder under the day's
    // name: the engine's own copy (on a server, a House.db any copy of the
    // program opens) written under a name of its own, checked and only then
    // renamed. An existing copy of the day is replaced only when replace
    // is set. The folder must exist.
    Outcome backupNow(const QString &folder, const QDate &day, bool replace);

    // Whether file can be restored: read without ever being written; Done
    // when it is a whole database of this program no newer than it.
    static Outcome checkBackup(const QString &file);

    // Puts the backup in place of the database's contents. The current
    // contents are kept first as a safety copy (beside the file; on a
    // server in backupFolder, or beside the backup when there is none) and
    // put back when anything fails after the
    // replacement began. A file of an older version is brought up to date.
    // Of the safety copies in that folder the newest KeptSafetyCopies stay.
    Outcome restore(const QString &file, const QString &backupFolder);
    static constexpr int KeptSafetyCopies = 3;
    // The safety copies of a database kept in a folder, newest first.
    static QStringList safetyCopies(const QString &folder);

    // Compacts and checks the database in use, and opens it again.
    Outcome compact();

private:
    Outcome backupFile(const QString &target, bool replace);
    Outcome restoreFile(const QString &prepared);
    Outcome restoreServer(const QString &prepared, const QString &backupFolder);
    // Another program has the closed database file open.
    bool usedByOthers(const QString &file) const;
    void progress(int percent) const
    {
        if (m_progress)
            m_progress(percent);
    }

    Database &m_db;
    Progress m_progress;
};

// The groups of data the clean-up can delete, in the order it deletes them.
class DataCleanup
{
public:
    enum Group {
        Houses,
        HouseFollowUps,
        HouseDeals,
        Clients,
        ClientFollowUps,
        Matches,
        Areas,
        ClientTypes,
        Codes,
        GroupCount
    };

    // The check box's text.
    static QString caption(Group group);
    // The groups ticked together with it.
    static QList<Group> impliedBy(Group group);

    // Deletes every chosen group in one transaction: all or nothing. Houses
    // take their pictures, follow-ups, deals and matches with them, clients
    // their follow-ups and matches: a detail row left behind would belong
    // to the next new house or client, whose link number starts again at 1.
    // *error gets the engine's words for the log.
    static bool clear(Database &db, const QList<Group> &groups, QString *error = nullptr);

    // Deletes the houses (or clients) whose code and name are both empty,
    // with their detail rows, in one transaction; rows whose code and name
    // are null stay.
    struct Removed
    {
        int records = -1; // -1: failed, nothing removed
        int details = 0;  // their pictures, follow-ups, deals and matches
        bool ok() const { return records >= 0; }
        // What the user is told of it.
        QString message(const QString &kind) const;
    };
    static Removed removeEmptyHouses(Database &db, QString *error = nullptr);
    static Removed removeEmptyClients(Database &db, QString *error = nullptr);
};

} // namespace Quellon
