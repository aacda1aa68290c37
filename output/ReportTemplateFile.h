#pragma once

#include "ReportTemplate.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace Quellon {

// Reads and writes templates in the program's own JSON format (see
// REPORT_FORMAT.md). Messages are Chinese and name the file.
namespace ReportTemplateFile {

inline constexpr int FormatVersion = 1;
inline constexpr char FormatName[] = "quellon-report";

std::optional<ReportTemplate> load(const QString &path, QString *error);
// Replaces the file only once the whole template is written: a failing
// disk or folder keeps the file as it was.
bool save(const ReportTemplate &report, const QString &path, QString *error);

// The same, on bytes; fileName only names the source in messages.
std::optional<ReportTemplate> fromJson(const QByteArray &json, const QString &fileName, QString *error);
QByteArray toJson(const ReportTemplate &report);

} // namespace ReportTemplateFile
} // namespace Quellon
