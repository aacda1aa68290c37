/*
 * Shows a modal Qt message box and installs it as the program's message presenter through
 * setMessagePresenter. The kind picks the default window title and icon, and a non-empty title
 * replaces that default. Only a Question gets a cancelling second button and returns a real
 * answer.
 */
#include "MessageBoxPresenter.h"

#include "Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace Quellon {

int showMessageBox(const QString &text, MessageKind kind, const QString &title)
{
    QMessageBox box(QApplication::activeWindow());
    box.setText(text);
    switch (kind) {
    case MessageKind::Question:
        box.setWindowTitle(QStringLiteral("确认"));
        box.setIcon(QMessageBox::Question);
        break;
    case MessageKind::Warning:
        box.setWindowTitle(QStringLiteral("警告"));
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageKind::Error:
        box.setWindowTitle(QStringLiteral("错误"));
        box.setIcon(QMessageBox::Critical);
        break;
    default:
        box.setWindowTitle(QStringLiteral("提示"));
        box.setIcon(QMessageBox::Information);
        break;
    }
    if (!title.isEmpty())
        box.setWindowTitle(title);
    QPushButton *yes = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    QPushButton *no = nullptr;
    if (kind == MessageKind::Question) {
        no = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setEscapeButton(no);
    } else {
        box.setEscapeButton(yes);
    }
    box.setDefaultButton(yes);
    box.exec();
    // Other kinds have only the one button, so there is no choice to report and the result is
    // always 0.
    if (kind != MessageKind::Question)
        return 0;
    // Escape clicks the cancel button, so it counts as AnswerNo. Any close that leaves yes
    // unclicked also counts as AnswerNo.
    return box.clickedButton() == yes ? AnswerYes : AnswerNo;
}

void installMessageBoxPresenter()
{
    setMessagePresenter(showMessageBox);
}

} // namespace Quellon
