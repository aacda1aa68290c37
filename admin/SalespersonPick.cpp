/*
 * Reads and writes the salesperson scope field. namesIn splits the text into names, and preChecked
 * and normalized build on it. textOf and normalized pass the resulting names to
 * SalespersonList::format to get the stored text.
 */
#include "SalespersonPick.h"

#include "SalespersonList.h"

namespace Quellon {

QStringList SalespersonPick::namesIn(const QString &text)
{
    // A comma inside quotes belongs to the name; outside it separates.
    // Within quotes a doubled quote is a quote of the name.
    QStringList names;
    QString current;
    bool inside = false;
    // Drops a name that trims to nothing, so ",," or "''" add no name.
    const auto flush = [&] {
        const QString name = current.trimmed();
        if (!name.isEmpty())
            names << name;
        current.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'')) {
            // A doubled quote inside quotes adds one quote to the name: "'O''Brien', Li" gives
            // "O'Brien" and "Li".
            if (inside && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\'')) {
                current += c;
                ++i;
            } else {
                inside = !inside;
            }
        } else if (!inside && (c == QLatin1Char(',') || c == QChar(0xFF0C))) {
            flush();
        } else {
            current += c;
        }
    }
    flush();
    return names;
}

QList<bool> SalespersonPick::preChecked(const QStringList &items, const QString &text)
{
    const QStringList names = namesIn(text);
    QList<bool> checked;
    checked.reserve(items.size());
    for (const QString &item : items) {
        const QString name = item.trimmed();
        // A whole, exact match: an item that is only part of a listed name stays unchecked.
        checked << (!name.isEmpty() && names.contains(name));
    }
    return checked;
}

QString SalespersonPick::textOf(const QStringList &items, const QList<bool> &checked)
{
    QStringList names;
    // Stops at the shorter of the two lists, so a short checked list leaves the rest of the items
    // unchecked.
    for (int i = 0; i < items.size() && i < checked.size(); ++i) {
        const QString name = items.at(i).trimmed();
        if (checked.at(i) && !name.isEmpty() && !names.contains(name))
            names << name;
    }
    return SalespersonList::format(names);
}

QString SalespersonPick::normalized(const QString &text)
{
    QStringList names = namesIn(text);
    // Keeps the first occurrence of each name, so the order typed is kept.
    names.removeDuplicates();
    return SalespersonList::format(names);
}

} // namespace Quellon
