/*
 * Assembles every dataset a main-window report can read and registers each in a ReportData under
 * the name the templates use. List datasets wrap the window's grid models and snapshot their keys
 * at once. Detail datasets are tied to the link number of the current house or client, looked up
 * here. build() adds the same set of datasets for every entry; only the entry's bound list decides
 * which list is also registered under BoundList.
 */
#include "MainReportData.h"

#include "Database.h"
#include "DetailDataset.h"
#include "DetailQueries.h"
#include "GridModel.h"
#include "ListDataset.h"
#include "StoredNames.h"

namespace Quellon {

namespace {

std::shared_ptr<ReportDataset> listDataset(const QString &name, Database &db, const MainReportData::List &list)
{
    if (list.model)
        return std::make_shared<ListDataset>(name, db, *list.model, list.currentKey);
    // A list without a model still yields a dataset under its name. It has no query, so no fields,
    // and no keys, so it opens with no rows.
    return std::make_shared<ListDataset>(name, db, GridQuery(), QVector<qint64>(), GridColumns(), ColumnMasking(), -1);
}

std::shared_ptr<ReportDataset> detailDataset(const QString &name, Database &db, DetailDataset::Statement statement,
                                             qint64 currentLink, const GridModel *grid)
{
    // Without a grid, the detail gets no column titles and a default ColumnMasking; the pictures'
    // detail is always built this way.
    return std::make_shared<DetailDataset>(name, db, statement, currentLink, grid ? grid->columns() : GridColumns(),
                                           grid ? grid->masking() : ColumnMasking());
}

// The link number of the record current in a list of houses or clients.
qint64 currentLink(Database &db, const QString &table, const MainReportData::List &list)
{
    // No model, or a current key below 1, gives link 0, and the details are built with that link.
    if (!list.model || list.currentKey < 1)
        return 0;
    // Reads the link-number column of the row whose id is the current key, with the key bound as a
    // parameter.
    return db.queryInt(SqlFragment(QStringLiteral("select %1 from %2 where %3 = ?").arg(Column::LinkNumber, table, Column::Id),
                                   {list.currentKey}));
}

} // namespace

int MainReportData::List::rowCount() const
{
    // A list without a model counts as empty, so the entries whose conditions depend on it do not
    // apply.
    return model ? int(model->keys().size()) : 0;
}

ReportListCounts MainReportData::Lists::counts() const
{
    ReportListCounts c;
    // Only the five lists that the catalog's conditions look at are counted.
    c.houses = houses.rowCount();
    c.clients = clients.rowCount();
    c.houseFollowUpReminders = houseFollowUpReminders.rowCount();
    c.houseDealReminders = houseDealReminders.rowCount();
    c.clientFollowUpReminders = clientFollowUpReminders.rowCount();
    return c;
}

ReportData MainReportData::build(Database &db, const Lists &lists, const ReportEntry &entry)
{
    ReportData data;
    data.add(listDataset(Houses, db, lists.houses));
    data.add(listDataset(Clients, db, lists.clients));
    // The current links are read once, before any detail dataset is made, so all house details
    // share one link and all client details share another.
    const qint64 house = currentLink(db, Table::House, lists.houses);
    const qint64 client = currentLink(db, Table::Client, lists.clients);
    data.add(detailDataset(HousePictures, db, &DetailQueries::housePictures, house, nullptr));
    data.add(detailDataset(HouseFollowUps, db, &DetailQueries::houseFollowUps, house, lists.houseFollowUps));
    data.add(detailDataset(HouseDeals, db, &DetailQueries::houseDeals, house, lists.houseDeals));
    data.add(detailDataset(HouseMatches, db, &DetailQueries::houseMatches, house, lists.houseMatches));
    data.add(detailDataset(ClientFollowUps, db, &DetailQueries::clientFollowUps, client, lists.clientFollowUps));
    data.add(detailDataset(ClientMatches, db, &DetailQueries::clientMatches, client, lists.clientMatches));
    data.add(listDataset(RecycledHouses, db, lists.recycledHouses));
    data.add(listDataset(RecycledClients, db, lists.recycledClients));
    data.add(listDataset(HouseFollowUpReminders, db, lists.houseFollowUpReminders));
    data.add(listDataset(HouseDealReminders, db, lists.houseDealReminders));
    data.add(listDataset(ClientFollowUpReminders, db, lists.clientFollowUpReminders));
    // The bound list is added as a second, separate dataset over the same model and current key.
    // Its keys are snapshotted again here, just as for its own name above.
    switch (entry.boundList) {
    case ReportEntry::BoundList::HouseDealReminders:
        data.add(listDataset(BoundList, db, lists.houseDealReminders));
        break;
    case ReportEntry::BoundList::ClientFollowUpReminders:
        data.add(listDataset(BoundList, db, lists.clientFollowUpReminders));
        break;
    case ReportEntry::BoundList::None:
        break;
    }
    return data;
}

} // namespace Quellon
