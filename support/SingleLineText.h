#pragma once

#include <QString>

namespace Quellon {

// Text for a one-line field. Pasted text brings line breaks, tabs, escapes
// and direction overrides along; stored in a one-line column they later
// break grid rows, exported cells and printed lines, or make a name read
// backwards. Line breaks and tabs become one space, the other control and
// direction-format characters are dropped.
namespace SingleLineText {

QString clean(const QString &text);
// Whether clean() would change the text.
bool needsCleaning(const QString &text);

} // namespace SingleLineText

} // namespace Quellon
