#pragma once

#include <QString>

namespace Quellon {

// What a spreadsheet program makes of a text it reads as if typed in, as it
// does with every field of a CSV file: one that starts with "=", "+", "-" or
// "@" (or a tab or a carriage return, which it skips before looking) becomes
// a formula, and a formula in an exported file can fetch or run whatever its
// author put in a house's memo. A plain number ("-3", "+1,250.50") is no
// formula: it is read as the number it shows.
//
// A workbook's text cells are never read that way (XlsxWriter stores them as
// text); a CSV field has no such type, so it carries the apostrophe a
// spreadsheet takes as "this is text" in front.
namespace SpreadsheetText {

bool readAsFormula(const QString &text);

// The text, with an apostrophe in front when it would be read as a formula.
QString keptAsText(const QString &text);

} // namespace SpreadsheetText
} // namespace Quellon
