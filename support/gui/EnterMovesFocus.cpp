/*
 * Makes Enter or Return in a form's listed controls act as moving on. A push button is clicked;
 * any other control hands focus to the next field in the focus chain. The filter is parented to
 * the form, so it lives as long as the form.
 */
#include "EnterMovesFocus.h"

#include <QPushButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace Quellon {

void EnterMovesFocus::install(QWidget *form, const QList<QWidget *> &controls)
{
    auto *filter = new EnterMovesFocus(form);
    for (QWidget *control : controls)
        control->installEventFilter(filter);
}

bool EnterMovesFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if (auto *button = qobject_cast<QPushButton *>(watched)) {
        button->click();
        return true;
    }
    // Walk the focus chain rather than send a Tab: date and number fields
    // take Tab to move between their own sections.
    auto *field = static_cast<QWidget *>(watched);
    QWidget *window = field->window();
    for (QWidget *next = field->nextInFocusChain(); next && next != field; next = next->nextInFocusChain()) {
        // Skips children of the field itself, widgets whose focus goes to a proxy, other windows,
        // and widgets that are hidden, disabled or not reachable by Tab. Enter is consumed even
        // when no field is found.
        const bool inside = field->isAncestorOf(next);
        if (inside || next->focusProxy() || next->window() != window || !next->isVisibleTo(window) || !next->isEnabled()
            || !(next->focusPolicy() & Qt::TabFocus))
            continue;
        next->setFocus(Qt::TabFocusReason);
        break;
    }
    return true;
}

} // namespace Quellon
