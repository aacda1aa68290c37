#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace Quellon {

// Copies an office's whole database from one engine to another (a file onto
// a server when the office grows, a server into a file for a backup any
// copy of the program can open): every table of the program, row by row,
// each value turned into what the target's column holds (0/1 and BOOLEAN,
// ISO text and DATE, REAL and NUMERIC, BLOB and BYTEA), keys kept.
//
// The target is a new file or an empty server database: one without tables,
// or set up by the program and holding no houses, clients, follow-ups,
// deals, matches or pictures yet. Its seed rows give way to the source's.
// All rows go in in one transaction on the target; the source is read in one
// snapshot and never written.
class DatabaseCopier
{
public:
    // The table being copied, the rows copied so far and the rows of all
    // tables; returning false cancels the copy. Told once more at the end,
    // with no table, when every row is in.
    using Progress = std::function<bool(const QString &table, qint64 done, qint64 total)>;
    enum class Result { Done, Cancelled, Failed };

    void setProgress(Progress progress) { m_progress = std::move(progress); }
    // Lets copy() replace the records a target holds already (a restore of
    // a backup onto the server): every table is emptied and filled in the
    // one transaction, so the target has the old rows or the new ones.
    void setReplaceRecords(bool replace) { m_replaceRecords = replace; }

    // Copies into an open database, either engine, which must be empty as
    // said above; it gets the program's schema when it has none, in the
    // same transaction as the rows: a failure leaves it as it was.
    Result copy(QSqlDatabase source, QSqlDatabase target);
    // Copies into a new SQLite file, refused when the file exists. The file
    // is built under a name of its own and put in place when complete: a
    // failure or a cancel leaves nothing.
    Result copyToFile(QSqlDatabase source, const QString &file);

    // Chinese, for the user, when the answer was not Done. The engine's
    // words go to the log.
    QString errorText() const { return m_error; }
    int tablesCopied() const { return m_tables; }
    qint64 rowsCopied() const { return m_rows; }

    // The program's tables in the order they are copied: those of the
    // current schema, the engines' own tables and the version bookkeeping
    // left out.
    static QStringList programTables();

private:
    bool checkSource(QSqlDatabase source);
    bool prepareTarget(QSqlDatabase target);
    bool copyTables(QSqlDatabase source, QSqlDatabase target);
    bool copyTable(QSqlDatabase source, QSqlDatabase target, const QString &table, qint64 total);
    bool fail(const QString &message);
    bool fail(const QString &message, const QString &engineText);

    Progress m_progress;
    QString m_error;
    bool m_cancelled = false;
    bool m_replaceRecords = false;
    int m_tables = 0;
    qint64 m_rows = 0;
};

} // namespace Quellon
