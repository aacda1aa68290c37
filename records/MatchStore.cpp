/*
 * Keeps the house–client match table. build() copies chosen columns of a house row and a client
 * row into a new match row at the moment of matching. pickQuery() makes the grid query for a pick
 * dialog, load() and record() read rows back, and save() writes a window's new and edited matches
 * in one write transaction. Each row is a QVariantMap keyed by lower-case column name, so the
 * mixed-case names in the copy lists are looked up with toLower(). A match ties the two records by
 * their link numbers (F_mainID), stored in f_fyid and f_cltid.
 */
#include "MatchStore.h"

#include "Database.h"
#include "LoginSession.h"
#include "RecordStore.h"
#include "SqlDialect.h"
#include "StoredNames.h"
#include "TreePath.h"
#include "WriteTransaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Quellon {

namespace {
const QString MatchTable = Table::Match;
const QString HouseLink = QStringLiteral("f_fyid");
const QString ClientLink = QStringLiteral("f_cltid");

// Keys are lowered so lookups do not depend on the case in which the driver reports column names.
QVariantMap rowOf(const QSqlQuery &q)
{
    QVariantMap row;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        row.insert(r.fieldName(i).toLower(), q.value(i));
    return row;
}
} // namespace

const QList<QPair<QString, QString>> &MatchStore::houseCopies()
{
    static const QList<QPair<QString, QString>> copies{
        {QStringLiteral("F_FYcode"), Column::Code},       {QStringLiteral("F_fyName"), QStringLiteral("F_name")},
        {QStringLiteral("F_fyFWtype"), QStringLiteral("F_FWtype")},   {QStringLiteral("F_fyFWHtype"), QStringLiteral("F_FWhtype")},
        {QStringLiteral("F_fyArea"), Column::Region},       {QStringLiteral("F_fyLouceng"), QStringLiteral("F_louceng")},
        {QStringLiteral("F_fyJZmianji"), QStringLiteral("F_jzMianji")}, {QStringLiteral("F_fyJZmem"), QStringLiteral("F_jzMem")},
        {QStringLiteral("F_fyZuPrice"), QStringLiteral("F_zuPrice")}, {QStringLiteral("F_fySalePrice"), QStringLiteral("F_salePrice")},
        {QStringLiteral("F_fyStatus"), QStringLiteral("F_status")},   {QStringLiteral("F_fyLaiyuan"), QStringLiteral("F_Laiyuan")},
        {QStringLiteral("F_fyEmpName"), QStringLiteral("F_EmpName")},
    };
    return copies;
}

const QList<QPair<QString, QString>> &MatchStore::clientCopies()
{
    // The client's sex goes into the column the match grids show for it.
    static const QList<QPair<QString, QString>> copies{
        {QStringLiteral("F_cltCode"), Column::Code},      {Column::ClientName, Column::ClientName},
        {QStringLiteral("F_cltSex"), QStringLiteral("F_sex")},        {QStringLiteral("F_cltphone"), QStringLiteral("F_cltPhone")},
        {QStringLiteral("F_cltType"), QStringLiteral("F_cltType")},   {QStringLiteral("F_cltJYtype"), Column::TransactionType},
        {QStringLiteral("F_cltWork"), QStringLiteral("F_cltWork")},   {QStringLiteral("F_cltInfo"), QStringLiteral("F_cltInfo")},
        {QStringLiteral("F_cltStatus"), QStringLiteral("F_status")},  {QStringLiteral("F_cltLaiyuan"), QStringLiteral("F_laiyuan")},
    };
    return copies;
}

MatchStore::Row MatchStore::build(const QVariantMap &house, const QVariantMap &client, const QString &operatorName,
                                  const QDate &today)
{
    Row row;
    // A source column that the record lacks puts an invalid QVariant under its key.
    for (const auto &[to, from] : houseCopies())
        row.insert(to.toLower(), house.value(from.toLower()));
    for (const auto &[to, from] : clientCopies())
        row.insert(to.toLower(), client.value(from.toLower()));
    // The links come from each record's f_mainid. A missing or non-numeric value becomes 0.
    row.insert(HouseLink, house.value(QStringLiteral("f_mainid")).toLongLong());
    row.insert(ClientLink, client.value(QStringLiteral("f_mainid")).toLongLong());
    row.insert(QStringLiteral("f_editdate"), SqlDialect::dateValue(today));
    row.insert(QStringLiteral("f_opername"), operatorName);
    // A new match starts with no salesperson and an empty note. These two are the only columns
    // save() later updates on existing rows.
    row.insert(QStringLiteral("f_empname"), QString());
    row.insert(QStringLiteral("f_memo1"), QString());
    return row;
}

GridQuery MatchStore::pickQuery(RecordKind side, qint64 ownerLink, const QSet<qint64> &pending, const PickFilter &filter,
                                const LoginSession &session, const SqlDialect &dialect)
{
    // The house side picks clients and the client side picks houses, so `clients` names what is
    // offered, not the side.
    const bool clients = side == RecordKind::House;
    const QString table = clients ? Table::Client : Table::House;
    SqlFragment where(QStringLiteral("F_flag = 0 and F_mainID > 0"));
    // Already matched to the owner: by link number, whatever their names are now.
    const QString theirs = clients ? Column::MatchClient : Column::MatchHouse;
    const QString ours = clients ? Column::MatchHouse : Column::MatchClient;
    where &= SqlFragment(QStringLiteral("F_mainID not in (select %1 from %2 where %3 = ? and %1 is not null)")
                             .arg(theirs, Table::Match, ours),
                         {ownerLink});
    // Links picked in this window but not saved yet are left out too. The IN fragment is wrapped
    // in not (...) and its values are passed through.
    if (!pending.isEmpty()) {
        QVariantList picked;
        for (qint64 link : pending)
            picked << link;
        const SqlFragment inPicked = SqlFragment::in(Column::LinkNumber, picked);
        where &= SqlFragment(QStringLiteral("not (") + inPicked.sql() + QLatin1Char(')'), inPicked.values());
    }
    // Clients are filtered by client type as a tree path, houses by region. An empty path or the
    // root adds no filter.
    if (!filter.treePath.isEmpty() && filter.treePath != TreePath::rootPath())
        where &= dialect.pathOrBelow(clients ? QStringLiteral("F_cltType") : Column::Region, filter.treePath,
                                     TreePath::separator());
    const QString t1 = filter.text1.trimmed();
    const QString t2 = filter.text2.trimmed();
    const QString t3 = filter.text3.trimmed();
    // Client texts match anywhere in the column, house texts only at its start. A text that trims
    // to empty adds nothing.
    if (clients) {
        if (!t1.isEmpty())
            where &= dialect.containsTyped(Column::ClientName, t1);
        if (!t2.isEmpty())
            where &= dialect.containsTyped(QStringLiteral("F_cltAddress"), t2);
        if (!t3.isEmpty())
            where &= dialect.containsTyped(Column::TransactionType, t3);
    } else {
        if (!t1.isEmpty())
            where &= dialect.startsWithTyped(QStringLiteral("F_name"), t1);
        if (!t2.isEmpty())
            where &= dialect.startsWithTyped(QStringLiteral("F_FWtype"), t2);
        if (!t3.isEmpty())
            where &= dialect.startsWithTyped(QStringLiteral("F_FWhtype"), t3);
    }
    where &= session.scopeFilter();
    GridQuery query(SqlFragment(QStringLiteral("select * from ") + table) + SqlFragment::where(where), Column::Code);
    query.setRowTable(table);
    return query;
}

QList<MatchStore::Row> MatchStore::load(RecordKind side, qint64 ownerLink)
{
    QList<Row> rows;
    QSqlQuery q(m_db.database());
    q.setForwardOnly(true);
    const bool houseSide = side == RecordKind::House;
    // Orders by the other side's code, with F_ID breaking ties, so rows with equal codes keep a
    // stable order.
    const SqlFragment statement(QStringLiteral("select * from %1 where %2 = ? order by %3, F_ID")
                                    .arg(Table::Match, houseSide ? Column::MatchHouse : Column::MatchClient,
                                         houseSide ? QStringLiteral("F_cltCode") : QStringLiteral("F_FYcode")),
                                {ownerLink});
    if (!m_db.openQuery(statement, q))
        return rows;
    while (q.next())
        rows << rowOf(q);
    return rows;
}

QVariantMap MatchStore::record(const QString &table, qint64 id)
{
    QSqlQuery q(m_db.database());
    q.setForwardOnly(true);
    // A failed query and a missing row both give an empty map.
    if (!m_db.openQuery(SqlFragment(QStringLiteral("select * from %1 where F_ID = ?").arg(table), {id}), q) || !q.next())
        return {};
    return rowOf(q);
}

bool MatchStore::save(const QList<Row> &added, const QList<Row> &changed, QString *message, int *written)
{
    // Insert columns are the two links, date, operator, salesperson and note, then every copied
    // column. Values are read by lowered name, so f_fyid and f_cltid are the same keys as
    // HouseLink and ClientLink.
    QStringList columns{QStringLiteral("F_fyID"), QStringLiteral("F_cltID"), QStringLiteral("F_editDate"),
                        QStringLiteral("F_operName"), Column::Salesperson, QStringLiteral("F_memo1")};
    for (const auto &copy : houseCopies())
        columns << copy.first;
    for (const auto &copy : clientCopies())
        columns << copy.first;
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    // The pair is checked in the same statement, inside the write lock: two
    // windows matching the same client to the same house write it once.
    const QString insert = QStringLiteral("insert into %3 (%1) select %2 where not exists "
                                          "(select 1 from %3 where F_fyID = ? and F_cltID = ?)")
                               .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")), Table::Match);

    WriteTransaction write(m_db);
    int count = 0;
    for (const Row &row : added) {
        QVariantList values;
        for (const QString &c : columns)
            values << row.value(c.toLower());
        // These last two values bind the F_fyID and F_cltID of the not-exists check, after the
        // insert's own placeholders.
        values << row.value(HouseLink) << row.value(ClientLink);
        if (!write.exec(SqlFragment(insert, values)))
            break;
        // A pair already stored inserts no row and is not counted. For example, three added rows
        // with one pair already present give 2.
        count += write.rowsAffected() > 0 ? 1 : 0;
    }
    for (const Row &row : changed) {
        // Only salesperson and note change, trimmed, and the row is found by its f_id. The copied
        // house and client columns keep their values from the day of matching.
        const SqlFragment update = SqlFragment::update(
            Table::Match, {Column::Salesperson, QStringLiteral("F_memo1")},
            {row.value(QStringLiteral("f_empname")).toString().trimmed(), row.value(QStringLiteral("f_memo1")).toString().trimmed()},
            Column::Id, row.value(QStringLiteral("f_id")));
        if (!write.exec(update))
            break;
    }
    // The match table is announced only when a row was inserted or there were updates to run.
    if (count > 0 || !changed.isEmpty())
        write.announce({Table::Match, DataChange::Saved, {}});
    // On a failed commit, the message joins the store's save-failure text with the transaction's
    // explanation, and *written is left untouched.
    if (!write.commit()) {
        if (message)
            *message = RecordStore::saveFailedMessage() + QLatin1Char('\n') + write.explanation();
        return false;
    }
    if (written)
        *written = count;
    return true;
}

} // namespace Quellon
