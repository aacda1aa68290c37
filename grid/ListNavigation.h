#pragma once

namespace Quellon {

// The 首项 / 前项 / 后项 / 末项 buttons of a list window. The list keeps two
// marks: at its beginning (set on opening, by 首项 and by a step back that
// found no earlier row) and at its end (set by 末项, by a step on that found
// no later row, and on opening an empty list). A button pressed at a mark
// greys out instead of moving. Only the buttons change which are enabled.
class ListNavigation
{
public:
    enum class Move { None, First, Prior, Next, Last };
    struct Buttons
    {
        bool first = true;
        bool prior = true;
        bool next = true;
        bool last = true;
        bool operator==(const Buttons &) const = default;
    };

    void opened(int rows)
    {
        m_atBegin = true;
        m_atEnd = rows == 0;
    }

    // A button pressed: sets the buttons, and returns the move the list
    // should make (None at a mark). After a Prior or Next move, tell
    // stepped() whether a row was found.
    Move press(Move button)
    {
        switch (button) {
        case Move::First:
            m_atBegin = true;
            m_atEnd = false;
            m_buttons = {false, false, true, true};
            return Move::First;
        case Move::Last:
            m_atEnd = true;
            m_atBegin = false;
            m_buttons = {true, true, false, false};
            return Move::Last;
        case Move::Prior:
            m_buttons.next = m_buttons.last = true;
            if (m_atBegin) {
                m_buttons.first = m_buttons.prior = false;
                return Move::None;
            }
            return Move::Prior;
        case Move::Next:
            m_buttons.first = m_buttons.prior = true;
            if (m_atEnd) {
                m_buttons.next = m_buttons.last = false;
                return Move::None;
            }
            return Move::Next;
        case Move::None:
            break;
        }
        return Move::None;
    }

    // A step back or on, by a button or by choosing a row in the list.
    void stepped(Move direction, bool found)
    {
        if (direction == Move::Prior) {
            m_atEnd = false;
            if (!found)
                m_atBegin = true;
        } else if (direction == Move::Next) {
            m_atBegin = false;
            if (!found)
                m_atEnd = true;
        }
    }

    const Buttons &buttons() const { return m_buttons; }
    bool atBegin() const { return m_atBegin; }
    bool atEnd() const { return m_atEnd; }

private:
    Buttons m_buttons;
    bool m_atBegin = true;
    bool m_atEnd = true;
};

} // namespace Quellon
