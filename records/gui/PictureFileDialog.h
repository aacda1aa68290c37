#pragma once

#include "FileChooser.h"
#include "PictureStore.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace Quellon {

// The file dialogs of the pictures: which picture to load and where to
// write one, through the program's file chooser (which tests replace).
class PictureFileDialog
{
public:
    using Choice = FileChooser::Choice;
    using Chooser = FileChooser::Chooser;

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
