#pragma once

#include "ReportCatalog.h"
#include "ReportData.h"

#include <QString>

namespace Quellon {

class Database;
class GridModel;

// What a report printed from the main window reads: every list the window
// shows, as it shows it, under the names the templates know.
class MainReportData
{
public:
    static inline const QString Houses = QStringLiteral("DDSmain");
    static inline const QString Clients = QStringLiteral("DDSmain1");
    static inline const QString HousePictures = QStringLiteral("DDSdetail1");
    static inline const QString HouseFollowUps = QStringLiteral("DDSdetail2");
    static inline const QString HouseDeals = QStringLiteral("DDSdetail3");
    static inline const QString HouseMatches = QStringLiteral("DDSdetail4");
    static inline const QString ClientFollowUps = QStringLiteral("DDSdetail11");
    static inline const QString ClientMatches = QStringLiteral("DDSdetail12");
    static inline const QString RecycledHouses = QStringLiteral("DDSmain21");
    static inline const QString RecycledClients = QStringLiteral("DDSmain22");
    static inline const QString HouseFollowUpReminders = QStringLiteral("DDSmain31");
    static inline const QString HouseDealReminders = QStringLiteral("DDSmain32");
    static inline const QString ClientFollowUpReminders = QStringLiteral("DDSmain33");
    // The list an entry hands its template just before it prints.
    static inline const QString BoundList = QStringLiteral("frDBDataSet1");

    // A list of the window: its model and the key of its current row.
    struct List
    {
        const GridModel *model = nullptr;
        qint64 currentKey = -1;
        int rowCount() const;
    };
    // The details' grids give the titles and the masking of their columns;
    // without one (the pictures) a detail has neither.
    struct Lists
    {
        List houses;
        List clients;
        List recycledHouses;
        List recycledClients;
        List houseFollowUpReminders;
        List houseDealReminders;
        List clientFollowUpReminders;
        const GridModel *houseFollowUps = nullptr;
        const GridModel *houseDeals = nullptr;
        const GridModel *houseMatches = nullptr;
        const GridModel *clientFollowUps = nullptr;
        const GridModel *clientMatches = nullptr;

        ReportListCounts counts() const;
    };

    // Takes a snapshot of the lists now (their keys in order); the rows are
    // read later, as the report is laid out. entry decides what
    // "frDBDataSet1" stands for.
    static ReportData build(Database &db, const Lists &lists, const ReportEntry &entry = {});
};

} // namespace Quellon
