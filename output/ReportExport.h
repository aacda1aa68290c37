#pragma once

#include <QString>
#include <functional>

namespace Quellon {

class ReportRun;

// Writing a prepared report out. Each file is written beside its place and
// renamed into it when complete: a failed or cancelled export leaves any
// file of that name as it was.
namespace ReportExport {

// Called after each page with the pages done and the total; false cancels.
using Progress = std::function<bool(int done, int total)>;

bool writePdf(const ReportRun &run, const QString &path, const Progress &progress, QString *error);
// Page n (0-based) as a picture of dotsPerInch.
bool writePng(const ReportRun &run, int page, const QString &path, int dotsPerInch, QString *error);

// Every page's elements, one line each: page, rectangle, font and text;
// for comparing layouts in tests.
QString dumpPages(const ReportRun &run);

} // namespace ReportExport
} // namespace Quellon
