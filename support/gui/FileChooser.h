#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace Quellon {

// The program's file dialogs: which file to open and where to write one.
// Tests put a chooser of their own in place of the dialog, as nobody can
// click a native file dialog there.
class FileChooser
{
public:
    struct Choice
    {
        QString path;   // empty when cancelled
        QString filter; // the filter chosen, one of those offered
    };
    using Chooser = std::function<Choice(QWidget *parent, bool save, const QString &suggested, const QStringList &filters)>;

    // The file chosen and the filter it was chosen under; an empty path when
    // cancelled. suggested is a folder or a file name to start from.
    // caption titles the dialog (empty: the system's own title).
    static Choice open(QWidget *parent, const QString &suggested, const QStringList &filters,
                       const QString &caption = {});
    static Choice save(QWidget *parent, const QString &suggested, const QStringList &filters,
                       const QString &caption = {});

    // Where files are offered to be opened and saved: the user's documents
    // folder, or his home folder where the desktop names one it never made.
    static QString documentsFolder();

    // Installs a chooser instead of the dialogs and returns the previous one;
    // an empty chooser brings the dialogs back.
    static Chooser setChooser(Chooser chooser);
};

} // namespace Quellon
