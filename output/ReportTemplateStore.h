#pragma once

#include "ReportTemplate.h"

#include <QString>
#include <optional>

namespace Quellon {

// Where the templates are: the user's own folder first (the designer saves
// there, so a changed template wins over the one shipped) and then Qr/
// beside the program. Names match without regard to letter case, as the
// shipped names have never been consistent about it.
class ReportTemplateStore
{
public:
    // The user's data folder's Qr/ and the program folder's Qr/.
    ReportTemplateStore();
    ReportTemplateStore(const QString &userFolder, const QString &shippedFolder);

    QString userFolder() const { return m_userFolder; }
    QString shippedFolder() const { return m_shippedFolder; }

    // The file a template is read from; empty when there is none.
    QString find(const QString &baseName) const;
    // The template, or nullopt with a Chinese message ("报表模板文件“…”不存在。").
    std::optional<ReportTemplate> load(const QString &baseName, QString *error) const;
    // Saves into the user's folder (made when missing), keeping the file's
    // name as found when one of another case exists there.
    bool save(const ReportTemplate &report, const QString &baseName, QString *error) const;

private:
    static QString findIn(const QString &folder, const QString &baseName);

    QString m_userFolder;
    QString m_shippedFolder;
};

} // namespace Quellon
