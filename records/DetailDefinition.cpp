/*
 * Builds the three detail definitions (house follow-ups, client follow-ups and house deals), each
 * once as a function-local static, and finds a field of one by column. The two follow-up kinds
 * share one builder and differ only in table, captions and owner. Deals have their own field list,
 * plus masked contact columns and a stamp column. The returned references stay valid for the rest
 * of the program, which DetailStore relies on, since it keeps one by reference.
 */
#include "DetailDefinition.h"

#include "StoredNames.h"

namespace Quellon {

namespace {
using K = EditField::Kind;

// Column and code-kind names are read as Latin-1; the caption as UTF-8, since the captions are
// Chinese literals.
EditField of(const char *column, K kind, int width, const char *caption, const char *codeKind = "")
{
    return {QString::fromLatin1(column), kind, width, QString::fromUtf8(caption), QString::fromLatin1(codeKind)};
}

DetailDefinition followUps(DetailDefinition::Kind kind)
{
    DetailDefinition d;
    d.kind = kind;
    // Only HouseFollowUps gets the house variants; any other kind passed here gets the client
    // table, captions and owner.
    const bool houses = kind == DetailDefinition::HouseFollowUps;
    d.table = houses ? Table::HouseFollowUp : Table::ClientFollowUp;
    d.windowCaption = houses ? QStringLiteral("房源跟进记录") : QStringLiteral("客户跟进记录");
    d.ownerCaption = houses ? QStringLiteral("房源") : QStringLiteral("客户");
    // The owner decides which record kind the follow-ups belong to; deals() leaves it at the
    // default House.
    d.owner = houses ? RecordKind::House : RecordKind::Client;
    // Widths are those of the schema's columns (a test compares them).
    d.fields = {
        of("F_GJdate", K::EntryDate, 0, "跟进日期"),
        of("F_GJcaption", K::Text, 255, "跟进主题", "gjcaption"),
        of("F_empName", K::Text, 50, "跟进人", "empname"),
        of("F_GJmode", K::Text, 50, "跟进方式", "gjmode"),
        of("F_memo1", K::Memo, 0, "跟进描述"),
    };
    d.dateColumn = QStringLiteral("F_GJdate");
    return d;
}

DetailDefinition deals()
{
    DetailDefinition d;
    d.kind = DetailDefinition::HouseDeals;
    d.table = Table::HouseDeal;
    d.windowCaption = QStringLiteral("房源成交记录");
    d.ownerCaption = QStringLiteral("房源");
    d.fields = {
        of("F_CJdate", K::EntryDate, 0, "签约日期"),
        of("F_CJtype", K::Text, 50, "成交方式", "cjtype"),
        of("F_cltName", K::Text, 50, "客户名称"),
        of("F_cltPhone", K::Text, 50, "联系电话"),
        of("F_ZJname", K::Text, 50, "证件名称", "zjname"),
        of("F_ZJcode", K::Text, 50, "证件号码"),
        of("F_memo1", K::Memo, 0, "跟进描述"),
        of("F_empName", K::Text, 50, "经办人", "cjempname"),
    };
    d.dateColumn = QStringLiteral("F_CJdate");
    // Deals hide the client's name and phone from a masked operator on rows whose salesperson is
    // someone else.
    d.maskedColumns = {Column::ClientName, QStringLiteral("F_cltPhone")};
    // Nothing reads it; the day of the save at least tells when it was written.
    d.stampColumn = QStringLiteral("F_editDate");
    return d;
}
} // namespace

const DetailDefinition &DetailDefinition::houseFollowUps()
{
    static const DetailDefinition d = followUps(HouseFollowUps);
    return d;
}

const DetailDefinition &DetailDefinition::clientFollowUps()
{
    static const DetailDefinition d = followUps(ClientFollowUps);
    return d;
}

const DetailDefinition &DetailDefinition::houseDeals()
{
    static const DetailDefinition d = deals();
    return d;
}

// Matches case-insensitively and returns the first hit, or null when no field has the column; the
// pointer stays valid as long as the definition does.
const EditField *DetailDefinition::field(const QString &column) const
{
    for (const EditField &f : fields) {
        if (f.column.compare(column, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

} // namespace Quellon
