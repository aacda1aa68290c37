#pragma once

#include <QStringList>

namespace Quellon {

class Database;
struct LoginSession;

// The salespersons an operator may give a record or pick in a search: all of
// them, only himself, or those of his list, by his data scope.
class SalespersonChoices
{
public:
    // The salesperson code list's names in stored order, each once; for a
    // scope of his own records only his own name.
    static QStringList names(Database &db, const LoginSession &session);
    // Whether the choice is fixed to the operator himself.
    static bool isFixed(const LoginSession &session);
    // The t_code kind of the salesperson list.
    static QString codeKind() { return QStringLiteral("empname"); }
};

} // namespace Quellon
