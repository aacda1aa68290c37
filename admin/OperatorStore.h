#pragma once

#include "Messages.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Quellon {

class Database;

// One operator as the operator window shows and saves him.
struct Operator
{
    qint64 id = 0;        // F_ID; 0 for one not saved yet
    QString name;         // the login name
    QString password;     // plain, as typed
    QString description;
    bool disabled = false;
    bool masked = false;  // other salespersons' contact data hidden from him
    int scope = 0;        // LoginSession::Scope
    QString salespersons; // the listed salespersons, as stored
    QStringList grants;   // permission names (Limits.F_name)
};

// The operators and their grants in OperList and OperLimit. Grants belong to
// an operator by name, so a save writes the operator row and his grants
// together or not at all. The built-in operator "admin" (in any letter case)
// is never changed or deleted here, and nobody else may take that name: the
// login would give him every right.
class OperatorStore
{
public:
    explicit OperatorStore(Database &db) : m_db(db) {}

    static constexpr int NameLength = 50;       // OperList.F_Name
    static constexpr int ScopeListLength = 255; // OperList.F_empQX

    // What a save or delete came to.
    enum class Outcome {
        Done,
        EmptyName,
        NameTooLong,
        ReservedName,
        DuplicateName,
        ConfirmationDiffers,
        PasswordTooLong,
        ScopeListTooLong,
        BuiltIn,
        Missing,
        Failed,
    };
    // The outcome with the words the window is to show; no message when
    // there is nothing to tell.
    template<typename Status>
    struct Told
    {
        Status status;
        QString message;
        MessageKind kind = MessageKind::Information;
    };
    using Result = Told<Outcome>;

    // The operators in the order they were added, the disabled ones only
    // when asked for. Passwords and grants are not read. False (reported)
    // when the list cannot be read.
    bool list(bool withDisabled, QList<Operator> *operators);
    // One operator with his decoded password and grants; false when he is
    // gone or cannot be read.
    bool load(qint64 id, Operator *op);
    // The permissions the edit window offers, by name.
    bool permissionNames(QStringList *names);

    // Adds (id 0) or changes an operator with his grants in one transaction.
    // confirmation is the password typed again; loggedIn is the operator
    // doing it, kept as the list of a scope limited to one's own records.
    // The stored scope list of scope 2 is the salesperson field rewritten in
    // its stored form. On success op->id is the row's identity.
    Result save(Operator *op, const QString &confirmation, const QString &loggedIn);
    // Deletes an operator and his grants; the built-in one is refused.
    Result remove(qint64 id);

    // The messages the operator window shows before it opens the edit window
    // or asks whether to delete: empty when the operator may be changed or
    // deleted.
    static QString changeRefusal(const QString &name);
    static QString deleteRefusal(const QString &name);
    static QString deleteQuestion(const QString &name);

    enum class PasswordChange { Changed, NoOperator, WrongOldPassword, Mismatch, TooLong, Failed };
    // Changes the logged-in operator's password. The old password is
    // compared with the stored one exactly; the new one and its repetition
    // are compared exactly and stored as typed, blanks included, so that the
    // next login takes what was typed here. The success is told only after
    // the write.
    Told<PasswordChange> changePassword(const QString &operatorName, const QString &oldPassword, const QString &newPassword,
                                  const QString &repeated);

private:
    Database &m_db;
};

} // namespace Quellon
