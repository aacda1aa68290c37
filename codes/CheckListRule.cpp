/*
 * Decides for each picker item whether a field's separator-joined text holds it as one whole
 * entry.
 */
#include "CheckListRule.h"

namespace Quellon {

QList<bool> CheckListRule::preChecked(const QStringList &items, const QString &text)
{
    QString entries = text;
    entries.replace(QStringLiteral("，"), separator());
    // Framing both ends lets the first and last entries match too: "甲，乙" becomes ",甲,乙,".
    entries = separator() + entries + separator();
    QList<bool> checked;
    checked.reserve(items.size());
    for (const QString &item : items)
        checked << entries.contains(separator() + item + separator());
    return checked;
}

} // namespace Quellon
