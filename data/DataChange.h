#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

namespace Quellon {

// What a write changed, as the data layer announces it after the write is
// committed: the table, what happened to its rows and which rows (none
// listed: any of them; no table either: the whole database). Pages and open windows refresh what it touches
// instead of each command deciding which pages to reload.
struct DataChange
{
    enum What {
        Saved,    // added or changed
        Recycled, // a house or client moved to the recycle bin
        Restored, // a house or client back from the recycle bin
        Deleted,  // gone for good
        // The data as a whole changed under the program (a restore, a
        // clearing, compacting, codes renumbered): every list reads again.
        Replaced,
    };

    QString table;
    What what = Saved;
    QList<qint64> ids;
};

} // namespace Quellon

Q_DECLARE_METATYPE(Quellon::DataChange)
