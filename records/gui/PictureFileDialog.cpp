/*
 * Wraps the program's file chooser with the picture filters: opening returns only the chosen path,
 * while saving also turns the filter the user picked into an export format for the caller.
 */
#include "PictureFileDialog.h"

namespace Quellon {

QStringList PictureFileDialog::openFilters()
{
    // Other pictures are taken too: they are stored as JPEG.
    return {QStringLiteral("Image Files (*.bmp *.jpg *.jpeg)"), QStringLiteral("Bitmap Files (*.jpg *.jpeg)"),
            QStringLiteral("Bitmap Files (*.bmp)"), QStringLiteral("所有文件 (*)")};
}

QStringList PictureFileDialog::saveFilters()
{
    return {QStringLiteral("Bitmap Files (*.jpg *.jpeg)"), QStringLiteral("Bitmap Files (*.bmp)")};
}

QString PictureFileDialog::openImage(QWidget *parent)
{
    return FileChooser::open(parent, QString(), openFilters()).path;
}

QString PictureFileDialog::saveImage(QWidget *parent, const QString &suggested, PictureStore::ExportFormat *format)
{
    const QStringList filters = saveFilters();
    const Choice c = FileChooser::save(parent, suggested, filters);
    // Bitmap is chosen only when the returned filter equals the second save filter, the *.bmp one.
    // Any other filter text gives Jpeg. Nothing is written when format is null.
    if (format)
        *format = c.filter == filters.at(1) ? PictureStore::ExportFormat::Bitmap : PictureStore::ExportFormat::Jpeg;
    return c.path;
}

PictureFileDialog::Chooser PictureFileDialog::setChooser(Chooser chooser)
{
    // Passes the chooser on and returns whatever FileChooser gives back as the previous one.
    return FileChooser::setChooser(std::move(chooser));
}

} // namespace Quellon
