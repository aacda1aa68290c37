/*
 * Writes the chosen preview rows as new records inside one write transaction, so either all of
 * them are written or none are. It first refuses any row that is out of range or has a bad cell.
 * It then opens the transaction and reserves a code and a link number for each row. Each row
 * starts from the values of a blank new record, and the preview's non-empty values replace those.
 * The rows are sent as multi-row inserts of up to BatchRows rows each. Finally it announces the
 * change, logs it and commits.
 */
#include "ImportWriter.h"

#include "Clock.h"
#include "CodeNumbering.h"
#include "Database.h"
#include "EditRecord.h"
#include "ImportPreview.h"
#include "LoginSession.h"
#include "RecordStore.h"
#include "SingleLineText.h"
#include "SqlDialect.h"
#include "StoredNames.h"
#include "WriteTransaction.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace Quellon {

namespace {

// The value bound for a non-empty preview value, as the edit window binds
// what is typed into the same field.
QVariant boundValue(const EditField &field, const QString &value)
{
    // The value of ok is not looked at, because write() refuses any row in which the preview found
    // a cell that is not a number.
    switch (field.kind) {
    case EditField::Number: {
        bool ok = false;
        return ImportPreview::parseNumber(value, &ok);
    }
    case EditField::EntryDate:
    case EditField::OptionalDate:
        return SqlDialect::dateValue(ImportPreview::parseDate(value));
    // The text is cleaned but not trimmed, unlike the default case below.
    case EditField::RawText:
        return SingleLineText::clean(value);
    case EditField::Memo:
        return value.trimmed();
    // This function is only called for non-empty values, so a mapped flag column can only turn a
    // flag on; an empty cell keeps the default.
    case EditField::Flag:
        return !value.isEmpty();
    default:
        return SingleLineText::clean(value).trimmed();
    }
}

// Builds one insert for many rows, with one placeholder per column per row. For example, columns a
// and b with rows 2 give "insert into t (a, b) values (?, ?), (?, ?)", which needs exactly columns
// × rows bound values.
QString insertStatement(const QString &table, const QStringList &columns, int rows)
{
    QString one = QStringLiteral("(?");
    for (int i = 1; i < columns.size(); ++i)
        one += QStringLiteral(", ?");
    one += QLatin1Char(')');
    QStringList all;
    all.reserve(rows);
    for (int i = 0; i < rows; ++i)
        all << one;
    return QStringLiteral("insert into %1 (%2) values %3").arg(table, columns.join(QStringLiteral(", ")),
                                                                all.join(QStringLiteral(", ")));
}

} // namespace

ImportWriter::Result ImportWriter::write(const ImportPreview &preview, const QList<int> &rows,
                                         const std::function<bool(double)> &progress)
{
    const RecordDefinition &d = preview.definition();
    Result result;
    // Any failure resets written to 0 and puts the shared failure text first, followed by the
    // cause on a new line when there is one.
    const auto fail = [&](const QString &why) {
        result.ok = false;
        result.written = 0;
        result.message = failedMessage();
        if (!why.isEmpty())
            result.message += QLatin1Char('\n') + why;
        return result;
    };

    // What an untouched new record holds, field by field.
    EditRecord blank(d);
    // The defaults list is indexed like d.fields, and so is each row's record below. For example,
    // the entry date defaults to today unless the sheet gives one.
    blank.clear(Clock::today());
    QVariantList defaults;
    for (const EditField &f : d.fields)
        defaults << blank.boundValue(f);
    // Which field each preview column fills.
    const auto indexOf = [&d](const QString &column) {
        // Pointer arithmetic into d.fields turns the field into its index; it is -1 when the
        // definition has no field for the column.
        const EditField *f = d.field(column);
        return f ? int(f - d.fields.constData()) : -1;
    };
    QList<int> fieldOf;
    for (const ImportColumn &c : preview.columns())
        fieldOf << indexOf(c.column());
    const int codeField = indexOf(d.codeColumn);
    const int codeColumn = int(fieldOf.indexOf(codeField)); // in the preview; -1 when not offered
    const int salespersonField = indexOf(d.salespersonColumn);
    // Only houses carry a transaction type, so for clients the rent and sale flags below are left
    // alone.
    const int transactionField = d.kind == RecordKind::House ? indexOf(Column::TransactionType) : -1;
    const int rentField = indexOf(Column::ForRent);
    const int saleField = indexOf(Column::ForSale);
    // The window writes only rows without a bad cell; a caller that did not
    // check gets nothing written rather than a half-converted row.
    for (int row : rows) {
        // Every row is checked before the transaction starts, so a single bad position writes
        // nothing.
        if (row < 0 || row >= preview.rowCount())
            return fail({});
        if (preview.hasProblem(row))
            return fail(QStringLiteral("第%1行有不能导入的数据。").arg(preview.sheetRowNumber(row)));
    }

    // The order here is the order in which each row's values are appended below: every definition
    // field, then the link number, then the operator column if there is one, then the import-only
    // columns. Changing one order without the other would shift the values into the wrong columns.
    QStringList columns;
    for (const EditField &f : d.fields)
        columns << f.column;
    columns << Column::LinkNumber;
    if (!d.operatorColumn.isEmpty())
        columns << d.operatorColumn;
    // Columns only the import fills (the source link): no edit window has
    // them, the mapping names them from its own fixed list.
    QList<int> importOnly;
    for (int c = 0; c < fieldOf.size(); ++c) {
        // An import-only column is a preview column that has a field of its own but matches no
        // field of the definition.
        if (fieldOf.at(c) < 0 && preview.columns().at(c).field) {
            importOnly << c;
            columns << preview.columns().at(c).column();
        }
    }

    // Every row or none, with the log's entry; the query is made after the
    // transaction so that it is gone before the transaction ends.
    WriteTransaction write(m_db);
    if (!write.ok())
        return fail(write.explanation());
    QSqlQuery q(m_db.database());
    q.setForwardOnly(true);

    // Codes the sheet gives that the table or an earlier row already holds
    // are replaced, as the edit window replaces a code taken meanwhile.
    QStringList given;
    given.reserve(rows.size());
    for (int row : rows)
        given << preview.value(row, codeColumn);
    QStringList brought = given;
    // Empty entries are dropped before the lookup, so only codes that were actually given are
    // searched for in the table.
    brought.removeAll(QString());
    QSet<QString> used;
    if (!ImportPreview::existingValues(m_db, d.table, d.codeColumn, brought, used))
        return fail(QStringLiteral("无法读取已有的编号。"));
    bool counted = false;
    // The numbering starts after the table's existing codes; if it cannot be counted, nothing is
    // written.
    QString nextCode = CodeNumbering(m_db).next(SqlFragment(d.codesDescendingStatement()), RecordStore::CodeDigits,
                                                &counted);
    if (!counted)
        return fail(QStringLiteral("无法生成新的编号。"));
    // Skips every code already in used and then adds the one it returns to used, so no two calls
    // ever return the same code.
    const auto freshCode = [&] {
        while (used.contains(nextCode))
            nextCode = CodeNumbering::after(nextCode, RecordStore::CodeDigits);
        const QString code = nextCode;
        used.insert(code);
        nextCode = CodeNumbering::after(nextCode, RecordStore::CodeDigits);
        return code;
    };
    RecordStore store(m_db, d);
    // Rows take consecutive link numbers starting here, and firstLink keeps the first one for the
    // log entry.
    qint64 link = store.nextLinkNumber();
    if (link < 1)
        return fail(QStringLiteral("无法生成新的关联编号。"));
    const qint64 firstLink = link;

    // Codes the sheet gives are taken first, so a generated code never
    // takes one a later row brings.
    QList<QString> codes;
    codes.reserve(rows.size());
    QSet<QString> givenKept;
    // A given code is kept only if it is non-empty, not held by the table, and not already kept by
    // an earlier row. For example, with the rows giving "A1", "A1" and nothing, the first row
    // keeps A1 and the other two get fresh codes.
    for (const QString &code : std::as_const(given)) {
        const bool keep = !code.isEmpty() && !used.contains(code) && !givenKept.contains(code);
        if (keep)
            givenKept.insert(code);
        codes << (keep ? code : QString());
    }
    // This must come before the loop that generates codes; otherwise freshCode could hand out a
    // code that a later row keeps.
    used.unite(givenKept);
    for (QString &code : codes) {
        if (code.isEmpty())
            code = freshCode();
    }

    QVariantList values;
    int pending = 0;
    QString preparedFor;
    // The statement is prepared again only when its text changes. Full batches reuse the same
    // prepared statement, and only the last, shorter batch needs a new one. The values are cleared
    // whether or not the exec succeeded.
    const auto flush = [&](int count) {
        const QString sql = insertStatement(d.table, columns, count);
        if (sql != preparedFor) {
            if (!q.prepare(sql))
                return false;
            preparedFor = sql;
        }
        Database::bind(q, values);
        const bool ok = q.exec();
        if (!ok)
            qWarning().noquote() << "importing into" << d.table << "failed:" << q.lastError().text();
        values.clear();
        return ok;
    };
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList rowValues = preview.rowValues(rows.at(i));
        // An empty preview value leaves the default in place rather than blanking the field.
        QVariantList record = defaults;
        for (int c = 0; c < rowValues.size(); ++c) {
            const int f = fieldOf.at(c);
            if (f >= 0 && !rowValues.at(c).isEmpty())
                record[f] = boundValue(d.fields.at(f), rowValues.at(c));
        }
        record[codeField] = codes.at(i);
        // When neither the sheet nor the defaults give a salesperson, the record goes to the
        // operator who is importing.
        if (record.at(salespersonField).toString().isEmpty())
            record[salespersonField] = m_session.operatorName;
        if (transactionField >= 0) {
            bool rent = false;
            bool sale = false;
            const QString type = record.at(transactionField).toString();
            // The rent and sale flags are always derived from the type text, which overrides
            // anything the sheet gave for them. An empty type is stored as a null string.
            TransactionType::parse(type, &rent, &sale);
            record[rentField] = rent;
            record[saleField] = sale;
            if (type.isEmpty())
                record[transactionField] = QVariant(QMetaType(QMetaType::QString));
        }
        values += record;
        values << link++;
        if (!d.operatorColumn.isEmpty())
            values << m_session.operatorName;
        // Unset rather than blank: no record is known by an empty link.
        for (int c : std::as_const(importOnly)) {
            const QString &value = rowValues.at(c);
            values << (value.isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                       : boundValue(*preview.columns().at(c).field, value));
        }
        // progress is only called after a full batch has been sent, so at most once per BatchRows
        // rows. Returning false rolls everything back and reports cancelled with ok still false.
        if (++pending == BatchRows) {
            pending = 0;
            if (!flush(BatchRows))
                return fail(Database::explainError(q.lastError()));
            if (progress && !progress(double(i + 1) / rows.size())) {
                q.finish();
                write.rollback();
                result.cancelled = true;
                return result;
            }
        }
    }
    // Sends the rows left over after the last full batch; for example, 250 rows give two batches
    // of 100 and then this one of 50.
    if (pending > 0 && !flush(pending))
        return fail(Database::explainError(q.lastError()));
    q.finish();
    // An empty row list commits without announcing a change or writing a log entry. The log entry
    // names the link range; for example, 3 rows starting at 41 give "41至43".
    if (!rows.isEmpty()) {
        write.announce({d.table, DataChange::Saved, {}});
        write.log(m_session.operatorName, QStringLiteral("导入%1%2条（关联编号%3至%4）")
                                              .arg(d.kind == RecordKind::House ? QStringLiteral("房源") : QStringLiteral("客户"))
                                              .arg(rows.size())
                                              .arg(firstLink)
                                              .arg(link - 1));
    }
    if (!write.commit())
        return fail(write.error().isValid() ? write.explanation() : QStringLiteral("数据库未能完成写入。"));
    result.ok = true;
    result.written = int(rows.size());
    return result;
}

// A leftOut of 0 drops the middle clause. For example, (5, 2) gives "导入完成：已导入 5 条记录，另有 2
// 行因数据有误未导入。请检查资料表核对！".
QString ImportWriter::successMessage(int written, int leftOut)
{
    QString text = QStringLiteral("导入完成：已导入 %1 条记录").arg(written);
    if (leftOut > 0)
        text += QStringLiteral("，另有 %1 行因数据有误未导入").arg(leftOut);
    return text + QStringLiteral("。请检查资料表核对！");
}

} // namespace Quellon
