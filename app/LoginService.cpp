/*
 * Checks a login attempt against OperList and, on success, builds the operator's LoginSession.
 * attempt runs the checks in order: name, enabled operator, readable password, decoded match.
 * Wrong tries are counted across calls on the same service. loadState reads the operator's flags,
 * the KeyValue settings and the granted keys. message turns an attempt's result into the text
 * shown to the user.
 */
#include "LoginService.h"

#include "AppConfig.h"
#include "PasswordCodec.h"
#include "Permissions.h"
#include "Database.h"
#include "OperationLog.h"
#include "PermissionGrants.h"
#include "SalespersonList.h"

#include <QSqlQuery>

namespace Quellon {

// config may be null. Then imeName is used and the last operator name is not saved.
LoginService::LoginService(Database &dm, AppConfig *config, Mode mode, const QString &loggedIn, const QString &imeName)
    : m_dm(dm), m_config(config), m_mode(mode), m_loggedIn(loggedIn), m_imeName(imeName)
{
}

LoginService::Outcome LoginService::attempt(const QString &nameField, const QString &password)
{
    const QString name = nameField.trimmed();
    if (name.isEmpty())
        return Outcome::EmptyName;
    // A disabled operator is refused as if he did not exist; his rows stay.
    if (m_dm.queryInt(SqlFragment(QStringLiteral("select F_ID from OperList where F_name = ? and (F_Flag is null or F_Flag <> %1)")
                                      .arg(m_dm.dialect().boolLiteral(true)),
                                  {name}))
        <= 0)
        return Outcome::UnknownName;
    // readOk separates a failed read from a stored empty password.
    bool readOk = false;
    const QString stored =
        m_dm.queryText(SqlFragment(QStringLiteral("select f_PassWord from OperList Where F_Name = ? "), {name}), &readOk);
    // A password that cannot be read never passes for the empty password.
    if (!readOk)
        return Outcome::Unavailable;
    bool decoded = false;
    const QString plain = decodePassword(stored, &decoded);
    // A stored value that cannot be decoded counts as a wrong try, like a mismatch.
    if (!decoded || plain != password) {
        // With MaxTries 4, tries one to three return WrongPassword. The fourth makes m_wrong 4,
        // writes the log row and returns Refused.
        ++m_wrong;
        if (m_wrong < MaxTries)
            return Outcome::WrongPassword;
        // The log row names the operator still logged in (nobody at start).
        OperationLog(m_dm).write(m_loggedIn, m_mode == Mode::ChangeOperator ? QStringLiteral("更换操作员失败！")
                                                                             : QStringLiteral("登录失败！"));
        return Outcome::Refused;
    }
    // The input method comes from config.ini when there is one, and otherwise from the
    // constructor.
    m_state = loadState(m_dm, name, m_config ? m_config->inputMethodName() : m_imeName);
    if (m_config) {
        m_config->setLastOperatorName(name);
        // The outcome is Success whether or not the save works, since a failed save is reported by
        // AppConfig itself.
        m_config->save();
    }
    return Outcome::Success;
}

// Unavailable gets a default-constructed Outcome, which adds no text of its own.
Quellon::Outcome LoginService::message(Outcome outcome) const
{
    const auto told = [](const QString &text, MessageKind kind) { return Quellon::Outcome{false, text, kind}; };
    switch (outcome) {
    case Outcome::EmptyName:
        return told(QStringLiteral("请选择用户！"), MessageKind::Information);
    case Outcome::UnknownName:
        return told(QStringLiteral("此操作员并不存在，请重新选择操作员！"), MessageKind::Information);
    case Outcome::WrongPassword:
        return told(QStringLiteral("用户名或密码不正确，请重新输入！"), MessageKind::Information);
    case Outcome::Refused:
        return told(m_mode == Mode::ChangeOperator ? QStringLiteral("更换操作员失败!") : QStringLiteral("非法操作员!"),
                    MessageKind::Error);
    case Outcome::Success:
        return Quellon::Outcome::success();
    case Outcome::Unavailable:
        break;
    }
    return {};
}

// When no OperList row matches, the state keeps only the name and input method, with default flags
// and scope.
LoginSession LoginService::loadState(Database &dm, const QString &name, const QString &imeName)
{
    LoginSession state;
    state.operatorName = name.trimmed();
    state.imeName = imeName;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (dm.openQuery(SqlFragment(QStringLiteral("select F_xtFlag,F_empFlag,F_empQX from OperList where F_name = ?"),
                                 {state.operatorName}),
                     q)
        && q.next()) {
        state.masked = q.value(0).toBool();
        bool known = true;
        state.scope = LoginSession::scopeFromStored(q.value(1), &known);
        if (!known)
            qWarning().noquote() << "operator" << state.operatorName << "has the unknown data scope"
                                 << q.value(1).toString() << "(F_empFlag); he sees only his own records";
        state.salespersons = SalespersonList::parse(q.value(2).toString());
    }
    // finish frees the result set so the same query object can run the KeyValue query next.
    q.finish();
    // An administrator's contacts are never masked, whatever F_xtFlag holds.
    if (state.isAdmin())
        state.masked = false;

    QStringList settings;
    // Settings are positional. Rows are kept in F_ID order, which is what setting(row) indexes.
    if (dm.openQuery(QStringLiteral("select F_Value from KeyValue order by F_ID"), q)) {
        while (q.next())
            settings << q.value(0).toString();
    }
    q.finish();
    state.setSettings(settings);

    // The grants query is skipped for an administrator, whose visibility comes from isAdmin alone.
    const QSet<QString> granted = state.isAdmin() ? QSet<QString>() : PermissionGrants(dm).grantedKeys(state.operatorName);
    state.visibility = Permissions::visibility(state.isAdmin(), granted);
    return state;
}

} // namespace Quellon
