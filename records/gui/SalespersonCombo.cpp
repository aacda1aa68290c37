#include "SalespersonCombo.h"

#include "LoginSession.h"
#include "RefillOnFocus.h"
#include "SalespersonChoices.h"

#include <QComboBox>

namespace Quellon::SalespersonCombo {

namespace {
// The colour of a field the data scope fixes.
const QColor FixedFieldColour(0, 255, 255);
} // namespace

bool fill(QComboBox *combo, Database &db, const LoginSession &session)
{
    if (!combo)
        return false;
    if (!SalespersonChoices::isFixed(session)) {
        RefillOnFocus::refill(combo, SalespersonChoices::names(db, session));
        return false;
    }
    combo->clear();
    combo->setEditText(session.operatorName);
    combo->setEnabled(false);
    combo->setFocusPolicy(Qt::NoFocus);
    // A disabled field greys its text, which on aqua can hardly be read:
    // the name stays dark, as in any field.
    QPalette palette = combo->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, FixedFieldColour);
        palette.setColor(group, QPalette::Button, FixedFieldColour);
        palette.setColor(group, QPalette::Text, Qt::black);
        palette.setColor(group, QPalette::ButtonText, Qt::black);
        palette.setColor(group, QPalette::WindowText, Qt::black);
    }
    combo->setPalette(palette);
    combo->setAutoFillBackground(true);
    return true;
}

} // namespace Quellon::SalespersonCombo
