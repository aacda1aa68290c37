/*
 * Names the import template workbooks, where they are kept, and writes one. write reads the stored
 * import mapping for the kind, turns it into template headers, makes the target's folder, writes
 * the headers as row 0 of a sheet named after the kind, then commits. Each failure goes through
 * fail, which sets *error when one is given and returns false.
 */
#include "ImportTemplates.h"

#include "ImportMapping.h"
#include "XlsxWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Quellon::ImportTemplates {

QString fileName(RecordKind kind)
{
    // Every kind other than House gets the second name.
    return kind == RecordKind::House ? QStringLiteral("sample1.xlsx") : QStringLiteral("sample2.xlsx");
}

QString defaultFolder()
{
    // A per-user application data folder with a Files subfolder.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("Files"));
}

QString path(const QString &folder, RecordKind kind)
{
    return QDir(folder).filePath(fileName(kind));
}

bool write(Database &db, RecordKind kind, const QString &path, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    bool ok = false;
    const QStringList headers = ImportMapping::templateHeaders(ImportMapping::read(db, kind, &ok));
    // The headers are built before ok is checked, but they are used only when the read succeeded.
    if (!ok)
        return fail(QStringLiteral("无法读取导入字段的对应设置。"));
    // mkpath also returns true when the folder already exists.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("无法建立文件夹“%1”。").arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
    XlsxWriter writer(path);
    if (!writer.open(kind == RecordKind::House ? QStringLiteral("房源") : QStringLiteral("客户")))
        return fail(writer.errorString());
    // Text cells, so a code such as 000123 typed under the header stays as typed.
    const int text = writer.format(QStringLiteral("@"));
    // Headers go in row 0, one per column, in the mapping's order.
    for (int c = 0; c < headers.size(); ++c) {
        if (!writer.writeText(0, c, headers.at(c), text))
            return fail(writer.errorString());
    }
    // A failed commit is reported the same way as a failed write.
    if (!writer.commit())
        return fail(writer.errorString());
    return true;
}

} // namespace Quellon::ImportTemplates
