#pragma once

#include "ReportTemplate.h"

#include <QString>
#include <optional>

namespace Quellon {

class Database;

// Where the templates are, the first that has a template winning:
//  - on a database server, its ReportTemplate table, so that a template one
//    workstation saves is the one every workstation prints with;
//  - for a database file, the folder Qr beside the file, shared the same
//    way by whoever opens the file;
//  - the user's own folder (where templates were saved before);
//  - Qr beside the program (the shipped ones).
// Names match without regard to letter case, as the shipped names have never
// been consistent about it. The designer saves to the first of these.
class ReportTemplateStore
{
public:
    // The user's data folder's Qr/ and the program folder's Qr/.
    ReportTemplateStore();
    ReportTemplateStore(const QString &userFolder, const QString &shippedFolder);
    // The office's place first: the server's table or the folder beside the
    // file. operatorName is stored with a template saved to a server.
    static ReportTemplateStore forDatabase(Database &db, const QString &operatorName);

    QString userFolder() const { return m_userFolder; }
    QString shippedFolder() const { return m_shippedFolder; }
    QString officeFolder() const { return m_officeFolder; }

    // Whether a template of this name is anywhere.
    bool exists(const QString &baseName) const;
    // The file a template is read from when the server has none; empty
    // when there is no such file.
    QString find(const QString &baseName) const;
    // The template, or nullopt with a Chinese message ("报表模板文件“…”不存在。").
    std::optional<ReportTemplate> load(const QString &baseName, QString *error) const;
    // Saves where the office keeps its templates (the server's table, the
    // folder beside the file, or else the user's folder, made when
    // missing); *place then says where, in Chinese, for the user.
    bool save(const ReportTemplate &report, const QString &baseName, QString *error, QString *place = nullptr) const;

private:
    static QString findIn(const QString &folder, const QString &baseName);
    // The server's copy: nullopt when it has none; *failed when it cannot be read.
    std::optional<QByteArray> serverCopy(const QString &baseName, QString *error, bool *failed) const;
    bool saveToServer(const ReportTemplate &report, const QString &baseName, QString *error) const;

    QString m_userFolder;
    QString m_shippedFolder;
    QString m_officeFolder;
    Database *m_server = nullptr;
    QString m_operatorName;
};

} // namespace Quellon
