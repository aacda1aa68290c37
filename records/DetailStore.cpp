/*
 * Loads, compares, saves and deletes one kind of detail record as a DetailDefinition describes it.
 * Values carry the texts and the date keyed by lower-case column, the reminder setting, and the
 * stored state taken at load. An edit's save() reads the row again inside its transaction and
 * compares that state before writing. columnList() fixes the column order that load() reads by
 * position and that both state snapshots are taken of. Each save or delete runs in its own
 * WriteTransaction and announces the change before committing.
 */
#include "DetailStore.h"

#include "Database.h"
#include "DisplayFormat.h"
#include "RecordStore.h"
#include "SingleLineText.h"
#include "SqlDialect.h"
#include "StatementDeadline.h"
#include "StoredNames.h"
#include "WriteTransaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Quellon {

namespace {
// The reminder columns follow the definition's own fields. The first-day column is written by
// save() but is not among those load() reads.
const QString WantedColumn = QStringLiteral("F_IFawoke");
const QString LastDayColumn = QStringLiteral("F_awokeDate");
const QString DaysAheadColumn = QStringLiteral("F_TSnum");
const QString FirstDayColumn = QStringLiteral("F_SJdate");

// A refusal is a problem the user can correct; focusColumn names the field the window should put
// the cursor in.
DetailStore::Result refusal(const QString &message, const QString &focusColumn = {})
{
    DetailStore::Result r;
    r.status = DetailStore::Result::Refused;
    r.message = message;
    r.focusColumn = focusColumn;
    return r;
}

// The status stays at the default Failed. A non-empty reason goes on its own line below the
// general save-failed text.
DetailStore::Result failure(const QString &reason)
{
    DetailStore::Result r;
    r.message = RecordStore::saveFailedMessage();
    if (!reason.isEmpty())
        r.message += QLatin1Char('\n') + reason;
    return r;
}
} // namespace

DetailStore::DetailStore(Database &db, const DetailDefinition &definition) : m_db(db), m_definition(definition) {}

QString DetailStore::missingLinkMessage() const
{
    return QStringLiteral("当前%1没有内部编号（可能是早期导入的资料），不能保存%2。请先在“修改”中把该%1保存一次。")
        .arg(m_definition.ownerCaption, m_definition.windowCaption);
}

DetailStore::Values DetailStore::cleared(const QDate &today) const
{
    Values v;
    // Keys are lower-cased to match load() and save(); the record's date starts as today and every
    // text starts empty.
    for (const EditField &f : m_definition.fields)
        v.fields.insert(f.column.toLower(), f.kind == EditField::EntryDate ? QVariant(today) : QVariant(QString()));
    v.reminder.lastDay = today;
    return v;
}

QString DetailStore::columnList() const
{
    QStringList columns;
    for (const EditField &f : m_definition.fields)
        columns << f.column;
    columns << WantedColumn << LastDayColumn << DaysAheadColumn;
    return columns.join(QStringLiteral(", "));
}

// On any failure values is left untouched. Columns are read by position: the i-th field is the
// i-th column of columnList(), and the three reminder columns follow the last field.
bool DetailStore::load(qint64 id, Values &values, const QDate &today)
{
    QSqlQuery q(m_db.database());
    q.setForwardOnly(true);
    if (!m_db.openQuery(SqlFragment(QStringLiteral("select %1 from %2 where F_ID = ?").arg(columnList(), m_definition.table),
                                    {id}),
                        q)
        || !q.next())
        return false;
    Values v;
    int i = 0;
    for (const EditField &f : m_definition.fields) {
        const QVariant stored = q.value(i++);
        if (f.kind == EditField::EntryDate) {
            const QDate d = DisplayFormat::storedDate(stored).date();
            // A stored date that cannot be read shows as today rather than empty.
            v.fields.insert(f.column.toLower(), d.isValid() ? d : today);
        } else {
            v.fields.insert(f.column.toLower(), stored.isNull() ? QString() : stored.toString());
        }
    }
    v.reminder = ReminderSetting::fromStored(q.value(i), q.value(i + 1), q.value(i + 2), today);
    v.storedState = RecordStore::stateOf(q);
    values = v;
    return true;
}

bool DetailStore::isUnchanged(const Values &values, const Values &other) const
{
    for (const EditField &f : m_definition.fields) {
        const QString key = f.column.toLower();
        const QVariant a = values.fields.value(key);
        const QVariant b = other.fields.value(key);
        // Dates compare as dates and texts after trimming, so "abc " equals "abc". Of the
        // reminder, only whether it is wanted counts.
        if (f.kind == EditField::EntryDate ? a.toDate() != b.toDate() : a.toString().trimmed() != b.toString().trimmed())
            return false;
    }
    return values.reminder.wanted == other.reminder.wanted;
}

DetailStore::Result DetailStore::save(bool edit, qint64 id, qint64 linkNumber, const Values &values, const QDate &today)
{
    const DetailDefinition &d = m_definition;
    // Only an insert needs the owner's link number; an edit keeps the row's own and ignores the
    // argument.
    if (!edit && linkNumber < 1)
        return refusal(missingLinkMessage());
    QStringList columns;
    QVariantList bound;
    for (const EditField &f : d.fields) {
        const QVariant v = values.fields.value(f.column.toLower());
        if (f.kind == EditField::EntryDate) {
            // A date early enough to display as empty would come back blank, so it is refused with
            // the cursor on it. A missing date is stored as today.
            if (v.toDate().isValid() && SqlDialect::displaysAsEmpty(v.toDate()))
                return refusal(RecordStore::tooEarlyDateMessage(f.caption), f.column);
            // Date only: the reminder windows compare whole days.
            bound << SqlDialect::dateValue(v.toDate().isValid() ? v.toDate() : today);
        } else {
            // Memos keep their line breaks and are only trimmed; other texts are first made
            // single-line. The width is checked on the cleaned text: with width 50, 51 characters
            // are refused, and a width of 0 sets no limit.
            const QString text = f.kind == EditField::Memo ? v.toString().trimmed()
                                                           : SingleLineText::clean(v.toString()).trimmed();
            if (f.width > 0 && text.size() > f.width)
                return refusal(QStringLiteral("“%1”最多只能输入%2个字符，请修改！").arg(f.caption).arg(f.width), f.column);
            bound << text;
        }
        columns << f.column;
    }
    columns << WantedColumn << LastDayColumn << DaysAheadColumn << FirstDayColumn;
    bound << values.reminder.wanted << values.reminder.storedLastDay() << values.reminder.storedDaysAhead()
          << values.reminder.storedFirstDay();
    // Only definitions with a stamp column (the deals) record the day of the save.
    if (!d.stampColumn.isEmpty()) {
        columns << d.stampColumn;
        bound << SqlDialect::dateValue(today);
    }

    // A server that stops answering ends the save with the connection's
    // message; the window keeps what was typed.
    const StatementDeadline deadline(m_db.database(), m_db.interactiveLimit());
    WriteTransaction write(m_db);
    if (!write.ok())
        return failure(write.explanation());
    // Another workstation may have changed or deleted the row since the
    // window read it: the user is told rather than its change overwritten.
    if (edit && !values.storedState.isEmpty()) {
        QSqlQuery q(m_db.database());
        q.setForwardOnly(true);
        if (!write.select(SqlFragment(QStringLiteral("select %1 from %2 where F_ID = ?").arg(columnList(), d.table), {id}), q))
            return failure(write.explanation());
        if (!q.next())
            return failure(RecordStore::deletedMeanwhileMessage());
        if (RecordStore::stateOf(q) != values.storedState)
            return refusal(RecordStore::changedMeanwhileMessage());
    }
    qint64 savedId = id;
    if (edit) {
        if (!write.exec(SqlFragment::update(d.table, columns, bound, Column::Id, id)))
            return failure(write.explanation());
        // An update that matched no row means another workstation deleted it after the check.
        if (write.rowsAffected() < 1)
            return failure(RecordStore::deletedMeanwhileMessage());
    } else {
        // An insert stores the owner's link number as its first column; the new row's F_ID comes
        // back from the insert.
        columns.prepend(Column::LinkNumber);
        bound.prepend(linkNumber);
        const std::optional<qint64> inserted = write.insertReturningId(d.table, columns, bound);
        if (!inserted)
            return failure(write.explanation());
        savedId = *inserted;
    }
    // Announced inside the transaction, before the commit.
    write.announce({d.table, DataChange::Saved, {savedId}});
    if (!write.commit())
        return failure(write.error().isValid() ? write.explanation() : QStringLiteral("数据库未能完成保存。"));
    Result r;
    r.status = Result::Saved;
    r.id = savedId;
    return r;
}

// Each early return leaves the status at Failed. The table name is put into the statement text;
// only the id is bound.
DetailStore::Result DetailStore::removeRow(Database &db, const QString &table, qint64 id)
{
    Result r;
    WriteTransaction write(db);
    if (!write.exec(SqlFragment(QStringLiteral("delete from %1 where F_ID = ?").arg(table), {id}))) {
        r.message = QStringLiteral("删除操作失败，请检查数据连接... \n") + write.explanation();
        return r;
    }
    // No row deleted means another user removed it first, which is reported as a failure instead
    // of passing silently.
    if (write.rowsAffected() < 1) {
        r.message = QStringLiteral("删除操作失败：该记录已被其他用户删除。");
        return r;
    }
    write.announce({table, DataChange::Deleted, {id}});
    if (!write.commit()) {
        r.message = QStringLiteral("删除操作失败，请检查数据连接... \n") + write.explanation();
        return r;
    }
    r.status = Result::Saved;
    r.id = id;
    return r;
}

} // namespace Quellon
