#pragma once

#include "SqlFragment.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>

#include <functional>

namespace Quellon {

// Reads the first column of a statement as whole numbers: the keys of a
// list, in its order. On a file the engine is stepped directly, as through
// the driver each key would cost several times the engine's work; elsewhere
// through the driver. wanted is asked between rows where the engine allows
// it, and the read stops when it says no.
class KeyReader
{
public:
    static bool read(const QSqlDatabase &db, const SqlFragment &statement, QList<qint64> &keys, QSqlError *error,
                     const std::function<bool()> &wanted = {});
};

} // namespace Quellon
