#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "SqlFragment.h"

namespace Quellon {

// The SQL text the program writes must run on SQLite (the embedded default) and
// on PostgreSQL (offices sharing one database). Everything that differs between
// the two goes through here. Values never become SQL text: helpers that take
// one return a fragment that binds it.
class SqlDialect
{
public:
    enum Engine { SQLite, PostgreSQL };

    explicit SqlDialect(Engine engine = SQLite) : m_engine(engine) {}
    Engine engine() const { return m_engine; }
    // A database file in a network folder: its connections keep a rollback
    // journal and read without a memory map (see SqliteFile).
    void setNetworkFolder(bool on) { m_networkFolder = on; }
    bool isNetworkFolder() const { return m_networkFolder; }
    // The SQLite journal of such a connection, as the engine names it in
    // the reply to "PRAGMA journal_mode".
    QString journalMode() const { return m_networkFolder ? QStringLiteral("delete") : QStringLiteral("wal"); }

    // Values to bind for date columns, in their stored form: ISO text on
    // SQLite, so that comparing and sorting the text compares the dates.
    static QVariant dateValue(const QDate &date);
    static QVariant dateTimeValue(const QDateTime &moment);

    QString boolLiteral(bool value) const;
    // A whole-number column as text of width digits with leading zeros
    // (numbers up to that width).
    QString zeroPadded(const QString &column, int width) const;

    // "expr LIKE pattern" without regard to letter case on both engines; the
    // pattern is bound, and "%" and "_" in it keep their wildcard meaning.
    SqlFragment like(const QString &expr, const QString &pattern) const;
    // "expr contains value" and "expr starts with value", with %, _ and \ in
    // the value taken literally (an explicit escape character, so paths with
    // backslashes match alike on both engines).
    SqlFragment contains(const QString &expr, const QString &value) const;
    SqlFragment startsWith(const QString &expr, const QString &value) const;
    // The same for what a user typed into a search: "%" and "_" keep the
    // wildcard meaning he may know them by, while a backslash is data like
    // any other letter, so that it cannot quote the "%" we add after it.
    SqlFragment containsTyped(const QString &expr, const QString &typed) const;
    SqlFragment startsWithTyped(const QString &expr, const QString &typed) const;
    // "expr is path, or a path below it" for paths whose parts are joined by
    // separator, compared exactly as stored (letter case counts). Written as a
    // range of the column's values, with no "or" around it, so that an index
    // on the column serves: tree filters on 200,000 houses need one.
    SqlFragment pathOrBelow(const QString &expr, const QString &path, const QString &separator) const;

    // Statements that set up every new connection to the database: WAL so that
    // readers never block the writer and a crash mid-write leaves the file
    // intact, full syncs, and reads through a memory map (whole-list scans
    // such as sums and sorts by unindexed columns take half the time). A file
    // in a network folder keeps a rollback journal and has no map.
    QStringList connectionSetup() const;
    // Drop and take up again the memory map of a connection that scans whole
    // tables now and then: the pages a scan touched stay mapped, and so count
    // in the program's resident size, for as long as the map is there.
    QString releaseMemoryMap() const;
    QString restoreMemoryMap() const;

    // Statements that open a write transaction. On SQLite it takes the write
    // lock at once, so a transaction that reads before it writes cannot fail
    // half-way against a second copy of the program. The workstations on a
    // server take turns the same way, through a lock held to the end of the
    // transaction: the next code, link number or match pair one of them reads
    // cannot be handed out by another in the same moment, and no
    // serialization failure is left for the program to retry.
    QStringList beginWriteTransaction() const;

    QString concat(const QStringList &parts) const;
    QString length(const QString &expr) const;
    QString right(const QString &expr, int count) const;

    // The unset-date sentinel and the display rule for it.
    static QDate emptyDate() { return QDate(1900, 8, 14); }
    static QString emptyDateText() { return QStringLiteral("1900-08-14"); }
    static bool displaysAsEmpty(const QDate &date);
    // The earliest date that displays as itself; a field refuses earlier
    // ones, which would come back empty and be saved as the sentinel.
    static QDate firstShownDate() { return QDate(1901, 8, 14); }
    static QString displayDate(const QVariant &stored);

private:
    static QString escapeLike(const QString &value);
    static QString escapeEscape(const QString &typed);

    Engine m_engine;
    bool m_networkFolder = false;
};

} // namespace Quellon
