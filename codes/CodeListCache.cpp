/*
 * Holds one code list's rows for editing: load snapshots the stored rows, edits change only a
 * working copy, and save writes the differences in one transaction, then reloads so new rows get
 * their ids and no change stays pending.
 */
#include "CodeListCache.h"

#include "Database.h"
#include "WriteTransaction.h"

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
        // The name is kept twice so that save can tell a renamed row by comparing it with
        // storedName.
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
    // A row never stored has no id to delete; it simply drops out of the working copy.
    if (m_rows.at(row).id != 0)
        m_deleted << m_rows.at(row).id;
    m_rows.removeAt(row);
}

void CodeListCache::discard()
{
    m_rows = m_read;
    m_deleted.clear();
}

Outcome CodeListCache::save()
{
    WriteTransaction write(m_dm);
    for (const qint64 id : std::as_const(m_deleted))
        write.exec(SqlFragment(QStringLiteral("delete from t_code where F_ID = ?"), {id}));
    // Deletions run before inserts and updates. A stored row cleared to blank is updated to a
    // blank name, not deleted, and each update also rewrites F_type to the current kind.
    for (const Row &row : std::as_const(m_rows)) {
        if (row.id == 0 && !row.name.isEmpty()) {
            write.exec(SqlFragment::insert(QStringLiteral("t_code"), {QStringLiteral("F_type"), QStringLiteral("F_Name")},
                                           {m_kind, row.name}));
        } else if (row.id != 0 && row.name != row.storedName) {
            write.exec(SqlFragment::update(QStringLiteral("t_code"), {QStringLiteral("F_Name"), QStringLiteral("F_type")},
                                           {row.name, m_kind}, QStringLiteral("F_ID"), row.id));
        }
    }
    // On failure nothing in the cache is reset, so the edits stay and save can be tried again.
    if (!write.commit())
        return Outcome::failure(QStringLiteral("操作失败，请检查数据连接... \n") + write.explanation());
    // Reading the stored list back tells of its own failure.
    return load(m_kind) ? Outcome::success() : Outcome{};
}

} // namespace Quellon
