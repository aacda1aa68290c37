#include "PictureFileDialog.h"

#include <QFileDialog>

namespace Quellon {

namespace {

PictureFileDialog::Chooser &installed()
{
    static PictureFileDialog::Chooser chooser;
    return chooser;
}

PictureFileDialog::Choice choose(QWidget *parent, bool save, const QString &suggested, const QStringList &filters)
{
    if (installed())
        return installed()(parent, save, suggested, filters);
    PictureFileDialog::Choice c;
    c.filter = filters.value(0);
    const QString joined = filters.join(QStringLiteral(";;"));
    c.path = save ? QFileDialog::getSaveFileName(parent, QString(), suggested, joined, &c.filter)
                  : QFileDialog::getOpenFileName(parent, QString(), suggested, joined, &c.filter);
    return c;
}

} // namespace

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
    return choose(parent, false, QString(), openFilters()).path;
}

QString PictureFileDialog::saveImage(QWidget *parent, const QString &suggested, PictureStore::ExportFormat *format)
{
    const QStringList filters = saveFilters();
    const Choice c = choose(parent, true, suggested, filters);
    if (format)
        *format = c.filter == filters.at(1) ? PictureStore::ExportFormat::Bitmap : PictureStore::ExportFormat::Jpeg;
    return c.path;
}

PictureFileDialog::Chooser PictureFileDialog::setChooser(Chooser chooser)
{
    Chooser previous = std::move(installed());
    installed() = std::move(chooser);
    return previous;
}

} // namespace Quellon
