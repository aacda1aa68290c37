#include "DatabaseCopier.h"

#include "FileMover.h"
#include "PostgresServer.h"
#include "SchemaInstaller.h"
#include "SqliteFile.h"
#include "SqliteStatement.h"
#include "StoredNames.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace Quellon {

namespace {
// Progress is told, and a cancel noticed, after this many rows.
constexpr int ProgressStep = 1000;

const QString KeyColumn = QStringLiteral("F_ID");

bool isServer(const QSqlDatabase &db)
{
    return db.driverName() == PostgresServer::driverName();
}

// What a column holds, whatever the engine calls its type.
enum class Kind { Integer, Real, Decimal, Boolean, Date, Timestamp, Bytes, Text };

Kind kindOf(const QString &declared)
{
    const QString type = declared.toLower();
    if (type.contains(QLatin1String("bool")))
        return Kind::Boolean;
    if (type.startsWith(QLatin1String("timestamp")) || type == QLatin1String("datetime"))
        return Kind::Timestamp;
    if (type == QLatin1String("date"))
        return Kind::Date;
    if (type == QLatin1String("blob") || type == QLatin1String("bytea"))
        return Kind::Bytes;
    if (type.startsWith(QLatin1String("numeric")) || type.startsWith(QLatin1String("decimal")))
        return Kind::Decimal;
    if (type.contains(QLatin1String("double")) || type.contains(QLatin1String("float")) || type == QLatin1String("real"))
        return Kind::Real;
    if (type.contains(QLatin1String("int")))
        return Kind::Integer;
    return Kind::Text;
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Integer: return QStringLiteral("整数");
    case Kind::Real:
    case Kind::Decimal: return QStringLiteral("数值");
    case Kind::Boolean: return QStringLiteral("是/否");
    case Kind::Date: return QStringLiteral("日期");
    case Kind::Timestamp: return QStringLiteral("日期时间");
    case Kind::Bytes:
    case Kind::Text: break;
    }
    return QStringLiteral("文字");
}

struct TargetColumn
{
    QString name;
    Kind kind = Kind::Text;
};

QList<TargetColumn> columnsOf(QSqlDatabase db, const QString &table)
{
    const auto types = isServer(db) ? PostgresServer::columnTypes(db, table) : SqliteFile::columnTypes(db, table);
    QList<TargetColumn> columns;
    for (const auto &[name, type] : types)
        columns.append({name, kindOf(type)});
    return columns;
}

bool isWhole(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

QString momentText(const QDate &date, const QTime &time)
{
    const QString format = time.msec() ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss");
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + time.toString(format);
}

// A date or a moment written as text on SQLite. Date and time are read
// apart: a moment the computer's time zone skips (a daylight-saving change)
// is still the moment the office entered.
bool parseMoment(const QString &text, QDate *date, QTime *time)
{
    *date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    *time = QTime(0, 0);
    if (text.size() > 10) {
        if (text.at(10) != QLatin1Char(' ') && text.at(10) != QLatin1Char('T'))
            return false;
        const QString rest = text.mid(11);
        for (const char *format : {"hh:mm:ss.zzz", "hh:mm:ss", "hh:mm"}) {
            *time = QTime::fromString(rest, QLatin1String(format));
            if (time->isValid())
                break;
        }
    }
    return date->isValid() && time->isValid();
}

// The value as the target's column takes it: booleans as 0/1 in a file and
// as BOOLEAN on a server, dates and moments as the ISO text the program
// binds everywhere, bytes as bytes. False when the value cannot mean what
// the column holds. Empty text in a number or date column means no value.
bool convert(const QVariant &v, Kind kind, bool toServer, QVariant *out)
{
    const bool isText = v.typeId() == QMetaType::QString;
    const QString text = isText ? v.toString().trimmed() : QString();
    if (isText && text.isEmpty() && kind != Kind::Text && kind != Kind::Bytes) {
        *out = QVariant();
        return true;
    }
    switch (kind) {
    case Kind::Integer: {
        bool ok = false;
        const qlonglong n = v.typeId() == QMetaType::Bool ? qlonglong(v.toBool()) : isText ? text.toLongLong(&ok) : v.toLongLong(&ok);
        *out = n;
        return ok || v.typeId() == QMetaType::Bool;
    }
    case Kind::Decimal:
        // Text from a server's NUMERIC keeps its exact digits.
        if (isText) {
            bool ok = false;
            text.toDouble(&ok);
            *out = text;
            return ok;
        }
        [[fallthrough]];
    case Kind::Real: {
        bool ok = false;
        *out = isText ? text.toDouble(&ok) : v.toDouble(&ok);
        return ok;
    }
    case Kind::Boolean: {
        bool yes = false;
        if (v.typeId() == QMetaType::Bool) {
            yes = v.toBool();
        } else if (isWhole(v)) {
            yes = v.toDouble() != 0;
        } else {
            const QString word = text.toLower();
            if (word == QLatin1String("1") || word == QLatin1String("true") || word == QLatin1String("t"))
                yes = true;
            else if (word != QLatin1String("0") && word != QLatin1String("false") && word != QLatin1String("f"))
                return false;
        }
        *out = toServer ? QVariant(yes) : QVariant(qlonglong(yes ? 1 : 0));
        return true;
    }
    case Kind::Date:
    case Kind::Timestamp: {
        QDate date;
        QTime time(0, 0);
        if (v.typeId() == QMetaType::QDate) {
            date = v.toDate();
        } else if (v.typeId() == QMetaType::QDateTime) {
            date = v.toDateTime().date();
            time = v.toDateTime().time();
        } else if (!isText || !parseMoment(text, &date, &time)) {
            return false;
        }
        if (!date.isValid())
            return false;
        *out = kind == Kind::Date ? date.toString(QStringLiteral("yyyy-MM-dd")) : momentText(date, time);
        return true;
    }
    case Kind::Bytes: {
        QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
        // SQLite reads an empty blob as a null array, which the server's
        // driver would write as NULL.
        if (bytes.isNull())
            bytes = QByteArray("", 0);
        *out = bytes;
        return true;
    }
    case Kind::Text:
        break;
    }
    switch (v.typeId()) {
    case QMetaType::QDate:
        *out = v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        break;
    case QMetaType::QDateTime:
        *out = momentText(v.toDateTime().date(), v.toDateTime().time());
        break;
    case QMetaType::QByteArray:
        *out = QString::fromUtf8(v.toByteArray());
        break;
    default:
        *out = v.toString();
        break;
    }
    return true;
}

// The insert of one table on the target, prepared once and run again and
// again. On a file the engine's own interface takes one row at a time,
// sparing the Qt driver's work per value; a server takes a batch of rows
// per statement, as each statement costs a round trip.
class RowWriter
{
public:
    // Rows per statement on a server, within its limit of parameters.
    static constexpr int ServerBatch = 64;

    bool prepare(QSqlDatabase db, const QString &table, const QStringList &columns)
    {
        m_db = db;
        m_columns = int(columns.size());
        m_head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, columns.join(QStringLiteral(", ")));
        if (sqlite3 *handle = SqliteStatement::handleOf(db)) {
            m_file = true;
            const QByteArray utf8 = (m_head + marks(1)).toUtf8();
            return m_statement.prepare(handle, std::string_view(utf8.constData(), size_t(utf8.size())));
        }
        return prepareBatch(m_batch, ServerBatch);
    }
    bool write(const QVariantList &row)
    {
        if (m_file)
            return m_statement.values(row).exec();
        m_pending.append(row);
        return m_pending.size() < qsizetype(m_columns) * ServerBatch || run(m_batch);
    }
    // Writes the rows still waiting for a full batch.
    bool finish()
    {
        if (m_file || m_pending.isEmpty())
            return true;
        QSqlQuery rest(m_db);
        return prepareBatch(rest, int(m_pending.size() / m_columns)) && run(rest);
    }
    QString errorText() const { return m_file ? m_statement.errorText() : m_error; }

private:
    QString marks(int rows) const
    {
        const QString row = QLatin1Char('(') + QStringList(m_columns, QStringLiteral("?")).join(u',') + QLatin1Char(')');
        return QStringList(rows, row).join(u',');
    }
    bool prepareBatch(QSqlQuery &query, int rows)
    {
        query = QSqlQuery(m_db);
        if (query.prepare(m_head + marks(rows)))
            return true;
        m_error = query.lastError().text();
        return false;
    }
    bool run(QSqlQuery &query)
    {
        for (int i = 0; i < m_pending.size(); ++i)
            query.bindValue(i, m_pending.at(i));
        m_pending.clear();
        if (query.exec())
            return true;
        m_error = query.lastError().text();
        return false;
    }

    QSqlDatabase m_db;
    int m_columns = 0;
    QString m_head;
    bool m_file = false;
    SqliteStatement m_statement;
    QSqlQuery m_batch{QSqlDatabase()};
    QVariantList m_pending;
    QString m_error;
};
} // namespace

QStringList DatabaseCopier::programTables()
{
    // The tables a new database gets from the installer: the same names on
    // both engines, and none a user could add.
    QStringList names;
    for (const SchemaInstaller::Table &table : SchemaInstaller::currentStructure())
        names << table.name;
    return names;
}

bool DatabaseCopier::fail(const QString &message)
{
    m_error = message;
    return false;
}

bool DatabaseCopier::fail(const QString &message, const QString &engineText)
{
    qWarning().noquote() << "copying the database:" << message << engineText;
    return fail(message);
}

bool DatabaseCopier::checkSource(QSqlDatabase source)
{
    const int version = SchemaInstaller::storedVersion(source);
    if (version < 0 || !SchemaInstaller::looksLikeQuellonDatabase(source))
        return fail(QStringLiteral("无法读取要复制的数据库，或者它不是本程序的数据库。"), source.lastError().text());
    if (version > SchemaInstaller::currentVersion())
        return fail(QStringLiteral("要复制的数据库由更新版本的本程序建立，请用该版本的程序复制。"));
    if (version < SchemaInstaller::currentVersion())
        return fail(QStringLiteral("要复制的数据库来自本程序的旧版本。请先用本程序打开它一次（程序会将它升级），然后再复制。"));
    return true;
}

bool DatabaseCopier::prepareTarget(QSqlDatabase target)
{
    QString error;
    if (SchemaInstaller::isEmptyDatabase(target)) {
        if (!SchemaInstaller::upgradeInTransaction(target, &error))
            return fail(QStringLiteral("无法在目标数据库中建立本程序的数据表。"), error);
        return true;
    }
    if (!SchemaInstaller::looksLikeQuellonDatabase(target))
        return fail(QStringLiteral("目标数据库中已有其他数据表，它不是空数据库，也不是本程序的数据库。请指定一个空数据库。"));
    const int version = SchemaInstaller::storedVersion(target);
    if (version > SchemaInstaller::currentVersion())
        return fail(QStringLiteral("目标数据库由更新版本的本程序建立，不能复制到其中。请指定一个空数据库。"));
    // The rule for "empty": set up, perhaps by a workstation that met the
    // new server first, but no record entered yet. Settings, operators and
    // code lists are the seed's and give way to the source's.
    const QStringList records = {Table::House, Table::Client, Table::HouseFollowUp, Table::ClientFollowUp,
                                 Table::HouseDeal, Table::Match, Table::Picture};
    for (const QString &table : records) {
        if (m_replaceRecords)
            break;
        QSqlQuery q(target);
        if (!q.exec(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(table)))
            return fail(QStringLiteral("无法读取目标数据库。"), q.lastError().text());
        if (q.next())
            return fail(QStringLiteral("目标数据库中已有房源、客源或跟进等记录，复制会与它们混在一起，因此没有进行。"
                                       "请指定一个空数据库。"));
    }
    if (version < SchemaInstaller::currentVersion() && !SchemaInstaller::upgradeInTransaction(target, &error))
        return fail(QStringLiteral("无法将目标数据库升级到本程序的版本。"), error);
    return true;
}

bool DatabaseCopier::copyTable(QSqlDatabase source, QSqlDatabase target, const QString &table, qint64 total)
{
    const QList<TargetColumn> columns = columnsOf(target, table);
    if (columns.isEmpty())
        return fail(QStringLiteral("无法读取目标数据库中数据表 %1 的结构。").arg(table), target.lastError().text());
    QStringList names;
    int keyColumn = -1;
    for (const TargetColumn &column : columns) {
        if (column.name.compare(KeyColumn, Qt::CaseInsensitive) == 0)
            keyColumn = int(names.size());
        names.append(column.name);
    }
    const QString list = names.join(QStringLiteral(", "));
    const QString failed = QStringLiteral("复制数据表 %1 时出错，详细原因已记入日志。").arg(table);

    QSqlQuery clear(target);
    if (!clear.exec(QStringLiteral("DELETE FROM %1").arg(table)))
        return fail(failed, clear.lastError().text());

    QSqlQuery read(source);
    read.setForwardOnly(true);
    // A server's NUMERIC and DOUBLE PRECISION come as their exact text.
    read.setNumericalPrecisionPolicy(isServer(source) ? QSql::HighPrecision : QSql::LowPrecisionDouble);
    const QString order = keyColumn >= 0 ? QStringLiteral(" ORDER BY ") + KeyColumn : QString();
    if (!read.exec(QStringLiteral("SELECT %1 FROM %2%3").arg(list, table, order)))
        return fail(failed, read.lastError().text());

    RowWriter writer;
    if (!writer.prepare(target, table, names))
        return fail(failed, writer.errorText());

    const bool toServer = isServer(target);
    QVariantList row(columns.size());
    while (read.next()) {
        for (int i = 0; i < columns.size(); ++i) {
            if (read.isNull(i)) {
                row[i] = QVariant();
                continue;
            }
            const QVariant value = read.value(i);
            if (!convert(value, columns.at(i).kind, toServer, &row[i])) {
                const QString where = keyColumn >= 0 ? QStringLiteral("编号为 %1 的记录").arg(read.value(keyColumn).toString())
                                                     : QStringLiteral("一条记录");
                return fail(QStringLiteral("数据表 %1 中%2的 %3 是“%4”，不是%5，因此无法复制。请先在本程序中修改该值。")
                                .arg(table, where, columns.at(i).name, value.toString().left(40), kindName(columns.at(i).kind)));
            }
        }
        if (!writer.write(row))
            return fail(failed, writer.errorText());
        ++m_rows;
        if (m_rows % ProgressStep == 0 && m_progress && !m_progress(table, m_rows, total)) {
            m_cancelled = true;
            return fail(QStringLiteral("复制已取消。"));
        }
    }
    if (read.lastError().isValid())
        return fail(failed, read.lastError().text());
    if (!writer.finish())
        return fail(failed, writer.errorText());

    QString error;
    if (toServer && keyColumn >= 0 && !PostgresServer::restartIdentity(target, table, names.at(keyColumn), &error))
        return fail(failed, error);
    ++m_tables;
    return true;
}

bool DatabaseCopier::copyTables(QSqlDatabase source, QSqlDatabase target)
{
    const QStringList tables = programTables();
    if (tables.isEmpty())
        return fail(QStringLiteral("程序内部错误：无法列出数据表。"));
    // One snapshot for every read: rows that other workstations save
    // meanwhile are either all in the copy or not at all.
    const bool snapshot = isServer(source) ? PostgresServer::beginSnapshot(source) : source.transaction();
    if (!snapshot)
        return fail(QStringLiteral("无法读取要复制的数据库。"), source.lastError().text());
    qint64 total = 0;
    bool ok = true;
    for (const QString &table : tables) {
        QSqlQuery q(source);
        if (!q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(table)) || !q.next()) {
            ok = fail(QStringLiteral("无法读取要复制的数据库中的数据表 %1。").arg(table), q.lastError().text());
            break;
        }
        total += q.value(0).toLongLong();
    }
    for (const QString &table : tables) {
        if (!ok)
            break;
        if (m_progress && !m_progress(table, m_rows, total)) {
            m_cancelled = true;
            ok = fail(QStringLiteral("复制已取消。"));
        } else {
            ok = copyTable(source, target, table, total);
        }
    }
    // Nothing was written on the source: ending its read is all.
    source.rollback();
    if (ok && m_progress)
        m_progress(QString(), m_rows, total);
    return ok;
}

DatabaseCopier::Result DatabaseCopier::copy(QSqlDatabase source, QSqlDatabase target)
{
    m_error.clear();
    m_cancelled = false;
    m_tables = 0;
    m_rows = 0;
    // The schema, when the target gets it here, goes in with the rows: a
    // failure leaves the target as it was, tables or none.
    bool ok = checkSource(source);
    if (ok && !target.transaction()) {
        ok = fail(QStringLiteral("无法写入目标数据库。"), target.lastError().text());
    } else if (ok) {
        ok = prepareTarget(target) && copyTables(source, target);
        if (ok && !target.commit())
            ok = fail(QStringLiteral("无法保存目标数据库中复制的资料。"), target.lastError().text());
        if (!ok)
            target.rollback();
    }
    if (!ok) {
        m_tables = 0;
        m_rows = 0;
        return m_cancelled ? Result::Cancelled : Result::Failed;
    }
    // A server plans by its statistics of each table, and answers a list
    // from an index alone only for pages its vacuum has marked as seen by
    // everyone; both it would otherwise do only when its background work
    // comes round to the new rows: until then the first lists of the office
    // would be planned blind and read every row. The copy is complete
    // without them, so a failure is only logged.
    // Only the program's tables: the rest of the database (the server's own
    // catalogues) is not the role's to vacuum, and each would say so.
    if (isServer(target)) {
        QSqlQuery vacuum(target);
        if (!vacuum.exec(QStringLiteral("VACUUM ANALYZE ") + programTables().join(QStringLiteral(", "))))
            qWarning().noquote() << "gathering the statistics after the copy failed:" << vacuum.lastError().text();
    }
    return Result::Done;
}

DatabaseCopier::Result DatabaseCopier::copyToFile(QSqlDatabase source, const QString &file)
{
    m_error.clear();
    m_cancelled = false;
    const QString shown = QDir::toNativeSeparators(file);
    const auto exists = [&] {
        fail(QStringLiteral("文件“%1”已经存在。为免覆盖其中的资料，请指定一个新的文件名。").arg(shown));
        return Result::Failed;
    };
    if (QFileInfo::exists(file))
        return exists();
    if (!checkSource(source))
        return Result::Failed;

    // Built beside its final name under a name of its own: until it is
    // complete, the final name holds nothing.
    const QFileInfo info(file);
    const QString part = info.absoluteDir().filePath(
        QStringLiteral("%1.%2.copy").arg(info.fileName(), QUuid::createUuid().toString(QUuid::Id128)));
    const OpenStatus created = SqliteFile::create(part);
    if (!created.ok()) {
        fail(created.message);
        return Result::Failed;
    }
    Result result = Result::Failed;
    const QString connection = QStringLiteral("copier-target-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase target = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        target.setDatabaseName(part);
        QString error;
        if (target.open() && SqliteFile::startBulkLoad(target, &error)) {
            result = copy(source, target);
            if (result == Result::Done && !SqliteFile::finishBulkLoad(target, part, &error)) {
                result = Result::Failed;
                fail(QStringLiteral("无法写入文件“%1”，请检查磁盘空间。").arg(shown), error);
            }
        } else
            fail(QStringLiteral("无法在文件夹“%1”中创建数据库。").arg(QDir::toNativeSeparators(info.absolutePath())),
                 target.lastError().text() + error);
        target.close();
    }
    QSqlDatabase::removeDatabase(connection);

    QString error;
    if (result == Result::Done && !FileMover::flushFile(part, &error)) {
        result = Result::Failed;
        fail(QStringLiteral("无法写入文件“%1”，请检查磁盘空间。").arg(shown), error);
    }
    if (result == Result::Done) {
        switch (FileMover::moveUnlessExists(part, file, &error)) {
        case FileMover::Result::Moved:
            if (!FileMover::flushFolder(info.absolutePath(), &error))
                qWarning().noquote() << "copied database's folder not flushed:" << error;
            return Result::Done;
        case FileMover::Result::TargetExists:
            result = exists();
            break;
        case FileMover::Result::Failed:
            result = Result::Failed;
            fail(QStringLiteral("无法将复制好的数据库放到“%1”。").arg(shown), error);
            break;
        }
    }
    SqliteFile::removeWithCompanions(part);
    m_tables = 0;
    m_rows = 0;
    return result;
}

} // namespace Quellon
