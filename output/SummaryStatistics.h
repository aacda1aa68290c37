#pragma once

#include "ReportChart.h"
#include "SqlFragment.h"

#include <QList>
#include <QMetaType>
#include <QSqlError>
#include <QString>
#include <QStringList>

class QSqlDatabase;

namespace Quellon {

struct LoginSession;

// What the summary window counts: houses or clients, grouped by one column.
enum class SummarySubject { Houses, Clients };

// One entry of a page's "统计方式" list: its text as the user sees it (inner
// blanks included) and the column it groups by.
struct SummaryGrouping
{
    QString item;
    QString column;
};

// The records that share one value of the grouping column. Records without
// a value and records with an empty text are two groups, though both show an
// empty label.
struct SummaryGroup
{
    QString label;
    bool isNull = false;
    qint64 count = 0;
};

// One reading of the database: the groups of the chosen column (none when
// only the house count was asked for) and the live houses within the
// operator's scope, read together so that the chart, the list and the
// status bar never mix two moments. A failed reading has neither.
struct SummaryResult
{
    QList<SummaryGroup> groups;
    qint64 total = 0;       // the groups' counts added up
    qint64 houseCount = -1; // -1 when not read
    QSqlError error;        // the engine's error, invalid on success

    bool ok() const { return !error.isValid(); }
};

class SummaryStatistics
{
public:
    // The list of a page, in its order.
    static QList<SummaryGrouping> groupings(SummarySubject subject);
    static QString table(SummarySubject subject);

    // The chart title before anything is chosen.
    static QString initialTitle(SummarySubject subject);
    // The title after choosing an item: the item's text with the subject's
    // suffix; an empty or failed result leaves the current title.
    static QString titleAfter(SummarySubject subject, const QString &item, const QString &current,
                              const SummaryResult &result);

    // Live records (not in the recycle bin) within the operator's scope,
    // one row a value of the grouping: the value, then the count. The
    // column comes from groupings(), never from the caller's text.
    static SqlFragment groupStatement(SummarySubject subject, int grouping, const LoginSession &session);
    // The live houses within the operator's scope, for the status bar.
    static SqlFragment houseCountStatement(const LoginSession &session);

    // Runs the count and, when given, the grouping in one read transaction
    // on db. The groups come back nulls first, then empty text, then by
    // value, the same on every engine.
    static SummaryResult read(const QSqlDatabase &db, const SqlFragment &groups, const SqlFragment &houseCount);

    // The page's chart of a result: the houses' in shaded bars (the 3-D
    // view), the clients' as a pie; a point for every group, as the printout
    // draws it from the list.
    static ReportChart chart(SummarySubject subject, const QString &title, const SummaryResult &result);

    // What the user is told when a reading fails (kind Error).
    static QString failureMessage(const QSqlError &error);
};

} // namespace Quellon

Q_DECLARE_METATYPE(Quellon::SummaryResult)
