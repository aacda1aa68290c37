#pragma once

#include <QString>

class QWidget;

namespace Quellon {

class Database;

// The salesperson picker of an operator's data scope ("业务员选择 "): the
// salespersons of the code list with those of the field's text checked.
// Returns the checked names in the stored form after OK, the text unchanged
// after Cancel. Without salespersons it says so and opens nothing.
QString pickSalespersons(Database &db, const QString &text, QWidget *parent = nullptr);

} // namespace Quellon
