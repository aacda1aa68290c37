#pragma once

#include "DataChange.h"
#include "Database.h"
#include "SqlFragment.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace Quellon {

// One write of the program: its statements commit together or not at all.
// It shows nothing: the first error is kept for the caller to explain in its
// own words, and every statement after it is passed over, so a writer can
// run its statements one after the other and look once at the end. What the
// write changed is announced only once the outermost transaction has
// committed (Database holds the announcements until then); the log entry is
// one of its statements.
//
// Nested inside another write it is a savepoint of that one.
class WriteTransaction
{
public:
    explicit WriteTransaction(Database &db);
    // Rolls back unless committed.
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction &) = delete;
    WriteTransaction &operator=(const WriteTransaction &) = delete;

    Database &database() const { return m_db; }
    // Begun, and nothing has failed so far.
    bool ok() const { return m_open && !m_error.isValid() && !m_refused; }

    // A statement of the write; false (and nothing run) once anything failed.
    bool exec(const SqlFragment &statement);
    // A read inside the write, on the caller's query.
    bool select(const SqlFragment &statement, QSqlQuery &query);
    // Inserts one row and returns its F_ID, read back by the statement
    // itself on both engines.
    std::optional<qint64> insertReturningId(const QString &table, const QStringList &columns,
                                            const QVariantList &values);
    // Rows the last statement changed.
    int rowsAffected() const { return m_rowsAffected; }

    // A step that failed outside the statements above, or a rule that
    // stopped the write: the write rolls back.
    void fail(const QSqlError &error);
    void refuse() { m_refused = true; }

    // Sent once the outermost write has committed.
    void announce(const DataChange &change) { m_db.announce(change); }
    // The operation log's entry, written by the write itself.
    bool log(const QString &operatorName, const QString &operation);

    // Commits (releases the savepoint when nested); false when anything
    // failed, the write then rolled back.
    bool commit();
    void rollback();

    // The first error; invalid when none (or only refused).
    const QSqlError &error() const { return m_error; }
    Database::Failure failure() const { return Database::classify(m_error); }
    // Whether running the whole write again may succeed: a busy file, a
    // key another workstation took meanwhile, a conflict between writers.
    bool mayRetry() const { return Database::mayRetry(failure()); }
    QString explanation() const { return Database::explainError(m_error); }

    // Runs write(transaction) in a transaction of its own, again when it
    // failed in a way that may pass (at most attempts times, pausing a
    // little longer each time). write returns false to stop: refused or
    // failed; the transaction is committed when it returns true. The last
    // attempt's error is returned, invalid on success or a refusal.
    template<typename Write>
    static QSqlError run(Database &db, Write write, int attempts = DefaultAttempts)
    {
        QSqlError last;
        for (int attempt = 1; attempt <= attempts; ++attempt) {
            WriteTransaction transaction(db);
            if (transaction.ok() && write(transaction) && transaction.commit())
                return {};
            transaction.rollback();
            last = transaction.error();
            if (!transaction.mayRetry() || transaction.m_refused)
                return last;
            pauseBeforeAttempt(attempt + 1);
        }
        return last;
    }

    static constexpr int DefaultAttempts = 4;

private:
    static void pauseBeforeAttempt(int attempt);

    Database &m_db;
    bool m_open = false;
    bool m_refused = false;
    QSqlError m_error;
    int m_rowsAffected = -1;
    QSqlQuery m_query;
};

} // namespace Quellon
