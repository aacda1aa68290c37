#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace Quellon {

// A password field: one "*" per character typed, and no longer than a
// stored password may be.
QLineEdit *newPasswordEdit(QWidget *parent, const QString &objectName);

} // namespace Quellon
