/*
 * Inserts rows into a fixture database for tests through SqlFragment inserts. Each insert returns
 * the new row's F_ID, read back as the table's largest F_ID, or 0 when the insert fails. house()
 * and client() go through record(), which fills in the link number, a prefixed four-digit code and
 * the recycle flag unless the caller gave them. The detail methods set the owner's link columns
 * and insert. One code counter per builder is shared by houses and clients.
 */
#include "OfficeBuilder.h"

#include "PasswordCodec.h"
#include "StoredNames.h"

namespace QuellonTest {

using namespace Quellon;

qint64 OfficeBuilder::insert(const QString &table, const QVariantMap &columns)
{
    if (!m_db.execute(SqlFragment::insert(table, columns.keys(), columns.values())))
        return 0;
    return m_db.queryInt(SqlFragment(QStringLiteral("select max(F_ID) from ") + table));
}

qint64 OfficeBuilder::record(const QString &table, const QString &codePrefix, QVariantMap columns)
{
    // One past the table's largest F_mainID, or 1 for an empty table.
    if (!columns.contains(Column::LinkNumber))
        columns.insert(Column::LinkNumber,
                       m_db.queryInt(SqlFragment(QStringLiteral("select coalesce(max(F_mainID), 0) + 1 from ") + table)));
    if (!columns.contains(Column::Code))
        columns.insert(Column::Code, codePrefix + QStringLiteral("%1").arg(m_nextCode++, 4, 10, QLatin1Char('0')));
    if (!columns.contains(Column::RecycleFlag))
        columns.insert(Column::RecycleFlag, 0);
    return insert(table, columns);
}

qint64 OfficeBuilder::house(const QVariantMap &columns)
{
    return record(Table::House, QStringLiteral("H"), columns);
}

qint64 OfficeBuilder::client(const QVariantMap &columns)
{
    return record(Table::Client, QStringLiteral("K"), columns);
}

qint64 OfficeBuilder::houseFollowUp(qint64 houseLink, const QVariantMap &columns)
{
    QVariantMap row = columns;
    // Overrides any link number the caller put in columns.
    row.insert(Column::LinkNumber, houseLink);
    return insert(Table::HouseFollowUp, row);
}

qint64 OfficeBuilder::clientFollowUp(qint64 clientLink, const QVariantMap &columns)
{
    QVariantMap row = columns;
    row.insert(Column::LinkNumber, clientLink);
    return insert(Table::ClientFollowUp, row);
}

qint64 OfficeBuilder::deal(qint64 houseLink, const QVariantMap &columns)
{
    QVariantMap row = columns;
    row.insert(Column::LinkNumber, houseLink);
    return insert(Table::HouseDeal, row);
}

qint64 OfficeBuilder::match(qint64 houseLink, qint64 clientLink, const QVariantMap &columns)
{
    QVariantMap row = columns;
    row.insert(Column::MatchHouse, houseLink);
    row.insert(Column::MatchClient, clientLink);
    return insert(Table::Match, row);
}

bool OfficeBuilder::addOperator(const QString &name, const QString &password, int scope, bool masked,
                                const QStringList &salespersons, bool disabled)
{
    // The stored list: each name quoted, a quote in it doubled, joined by commas.
    QStringList quoted;
    // person is a copy, so replace leaves the caller's list untouched; ["x", "a'b"] is stored as
    // 'x','a''b'.
    for (QString person : salespersons)
        quoted << QLatin1Char('\'') + person.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    // True when the insert gave a nonzero F_ID.
    return insert(QStringLiteral("OperList"),
                  {{QStringLiteral("F_Name"), name},
                   {QStringLiteral("F_PassWord"), encodePassword(password)},
                   {QStringLiteral("F_Flag"), disabled},
                   {QStringLiteral("F_xtFlag"), masked},
                   {QStringLiteral("F_empFlag"), scope},
                   {QStringLiteral("F_empQX"), quoted.join(QLatin1Char(','))}})
           > 0;
}

qint64 OfficeBuilder::linkOf(const QString &table, qint64 id)
{
    // The id is bound as a parameter; only the table name is pasted into the SQL.
    return m_db.queryInt(SqlFragment(QStringLiteral("select F_mainID from %1 where F_ID = ?").arg(table), {id}));
}

} // namespace QuellonTest
