/*
 * Pairs a check box with a date picker. The box enables or disables the picker as it is toggled.
 * date() gives an invalid QDate while the box is unchecked, and setDate turns an invalid date into
 * an unchecked box over today.
 */
#include "OptionalDateEdit.h"

#include "Clock.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>

namespace Quellon {

OptionalDateEdit::OptionalDateEdit(QWidget *parent) : QWidget(parent)
{
    m_check = new QCheckBox(this);
    m_date = new QDateEdit(Clock::today(), this);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    m_date->setEnabled(false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_check);
    layout->addWidget(m_date, 1);
    // Focus given to the widget lands on the check box, the part that decides whether there is a
    // date.
    setFocusProxy(m_check);
    connect(m_check, &QCheckBox::toggled, m_date, &QWidget::setEnabled);
}

QDate OptionalDateEdit::date() const
{
    return m_check->isChecked() ? m_date->date() : QDate();
}

void OptionalDateEdit::setDate(const QDate &date)
{
    m_check->setChecked(date.isValid());
    m_date->setDate(date.isValid() ? date : Clock::today());
}

} // namespace Quellon

#include "moc_OptionalDateEdit.cpp"
