#pragma once

#include "RecordDefinition.h"
#include "RecordKind.h"

#include <QList>
#include <QString>

namespace Quellon {

class Database;

// One column the spreadsheet import offers: the program's caption for it,
// the column it fills and the sheet header that fills it (blank: none).
struct ImportColumn
{
    QString caption;
    const EditField *field = nullptr; // from the record's fixed definition, or sourceLinkField()
    QString header;

    QString column() const { return field ? field->column : QString(); }
};

// The stored mapping of the spreadsheet import (cfg_import), one list per
// target table. Rows naming a column the record does not have are passed
// over, so a damaged row can never put its text into a statement.
namespace ImportMapping {

// "House" or "client", as the mapping rows name their table.
QString tableName(RecordKind kind);
// 来源链接: where a listing came from (its id or web address in another
// program or site). No field of the edit windows: only the import fills it,
// and it marks the rows of a sheet imported again.
const EditField &sourceLinkField();
// The offered rows in their stored order; *ok false when they cannot be read.
QList<ImportColumn> read(Database &db, RecordKind kind, bool *ok = nullptr);
// The headers of the import template: the stored default of every offered
// row that has one, in order.
QStringList templateHeaders(const QList<ImportColumn> &columns);

} // namespace ImportMapping
} // namespace Quellon
