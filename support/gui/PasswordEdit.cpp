/*
 * Builds a masked, named QLineEdit whose length is capped at MaxPasswordLength from PasswordCodec.
 */
#include "PasswordEdit.h"

#include "PasswordCodec.h"

#include <QLineEdit>

namespace Quellon {

QLineEdit *newPasswordEdit(QWidget *parent, const QString &objectName)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    edit->setMaxLength(MaxPasswordLength);
    return edit;
}

} // namespace Quellon
