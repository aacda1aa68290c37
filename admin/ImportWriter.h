#pragma once

#include "RecordDefinition.h"

#include <QList>
#include <QString>

#include <functional>

namespace Quellon {

class Database;
class ImportPreview;
struct LoginSession;

// Writes rows of an import preview as new houses or clients, all of them in
// one transaction: either every row is written or none. Each row gets what
// the edit window would give a new record: a link number of its own (so its
// follow-ups, deals and pictures added later are its own), a code from the
// numbering when it has none or one already in use, the entry date today
// and the operator as salesperson unless the sheet gives them.
class ImportWriter
{
public:
    struct Result
    {
        bool ok = false;
        bool cancelled = false;
        int written = 0;
        QString message; // Chinese, for a failure
    };

    // What the user is told of a finished import: the rows written and the
    // rows of the preview left out (those with bad cells).
    static QString successMessage(int written, int leftOut);

    // Rows written by one statement.
    static constexpr int BatchRows = 100;

    ImportWriter(Database &db, const LoginSession &session) : m_db(db), m_session(session) {}

    // Writes the preview rows at the given positions, none of which may have
    // a bad cell. progress (0 to 1) may stop the writing by returning false:
    // nothing is written then. Lists are told of the new rows.
    Result write(const ImportPreview &preview, const QList<int> &rows,
                 const std::function<bool(double)> &progress = {});

    static QString failedMessage() { return QStringLiteral("导入失败，请联系管理人员....."); }

private:
    Database &m_db;
    const LoginSession &m_session;
};

} // namespace Quellon
