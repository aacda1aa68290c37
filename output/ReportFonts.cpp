/*
 * Maps the Windows font names that templates use to families installed on the system, and builds
 * the QFont a report draws its text with. family() compares names case-insensitively, and font()
 * sizes the font for a painter that works in tenths of a millimetre.
 */
#include "ReportFonts.h"

namespace Quellon::ReportFonts {

namespace {
struct FontName
{
    const char16_t *name;
    const char16_t *family;
};
constexpr FontName Mapped[] = {
    {u"宋体", u"AR PL UMing CN"},
    {u"SimSun", u"AR PL UMing CN"},
    {u"新宋体", u"AR PL UMing CN"},
    {u"NSimSun", u"AR PL UMing CN"},
    {u"黑体", u"WenQuanYi Zen Hei"},
    {u"SimHei", u"WenQuanYi Zen Hei"},
    {u"Arial", u"Liberation Sans"},
    {u"Times New Roman", u"Liberation Serif"},
    {u"Courier New", u"Liberation Mono"},
};
} // namespace

QString family(const QString &templateFamily)
{
    for (const auto &m : Mapped) {
        if (templateFamily.compare(QString::fromUtf16(m.name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(m.family);
    }
    // Names that are not in the table pass through unchanged.
    return templateFamily;
}

QFont font(const ReportFont &font, double dotsPerInch)
{
    QFont f(family(font.family));
    // A family without Chinese characters still prints them from UMing.
    f.setFamilies({family(font.family), QStringLiteral("AR PL UMing CN")});
    // This offsets the painter's scale: 10 pt at 1200 dpi becomes 10 × 254 / 1200 ≈ 2.12 pt, and
    // the 1200/254 scale brings it back to 10 pt.
    f.setPointSizeF(font.pointSize * 254.0 / dotsPerInch);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setStyleStrategy(QFont::PreferOutline);
    // Exact sizes on any device: the layout measured them so.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

} // namespace Quellon::ReportFonts
