/*
 * Lists the salespersons an operator may pick by his data scope: his own name alone, or the code
 * list's names once each, cut to his list for a listed scope.
 */
#include "SalespersonChoices.h"

#include "CodeListCache.h"
#include "LoginSession.h"

namespace Quellon {

bool SalespersonChoices::isFixed(const LoginSession &session)
{
    return session.scope == LoginSession::OwnRecords;
}

QStringList SalespersonChoices::names(Database &db, const LoginSession &session)
{
    if (isFixed(session))
        return {session.operatorName};
    QStringList names;
    CodeListCache::readNames(db, codeKind(), names);
    names.removeDuplicates();
    if (session.scope == LoginSession::ListedSalespersons)
        names.removeIf([&](const QString &name) { return !session.salespersons.contains(name.trimmed()); });
    return names;
}

} // namespace Quellon
