#pragma once

#include <QString>

namespace Quellon {

// Every command of the main window, by the number its permission key and its
// action carry ("act201"). The numbers are stored (OperLimit, the Limits
// list), so they never change; the code names commands only through this.
enum class Command : int {
    Separator = 0, // a line between entries of a menu or tool bar

    CompanyInfo = 101,
    ChangePassword = 102,
    Operators = 103,
    Options = 104,
    Regions = 105,
    ClientCategories = 106,
    CustomFields = 107,

    NewRecord = 201,
    EditRecord = 202,
    DeleteRecord = 203,
    SortRecords = 204,
    ChooseColumns = 205,
    SaveLayout = 206,
    CopyRecord = 207,

    ExportHouses = 301,
    DesignHouseReport = 302,
    HouseDetailReport = 303,
    HouseFollowUpReport = 304,
    HouseDealReport = 305,
    HouseMatchReport = 306,
    HouseListReport = 307,

    ExportClients = 31,
    DesignClientReport = 32,
    ClientDetailReport = 33,
    ClientFollowUpReport = 34,
    ClientDealReport = 35,
    ClientListReport = 36,

    Statistics = 401,
    HouseFollowUpStatistics = 402,
    HouseDealStatistics = 403,
    ClientFollowUpStatistics = 404,
    MatchStatistics = 405,

    ImportHouses = 501,
    DataCleanup = 502,
    BackupRestore = 503,
    CompactDatabase = 504,
    ConnectDatabase = 505,
    ImportClients = 506,

    Documents = 601,
    LeaseContract = 602,
    NewHomeContract = 603,
    ResaleContract = 604,
    AgencyAgreement = 605,
    ResaleProcedure = 606,
    HouseImportTemplate = 607,
    ClientImportTemplate = 608,

    NewDetail = 901,
    EditDetail = 902,
    DeleteDetail = 903,
    SortDetails = 904,
    ExportDetails = 905,
    ChooseDetailColumns = 906,
    SaveDetailLayout = 907,
    RenamePicture = 908,

    DeleteForGood = 11,
    RestoreRecord = 12,
    SortBin = 13,
    ChooseBinColumns = 14,
    SaveBinLayout = 15,
};

// The number a command's permission key and action name carry.
inline int commandNumber(Command command)
{
    return int(command);
}

} // namespace Quellon
