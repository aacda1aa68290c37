#pragma once

#include "ReportTemplate.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace Quellon {

// Reads and writes templates in the program's own JSON format (see
// REPORT_FORMAT.md). Messages are Chinese and name the file.
namespace ReportTemplateFile {

// The newest version this program reads. A template is written with the
// lowest version that holds what it uses (2 only with a chart), so that a
// workstation not yet updated still reads every template it can print.
inline constexpr int FormatVersion = 2;
inline constexpr int ChartVersion = 2;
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
