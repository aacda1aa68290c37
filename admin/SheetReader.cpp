#include "SheetReader.h"

#include "CsvSheetReader.h"
#include "SheetReaderFiles.h"
#include "XlsSheetReader.h"
#include "XlsxSheetReader.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace Quellon {

SheetReader::~SheetReader() = default;

std::unique_ptr<SheetReader> SheetReader::forFile(const QString &path)
{
    QFile file(path);
    QByteArray magic;
    if (file.open(QIODevice::ReadOnly))
        magic = file.read(8);
    // The first bytes decide over the suffix: a workbook saved under the
    // wrong name still reads, and an encrypted .xlsx (a compound document)
    // goes to the reader that recognises it as protected.
    if (magic.startsWith(QByteArrayLiteral("PK\x03\x04")))
        return std::make_unique<XlsxSheetReader>();
    if (SheetReaderFiles::isCompoundDocument(magic))
        return std::make_unique<XlsSheetReader>();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt"))
        return std::make_unique<CsvSheetReader>();
    return nullptr;
}

int firstSheetWithRows(SheetReader &reader, QString *errorMessage)
{
    const QStringList sheets = reader.sheetNames();
    int headerOnly = -1;
    QString firstError;
    for (int i = 0; i < sheets.size(); ++i) {
        int rows = 0;
        const bool read = reader.readSheet(sheets.at(i), [&rows](const SheetRow &) { return ++rows < 2; });
        if (rows >= 2)
            return i;
        if (rows == 1 && headerOnly < 0)
            headerOnly = i;
        // Stopping at the second row also ends the reading with false, but
        // with no message.
        if (!read && rows == 0 && firstError.isEmpty())
            firstError = reader.errorMessage();
    }
    if (headerOnly < 0 && errorMessage)
        *errorMessage = firstError;
    return headerOnly;
}

QString sheetNumberText(double value)
{
    if (!std::isfinite(value))
        return {};
    if (value == 0)
        return QStringLiteral("0"); // also -0, which has no place in a sheet
    const double magnitude = std::fabs(value);
    if (magnitude <= 1e15 && value == std::floor(value))
        return QString::number(qint64(value));
    // Fifteen significant digits is all a sheet shows of a number; what a
    // double holds beyond them (0.1 + 0.2 = 0.30000000000000004) is noise.
    if (magnitude < 1e-10)
        return QString::number(value, 'g', 15);
    if (magnitude >= 1e15) {
        // Whole, but beyond what a double counts exactly: the 15 digits
        // and then zeros, as the sheet shows it.
        const QString scientific = QString::number(value, 'e', 14); // "-1.23456789012346e+19"
        const qsizetype e = scientific.indexOf(QLatin1Char('e'));
        QString digits = scientific.left(e).remove(QLatin1Char('.')).remove(QLatin1Char('-'));
        const int exponent = scientific.mid(e + 1).toInt();
        digits = digits.leftJustified(exponent + 1, QLatin1Char('0'));
        return value < 0 ? QLatin1Char('-') + digits : digits;
    }
    const int integerDigits = int(std::floor(std::log10(magnitude))) + 1;
    QString text = QString::number(value, 'f', std::max(0, 15 - integerDigits));
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

QString sheetSerialDateText(double serial, bool dates1904)
{
    // 2958465 is 9999-12-31, the last day a sheet can hold.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465)
        return {};
    qint64 days = qint64(std::floor(serial));
    qint64 seconds = std::llround((serial - double(days)) * 86400);
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    const auto timeText = [seconds] {
        return QString::asprintf("%02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
    };
    QDate date;
    if (dates1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else if (days == 0) {
        // Day 0 of the 1900 system is no date: such a cell holds a time of day.
        return timeText();
    } else if (days == 60) {
        // The 1900 system counts a 29 February 1900 that never was (kept from
        // a spreadsheet of the 1980s); the sheet shows it, so we do too.
        return seconds == 0 ? QStringLiteral("1900-02-29")
                            : QStringLiteral("1900-02-29 ") + timeText();
    } else {
        date = QDate(1899, 12, days < 60 ? 31 : 30).addDays(days);
    }
    // Formatted by hand: a sheet may hold a million dates, and QDate::
    // toString() reads its format anew for each.
    const QString dateText = QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
    return seconds == 0 ? dateText : dateText + QLatin1Char(' ') + timeText();
}

bool sheetIsDateFormat(int id, const QString &code)
{
    if (code.isEmpty()) {
        // The built-in formats that show dates and times, with the ones
        // Chinese, Japanese and Korean editions number 27 to 36 and 50 to 58.
        return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
    }
    if (code.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0)
        return false;
    // Letters inside quotes, after a backslash or in brackets ("[Red]",
    // "[$-804]") are shown as they are, not read as pieces of a date.
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            quoted = c != u'"';
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u'[') {
            ++bracket;
        } else if (c == u']') {
            bracket = std::max(0, bracket - 1);
        } else if (bracket > 0) {
            continue;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // the next character is literal (or padding)
        } else if (c == u';') {
            break; // a date format's sections are alike; the first decides
        } else {
            switch (c.toLower().unicode()) {
            case u'y':
            case u'm':
            case u'd':
            case u'h':
            case u's':
                return true;
            default:
                break;
            }
        }
    }
    return false;
}

QString sheetColumnLetters(int column)
{
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QLatin1Char(char('A' + (n - 1) % 26)));
    return letters;
}

} // namespace Quellon
