#pragma once

class QLineEdit;
class QComboBox;
class QString;

namespace Quellon {

// What every one-line text field of a form does with what is typed or
// pasted: control and direction characters are cleaned away as they arrive
// (SingleLineText), the text stops at the column's width, and text that did
// not fit, whether typed past the end or cut from a paste, is told at the
// field instead of vanishing without a word.
namespace SingleLineInput {

// caption names the field in the notice ("居住圈"); width 0 sets no limit.
void apply(QLineEdit *edit, const QString &caption, int width);
// The same for the text part of an editable drop-down.
void apply(QComboBox *combo, const QString &caption, int width);

// The notice shown under the field (a label named "lengthNotice", a child
// of the line edit) for a few seconds when text did not fit.
QString tooLongNotice(const QString &caption, int width);

} // namespace SingleLineInput

} // namespace Quellon
