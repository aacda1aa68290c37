#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Quellon {

// How the salesperson picker of an operator's data scope reads and writes
// the scope field. The field holds single-quoted names joined by commas, as
// OperList.F_empQX stores them, but people also type names bare or with a
// full-width comma, so both are read. Names match whole: "王" in the field
// checks "王", never "王小明", which would widen the scope unseen.
class SalespersonPick
{
public:
    // The names the field holds, in its order, blanks around them dropped;
    // empty names are no names.
    static QStringList namesIn(const QString &text);
    // For each item of the picker whether the field holds it.
    static QList<bool> preChecked(const QStringList &items, const QString &text);
    // The field's text for the checked items, in list order: each name once,
    // blank items left out; empty when nothing is checked.
    static QString textOf(const QStringList &items, const QList<bool> &checked);
    // The field's text as stored: whatever was typed, rewritten in the
    // stored form.
    static QString normalized(const QString &text);
};

} // namespace Quellon
