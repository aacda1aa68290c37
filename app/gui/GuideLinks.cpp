/*
 * Opens files kept in the program's own folder with the system's default program, optionally at a
 * heading anchor. guideFile and openGuide both resolve the fixed help page against the
 * executable's directory, not the working folder.
 */
#include "GuideLinks.h"

#include "Messages.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace Quellon {

namespace {
const QString GuideName = QStringLiteral("help/index.html");
}

QString guideFile()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(GuideName);
}

void openGuide(const QString &section)
{
    openBesideProgram(GuideName, section);
}

void openBesideProgram(const QString &fileName, const QString &section)
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(fileName);
    if (!QFileInfo::exists(path)) {
        showMessage(QStringLiteral("找不到文件“%1”。").arg(QDir::toNativeSeparators(path)), MessageKind::Information);
        return;
    }
    QUrl url = QUrl::fromLocalFile(path);
    // An empty section leaves the URL without a fragment, so the file opens at its top; "reports"
    // becomes "#reports".
    if (!section.isEmpty())
        url.setFragment(section);
    if (!QDesktopServices::openUrl(url))
        showMessage(QStringLiteral("无法打开文件“%1”，系统中没有可以打开它的程序。").arg(QDir::toNativeSeparators(path)),
                    MessageKind::Information);
}

} // namespace Quellon
