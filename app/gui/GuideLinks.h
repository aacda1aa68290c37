#pragma once

#include <QString>

namespace Quellon {

// The user guide, kept as help/index.html beside the program.
QString guideFile();
// Opens a file beside the program (the guide, the readme) with the system's
// program for it, at one of its sections (the id of a heading) when one is
// given. A missing file, or a system with nothing to open it, is told in a
// message.
void openBesideProgram(const QString &fileName, const QString &section = {});
// The guide, at a section such as "reports".
void openGuide(const QString &section = {});

} // namespace Quellon
