#pragma once

#include "RecordPickerDialog.h"

namespace Quellon {

// Picks clients to match to the current house.
class ClientPickerDialog : public RecordPickerDialog
{
    Q_OBJECT
public:
    ClientPickerDialog(Database &db, const LoginSession &session, qint64 houseLink, QWidget *parent = nullptr)
        : RecordPickerDialog(db, RecordKind::House, session, houseLink, parent)
    {
        setObjectName(QStringLiteral("ClientPickerDialog"));
    }
};

} // namespace Quellon
