#pragma once

#include "Command.h"

#include <QList>
#include <QString>

#include <optional>

namespace Quellon {

// How many rows the lists a report entry looks at hold as it runs.
struct ReportListCounts
{
    int houses = 0;
    int clients = 0;
    int houseFollowUpReminders = 0;
    int houseDealReminders = 0;
    int clientFollowUpReminders = 0;
};

// One printed report the program offers: its caption, the template it
// prints and when it does anything at all. An entry whose list is empty
// does nothing, without a word: there is nothing to print.
struct ReportEntry
{
    enum class Condition { HousesListed, ClientsListed, HouseRemindersListed, ClientRemindersListed, Always };
    // The list the template's "frDBDataSet1" stands for while it prints.
    enum class BoundList { None, HouseDealReminders, ClientFollowUpReminders };

    std::optional<Command> command; // the main window's menu entry, if any
    QString caption;
    QString templateFile;
    Condition condition = Condition::Always;
    BoundList boundList = BoundList::None;
};

// Every report of the main window: the two output menus, the two report
// managers behind "报表设计" and the reminders page's buttons.
class ReportCatalog
{
public:
    enum class ReminderTab { Houses, Clients };

    static const QList<ReportEntry> &houseMenu();
    static const QList<ReportEntry> &clientMenu();
    static const QList<ReportEntry> &houseManager();
    static const QList<ReportEntry> &clientManager();

    // The menu entry of a command; null for commands that print nothing.
    static const ReportEntry *forCommand(Command command);
    // An entry of a list by its caption; null when it has none.
    static const ReportEntry *find(const QList<ReportEntry> &entries, const QString &caption);

    static bool applies(const ReportEntry &entry, const ReportListCounts &counts);

    // "打印(&P)" of the reminders page, and "报表设置" (which opens the
    // designer even on empty lists).
    static ReportEntry reminderPrint(ReminderTab tab);
    static ReportEntry reminderDesign(ReminderTab tab);
};

} // namespace Quellon
