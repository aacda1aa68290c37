#pragma once

#include "DetailRecordDialog.h"

namespace Quellon {

// The window in which a follow-up of a house or of a client is added or changed.
class FollowUpDialog : public DetailRecordDialog
{
    Q_OBJECT
public:
    FollowUpDialog(Database &db, RecordKind owner, const LoginSession &session, QWidget *parent = nullptr);
};

} // namespace Quellon
