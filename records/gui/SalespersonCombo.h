#pragma once

class QComboBox;

namespace Quellon {

class Database;
struct LoginSession;

// The salesperson drop-down of the edit and query windows, set up by the
// operator's data scope: his own name, fixed, when he sees only his own
// records; otherwise the salespersons he may choose, keeping the text.
namespace SalespersonCombo {

// True when the scope fixed the field to the operator.
bool fill(QComboBox *combo, Database &db, const LoginSession &session);

} // namespace SalespersonCombo

} // namespace Quellon
