/*
 * Runs one SQLite prepared statement through the engine's C interface. prepare finalizes any
 * earlier statement and clears the bind count and the error state. Each binding method fills the
 * next positional parameter by raising m_bound, and exec or next steps the statement. exec refuses
 * to run until every parameter is bound. Both exec and reset set the count back to zero, so one
 * compiled statement takes row after row of values. A failure keeps the engine's extended code and
 * message, followed by up to 300 characters of the SQL.
 */
#include "SqliteStatement.h"

#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

namespace Quellon {

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

sqlite3 *SqliteStatement::handleOf(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The QSQLITE driver hands its handle over as a QVariant holding a sqlite3 pointer. The type
    // name is compared before the cast, so a handle from another driver is never read as one.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

bool SqliteStatement::prepare(sqlite3 *db, std::string_view sql)
{
    // Finalizing a null statement does nothing in SQLite, so a fresh object and a reused one
    // follow the same path.
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_db = db;
    m_bound = 0;
    m_error.clear();
    m_code = 0;
    if (!db) {
        m_error = QStringLiteral("数据库未连接。");
        return false;
    }
    // Only the first statement in sql is compiled, because the tail pointer is not asked for. The
    // persistent flag tells the engine the statement will be stepped many times.
    if (sqlite3_prepare_v3(db, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK)
        return fail(sql);
    return true;
}

SqliteStatement &SqliteStatement::text(std::string_view value)
{
    // SQLite numbers parameters from 1, so the pre-increment sends the first bind after prepare or
    // reset to index 1.
    sqlite3_bind_text(m_stmt, ++m_bound, value.data(), int(value.size()), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement &SqliteStatement::integer(qint64 value)
{
    sqlite3_bind_int64(m_stmt, ++m_bound, value);
    return *this;
}

SqliteStatement &SqliteStatement::real(double value)
{
    sqlite3_bind_double(m_stmt, ++m_bound, value);
    return *this;
}

SqliteStatement &SqliteStatement::null()
{
    sqlite3_bind_null(m_stmt, ++m_bound);
    return *this;
}

SqliteStatement &SqliteStatement::blob(const QByteArray &value)
{
    // An empty array still binds a blob of length zero, not a null.
    sqlite3_bind_blob(m_stmt, ++m_bound, value.constData() ? value.constData() : "", int(value.size()), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement &SqliteStatement::values(const QVariantList &values)
{
    for (const QVariant &v : values) {
        // The null check comes first because a null QVariant still carries a type. Bool binds as 0
        // or 1, and any type not listed falls through to text via toString.
        if (v.isNull()) {
            null();
            continue;
        }
        switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Bool:
            integer(v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            real(v.toDouble());
            break;
        case QMetaType::QByteArray:
            blob(v.toByteArray());
            break;
        default: {
            const QByteArray utf8 = v.toString().toUtf8();
            text(std::string_view(utf8.constData(), size_t(utf8.size())));
            break;
        }
        }
    }
    return *this;
}

bool SqliteStatement::exec()
{
    if (!m_stmt)
        return false;
    // A value list that no longer matches the column list would shift every
    // later value into the wrong column.
    if (m_bound != sqlite3_bind_parameter_count(m_stmt)) {
        m_error = QStringLiteral("%1 values bound for %2 parameters: %3")
                      .arg(m_bound)
                      .arg(sqlite3_bind_parameter_count(m_stmt))
                      .arg(QString::fromUtf8(sqlite3_sql(m_stmt)));
        reset();
        return false;
    }
    // Any result other than SQLITE_DONE counts as a failure here, including SQLITE_ROW from a
    // statement that yields rows.
    const bool done = sqlite3_step(m_stmt) == SQLITE_DONE;
    if (!done)
        fail(sqlite3_sql(m_stmt));
    // The reset runs whether the step succeeded or failed, so the next set of values starts again
    // at parameter 1.
    reset();
    return done;
}

bool SqliteStatement::next()
{
    if (!m_stmt)
        return false;
    const int rc = sqlite3_step(m_stmt);
    // next returns false both at the end of the rows and on an error. Only a recorded errorText
    // tells the two apart.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(sqlite3_sql(m_stmt));
    return rc == SQLITE_ROW;
}

qint64 SqliteStatement::columnInt(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

std::string_view SqliteStatement::columnText(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    // A SQL NULL gives a null pointer and so an empty view. The view points into engine memory
    // that stays valid only until the next step, reset or finalize.
    return text ? std::string_view(text, size_t(sqlite3_column_bytes(m_stmt, column))) : std::string_view();
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
    m_bound = 0;
}

bool SqliteStatement::fail(std::string_view sql)
{
    // The connection's last error is read here, so fail has to run before anything else touches
    // m_db.
    m_code = sqlite3_extended_errcode(m_db);
    m_error = QString::fromUtf8(sqlite3_errmsg(m_db)) + QStringLiteral(" | ")
              + QString::fromUtf8(sql.data(), qsizetype(sql.size())).left(300);
    return false;
}

} // namespace Quellon
