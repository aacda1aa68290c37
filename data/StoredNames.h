#pragma once

#include <QString>

namespace Quellon {

// The stored tables and the columns many statements share, spelled once.
// They are the database's own names: renaming one here renames nothing in
// a database.
namespace Table {
inline const QString House = QStringLiteral("House");
inline const QString Client = QStringLiteral("Client");
inline const QString HouseFollowUp = QStringLiteral("T_gjREC");
inline const QString ClientFollowUp = QStringLiteral("T_KHgjREC");
inline const QString HouseDeal = QStringLiteral("T_cjREC");
inline const QString Match = QStringLiteral("T_FYcltLink");
inline const QString Picture = QStringLiteral("t_imageREC");
// The office's own report templates (kept in the database on a server).
inline const QString ReportTemplate = QStringLiteral("ReportTemplate");
// The region tree and the client-category tree, told apart by F_flag.
inline const QString TreeCode = QStringLiteral("t_treecode");
} // namespace Table

namespace Column {
inline const QString Id = QStringLiteral("F_ID");
// The link number: a house's or client's own, and the owner's in its details.
inline const QString LinkNumber = QStringLiteral("F_mainID");
// A match row's house and client link numbers.
inline const QString MatchHouse = QStringLiteral("F_fyID");
inline const QString MatchClient = QStringLiteral("F_cltID");
// 0 live, 2 in the recycle bin.
inline const QString RecycleFlag = QStringLiteral("F_flag");
inline const QString Code = QStringLiteral("F_code");
// The salesperson a house, client or detail row belongs to.
inline const QString Salesperson = QStringLiteral("F_empName");
// A house's or client's transaction type (出租, 出售, 求租...), and the two
// flags a house's type is split into.
inline const QString TransactionType = QStringLiteral("F_JYtype");
inline const QString ForRent = QStringLiteral("F_IFzu");
inline const QString ForSale = QStringLiteral("F_IFsale");
inline const QString HouseAddress = QStringLiteral("F_FYaddress");
inline const QString ClientName = QStringLiteral("F_cltName");
// A house's region: its path in the region tree.
inline const QString Region = QStringLiteral("F_area");
// Where an imported house or client came from (a listing's id or web
// address elsewhere); only the import writes it.
inline const QString SourceLink = QStringLiteral("F_LYlink");
} // namespace Column

} // namespace Quellon
