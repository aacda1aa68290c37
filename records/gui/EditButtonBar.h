#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;
class QToolButton;

namespace Quellon {

class Database;

// The bottom bar of the edit windows: "连续新增", the record navigator
// (first, prior, next, last), "确定" and "取消". Enter moves from field to
// field, so neither button is a default button.
class EditButtonBar : public QWidget
{
    Q_OBJECT
public:
    enum Step { First, Prior, Next, Last };

    explicit EditButtonBar(QWidget *parent = nullptr);

    QCheckBox *continuousAddBox() const { return m_continuousBox; }
    QWidget *navigator() const { return m_navigator; }
    QToolButton *navigatorButton(int step) const;
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    // New mode shows "连续新增", edit mode the navigator.
    void setEditing(bool editing);

signals:
    void navigate(int step);

private:
    QCheckBox *m_continuousBox;
    QWidget *m_navigator;
    QList<QToolButton *> m_navigatorButtons;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
};

} // namespace Quellon
