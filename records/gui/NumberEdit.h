#pragma once

#include <QLineEdit>

namespace Quellon {

// A number field: while it has the focus it shows the plain number to type
// over, otherwise the number in the agency's display format. Only numbers
// (up to four decimal places) can be typed.
class NumberEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit NumberEdit(QWidget *parent = nullptr);

    double value() const;
    void setValue(double value);
    // A display format as the grids use ("￥,0.00"); empty shows the number plainly.
    void setDisplayFormat(const QString &format);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showValue();
    QString plainText() const;

    double m_value = 0;
    QString m_format;
};

} // namespace Quellon
