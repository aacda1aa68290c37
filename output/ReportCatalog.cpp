/*
 * Defines the main window's fixed report entries as function-local static lists, built on first
 * call and returned by reference, so pointers into them stay valid until the program ends. The
 * manager lists reuse the menu entries with no command attached. The reminder entries are built
 * anew on each call. applies() decides from the lists' row counts whether an entry prints at all.
 */
#include "ReportCatalog.h"

namespace Quellon {

namespace {

using Condition = ReportEntry::Condition;
using BoundList = ReportEntry::BoundList;

// Caption and file name are read as UTF-8. The bound list keeps its default, None, so no menu or
// manager entry binds frDBDataSet1.
ReportEntry entry(std::optional<Command> command, const char *caption, const char *file, Condition condition)
{
    ReportEntry e;
    e.command = command;
    e.caption = QString::fromUtf8(caption);
    e.templateFile = QString::fromUtf8(file);
    e.condition = condition;
    return e;
}

} // namespace

const QList<ReportEntry> &ReportCatalog::houseMenu()
{
    static const QList<ReportEntry> entries = {
        entry(Command::HouseDetailReport, "当前房源详单", "frFyXianqing.frf", Condition::HousesListed),
        entry(Command::HouseListReport, "房源记录列表", "frFyList.frf", Condition::HousesListed),
        entry(Command::HouseFollowUpReport, "当前房源及跟进记录", "frFyGenjin.frf", Condition::HousesListed),
        entry(Command::HouseDealReport, "当前房源及成交记录", "frFyChengJiao.frf", Condition::HousesListed),
        entry(Command::HouseMatchReport, "当前房源及匹配记录", "frFyPiPei.frf", Condition::HousesListed),
    };
    return entries;
}

const QList<ReportEntry> &ReportCatalog::clientMenu()
{
    // The deal entry prints the client's matches: the agencies' templates
    // have never had a client deal report.
    static const QList<ReportEntry> entries = {
        entry(Command::ClientDetailReport, "当前客户详单", "frKhXianqing.frf", Condition::ClientsListed),
        entry(Command::ClientListReport, "客户记录列表", "frKhList.frf", Condition::ClientsListed),
        entry(Command::ClientFollowUpReport, "当前客户及跟进记录", "frKhGenJin.frf", Condition::ClientsListed),
        entry(Command::ClientDealReport, "当前客户及成交记录", "frKhPiPei.frf", Condition::ClientsListed),
    };
    return entries;
}

const QList<ReportEntry> &ReportCatalog::houseManager()
{
    static const QList<ReportEntry> entries = [] {
        // The house manager is the house menu with each entry's command cleared, so its entries
        // are tied to no menu command.
        QList<ReportEntry> list = houseMenu();
        for (ReportEntry &e : list)
            e.command.reset();
        return list;
    }();
    return entries;
}

const QList<ReportEntry> &ReportCatalog::clientManager()
{
    // Unlike the house manager, this list is not derived from its menu. Its fourth caption names
    // matches, while the client menu's fourth entry names deals; both print the same template
    // file.
    static const QList<ReportEntry> entries = {
        entry(std::nullopt, "当前客户详单", "frKhXianqing.frf", Condition::ClientsListed),
        entry(std::nullopt, "客户记录列表", "frKhList.frf", Condition::ClientsListed),
        entry(std::nullopt, "当前客户及跟进记录", "frKhGenJin.frf", Condition::ClientsListed),
        entry(std::nullopt, "当前客户及匹配记录", "frKhPiPei.frf", Condition::ClientsListed),
    };
    return entries;
}

const ReportEntry *ReportCatalog::forCommand(Command command)
{
    // Searches the house menu and then the client menu, returning the first entry whose command
    // matches. The manager lists carry no commands and are not searched.
    for (const QList<ReportEntry> *menu : {&houseMenu(), &clientMenu()}) {
        for (const ReportEntry &e : *menu) {
            if (e.command == command)
                return &e;
        }
    }
    return nullptr;
}

const ReportEntry *ReportCatalog::find(const QList<ReportEntry> &entries, const QString &caption)
{
    for (const ReportEntry &e : entries) {
        // Captions are compared exactly, case included, and the first match in list order wins.
        if (e.caption == caption)
            return &e;
    }
    return nullptr;
}

bool ReportCatalog::applies(const ReportEntry &entry, const ReportListCounts &counts)
{
    switch (entry.condition) {
    case Condition::HousesListed:
        return counts.houses > 0;
    case Condition::ClientsListed:
        return counts.clients > 0;
    case Condition::HouseRemindersListed:
        // House reminders apply when either reminder list has rows, even though only the deal
        // reminders are bound to frDBDataSet1.
        return counts.houseFollowUpReminders > 0 || counts.houseDealReminders > 0;
    case Condition::ClientRemindersListed:
        return counts.clientFollowUpReminders > 0;
    case Condition::Always:
        return true;
    }
    // Reached only for a value outside the enum, which then never applies.
    return false;
}

ReportEntry ReportCatalog::reminderPrint(ReminderTab tab)
{
    // The print entry is the design entry with a condition that needs rows. Printing therefore
    // skips empty reminder lists, while the design entry keeps Always and opens regardless.
    ReportEntry e = reminderDesign(tab);
    e.condition = tab == ReminderTab::Houses ? Condition::HouseRemindersListed : Condition::ClientRemindersListed;
    return e;
}

ReportEntry ReportCatalog::reminderDesign(ReminderTab tab)
{
    ReportEntry e;
    if (tab == ReminderTab::Houses) {
        e.caption = QStringLiteral("房源提醒");
        e.templateFile = QStringLiteral("frFyAwoke.frf");
        // The house template's bound dataset is the deal-reminder list, not the follow-up
        // reminders.
        e.boundList = BoundList::HouseDealReminders;
    } else {
        e.caption = QStringLiteral("客户提醒");
        e.templateFile = QStringLiteral("frKhAwoke.frf");
        e.boundList = BoundList::ClientFollowUpReminders;
    }
    e.condition = Condition::Always;
    return e;
}

} // namespace Quellon
