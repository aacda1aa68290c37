#pragma once

#include "RecordKind.h"

#include <QString>

namespace Quellon {

class Database;

// The workbooks the documents menu and the import wizard offer as a model
// for a sheet to import: one header row, the stored mapping's default
// headers in its order. They are written from the database in use, so an
// office that changed its mapping gets a template that matches it.
namespace ImportTemplates {

// "sample1.xlsx" for houses, "sample2.xlsx" for clients.
QString fileName(RecordKind kind);
// Where the program keeps them: a folder of the user's own, since the
// program's folder may not be writable.
QString defaultFolder();
QString path(const QString &folder, RecordKind kind);
// Writes the template; false with *error (Chinese) when it cannot.
bool write(Database &db, RecordKind kind, const QString &path, QString *error = nullptr);

} // namespace ImportTemplates
} // namespace Quellon
