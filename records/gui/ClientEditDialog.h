#pragma once

#include "RecordEditDialog.h"

namespace Quellon {

// The window in which a client and what he looks for are added, copied or changed.
class ClientEditDialog : public RecordEditDialog
{
    Q_OBJECT
public:
    ClientEditDialog(Database &db, const LoginSession &session, QWidget *parent = nullptr);
};

} // namespace Quellon
