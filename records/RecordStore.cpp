#include "RecordStore.h"

#include "CodeNumbering.h"
#include "Database.h"
#include "LoginSession.h"
#include "SqlDialect.h"
#include "StatementDeadline.h"
#include "StoredNames.h"
#include "WriteTransaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Quellon {

namespace {

RecordStore::SaveResult refused(const QString &message, const QString &focus = {})
{
    RecordStore::SaveResult r;
    r.status = RecordStore::SaveResult::Refused;
    r.message = message;
    r.focusColumn = focus;
    return r;
}

RecordStore::SaveResult failed(const QString &reason)
{
    RecordStore::SaveResult r;
    r.status = RecordStore::SaveResult::Failed;
    r.message = RecordStore::saveFailedMessage();
    if (!reason.isEmpty())
        r.message += QLatin1Char('\n') + reason;
    return r;
}
} // namespace

QString RecordStore::changedMeanwhileMessage()
{
    return QStringLiteral("该记录在您修改期间已被其他用户修改，为免覆盖对方的修改，本次未保存。\n"
                          "请记下您的修改，关闭窗口后重新打开该记录再修改。");
}

QString RecordStore::tooEarlyDateMessage(const QString &caption)
{
    return QStringLiteral("“%1”不能早于%2，请修改！")
        .arg(caption, SqlDialect::firstShownDate().toString(QStringLiteral("yyyy-MM-dd")));
}

RecordStore::RecordStore(Database &db, const RecordDefinition &definition) : m_db(db), m_definition(definition) {}

QString RecordStore::columnList() const
{
    // The recycle flag is part of what a save compares: a record another
    // workstation put in the recycle bin meanwhile is not saved back.
    QStringList columns{Column::Id, Column::LinkNumber, Column::RecycleFlag};
    for (const EditField &f : m_definition.fields)
        columns << f.column;
    return columns.join(QStringLiteral(", "));
}

bool RecordStore::load(qint64 id, EditRecord &record)
{
    QSqlQuery q(m_db.database());
    q.setForwardOnly(true);
    const SqlFragment statement(QStringLiteral("select %1 from %2 where F_ID = ?").arg(columnList(), m_definition.table),
                                {id});
    if (!m_db.openQuery(statement, q))
        return false;
    if (!q.next())
        return false;
    QVariantMap stored;
    stored.insert(Column::Id, q.value(0));
    stored.insert(Column::LinkNumber, q.value(1));
    for (int i = 0; i < m_definition.fields.size(); ++i)
        stored.insert(m_definition.fields.at(i).column, q.value(i + 3));
    record.load(stored);
    record.setStoredState(stateOf(q));
    return true;
}

QByteArray RecordStore::stateOf(const QSqlQuery &row)
{
    // Every column as its text, each ended by a separator no value holds:
    // the same row read twice through one connection gives the same bytes.
    QByteArray state;
    const int columns = row.record().count();
    for (int i = 0; i < columns; ++i) {
        const QVariant v = row.value(i);
        state += v.isNull() ? QByteArray("\x01") : v.toString().toUtf8();
        state += '\x1f';
    }
    return state;
}

QString RecordStore::nextCode(int digits)
{
    bool ok = false;
    const QString code = CodeNumbering(m_db).next(SqlFragment(m_definition.codesDescendingStatement()), digits, &ok);
    return ok ? code : QString();
}

qint64 RecordStore::largestLinkNumber(bool *ok)
{
    // Each holder's largest number comes from its index; the detail tables
    // count too, so a number whose record was deleted is never handed out
    // again to a record that would inherit its follow-ups and matches.
    QStringList parts;
    for (const auto &[table, column] : m_definition.linkHolders)
        parts << QStringLiteral("select max(%1) as m from %2").arg(column, table);
    const SqlFragment statement(QStringLiteral("select max(m) from (") + parts.join(QStringLiteral(" union all "))
                                + QStringLiteral(") as holders"));
    QSqlQuery q(m_db.database());
    q.setForwardOnly(true);
    QString error;
    if (!m_db.tryQuery(statement, q, &error) || !q.next()) {
        qWarning().noquote() << "reading the largest link number failed:" << error;
        *ok = false;
        return 0;
    }
    *ok = true;
    return q.value(0).toLongLong();
}

qint64 RecordStore::nextLinkNumber()
{
    bool ok = false;
    const qint64 largest = largestLinkNumber(&ok);
    return ok ? largest + 1 : 0;
}

RecordStore::SaveResult RecordStore::save(Mode mode, const EditRecord &record, const LoginSession &session)
{
    const RecordDefinition &d = m_definition;
    if (mode == Mode::Edit && !session.mayChange(record.storedSalesperson()))
        return refused(d.notOwnerMessage);
    // A second press of "确定" after a continuous-add save, or a window
    // left as it opened, would otherwise store a record of nothing.
    if (record.isBlank())
        return refused(d.emptyRecordMessage, d.nameColumn);
    if (record.text(d.codeColumn).trimmed().isEmpty())
        return refused(d.emptyCodeMessage, d.codeColumn);
    if (d.nameRequired && record.text(d.nameColumn).trimmed().isEmpty())
        return refused(d.emptyNameMessage, d.nameColumn);
    if (const EditField *f = record.overlongField())
        return refused(QStringLiteral("“%1”最多只能输入%2个字符，请修改！").arg(f->caption).arg(f->width), f->column);
    if (const EditField *f = record.tooEarlyDate())
        return refused(tooEarlyDateMessage(f->caption), f->column);
    if (const EditField *f = record.negativeField())
        return refused(QStringLiteral("“%1”不能为负数，请修改！").arg(f->caption), f->column);

    // A server that stops answering ends the save with the connection's
    // message; the window keeps what was typed.
    const StatementDeadline deadline(m_db.database(), m_db.interactiveLimit());
    SaveResult result;
    // Another workstation that holds the database or took a key meanwhile
    // is given a moment, and the save runs again.
    const QSqlError error = WriteTransaction::run(
        m_db, [&](WriteTransaction &write) { return saveOnce(write, mode, record, session, result); }, SaveAttempts);
    if (error.isValid()) {
        qWarning().noquote() << "saving a record of" << m_definition.table << "failed:" << error.text();
        return failed(Database::explainError(error));
    }
    return result;
}

bool RecordStore::saveOnce(WriteTransaction &write, Mode mode, const EditRecord &record, const LoginSession &session,
                           SaveResult &result)
{
    const RecordDefinition &d = m_definition;
    const bool edit = mode == Mode::Edit;
    // A row the statements below must not find as a repeat of itself; F_ID
    // is never below 1.
    const qint64 self = edit ? record.storedId() : -1;
    QSqlQuery q(m_db.database());
    q.setForwardOnly(true);
    const auto stop = [&](const SaveResult &refusal) {
        q.finish();
        write.refuse();
        result = refusal;
        return false;
    };
    // Another workstation may have changed or deleted the row since the
    // window read it: the user is told rather than its change overwritten.
    if (edit && !record.storedState().isEmpty()) {
        const SqlFragment current(QStringLiteral("select %1 from %2 where F_ID = ?").arg(columnList(), d.table), {self});
        if (!write.select(current, q))
            return false;
        if (!q.next())
            return stop(refused(deletedMeanwhileMessage()));
        if (stateOf(q) != record.storedState())
            return stop(refused(q.value(2).toInt() != 0 ? recycledMeanwhileMessage() : changedMeanwhileMessage()));
        q.finish();
    }
    // The F_ID of another row whose column holds value; 0 when none.
    qint64 holder = 0;
    const auto findOther = [&](const QString &column, const QVariant &value) {
        holder = 0;
        const SqlFragment lookup(
            QStringLiteral("select F_ID from %1 where %2 = ? and F_ID <> ? limit 1").arg(d.table, column), {value, self});
        if (!write.select(lookup, q))
            return false;
        if (q.next())
            holder = q.value(0).toLongLong();
        q.finish();
        return true;
    };

    const QString name = record.text(d.nameColumn).trimmed();
    if (!name.isEmpty()) {
        if (!findOther(d.nameColumn, name))
            return false;
        if (holder > 0)
            return stop(refused(d.duplicateNameMessage, d.nameColumn));
    }
    if (!d.addressColumn.isEmpty()) {
        const QString address = record.text(d.addressColumn).trimmed();
        if (!address.isEmpty()) {
            if (!findOther(d.addressColumn, address))
                return false;
            if (holder > 0)
                return stop(refused(d.duplicateNameMessage, d.addressColumn));
        }
    }

    // A code another record took meanwhile is replaced by the next free one,
    // without a word, as when the window offered it.
    QString code = record.text(d.codeColumn).trimmed();
    if (!findOther(d.codeColumn, code))
        return false;
    if (holder > 0) {
        bool counted = false;
        code = CodeNumbering(m_db).next(SqlFragment(d.codesDescendingStatement()), CodeDigits, &counted);
        if (!counted || !findOther(d.codeColumn, code) || holder > 0)
            return stop(refused(QStringLiteral("编号“%1”已被使用，且无法自动生成新的编号，请重新输入编号！")
                                    .arg(record.text(d.codeColumn).trimmed()),
                                d.codeColumn));
    }

    qint64 link = edit ? record.storedLinkNumber() : 0;
    if (link > 0) {
        if (!findOther(Column::LinkNumber, link))
            return false;
        if (holder > 0)
            link = 0;
    }
    if (link < 1) {
        bool ok = false;
        const qint64 largest = largestLinkNumber(&ok);
        if (!ok) {
            write.fail(QSqlError(QStringLiteral("reading the largest link number failed"), {}, QSqlError::StatementError));
            return false;
        }
        link = largest + 1;
    }

    QStringList columns;
    QVariantList values;
    for (const EditField &f : d.fields) {
        columns << f.column;
        values << (f.column == d.codeColumn ? QVariant(code) : record.boundValue(f));
    }
    columns << Column::LinkNumber;
    values << link;
    if (!d.operatorColumn.isEmpty()) {
        columns << d.operatorColumn;
        values << session.operatorName;
    }
    q.finish();
    qint64 id = self;
    if (edit) {
        if (!write.exec(SqlFragment::update(d.table, columns, values, Column::Id, self)))
            return false;
        if (write.rowsAffected() < 1)
            return stop(refused(deletedMeanwhileMessage()));
    } else {
        const std::optional<qint64> inserted = write.insertReturningId(d.table, columns, values);
        if (!inserted)
            return false;
        id = *inserted;
    }
    write.announce({d.table, DataChange::Saved, {id}});
    result = SaveResult();
    result.status = SaveResult::Saved;
    result.id = id;
    result.code = code;
    result.linkNumber = link;
    return true;
}

} // namespace Quellon
