#pragma once

#include "OpenStatus.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

class QSqlError;

namespace Quellon {

// What is particular to a database that is one SQLite file: creating it
// whole under a name of its own, telling why it cannot be used (access, not
// a database, damaged) before the engine says something misleading, and the
// planner's statistics. The connection and the statements stay in Database,
// which any engine serves.
class SqliteFile
{
public:
    // Creates the file with the schema and seed rows in WAL mode, built
    // under a name of its own and moved into place: a failed creation leaves
    // nothing, and of two programs creating it at once the second opens the
    // first one's.
    static OpenStatus create(const QString &file);
    // Whether the program may read and write the file, its folder and the
    // engine's work files; Ok when it may.
    static OpenStatus accessProblem(const QString &file);
    // Why opening or reading failed, for the user; explain gives the words
    // for an error that has no reason of its own here.
    static OpenStatus openFailure(const QString &file, const QSqlError &error,
                                  const std::function<QString(const QSqlError &)> &explain);
    // Gathers the planner's statistics when the file has none yet.
    static void refreshStatistics(QSqlDatabase db);
    // Brings the statistics up to date before the connection closes.
    static void optimize(QSqlDatabase db);
};

} // namespace Quellon
