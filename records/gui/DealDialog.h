#pragma once

#include "DetailRecordDialog.h"

namespace Quellon {

// The window in which a deal on a house is recorded or changed.
class DealDialog : public DetailRecordDialog
{
    Q_OBJECT
public:
    DealDialog(Database &db, const LoginSession &session, QWidget *parent = nullptr);
};

} // namespace Quellon
