/*
 * Keeps the number in m_value and uses the text only to show it. Each edit typed by the user
 * updates m_value, and losing focus reads the text again and shows it formatted. Gaining focus
 * puts back the plain form, selected, so typing replaces it.
 */
#include "NumberEdit.h"

#include "DisplayFormat.h"

#include <QLocale>
#include <QRegularExpressionValidator>

namespace Quellon {

NumberEdit::NumberEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,12}(\\.\\d{0,4})?")), this));
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) { m_value = text.toDouble(); });
    showValue();
}

double NumberEdit::value() const
{
    return m_value;
}

void NumberEdit::setValue(double value)
{
    m_value = value;
    showValue();
}

void NumberEdit::setDisplayFormat(const QString &format)
{
    m_format = format;
    showValue();
}

QString NumberEdit::plainText() const
{
    // Four places at most, without trailing zeros and without grouping, so
    // the text is always one the validator accepts.
    QString text = QString::number(m_value, 'f', 4);
    // 12.5 becomes "12.5000" and then "12.5"; 3 becomes "3.0000" and then "3", the dot going last.
    while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    // A value such as -0.00001 prints as "-0.0000" and trims to "-0", which is shown as "0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

void NumberEdit::showValue()
{
    setText(hasFocus() || m_format.isEmpty() ? plainText() : DisplayFormat::formatNumber(m_value, m_format));
}

void NumberEdit::focusInEvent(QFocusEvent *event)
{
    setText(plainText());
    QLineEdit::focusInEvent(event);
    selectAll();
}

void NumberEdit::focusOutEvent(QFocusEvent *event)
{
    m_value = text().toDouble();
    QLineEdit::focusOutEvent(event);
    showValue();
}

} // namespace Quellon

#include "moc_NumberEdit.cpp"
