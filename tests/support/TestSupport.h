#pragma once

#include "Database.h"
#include "Messages.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>

namespace QuellonTest {

// Captures every message while alive. Questions are answered from a queue;
// a question nobody queued an answer for fails the running test (and is
// declined), so a new question in the code cannot slip through as a yes.
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();

    void answerNext(int answer) { m_answers << answer; }
    QList<QPair<int, QString>> messages;
    // Each message's own title, empty where the kind's title is used.
    QList<QString> titles;

    int count() const { return int(messages.size()); }
    QString lastText() const { return messages.isEmpty() ? QString() : messages.constLast().second; }
    int lastKind() const { return messages.isEmpty() ? -1 : messages.constLast().first; }
    void clear()
    {
        messages.clear();
        titles.clear();
    }
    // Answers queued but never asked for.
    int unusedAnswers() const { return int(m_answers.size()); }

private:
    QList<int> m_answers;
    Quellon::MessagePresenter m_previous;
};

// The engine the fixtures of this run use: SQLite, or the PostgreSQL server
// of libpq's environment when QUELLON_TEST_ENGINE=postgresql (CTest runs
// every test that touches SQL once each way).
bool testsRunOnServer();

// A new database with schema and seed rows, opened through a Database of its
// own: House.db in a temporary folder, or a scratch database on the server
// (dropped again when the fixture goes). The folder exists on both engines,
// for the other files a test writes.
class FixtureDatabase
{
public:
    FixtureDatabase();
    ~FixtureDatabase();
    FixtureDatabase(const FixtureDatabase &) = delete;
    FixtureDatabase &operator=(const FixtureDatabase &) = delete;

    QString folder() const { return m_dir.path(); }
    // The database file; empty on the server.
    QString file() const;
    Quellon::Database &dm() { return *m_dm; }
    bool isValid() const { return m_ok; }
    bool onServer() const { return !m_serverDatabase.isEmpty(); }
    // Opens the same database through another Database, as a second
    // workstation would.
    bool openAnother(Quellon::Database &other) const;
    // The server and database of a fixture on the server.
    Quellon::ServerAddress serverAddress() const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Quellon::Database> m_dm;
    QString m_serverDatabase;
    bool m_ok = false;
};

// Writes a file whole, in place of what it held; false when it cannot.
bool writeFile(const QString &path, const QByteArray &bytes);

// Inserts one row, each value bound to its column.
bool insertRow(Quellon::Database &db, const QString &table, const QVariantMap &row);
// The first column of every row a statement gives, in its order; {-1} when
// it fails.
QList<qint64> keysOf(Quellon::Database &db, const Quellon::SqlFragment &statement);

// Makes the engine refuse a write, as a full disk or a broken connection
// would: operation is "insert", "update" or "delete" on table, and only rows
// that meet condition (over new. and old. columns) when one is given. The
// name takes it away again with allowWrites().
bool refuseWrites(Quellon::Database &db, const QString &name, const QString &operation, const QString &table,
                  const QString &condition = {});
bool allowWrites(Quellon::Database &db, const QString &name, const QString &table);
// The columns of a table as the engine's catalogue spells them (the server
// folds them to lower case).
QStringList columnsOf(Quellon::Database &db, const QString &table);
// The first column of every row a statement gives, as text, joined by
// separator: the statement orders its rows.
QString joinedRows(Quellon::Database &db, const QString &sql, const QString &separator = QStringLiteral(","));
// The columns of the first row a statement gives, joined by separator, each
// as both engines can agree on: flags 1 or 0, a day without its midnight,
// numbers without trailing zeros. Empty text when there is no row.
QString rowText(Quellon::Database &db, const Quellon::SqlFragment &statement, const QString &separator = QStringLiteral("|"));
inline QString rowText(Quellon::Database &db, const QString &sql, const QString &separator = QStringLiteral("|"))
{
    return rowText(db, Quellon::SqlFragment(sql), separator);
}
QString valueText(const QVariant &value);

// Skips the running test on the server, saying why.
#define QUELLON_SKIP_ON_SERVER(reason)                                                                                 \
    do {                                                                                                               \
        if (QuellonTest::testsRunOnServer())                                                                           \
            QSKIP(reason);                                                                                             \
    } while (false)

// Stores one node of a tree (flag "area" or "clttype") as the tree service would.
bool storeTreeNode(Quellon::Database &db, const QString &flag, const QString &code, const QString &name,
                   const QString &path);

} // namespace QuellonTest
