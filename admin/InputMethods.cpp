/*
 * Reports which known input method frameworks are present by looking for each one's program on the
 * executable search path.
 */
#include "InputMethods.h"

#include <QStandardPaths>

namespace Quellon::InputMethods {

QStringList installed()
{
    // Each framework by the program that runs it.
    const QList<std::pair<const char *, const char *>> known{
        {"fcitx5", "fcitx5"}, {"fcitx", "fcitx"}, {"ibus", "ibus-daemon"}};
    QStringList names;
    for (const auto &[name, program] : known) {
        // A framework counts as installed whenever its program is found; the names come back in
        // the order fcitx5, fcitx, ibus.
        if (!QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            names << QString::fromLatin1(name);
    }
    return names;
}

} // namespace Quellon::InputMethods
