#include "CodeListCache.h"

#include "Database.h"
#include "DatabaseTransaction.h"

#include <QSqlQuery>

namespace Quellon {

CodeListCache::CodeListCache(Database &dm)
    : m_dm(dm)
{
}

bool CodeListCache::readNames(Database &db, const QString &kind, QStringList &names)
{
    return db.readList(SqlFragment(QStringLiteral("select F_name from t_code where F_type = ? order by F_ID"), {kind}), names);
}

bool CodeListCache::load(const QString &kind)
{
    m_kind = kind;
    m_read.clear();
    m_deleted.clear();
    QSqlQuery query;
    query.setForwardOnly(true);
    const bool ok =
        m_dm.openQuery(SqlFragment(QStringLiteral("Select F_ID, F_Name From t_code where F_type = ? order by F_ID"), {kind}), query);
    while (ok && query.next()) {
        const QString name = query.value(1).toString();
        m_read.append(Row{query.value(0).toLongLong(), name, name});
    }
    m_rows = m_read;
    return ok;
}

void CodeListCache::setName(int row, const QString &name)
{
    m_rows[row].name = name;
}

int CodeListCache::append()
{
    m_rows.append(Row{});
    return int(m_rows.size()) - 1;
}

void CodeListCache::remove(int row)
{
    if (m_rows.at(row).id != 0)
        m_deleted << m_rows.at(row).id;
    m_rows.removeAt(row);
}

void CodeListCache::discard()
{
    m_rows = m_read;
    m_deleted.clear();
}

bool CodeListCache::save()
{
    DatabaseTransaction transaction(m_dm);
    if (!transaction.isActive())
        return false;
    for (const qint64 id : std::as_const(m_deleted)) {
        if (!m_dm.execute(SqlFragment(QStringLiteral("delete from t_code where F_ID = ?"), {id})))
            return false;
    }
    for (const Row &row : std::as_const(m_rows)) {
        bool ok = true;
        if (row.id == 0 && !row.name.isEmpty()) {
            ok = m_dm.execute(SqlFragment::insert(QStringLiteral("t_code"), {QStringLiteral("F_type"), QStringLiteral("F_Name")},
                                                  {m_kind, row.name}));
        } else if (row.id != 0 && row.name != row.storedName) {
            ok = m_dm.execute(SqlFragment::update(QStringLiteral("t_code"), {QStringLiteral("F_Name"), QStringLiteral("F_type")},
                                                  {row.name, m_kind}, QStringLiteral("F_ID"), row.id));
        }
        if (!ok)
            return false;
    }
    if (!transaction.commit())
        return false;
    return load(m_kind);
}

} // namespace Quellon
