/*
 * Lays out the edit windows' bottom bar from left to right: the continuous-add box, four navigator
 * buttons, a stretch, then OK and Cancel. Each navigator button emits `navigate` with its Step
 * value. `setEditing` shows exactly one of the box and the navigator.
 */
#include "EditButtonBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace Quellon {

EditButtonBar::EditButtonBar(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_continuousBox = new QCheckBox(QStringLiteral("连续新增"), this);
    m_continuousBox->setObjectName(QStringLiteral("continuousAddBox"));
    layout->addWidget(m_continuousBox);

    m_navigator = new QWidget(this);
    auto *nav = new QHBoxLayout(m_navigator);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(1);
    // The icon and tip arrays are indexed by Step, so their order must stay First, Prior, Next,
    // Last.
    const QStyle::StandardPixmap icons[] = {QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward,
                                            QStyle::SP_MediaSeekForward, QStyle::SP_MediaSkipForward};
    const char *tips[] = {"第一条", "上一条", "下一条", "最后一条"};
    for (int step = First; step <= Last; ++step) {
        auto *button = new QToolButton(m_navigator);
        button->setIcon(style()->standardIcon(icons[step]));
        button->setToolTip(QString::fromUtf8(tips[step]));
        // With NoFocus, clicking a button leaves the keyboard in the field being edited.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, step] { emit navigate(step); });
        nav->addWidget(button);
        // `navigatorButton` reads this list, and a step outside 0 to 3 gives null through
        // `QList::value`.
        m_navigatorButtons << button;
    }
    layout->addWidget(m_navigator);
    layout->addStretch(1);

    m_okButton = new QPushButton(QStringLiteral("确定"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_cancelButton = new QPushButton(QStringLiteral("取消"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    for (QPushButton *b : {m_okButton, m_cancelButton}) {
        // Neither button is auto-default or default, so Enter can move between fields without
        // triggering OK.
        b->setAutoDefault(false);
        b->setDefault(false);
        layout->addWidget(b);
    }
}

QToolButton *EditButtonBar::navigatorButton(int step) const
{
    return m_navigatorButtons.value(step);
}

void EditButtonBar::setEditing(bool editing)
{
    m_continuousBox->setVisible(!editing);
    m_navigator->setVisible(editing);
}

} // namespace Quellon

#include "moc_EditButtonBar.cpp"
