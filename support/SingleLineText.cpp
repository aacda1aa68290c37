#include "SingleLineText.h"

namespace Quellon::SingleLineText {

namespace {
enum class Treatment { Keep, Space, Drop };

Treatment treatment(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u'\n' || u == u'\r' || u == u'\t' || u == 0x2028 || u == 0x2029 || u == 0x0b || u == 0x0c
        || u == 0x85)
        return Treatment::Space;
    if (u < 0x20 || (u >= 0x7f && u < 0xa0))
        return Treatment::Drop;
    // Embeddings, overrides and isolates reorder what follows them; the
    // marks alone (LRM, RLM, ALM) and the byte-order mark are invisible too.
    if ((u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069) || u == 0x200e || u == 0x200f
        || u == 0x061c || u == 0xfeff)
        return Treatment::Drop;
    return Treatment::Keep;
}
} // namespace

bool needsCleaning(const QString &text)
{
    for (const QChar c : text) {
        if (treatment(c) != Treatment::Keep)
            return true;
    }
    return false;
}

QString clean(const QString &text)
{
    if (!needsCleaning(text))
        return text;
    QString out;
    out.reserve(text.size());
    bool lastWasBreak = false;
    for (const QChar c : text) {
        switch (treatment(c)) {
        case Treatment::Keep:
            out += c;
            lastWasBreak = false;
            break;
        case Treatment::Space:
            // "\r\n" and runs of breaks give one space, not several.
            if (!lastWasBreak)
                out += QLatin1Char(' ');
            lastWasBreak = true;
            break;
        case Treatment::Drop:
            break;
        }
    }
    return out;
}

} // namespace Quellon::SingleLineText
