#pragma once

#include "ReportPage.h"

#include <QString>
#include <functional>

namespace Quellon {

class ReportRun;

// A prepared report written as text for other programs: the texts of each
// page placed by their rectangles. CSV puts the texts of one line into
// fields apart by ";", a text a spreadsheet would take for a formula kept as
// text (SpreadsheetText); plain text into columns of characters; HTML keeps
// every element where it was printed; RTF lines the texts up on tab stops
// (widths stretched by 1.3 so that a word processor's wider glyphs still
// fit). Each file is written beside its place and renamed into it when
// complete.
namespace ReportTextExport {

enum class Format { Csv, Text, Html, Rtf };

// Pages done and the total; false cancels.
using Progress = std::function<bool(int done, int total)>;
using PageAt = std::function<ReportPage(int page)>;

bool write(Format format, int pageCount, const PageAt &pageAt, const QString &path, const Progress &progress,
           QString *error);
bool write(Format format, const ReportRun &run, const QString &path, const Progress &progress, QString *error);

// The file suffix of a format, without the dot.
QString suffix(Format format);

// The texts of a page in reading order: lines from the top, each line's
// texts from the left. Texts whose tops lie within half a text's height of
// each other share a line. A text printed empty (a blank cell) keeps its
// place in its line, so that a row has as many fields as its titles, unless
// it lies across other texts (a box behind them); a line of blanks alone
// is left out.
QList<QList<PageElement>> lines(const ReportPage &page);

} // namespace ReportTextExport
} // namespace Quellon
