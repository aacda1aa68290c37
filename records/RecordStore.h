#pragma once

#include "EditRecord.h"

#include <QString>

class QSqlQuery;

namespace Quellon {

class Database;
struct LoginSession;
class WriteTransaction;

// Reads and writes the records of one edit window: the stored row, the next
// code and link number, and the save with its checks, all values bound.
class RecordStore
{
public:
    enum class Mode { New = 0, Edit = 1, Copy = 2 };

    struct SaveResult
    {
        enum Status {
            Saved,
            Refused, // a check stopped the save before anything was written
            Failed,  // the database refused; nothing was written
        };
        Status status = Failed;
        QString message;     // for Refused and Failed
        QString focusColumn; // the field the window returns to, if any
        qint64 id = 0;       // the saved row's F_ID
        QString code;        // the code stored (a repeated code is replaced)
        qint64 linkNumber = 0;
        bool ok() const { return status == Saved; }
    };

    // How often a save that met another workstation's write tries again.
    static constexpr int SaveAttempts = 3;
    // The record codes of new records: 8 digits, 6 for the next one prepared
    // after a continuous-add save.
    static constexpr int CodeDigits = 8;
    static constexpr int ContinuedCodeDigits = 6;

    RecordStore(Database &db, const RecordDefinition &definition);

    const RecordDefinition &definition() const { return m_definition; }

    // Loads the row with this F_ID, recycled or not; false (reported) when
    // it cannot be read or is gone.
    bool load(qint64 id, EditRecord &record);
    // The code after the largest in use that ends in a counter of `digits`
    // digits; empty (reported) on failure.
    QString nextCode(int digits);
    // One more than any link number the table or its detail tables hold;
    // 0 (reported) on failure.
    qint64 nextLinkNumber();

    // Runs the checks and writes the record in one write transaction: the
    // ownership rule and the empty code and name before anything else, then,
    // with the database locked for writing, the repeated name and address,
    // a repeated code replaced by the next free one and, for a new record, a
    // link number no record or detail row holds. An edit of a row another
    // workstation changed, recycled or deleted since it was loaded is
    // refused with a message saying which. Nothing is shown;
    // the window shows the result's message.
    SaveResult save(Mode mode, const EditRecord &record, const LoginSession &session);

    // The message of a failed save.
    static QString saveFailedMessage() { return QStringLiteral("保存失败，请检测数据库连接！"); }
    // The refusal of a date that would come back empty.
    static QString tooEarlyDateMessage(const QString &caption);
    // An edit refused because another workstation changed the row meanwhile.
    static QString changedMeanwhileMessage();
    // An edit of a row another workstation deleted meanwhile.
    static QString deletedMeanwhileMessage() { return QStringLiteral("该记录已被其他用户删除，无法保存。"); }
    // An edit of a row another workstation put in the recycle bin meanwhile.
    static QString recycledMeanwhileMessage()
    {
        return QStringLiteral("该记录已被其他用户删除到回收站，本次未保存。\n如需修改，请先从回收站中恢复该记录。");
    }
    // What a row read now holds, to be compared with the same columns read
    // again later (EditRecord::storedState, DetailStore::Values::storedState).
    static QByteArray stateOf(const QSqlQuery &row);

private:
    // One attempt inside write: false when refused (result says why) or
    // failed (write holds the error).
    bool saveOnce(WriteTransaction &write, Mode mode, const EditRecord &record, const LoginSession &session,
                  SaveResult &result);
    qint64 largestLinkNumber(bool *ok);
    QString columnList() const;

    Database &m_db;
    const RecordDefinition &m_definition;
};

} // namespace Quellon
