/*
 * Refills a combo's items from a callback each time it takes the focus by any reason other than
 * its own popup, leaving the list untouched when the names are unchanged. The filter is the
 * combo's child and is deleted with it.
 */
#include "RefillOnFocus.h"

#include "CodeListCache.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace Quellon {

RefillOnFocus::RefillOnFocus(QComboBox *combo, Names names) : QObject(combo), m_combo(combo), m_names(std::move(names)) {}

void RefillOnFocus::install(QComboBox *combo, Names names)
{
    combo->installEventFilter(new RefillOnFocus(combo, std::move(names)));
}

void RefillOnFocus::install(Database &db, QComboBox *combo, const QString &kind)
{
    // db is captured by reference, so the Database must outlive the combo.
    install(combo, [&db, kind] { return codeListNames(db, kind); });
}

QStringList RefillOnFocus::codeListNames(Database &db, const QString &kind)
{
    QStringList names;
    CodeListCache::readNames(db, kind, names);
    names.removeDuplicates();
    return names;
}

void RefillOnFocus::refill(QComboBox *combo, const QStringList &names)
{
    QStringList current;
    current.reserve(combo->count());
    for (int i = 0; i < combo->count(); ++i)
        current << combo->itemText(i);
    // An unchanged list is left alone, keeping the current index and text.
    if (current == names)
        return;
    const QString text = combo->currentText();
    {
        // Whoever listens sees the text it had, not the passing states of
        // an emptied and refilled list.
        const QSignalBlocker blocker(combo);
        combo->clear();
        combo->addItems(names);
        // A text missing from the new names gives index -1, no selection; an editable combo then
        // gets its text back.
        const int index = names.indexOf(text);
        combo->setCurrentIndex(index);
        if (combo->isEditable())
            combo->setEditText(text);
    }
}

bool RefillOnFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_combo && event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Focus coming back from the popup, or an open list, does not refill, so items never
        // change under the open list.
        if (reason != Qt::PopupFocusReason && !m_combo->view()->isVisible())
            refill(m_combo, m_names());
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Quellon
