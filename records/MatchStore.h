#pragma once

#include "GridQuery.h"
#include "RecordKind.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

namespace Quellon {

class Database;
class SqlDialect;
struct LoginSession;

// Matches between houses and clients (T_FYcltLink): the row a match stores,
// built from both records as they are at the moment of matching; which
// records a pick dialog offers; and the batch write of a match window.
class MatchStore
{
public:
    // The side the match window was opened from: the current house gets
    // clients, or the current client gets houses.

    // A match row by lower-case column, as stored or about to be.
    using Row = QVariantMap;

    // What a pick dialog's search bar holds.
    struct PickFilter
    {
        QString treePath;  // empty or the root: no tree filter
        QString text1;     // clients: name; houses: 居住圈
        QString text2;     // clients: address; houses: house type
        QString text3;     // clients: transaction type; houses: layout
    };

    explicit MatchStore(Database &db) : m_db(db) {}

    // The columns a match copies, "T_FYcltLink column" -> "source column",
    // for the house and for the client.
    static const QList<QPair<QString, QString>> &houseCopies();
    static const QList<QPair<QString, QString>> &clientCopies();

    // A new match of this house and client (rows keyed by lower-case column,
    // as RecordListPage::currentRecord() keeps them).
    static Row build(const QVariantMap &house, const QVariantMap &client, const QString &operatorName,
                     const QDate &today);

    // The records the pick dialog of `side` offers: live, with a link number,
    // inside the operator's data scope, not matched to the owner yet and not
    // picked in this window already (by link number: names and codes repeat
    // and change).
    static GridQuery pickQuery(RecordKind side, qint64 ownerLink, const QSet<qint64> &pending, const PickFilter &filter,
                               const LoginSession &session, const SqlDialect &dialect);

    // The owner's match rows, in code order of the other side.
    QList<Row> load(RecordKind side, qint64 ownerLink);
    // One record by F_ID as a row keyed by lower-case column; empty when gone.
    QVariantMap record(const QString &table, qint64 id);

    // Writes new matches and the salesperson and note of existing ones in one
    // write transaction. A pair already stored (another window was first) is
    // not written again. False with a message on failure; nothing is written.
    bool save(const QList<Row> &added, const QList<Row> &changed, QString *message, int *written = nullptr);

private:
    Database &m_db;
};

} // namespace Quellon
