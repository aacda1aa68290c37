#pragma once

#include "Database.h"

#include <QStringList>
#include <QVariantMap>

namespace QuellonTest {

// Fills a fixture database with an office as the tests need it: houses and
// clients with link numbers and codes of their own, their follow-ups, deals
// and matches, and operators with a data scope and masking. Columns not
// given keep the schema's defaults; every value is bound.
class OfficeBuilder
{
public:
    explicit OfficeBuilder(Quellon::Database &db) : m_db(db) {}

    // A live house or client under the next free link number with the next
    // code ("H0001", "K0001"...), unless columns give them; its F_ID.
    qint64 house(const QVariantMap &columns = {});
    qint64 client(const QVariantMap &columns = {});
    // Details under an owner's link number; their F_ID.
    qint64 houseFollowUp(qint64 houseLink, const QVariantMap &columns = {});
    qint64 clientFollowUp(qint64 clientLink, const QVariantMap &columns = {});
    qint64 deal(qint64 houseLink, const QVariantMap &columns = {});
    qint64 match(qint64 houseLink, qint64 clientLink, const QVariantMap &columns = {});
    // An operator: scope 0 all records, 1 his own, 2 the listed salespersons.
    bool addOperator(const QString &name, const QString &password, int scope = 0, bool masked = false,
                     const QStringList &salespersons = {}, bool disabled = false);

    // The link number of a house's or client's row.
    qint64 linkOf(const QString &table, qint64 id);

private:
    qint64 record(const QString &table, const QString &codePrefix, QVariantMap columns);
    qint64 insert(const QString &table, const QVariantMap &columns);

    Quellon::Database &m_db;
    int m_nextCode = 1;
};

} // namespace QuellonTest
