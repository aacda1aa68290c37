/*
 * Shows the program's open and save dialogs, or hands the request to a chooser installed in their
 * place. The chooser lives in one function-local static, which setChooser swaps and choose
 * consults on every call.
 */
#include "FileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace Quellon {

namespace {

FileChooser::Chooser &installed()
{
    static FileChooser::Chooser chooser;
    return chooser;
}

FileChooser::Choice choose(QWidget *parent, bool save, const QString &suggested, const QStringList &filters,
                           const QString &caption)
{
    // An installed chooser is not given the caption.
    if (installed())
        return installed()(parent, save, suggested, filters);
    FileChooser::Choice c;
    // Preselects the first filter, or none when the list is empty; the dialog writes the filter
    // actually chosen back into it.
    c.filter = filters.value(0);
    const QString joined = filters.join(QStringLiteral(";;"));
    c.path = save ? QFileDialog::getSaveFileName(parent, caption, suggested, joined, &c.filter)
                  : QFileDialog::getOpenFileName(parent, caption, suggested, joined, &c.filter);
    return c;
}

} // namespace

FileChooser::Choice FileChooser::open(QWidget *parent, const QString &suggested, const QStringList &filters,
                                      const QString &caption)
{
    return choose(parent, false, suggested, filters, caption);
}

FileChooser::Choice FileChooser::save(QWidget *parent, const QString &suggested, const QStringList &filters,
                                      const QString &caption)
{
    return choose(parent, true, suggested, filters, caption);
}

QString FileChooser::documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when no documents location is known or that folder does not
    // exist.
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

FileChooser::Chooser FileChooser::setChooser(Chooser chooser)
{
    Chooser previous = std::move(installed());
    installed() = std::move(chooser);
    return previous;
}

} // namespace Quellon
