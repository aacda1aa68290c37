#pragma once

#include "ReportTemplate.h"

#include <QFont>
#include <QString>

namespace Quellon {

// The fonts a report prints with. Templates name Windows fonts (宋体,
// 黑体, Arial); each is mapped to a TrueType font of the system that Qt
// embeds so that the PDF's text extracts exactly as printed, rather than to
// whatever the font configuration would pick (Noto Sans CJK's PDFs extract
// wrongly).
namespace ReportFonts {

QString family(const QString &templateFamily);
// The font at a size for a device of dotsPerInch, with the painter's
// coordinates in tenths of a millimetre (254 dots per inch).
QFont font(const ReportFont &font, double dotsPerInch);

} // namespace ReportFonts
} // namespace Quellon
