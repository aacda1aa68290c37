#include "DocumentFiles.h"

#include <QDir>

namespace Quellon::DocumentFiles {

QString relativePath(Command command)
{
    // Contracts as web pages: any computer opens them, and the office fills
    // them in or prints them from the browser or a word processor.
    const char *file = nullptr;
    switch (command) {
    case Command::LeaseContract:
        file = "doc1.html";
        break;
    case Command::NewHomeContract:
        file = "doc2.html";
        break;
    case Command::ResaleContract:
        file = "doc3.html";
        break;
    case Command::AgencyAgreement:
        file = "doc4.html";
        break;
    case Command::ResaleProcedure:
        file = "doc5.html";
        break;
    default:
        return {};
    }
    return Folder + QLatin1Char('/') + QString::fromLatin1(file);
}

QString path(const QString &programFolder, Command command)
{
    const QString relative = relativePath(command);
    return relative.isEmpty() ? QString() : QDir(programFolder).filePath(relative);
}

} // namespace Quellon::DocumentFiles
