/*
 * Reads the spreadsheet import's stored mapping for houses or clients and turns each usable row
 * into an ImportColumn tied to a field of the record's fixed definition. read filters the rows
 * against that definition, so only known, non-flag columns come back, each at most once.
 * templateHeaders then reduces such a list to its distinct sheet headers, in order.
 */
#include "ImportMapping.h"

#include "Database.h"
#include "StoredNames.h"

#include <QSqlQuery>

namespace Quellon::ImportMapping {

QString tableName(RecordKind kind)
{
    // Any kind but House gives the client table; the text must match F_tablename as the mapping
    // rows store it.
    return kind == RecordKind::House ? QStringLiteral("House") : QStringLiteral("client");
}

const EditField &sourceLinkField()
{
    // The width is the column's in the schema.
    static const EditField field{Column::SourceLink, EditField::Text, 500, QStringLiteral("来源链接"), {}};
    // A function-level static is built once on first use, so an ImportColumn can keep pointing at
    // it for the program's life.
    return field;
}

QList<ImportColumn> read(Database &db, RecordKind kind, bool *ok)
{
    const RecordDefinition &definition = RecordDefinition::of(kind);
    QList<ImportColumn> columns;
    QSqlQuery q(db.database());
    q.setForwardOnly(true);
    const SqlFragment statement(QStringLiteral("select F_FieldName, F_field, S_Field from cfg_import "
                                               "where F_tablename = ? and F_iFlag = 1 order by F_ID"),
                                {tableName(kind)});
    // *ok tells only whether the query ran; a query that runs but yields no usable row still sets
    // it true and returns an empty list.
    const bool read = db.openQuery(statement, q);
    if (ok)
        *ok = read;
    QStringList seen;
    while (read && q.next()) {
        // S_Field names the target column. The source link is not in the definition, so it is
        // matched here, ignoring case.
        const QString target = q.value(2).toString().trimmed();
        const EditField *field = definition.field(target);
        if (!field && target.compare(Column::SourceLink, Qt::CaseInsensitive) == 0)
            field = &sourceLinkField();
        // The transaction boxes follow the transaction type; a column offered
        // twice would be filled twice.
        if (!field || field->kind == EditField::Flag || seen.contains(field->column, Qt::CaseInsensitive))
            continue;
        seen << field->column;
        // An empty F_FieldName falls back to the field's own caption; F_field becomes the sheet
        // header and may be blank.
        QString caption = q.value(0).toString().trimmed();
        if (caption.isEmpty())
            caption = field->caption;
        columns.append({caption, field, q.value(1).toString().trimmed()});
    }
    return columns;
}

QStringList templateHeaders(const QList<ImportColumn> &columns)
{
    QStringList headers;
    for (const ImportColumn &c : columns) {
        // Rows without a default header are left out, and a header shared by two rows appears
        // once, at its first place.
        if (!c.header.isEmpty() && !headers.contains(c.header))
            headers << c.header;
    }
    return headers;
}

} // namespace Quellon::ImportMapping
