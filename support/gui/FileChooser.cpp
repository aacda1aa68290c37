#include "FileChooser.h"

#include <QFileDialog>

namespace Quellon {

namespace {

FileChooser::Chooser &installed()
{
    static FileChooser::Chooser chooser;
    return chooser;
}

FileChooser::Choice choose(QWidget *parent, bool save, const QString &suggested, const QStringList &filters)
{
    if (installed())
        return installed()(parent, save, suggested, filters);
    FileChooser::Choice c;
    c.filter = filters.value(0);
    const QString joined = filters.join(QStringLiteral(";;"));
    c.path = save ? QFileDialog::getSaveFileName(parent, QString(), suggested, joined, &c.filter)
                  : QFileDialog::getOpenFileName(parent, QString(), suggested, joined, &c.filter);
    return c;
}

} // namespace

FileChooser::Choice FileChooser::open(QWidget *parent, const QString &suggested, const QStringList &filters)
{
    return choose(parent, false, suggested, filters);
}

FileChooser::Choice FileChooser::save(QWidget *parent, const QString &suggested, const QStringList &filters)
{
    return choose(parent, true, suggested, filters);
}

FileChooser::Chooser FileChooser::setChooser(Chooser chooser)
{
    Chooser previous = std::move(installed());
    installed() = std::move(chooser);
    return previous;
}

} // namespace Quellon
