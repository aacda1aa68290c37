#pragma once

#include "RecordPickerDialog.h"

namespace Quellon {

// Picks houses to match to the current client.
class HousePickerDialog : public RecordPickerDialog
{
    Q_OBJECT
public:
    HousePickerDialog(Database &db, const LoginSession &session, qint64 clientLink, QWidget *parent = nullptr)
        : RecordPickerDialog(db, RecordKind::Client, session, clientLink, parent)
    {
        setObjectName(QStringLiteral("HousePickerDialog"));
    }
};

} // namespace Quellon
