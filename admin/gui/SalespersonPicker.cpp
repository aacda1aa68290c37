/*
 * Reads the salesperson names, opens a check-list dialog with those found in the field's text
 * already checked, and turns the checked boxes back into text. SalespersonPick does both
 * conversions, so this function only keeps the names and the boxes in the same order. A failed
 * read, an empty list or Cancel returns the text unchanged.
 */
#include "SalespersonPicker.h"

#include "CheckListPickerDialog.h"
#include "CodeListCache.h"
#include "Messages.h"
#include "SalespersonChoices.h"
#include "SalespersonPick.h"
#include "WindowPlacement.h"

#include <QCheckBox>

namespace Quellon {

QString pickSalespersons(Database &db, const QString &text, QWidget *parent)
{
    QStringList items;
    // A failed read returns the text as given without any message here.
    if (!CodeListCache::readNames(db, SalespersonChoices::codeKind(), items))
        return text;
    // A name listed twice would only be checked twice; blank ones are no one.
    items.removeDuplicates();
    if (items.isEmpty()) {
        showMessage(QStringLiteral("没有项目选择！"), MessageKind::Information);
        return text;
    }
    CheckListPickerDialog dialog(QStringLiteral("业务员选择 "), items, QString(), parent);
    dialog.setObjectName(QStringLiteral("salespersonPicker"));
    const QList<bool> checked = SalespersonPick::preChecked(items, text);
    for (int i = 0; i < items.size(); ++i)
        dialog.checkBoxes().at(i)->setChecked(checked.at(i));
    placeWindow(&dialog, Placement::OverActiveWindow);
    if (dialog.exec() != QDialog::Accepted)
        return text;
    QList<bool> chosen;
    for (const QCheckBox *box : dialog.checkBoxes())
        chosen << box->isChecked();
    return SalespersonPick::textOf(items, chosen);
}

} // namespace Quellon
