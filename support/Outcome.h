#pragma once

#include "Messages.h"

#include <QString>

namespace Quellon {

// What an operation came to, in the words the user is to be told: plain
// classes decide and return it, windows show it.
struct Outcome
{
    bool done = false;
    // Empty when there is nothing to tell.
    QString message;
    MessageKind kind = MessageKind::Information;

    static Outcome success(const QString &message = {}) { return {true, message, MessageKind::Information}; }
    // Nothing was done, for a reason the user can act on.
    static Outcome refusal(const QString &message) { return {false, message, MessageKind::Warning}; }
    // Nothing was done because something failed.
    static Outcome failure(const QString &message) { return {false, message, MessageKind::Error}; }

    explicit operator bool() const { return done; }
};

// Shows the outcome's message, if it has one; returns whether it was done.
inline bool tell(const Outcome &outcome)
{
    if (!outcome.message.isEmpty())
        showMessage(outcome.message, outcome.kind);
    return outcome.done;
}

} // namespace Quellon
