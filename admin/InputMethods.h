#pragma once

#include <QStringList>

namespace Quellon {

// The Chinese input method frameworks installed on this computer, by the
// name the desktop knows them by ("fcitx5", "ibus"...).
namespace InputMethods {
QStringList installed();
} // namespace InputMethods

} // namespace Quellon
