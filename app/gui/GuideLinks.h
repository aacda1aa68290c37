#pragma once

#include <QString>

namespace Quellon {

// The user guide, kept as help/index.html beside the program.
QString guideFile();
// Opens the guide in the system's browser, at one of its sections (the id of
// a heading, such as "reports") when one is given. A guide that is missing,
// or a system with nothing to open it, is told in a message.
void openGuide(const QString &section = {});

} // namespace Quellon
