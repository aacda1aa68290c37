#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

namespace QuellonTest {

// Text as an input method commits it, one character a key event: Chinese
// arrives as text, not as key codes.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace QuellonTest
