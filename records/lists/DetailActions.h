#pragma once

#include <QString>

namespace Quellon {

// The detail commands (new, edit, delete) of the house and client pages: on
// which tabs they act, what they say when there is nothing to act on, what
// they ask before a delete and which table the delete touches.
class DetailActions
{
public:
    enum class Tab { Fields, Pictures, HouseFollowUps, HouseDeals, HouseMatches, ClientFollowUps, ClientMatches };

    // "新增" with no house or client in the list; empty where the tab takes none.
    static QString emptyOwnerMessage(Tab tab);
    // "修改" on an empty detail list; empty where the tab has its own rules.
    static QString emptyListMessage(Tab tab);
    // The question before deleting the row of this date (as shown).
    static QString deleteQuestion(Tab tab, const QString &date);
    // The table of the tab's rows and the column whose date the question names;
    // empty for tabs without deletable rows.
    static QString table(Tab tab);
    static QString dateColumn(Tab tab);
    static bool isHouseTab(Tab tab);
};

} // namespace Quellon
