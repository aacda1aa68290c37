#include "SingleLineInput.h"

#include "SingleLineText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolTip>
#include <QValidator>

namespace Quellon::SingleLineInput {

namespace {
class SingleLineValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override
    {
        if (SingleLineText::needsCleaning(input)) {
            pos = SingleLineText::clean(input.left(pos)).size();
            input = SingleLineText::clean(input);
            pos = qMin(pos, int(input.size()));
        }
        return Acceptable;
    }
};
} // namespace

QString tooLongNotice(const QString &caption, int width)
{
    return QStringLiteral("“%1”最多只能输入%2个字符，超出的部分未能输入。").arg(caption).arg(width);
}

void apply(QLineEdit *edit, const QString &caption, int width)
{
    if (!edit)
        return;
    edit->setValidator(new SingleLineValidator(edit));
    if (width <= 0)
        return;
    edit->setMaxLength(width);
    // The line edit rejects what goes past its length, a typed character or
    // the tail of a paste alike; a tip at the field says so without taking
    // the focus away from the typing.
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit, caption, width] {
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), tooLongNotice(caption, width), edit);
    });
}

void apply(QComboBox *combo, const QString &caption, int width)
{
    if (combo && combo->lineEdit())
        apply(combo->lineEdit(), caption, width);
}

} // namespace Quellon::SingleLineInput
