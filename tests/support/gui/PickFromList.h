#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>

namespace QuellonTest {

// Picks an entry of a drop-down as the user does: comes to the field from
// another one, opens its list, then clicks the entry or walks to it with
// the arrow keys and presses Return. False when the entry is not listed.
inline bool pickFromList(QComboBox *combo, const QString &entry, bool withKeys)
{
    combo->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    if (!QTest::qWaitForWindowExposed(view->window()))
        return false;
    const int row = combo->findText(entry);
    if (row < 0)
        return false;
    const QModelIndex index = view->model()->index(row, combo->modelColumn(), view->rootIndex());
    if (withKeys) {
        view->setCurrentIndex(view->model()->index(0, combo->modelColumn(), view->rootIndex()));
        for (int i = 0; i < row; ++i)
            QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
    } else {
        view->scrollTo(index);
        const QPoint centre = view->visualRect(index).center();
        // A press and a release, as a real click: the list commits on release.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    }
    const bool closed = QTest::qWaitFor([view] { return !view->isVisible(); }, 2000);
    QApplication::processEvents();
    return closed;
}

} // namespace QuellonTest
