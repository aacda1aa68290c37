#pragma once

#include "PictureStore.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace Quellon {

// The file dialogs of the pictures: which picture to load and where to
// write one. Tests put a chooser of their own in place of the dialog, as
// nobody can click a native file dialog there.
class PictureFileDialog
{
public:
    struct Choice
    {
        QString path;        // empty when cancelled
        QString filter;      // the filter chosen, one of those offered
    };
    using Chooser = std::function<Choice(QWidget *parent, bool save, const QString &suggested, const QStringList &filters)>;

    static QStringList openFilters();
    static QStringList saveFilters();

    // The picture file chosen, or an empty text.
    static QString openImage(QWidget *parent);
    // Where to write the picture and in which format; an empty text when cancelled.
    static QString saveImage(QWidget *parent, const QString &suggested, PictureStore::ExportFormat *format);

    // Installs a chooser instead of the dialogs and returns the previous one;
    // an empty chooser brings the dialogs back.
    static Chooser setChooser(Chooser chooser);
};

} // namespace Quellon
