/*
 * Reads and writes operators in OperList and their grants in OperLimit. Grants are tied to an
 * operator by name, not by id, so saving and removing must move or delete them under that name
 * inside the same transaction as the operator row. The built-in admin name is guarded: it cannot
 * be edited, deleted or taken by another operator. Each outcome carries a Chinese message and a
 * message kind for the caller to show.
 */
#include "OperatorStore.h"

#include "Database.h"
#include "LoginSession.h"
#include "PasswordCodec.h"
#include "SalespersonPick.h"
#include "SqlFragment.h"
#include "StoredNames.h"
#include "WriteTransaction.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace Quellon {

namespace {

const QString OperList = QStringLiteral("OperList");
const QString OperLimit = QStringLiteral("OperLimit");
const QString Name = QStringLiteral("F_Name");
const QString Password = QStringLiteral("F_PassWord");
const QString Description = QStringLiteral("F_Mem");
const QString Disabled = QStringLiteral("F_Flag");
const QString Masked = QStringLiteral("F_xtFlag");
const QString Scope = QStringLiteral("F_empFlag");
const QString ScopeList = QStringLiteral("F_empQX");
// The grant rows refer to the operator by name in this column, which is why a rename has to carry
// the grants along.
const QString GrantOperator = QStringLiteral("F_OperName");
const QString GrantName = QStringLiteral("F_lmtName");

const QStringList &operatorColumns()
{
    // The order here must match the values list built in save(): name, password, description,
    // disabled, masked, scope, scope list.
    static const QStringList columns{Name, Password, Description, Disabled, Masked, Scope, ScopeList};
    return columns;
}

const QString SaveFailed = QStringLiteral("保存失败，请检测数据库连接！");

OperatorStore::Result refused(OperatorStore::Outcome outcome, const QString &message)
{
    // Failed and BuiltIn are shown as errors; every other refusal is shown as information.
    return {outcome, message,
            outcome == OperatorStore::Outcome::Failed || outcome == OperatorStore::Outcome::BuiltIn ? MessageKind::Error
                                                                                                   : MessageKind::Information};
}

// One message naming the cause of a failed write.
OperatorStore::Result failed(const QString &cause)
{
    // Gives SaveFailed alone, or SaveFailed followed by the cause on a new line.
    return refused(OperatorStore::Outcome::Failed, cause.isEmpty() ? SaveFailed : SaveFailed + QLatin1Char('\n') + cause);
}

} // namespace

bool OperatorStore::list(bool withDisabled, QList<Operator> *operators)
{
    // The list is cleared first, so it is left empty when the query fails.
    operators->clear();
    SqlFragment statement(QStringLiteral("select F_ID, F_Name, F_Mem, F_Flag, F_xtFlag from OperList"));
    // A null flag counts as enabled, so operators whose flag was never set still appear in the
    // list.
    if (!withDisabled)
        statement.append(QStringLiteral(" where (F_Flag is null or F_Flag <> %1)").arg(m_db.dialect().boolLiteral(true)));
    statement.append(QStringLiteral(" order by F_ID"));
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!m_db.openQuery(statement, q))
        return false;
    while (q.next()) {
        Operator op;
        op.id = q.value(0).toLongLong();
        op.name = q.value(1).toString();
        op.description = q.value(2).toString();
        op.disabled = q.value(3).toBool();
        op.masked = q.value(4).toBool();
        operators->append(op);
    }
    return true;
}

bool OperatorStore::load(qint64 id, Operator *op)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    // Returns false both when the query fails and when no operator has the id.
    if (!m_db.openQuery(SqlFragment(QStringLiteral("select F_ID, F_Name, F_PassWord, F_Mem, F_Flag, F_xtFlag, F_empFlag, "
                                                   "F_empQX from OperList where F_ID = ?"),
                                    {id}),
                        q)
        || !q.next())
        return false;
    *op = Operator();
    op->id = q.value(0).toLongLong();
    op->name = q.value(1).toString();
    // The stored password is decoded here, so op holds it as the user types it.
    op->password = decodePassword(q.value(2).toString());
    op->description = q.value(3).toString();
    op->disabled = q.value(4).toBool();
    op->masked = q.value(5).toBool();
    op->scope = LoginSession::scopeFromStored(q.value(6));
    // The salesperson list is only kept for the listed-salespersons scope; for other scopes the
    // stored value is ignored.
    op->salespersons = op->scope == LoginSession::ListedSalespersons ? q.value(7).toString() : QString();
    q.finish();
    // Grants are read by the trimmed name, the same form that save() writes them under.
    return m_db.readList(SqlFragment(QStringLiteral("select F_lmtName from OperLimit where F_OperName = ? order by F_ID"),
                                     {op->name.trimmed()}),
                         op->grants);
}

bool OperatorStore::permissionNames(QStringList *names)
{
    names->clear();
    // Limits has no order of its own; its keys give the menus' order.
    return m_db.readList(
        QStringLiteral("select F_name from Limits where F_flag = %1 order by F_code").arg(m_db.dialect().boolLiteral(true)),
        *names);
}

QString OperatorStore::changeRefusal(const QString &name)
{
    return LoginSession::isAdminName(name) ? QStringLiteral("此用户为系统默认用户，不能修改和编辑！") : QString();
}

QString OperatorStore::deleteRefusal(const QString &name)
{
    return LoginSession::isAdminName(name) ? QStringLiteral("此用户为系统默认用户，不能删除！") : QString();
}

QString OperatorStore::deleteQuestion(const QString &name)
{
    return QStringLiteral("真的要删除当前操作员 \"") + name + QStringLiteral("\" 吗？");
}

OperatorStore::Result OperatorStore::save(Operator *op, const QString &confirmation, const QString &loggedIn)
{
    // The checks run in this order, and the first one that fails decides the outcome. The
    // confirmation is compared with the untrimmed password.
    const QString name = op->name.trimmed();
    if (name.isEmpty())
        return refused(Outcome::EmptyName, QStringLiteral("操作员名称不能为空！"));
    if (name.size() > NameLength)
        return refused(Outcome::NameTooLong, QStringLiteral("操作员名称最多 %1 个字，请重新输入！").arg(NameLength));
    if (confirmation != op->password)
        return refused(Outcome::ConfirmationDiffers, QStringLiteral("验正码不正确，请重新确认输入！"));
    if (op->password.size() > MaxPasswordLength)
        return refused(Outcome::PasswordTooLong, QStringLiteral("密码最多 %1 个字符，请重新输入！").arg(MaxPasswordLength));

    QString oldName;
    if (op->id > 0) {
        bool ok = false;
        // A read error refuses the save rather than treating the operator as new.
        oldName = m_db.queryText(SqlFragment(QStringLiteral("select F_Name from OperList where F_ID = ?"), {op->id}), &ok);
        if (!ok)
            return failed({});
        // The stored name is what is checked, so an admin row cannot be renamed away from admin.
        if (LoginSession::isAdminName(oldName))
            return refused(Outcome::BuiltIn, changeRefusal(oldName));
    }
    if (LoginSession::isAdminName(name))
        return refused(Outcome::ReservedName, QStringLiteral("“admin”是系统默认用户的名称，请换一个操作员名称！"));
    // Names differ in more than letter case: the login finds a name in any case.
    bool read = false;
    const qint64 clash = m_db.queryInt(
        SqlFragment(QStringLiteral("select F_ID from OperList where lower(F_Name) = lower(?) and F_ID <> ?"), {name, op->id}),
        &read);
    if (!read)
        return failed({});
    // Any other row with the same name in another letter case refuses the save; for example, "Li"
    // clashes with an existing "li".
    if (clash > 0)
        return refused(Outcome::DuplicateName, QStringLiteral("操作员名称重复，请重新输入！"));

    QString scopeList;
    // OwnRecords stores the logged-in name as the list; other scopes not named here store an empty
    // list.
    if (op->scope == LoginSession::OwnRecords)
        scopeList = loggedIn.trimmed();
    else if (op->scope == LoginSession::ListedSalespersons)
        scopeList = SalespersonPick::normalized(op->salespersons);
    if (scopeList.size() > ScopeListLength)
        return refused(Outcome::ScopeListTooLong,
                      QStringLiteral("所列业务员超过 %1 个字符，无法保存，请减少业务员！").arg(ScopeListLength));

    const QVariantList values{name,       encodePassword(op->password), op->description, op->disabled,
                              op->masked, op->scope,                    scopeList};
    // The writes report as one: a single message naming the cause, the
    // operator row and his grants rolled back together.
    WriteTransaction write(m_db);
    qint64 id = op->id;
    if (id > 0) {
        if (!write.exec(SqlFragment::update(OperList, operatorColumns(), values, Column::Id, id)))
            return failed(write.explanation());
        // No row updated means the id is gone, and the transaction is not committed.
        if (write.rowsAffected() != 1)
            return failed(QStringLiteral("该操作员已被其他用户删除。"));
    } else {
        const std::optional<qint64> inserted = write.insertReturningId(OperList, operatorColumns(), values);
        if (!inserted)
            return failed(write.explanation());
        id = *inserted;
    }
    // A renamed operator's grants move to his new name; none stay behind
    // under the old one for whoever takes it next.
    if (!oldName.isEmpty() && oldName != name)
        write.exec(SqlFragment(QStringLiteral("delete from OperLimit where F_OperName = ?"), {oldName}));
    // The new name's old grant rows are cleared before the current set is written, so grants that
    // were taken away do not remain.
    write.exec(SqlFragment(QStringLiteral("delete from OperLimit where F_OperName = ?"), {name}));
    QStringList granted;
    for (const QString &grant : std::as_const(op->grants)) {
        // Repeated grants are written once; for example, A, B, A gives two rows.
        if (granted.contains(grant))
            continue;
        write.exec(SqlFragment::insert(OperLimit, {GrantOperator, GrantName}, {name, grant}));
        granted << grant;
    }
    if (!write.commit())
        return failed(write.explanation());
    // op is only updated after a successful commit, so a failed save leaves it as the user entered
    // it.
    op->id = id;
    op->name = name;
    op->salespersons = op->scope == LoginSession::ListedSalespersons ? scopeList : QString();
    return {Outcome::Done, {}};
}

OperatorStore::Result OperatorStore::remove(qint64 id)
{
    bool ok = false;
    const QString name = m_db.queryText(SqlFragment(QStringLiteral("select F_Name from OperList where F_ID = ?"), {id}), &ok);
    // A read error returns Failed with no message of its own; a missing row is reported as
    // Missing.
    if (!ok)
        return {Outcome::Failed, {}};
    if (name.isEmpty())
        return {Outcome::Missing, {}};
    if (!deleteRefusal(name).isEmpty())
        return refused(Outcome::BuiltIn, deleteRefusal(name));
    // His grants go with him: a later operator of the same name starts
    // with none of them.
    WriteTransaction write(m_db);
    write.exec(SqlFragment(QStringLiteral("delete from OperList where F_ID = ?"), {id}));
    // Deleting the operator and deleting his grants commit or fail together.
    write.exec(SqlFragment(QStringLiteral("delete from OperLimit where F_OperName = ?"), {name}));
    if (!write.commit())
        return refused(Outcome::Failed, QStringLiteral("删除操作失败，请检查数据连接... \n") + write.explanation());
    return {Outcome::Done, {}};
}

OperatorStore::Told<OperatorStore::PasswordChange> OperatorStore::changePassword(const QString &operatorName, const QString &oldPassword,
                                                            const QString &newPassword, const QString &repeated)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    // The operator is found by his exact trimmed name, while save() compares names without regard
    // to letter case.
    if (!m_db.openQuery(SqlFragment(QStringLiteral("select F_ID, F_PassWord from OperList where F_Name = ?"),
                                    {operatorName.trimmed()}),
                        q))
        return {PasswordChange::Failed, {}};
    if (!q.next())
        return {PasswordChange::NoOperator, {}};
    const qint64 id = q.value(0).toLongLong();
    bool decoded = false;
    const QString stored = decodePassword(q.value(1).toString(), &decoded);
    q.finish();
    // A stored password that cannot be decoded counts as a wrong old password, and it is checked
    // before the new ones are compared.
    if (!decoded || stored != oldPassword)
        return {PasswordChange::WrongOldPassword, QStringLiteral("旧口令输入错误，不能更改！"), MessageKind::Warning};
    if (newPassword != repeated)
        return {PasswordChange::Mismatch, QStringLiteral("新口令错误，不能更改！")};
    if (newPassword.size() > MaxPasswordLength)
        return {PasswordChange::TooLong, QStringLiteral("密码最多 %1 个字符，请重新输入！").arg(MaxPasswordLength)};
    WriteTransaction write(m_db);
    write.exec(SqlFragment(QStringLiteral("update OperList set F_PassWord = ? where F_ID = ?"), {encodePassword(newPassword), id}));
    // If anything other than exactly one row changed, the transaction is refused, so the commit
    // below fails and reports the change as failed.
    if (write.rowsAffected() != 1)
        write.refuse();
    if (!write.commit())
        return {PasswordChange::Failed, QStringLiteral("更改口令失败，请检测数据库连接！"), MessageKind::Error};
    return {PasswordChange::Changed, QStringLiteral("更改口令成功！")};
}

} // namespace Quellon
