#include "SingleLineInput.h"

#include "SingleLineText.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QLineEdit>
#include <QToolTip>
#include <QValidator>

namespace Quellon::SingleLineInput {

namespace {
const QString NoticeName = QStringLiteral("lengthNotice");
constexpr int NoticeMilliseconds = 4000;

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
    // Applied again (a limit set later), the field keeps its cleaner.
    if (!dynamic_cast<const SingleLineValidator *>(edit->validator()))
        edit->setValidator(new SingleLineValidator(edit));
    if (width <= 0)
        return;
    edit->setMaxLength(width);
    // The line edit rejects what goes past its length, a typed character or
    // the tail of a paste alike; a notice under the field says so without
    // taking the focus away from the typing. A tool tip would not do: it
    // vanishes with the release of the very key that was refused.
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit, caption, width] {
        auto *notice = edit->findChild<QLabel *>(NoticeName, Qt::FindDirectChildrenOnly);
        if (!notice) {
            notice = new QLabel(edit, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                                            | Qt::WindowDoesNotAcceptFocus);
            notice->setObjectName(NoticeName);
            notice->setAttribute(Qt::WA_ShowWithoutActivating);
            notice->setForegroundRole(QPalette::ToolTipText);
            notice->setBackgroundRole(QPalette::ToolTipBase);
            notice->setPalette(QToolTip::palette());
            notice->setAutoFillBackground(true);
            notice->setMargin(4);
            notice->setFrameStyle(QFrame::Box | QFrame::Plain);
            auto *timer = new QTimer(notice);
            timer->setObjectName(QStringLiteral("hideTimer"));
            timer->setSingleShot(true);
            timer->setInterval(NoticeMilliseconds);
            QObject::connect(timer, &QTimer::timeout, notice, &QWidget::hide);
            // Another field taking the focus ends it; the window losing the
            // focus for a moment (some window systems give it to the new
            // notice) does not.
            QObject::connect(qApp, &QApplication::focusChanged, notice, [notice, edit](QWidget *, QWidget *now) {
                if (now && now != edit)
                    notice->hide();
            });
        }
        notice->setText(tooLongNotice(caption, width));
        notice->adjustSize();
        notice->move(edit->mapToGlobal(QPoint(0, edit->height() + 2)));
        notice->show();
        notice->findChild<QTimer *>(QStringLiteral("hideTimer"))->start();
    });
}

void apply(QComboBox *combo, const QString &caption, int width)
{
    if (combo && combo->lineEdit())
        apply(combo->lineEdit(), caption, width);
}

} // namespace Quellon::SingleLineInput
