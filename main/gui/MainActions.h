#pragma once

#include "Command.h"

#include <QList>
#include <QString>
#include <QStyle>

namespace Quellon {

// Every command of the main window with its caption and icon.
struct MainAction
{
    Command command;
    const char *caption;
    // Whether the window that carries the command out exists in this
    // version; an action that does not stays visible by the permissions but
    // disabled, rather than pretend to work.
    bool available;
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase; // none
};

class MainActions
{
public:
    static const QList<MainAction> &all();
    static const MainAction *find(Command command);

    // Commands that act on the house or client page shown and are disabled
    // on the other pages.
    static bool followsPage(Command command)
    {
        return command == Command::NewRecord || command == Command::EditRecord || command == Command::DeleteRecord
               || command == Command::CopyRecord;
    }
};

} // namespace Quellon
