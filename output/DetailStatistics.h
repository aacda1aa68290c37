#pragma once

#include "ColumnMasking.h"
#include "Command.h"
#include "GridColumn.h"
#include "GridQuery.h"
#include "QueryField.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace Quellon {

class SqlDialect;
struct LoginSession;

// The four statistics lists of detail records: house follow-ups and deals
// with their house, client follow-ups with their client, and matches. One
// window serves all four; what differs between them is here, and so is
// the statement built from what the user filled in.
class DetailStatistics
{
public:
    enum Kind { HouseFollowUps, HouseDeals, ClientFollowUps, Matches };

    // A condition field: what it searches and where the panel shows it.
    struct Field
    {
        QueryField query;
        int row = 0;  // 0-based line of the panel
        int slot = 0; // place on that line
        QString name; // the control's object name
    };

    struct Config
    {
        Kind kind = HouseFollowUps;
        Command command = Command::HouseFollowUpStatistics;
        QString caption;      // the window's
        QString layoutName;   // its grid's saved columns
        QString templateName; // its printout
        QString dateCaption;  // before the date range on the panel
        QString dateLine;     // the printout's period begins with this
        QString sheetTitle;   // its export
        QString dateColumn;
        int dateRow = 3;
        QList<Field> fields; // in the order their conditions are joined
        GridColumns defaultColumns;
        QStringList maskedFields;
        QString maskingSalesperson; // whose record a row is, for masking
        QHash<QString, QString> ownSalesperson; // masked fields of the detail's own salesperson
        // The fields' conditions, in the order of their typed texts.
        QList<QueryField> queryFields() const;
    };

    // What the panel holds: the texts in field order, and each end of the
    // date range when ticked (an invalid date when not).
    struct Conditions
    {
        QStringList texts;
        QDate from;
        QDate to;
        // Why the conditions cannot be listed (a period that ends before it
        // starts); empty when they can.
        QString problem() const;
    };
    // What every list counts: told in the window, as the summary tells it.
    static QString countedHint() { return QStringLiteral("只统计未放入回收站、且在您数据范围内的记录"); }

    static const Config &config(Kind kind);
    static const QList<Kind> &kinds();
    static const Config *forCommand(Command command);

    // The list for the conditions, limited to what the operator may see.
    static GridQuery query(Kind kind, const Conditions &conditions, const LoginSession &session, const SqlDialect &dialect);
    // The contact columns a masked operator sees hidden on others' rows.
    static ColumnMasking masking(Kind kind, const LoginSession &session);

    // "跟进日期：自 2024-03-01 至 记帐最后一天": the period a printout covers.
    static QString periodText(Kind kind, const QDate &from, const QDate &to);
    // "记录数/12"
    static QString countText(int rows);

    // The ends the date pickers show when the window opens, both unticked.
    static QDate firstFrom(const QDate &today) { return QDate(today.year(), today.month(), 1); }

    // The name under which a printout finds the list.
    static QString reportDataset();
};

} // namespace Quellon
