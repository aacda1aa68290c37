#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Quellon {

// Asks for one line of text under a prompt, such as the name of a picture.
class ValueInputDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ValueInputDialog(const QString &prompt, QWidget *parent = nullptr);

    // The most characters the value's column takes (0 sets no limit), and
    // the value's name for the notice when typed text does not fit.
    void setMaxLength(int width, const QString &caption);

    void setText(const QString &text);
    QString text() const;

    // Shows the dialog modally; the text typed after "确定", an empty text
    // after "取消".
    static QString ask(QWidget *parent, const QString &prompt, const QString &initial = {}, int maxLength = 0,
                       const QString &caption = {});

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onOk();

    QLabel *m_promptLabel;
    QLineEdit *m_valueEdit;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
};

} // namespace Quellon
