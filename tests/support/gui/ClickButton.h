#pragma once

#include <QAbstractButton>
#include <QTest>
#include <QWidget>

namespace QuellonTest {

// Clicks the window's button of that object name with the mouse; the test
// fails when the window has none.
inline void click(QWidget *window, const char *name)
{
    auto *button = window->findChild<QAbstractButton *>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace QuellonTest
