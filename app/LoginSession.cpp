/*
 * Derives values from a LoginSession's stored settings and scope. setSettings turns three setting
 * rows into number patterns. The scope and name fields decide the record filter, contact masking
 * and who may change a record.
 */
#include "LoginSession.h"

#include "NumberFormats.h"
#include "Permissions.h"
#include "StoredNames.h"

namespace Quellon {

// Text that is not a number, or is outside 0 to 8, falls back to 2. For example, " 3 " gives 3,
// while "9" or "x" give 2.
int LoginSession::decimalPlaces(int row) const
{
    bool ok = false;
    const int places = setting(row).trimmed().toInt(&ok);
    return ok && places >= 0 && places <= 8 ? places : 2;
}

void LoginSession::setSettings(const QStringList &rows)
{
    settings = rows;
    amountFormat = NumberFormats::pattern(decimalPlaces(13), NumberFormats::Quantity);
    priceFormat = NumberFormats::pattern(decimalPlaces(14), NumberFormats::Price);
    valueFormat = NumberFormats::pattern(decimalPlaces(15), NumberFormats::Money);
}

// Null, non-numeric or out-of-range values report known as false and fall back to OwnRecords.
int LoginSession::scopeFromStored(const QVariant &stored, bool *known)
{
    bool isNumber = false;
    const QString text = stored.isNull() ? QString() : stored.toString().trimmed();
    const int value = text.toInt(&isNumber);
    const bool ok = isNumber && value >= AllRecords && value <= ListedSalespersons;
    if (known)
        *known = ok;
    return ok ? value : OwnRecords;
}

SqlFragment LoginSession::scopeFilter(const QString &alias) const
{
    // Without an alias the column is Column::Salesperson, and with one it is alias.F_empName.
    const QString column = alias.isEmpty() ? Column::Salesperson : alias + QStringLiteral(".F_empName");
    if (scope == OwnRecords)
        return SqlFragment::equals(column, operatorName);
    if (scope == ListedSalespersons)
        return SqlFragment::in(column, salespersons); // an empty list sees nothing
    // Any other valid scope adds no filter at all.
    return {};
}

QString LoginSession::maskContact(const QString &salesperson, const QString &value) const
{
    if (!masked || salesperson.trimmed() == operatorName)
        return value;
    // An empty value stays empty, so the mask appears only where something is stored.
    return value.isEmpty() ? QString() : QStringLiteral("********");
}

bool LoginSession::mayChange(const QString &salesperson) const
{
    return isAdmin() || salesperson.trimmed() == operatorName;
}

bool LoginSession::mayAdminister() const
{
    return isAdmin() || isVisible(Permissions::actionName(Command::Operators));
}

QString LoginSession::administratorOnlyHint()
{
    return QStringLiteral("只有系统管理员（admin 或拥有“用户权限”的操作员）才能使用此功能。");
}

} // namespace Quellon
