#include "OperatorStore.h"

#include "Database.h"
#include "LoginSession.h"
#include "Messages.h"
#include "PasswordCodec.h"
#include "SalespersonPick.h"
#include "SqlFragment.h"
#include "StoredNames.h"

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
const QString GrantOperator = QStringLiteral("F_OperName");
const QString GrantName = QStringLiteral("F_lmtName");

const QStringList &operatorColumns()
{
    static const QStringList columns{Name, Password, Description, Disabled, Masked, Scope, ScopeList};
    return columns;
}

const QString SaveFailed = QStringLiteral("保存失败，请检测数据库连接！");

// The statements of one write, run in a transaction that is rolled back
// unless committed. A failure is kept for one message rather than each
// statement reporting its own.
class Writer
{
public:
    explicit Writer(Database &db) : m_db(db), m_query(db.database()) {}
    ~Writer()
    {
        m_query.finish();
        if (m_active)
            m_db.rollbackTransaction();
    }

    bool begin()
    {
        QSqlError error;
        m_active = m_db.tryBeginTransaction(&error);
        if (!m_active)
            m_cause = Database::explainError(error);
        return m_active;
    }
    bool run(const SqlFragment &statement)
    {
        QString detail;
        m_query.setForwardOnly(true);
        if (m_db.tryQuery(statement, m_query, &detail))
            return true;
        qWarning().noquote() << "writing an operator failed:" << detail;
        m_cause = Database::explainError(m_query.lastError());
        return false;
    }
    int rowsAffected() const { return m_query.numRowsAffected(); }
    // The key of the row just inserted, found by a statement that reads it.
    qint64 newId(const SqlFragment &statement)
    {
        const qint64 inserted = m_query.lastInsertId().toLongLong();
        if (inserted > 0)
            return inserted;
        if (!run(statement) || !m_query.next())
            return 0;
        return m_query.value(0).toLongLong();
    }
    bool commit()
    {
        m_query.finish();
        m_active = false;
        if (m_db.commitTransaction())
            return true;
        m_cause = QStringLiteral("数据库未能完成保存。");
        return false;
    }
    QString cause() const { return m_cause; }
    QString failure(const QString &cause = {}) const
    {
        const QString why = cause.isEmpty() ? m_cause : cause;
        return why.isEmpty() ? SaveFailed : SaveFailed + QLatin1Char('\n') + why;
    }

private:
    Database &m_db;
    QSqlQuery m_query;
    bool m_active = false;
    QString m_cause;
};

} // namespace

bool OperatorStore::list(bool withDisabled, QList<Operator> *operators)
{
    operators->clear();
    SqlFragment statement(QStringLiteral("select F_ID, F_Name, F_Mem, F_Flag, F_xtFlag from OperList"));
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
    if (!m_db.openQuery(SqlFragment(QStringLiteral("select F_ID, F_Name, F_PassWord, F_Mem, F_Flag, F_xtFlag, F_empFlag, "
                                                   "F_empQX from OperList where F_ID = ?"),
                                    {id}),
                        q)
        || !q.next())
        return false;
    *op = Operator();
    op->id = q.value(0).toLongLong();
    op->name = q.value(1).toString();
    op->password = decodePassword(q.value(2).toString());
    op->description = q.value(3).toString();
    op->disabled = q.value(4).toBool();
    op->masked = q.value(5).toBool();
    op->scope = LoginSession::scopeFromStored(q.value(6));
    op->salespersons = op->scope == LoginSession::ListedSalespersons ? q.value(7).toString() : QString();
    q.finish();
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

OperatorStore::Outcome OperatorStore::refuse(Outcome outcome, const QString &message)
{
    showMessage(message, outcome == Outcome::Failed || outcome == Outcome::BuiltIn ? MessageKind::Error
                                                                                   : MessageKind::Information);
    return outcome;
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

OperatorStore::Outcome OperatorStore::save(Operator *op, const QString &confirmation, const QString &loggedIn)
{
    const QString name = op->name.trimmed();
    if (name.isEmpty())
        return refuse(Outcome::EmptyName, QStringLiteral("操作员名称不能为空！"));
    if (name.size() > NameLength)
        return refuse(Outcome::NameTooLong, QStringLiteral("操作员名称最多 %1 个字，请重新输入！").arg(NameLength));
    if (confirmation != op->password)
        return refuse(Outcome::ConfirmationDiffers, QStringLiteral("验正码不正确，请重新确认输入！"));
    if (op->password.size() > MaxPasswordLength)
        return refuse(Outcome::PasswordTooLong, QStringLiteral("密码最多 %1 个字符，请重新输入！").arg(MaxPasswordLength));

    QString oldName;
    if (op->id > 0) {
        bool ok = false;
        oldName = m_db.queryText(SqlFragment(QStringLiteral("select F_Name from OperList where F_ID = ?"), {op->id}), &ok);
        if (!ok)
            return Outcome::Failed;
        if (LoginSession::isAdminName(oldName))
            return refuse(Outcome::BuiltIn, changeRefusal(oldName));
    }
    if (LoginSession::isAdminName(name))
        return refuse(Outcome::ReservedName, QStringLiteral("“admin”是系统默认用户的名称，请换一个操作员名称！"));
    // Names differ in more than letter case: the login finds a name in any case.
    bool read = false;
    const qint64 clash = m_db.queryInt(
        SqlFragment(QStringLiteral("select F_ID from OperList where lower(F_Name) = lower(?) and F_ID <> ?"), {name, op->id}),
        &read);
    if (!read)
        return Outcome::Failed;
    if (clash > 0)
        return refuse(Outcome::DuplicateName, QStringLiteral("操作员名称重复，请重新输入！"));

    QString scopeList;
    if (op->scope == LoginSession::OwnRecords)
        scopeList = loggedIn.trimmed();
    else if (op->scope == LoginSession::ListedSalespersons)
        scopeList = SalespersonPick::normalized(op->salespersons);
    if (scopeList.size() > ScopeListLength)
        return refuse(Outcome::ScopeListTooLong,
                      QStringLiteral("所列业务员超过 %1 个字符，无法保存，请减少业务员！").arg(ScopeListLength));

    const QVariantList values{name,       encodePassword(op->password), op->description, op->disabled,
                              op->masked, op->scope,                    scopeList};
    // The writes report as one: a single message naming the cause, the
    // operator row and his grants rolled back together.
    Writer writer(m_db);
    if (!writer.begin())
        return refuse(Outcome::Failed, writer.failure());
    qint64 id = op->id;
    if (id > 0) {
        if (!writer.run(SqlFragment::update(OperList, operatorColumns(), values, Column::Id, id)))
            return refuse(Outcome::Failed, writer.failure());
        if (writer.rowsAffected() != 1)
            return refuse(Outcome::Failed, writer.failure(QStringLiteral("该操作员已被其他用户删除。")));
    } else {
        if (!writer.run(SqlFragment::insert(OperList, operatorColumns(), values)))
            return refuse(Outcome::Failed, writer.failure());
        id = writer.newId(SqlFragment(QStringLiteral("select max(F_ID) from OperList where F_Name = ?"), {name}));
        if (id <= 0)
            return refuse(Outcome::Failed, writer.failure());
    }
    // A renamed operator's grants move to his new name; none stay behind
    // under the old one for whoever takes it next.
    if (!oldName.isEmpty() && oldName != name
        && !writer.run(SqlFragment(QStringLiteral("delete from OperLimit where F_OperName = ?"), {oldName})))
        return refuse(Outcome::Failed, writer.failure());
    if (!writer.run(SqlFragment(QStringLiteral("delete from OperLimit where F_OperName = ?"), {name})))
        return refuse(Outcome::Failed, writer.failure());
    QStringList granted;
    for (const QString &grant : std::as_const(op->grants)) {
        if (granted.contains(grant))
            continue;
        if (!writer.run(SqlFragment::insert(OperLimit, {GrantOperator, GrantName}, {name, grant})))
            return refuse(Outcome::Failed, writer.failure());
        granted << grant;
    }
    if (!writer.commit())
        return refuse(Outcome::Failed, writer.failure());
    op->id = id;
    op->name = name;
    op->salespersons = op->scope == LoginSession::ListedSalespersons ? scopeList : QString();
    return Outcome::Done;
}

OperatorStore::Outcome OperatorStore::remove(qint64 id)
{
    bool ok = false;
    const QString name = m_db.queryText(SqlFragment(QStringLiteral("select F_Name from OperList where F_ID = ?"), {id}), &ok);
    if (!ok)
        return Outcome::Failed;
    if (name.isEmpty())
        return Outcome::Missing;
    if (!deleteRefusal(name).isEmpty())
        return refuse(Outcome::BuiltIn, deleteRefusal(name));
    // His grants go with him: a later operator of the same name starts
    // with none of them.
    Writer writer(m_db);
    if (!writer.begin() || !writer.run(SqlFragment(QStringLiteral("delete from OperList where F_ID = ?"), {id}))
        || !writer.run(SqlFragment(QStringLiteral("delete from OperLimit where F_OperName = ?"), {name})) || !writer.commit()) {
        showMessage(QStringLiteral("删除操作失败，请检查数据连接... \n") + writer.cause(), MessageKind::Error);
        return Outcome::Failed;
    }
    return Outcome::Done;
}

OperatorStore::PasswordChange OperatorStore::changePassword(const QString &operatorName, const QString &oldPassword,
                                                            const QString &newPassword, const QString &repeated)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!m_db.openQuery(SqlFragment(QStringLiteral("select F_ID, F_PassWord from OperList where F_Name = ?"),
                                    {operatorName.trimmed()}),
                        q))
        return PasswordChange::Failed;
    if (!q.next())
        return PasswordChange::NoOperator;
    const qint64 id = q.value(0).toLongLong();
    bool decoded = false;
    const QString stored = decodePassword(q.value(1).toString(), &decoded);
    q.finish();
    if (!decoded || stored != oldPassword) {
        showMessage(QStringLiteral("旧口令输入错误，不能更改！"), MessageKind::Warning);
        return PasswordChange::WrongOldPassword;
    }
    if (newPassword != repeated) {
        showMessage(QStringLiteral("新口令错误，不能更改！"), MessageKind::Information);
        return PasswordChange::Mismatch;
    }
    if (newPassword.size() > MaxPasswordLength) {
        showMessage(QStringLiteral("密码最多 %1 个字符，请重新输入！").arg(MaxPasswordLength), MessageKind::Information);
        return PasswordChange::TooLong;
    }
    if (!m_db.execute(SqlFragment(QStringLiteral("update OperList set F_PassWord = ? where F_ID = ?"),
                                  {encodePassword(newPassword), id}))
        || m_db.rowsAffected() != 1) {
        showMessage(QStringLiteral("更改口令失败，请检测数据库连接！"), MessageKind::Error);
        return PasswordChange::Failed;
    }
    showMessage(QStringLiteral("更改口令成功！"), MessageKind::Information);
    return PasswordChange::Changed;
}

} // namespace Quellon
