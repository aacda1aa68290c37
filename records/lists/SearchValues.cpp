/*
 * Fills the value drop-down from a search field: a fixed list unchanged, nothing for a typed
 * field, the salespersons within scope, or any other code list's names.
 */
#include "SearchValues.h"

#include "CodeListCache.h"
#include "ListCodeKinds.h"
#include "LoginSession.h"
#include "SalespersonChoices.h"
#include "SearchField.h"

namespace Quellon {

QStringList SearchValues::values(Database &db, const SearchField &field, const LoginSession &session)
{
    if (field.input == SearchField::FixedList)
        return field.fixedValues;
    if (field.input != SearchField::CodeList)
        return {};
    // Picking a colleague outside the scope would only ever list nothing.
    if (field.codeKind.compare(ListCodeKinds::salesperson(), Qt::CaseInsensitive) == 0)
        return SalespersonChoices::names(db, session);
    QStringList names;
    CodeListCache::readNames(db, field.codeKind, names);
    // Keeps the first of each repeated name, so the stored order survives.
    names.removeDuplicates();
    return names;
}

} // namespace Quellon
