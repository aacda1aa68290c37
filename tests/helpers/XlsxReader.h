/*
 * Reads a written .xlsx workbook back for tests by extracting its XML parts with the external
 * unzip program and parsing them with QXmlStreamReader. readXlsx takes the first sheet's name from
 * the workbook part, builds a list of number format codes indexed by cell style from the styles
 * part, and collects the shared strings. It then walks the sheet1 worksheet part and stores each
 * cell under its reference, with its type, resolved text, format code and a formula flag. A
 * missing workbook or sheet part, or an XML error in the sheet, leaves ok false with an error
 * text.
 */
#pragma once

#include <QMap>
#include <QProcess>
#include <QString>
#include <QXmlStreamReader>

namespace QuellonTest {

// A written workbook read back the way a spreadsheet program would: its first
// sheet's name, every cell by reference ("B2") with its type, text and
// number format code, taken apart from the files inside the archive.
struct XlsxCell
{
    QString type;   // "inlineStr", "s", "n" (a number, or a date by its format)
    QString value;  // the text, or the number as written
    QString format; // the number format code; "General" without one
    // True when the cell contains an f element.
    bool formula = false;
};

struct XlsxSheet
{
    bool ok = false;
    QString error;
    QString name;
    QMap<QString, XlsxCell> cells;
    // The r attribute of the last row element seen; 0 when the sheet has no rows.
    int lastRow = 0;

    bool has(const QString &ref) const { return cells.contains(ref); }
    // An unknown reference gives a default cell with empty type, value and format.
    XlsxCell cell(const QString &ref) const { return cells.value(ref); }
};

// "-p" writes the entry to standard output. ok requires the process to finish within 60 s with a
// normal exit and code 0; an absent entry or a missing unzip program gives false.
inline QByteArray unzipEntry(const QString &file, const QString &entry, bool *ok)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, entry});
    *ok = unzip.waitForFinished(60000) && unzip.exitStatus() == QProcess::NormalExit && unzip.exitCode() == 0;
    return unzip.readAllStandardOutput();
}

// Only a few built-in ids are named; any other id yields a placeholder, e.g. 14 gives "builtin
// 14".
inline QString builtInFormat(int id)
{
    static const QMap<int, QString> known{{0, QStringLiteral("General")}, {1, QStringLiteral("0")},
                                          {2, QStringLiteral("0.00")},    {3, QStringLiteral("#,##0")},
                                          {4, QStringLiteral("#,##0.00")}, {49, QStringLiteral("@")}};
    return known.value(id, QStringLiteral("builtin %1").arg(id));
}

inline XlsxSheet readXlsx(const QString &file)
{
    XlsxSheet sheet;
    bool ok = false;
    const QByteArray workbook = unzipEntry(file, QStringLiteral("xl/workbook.xml"), &ok);
    if (!ok) {
        sheet.error = QStringLiteral("no workbook in ") + file;
        return sheet;
    }
    // Stops at the first sheet element, which is the workbook's first sheet.
    for (QXmlStreamReader xml(workbook); !xml.atEnd();) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("sheet")) {
            sheet.name = xml.attributes().value(QLatin1String("name")).toString();
            break;
        }
    }

    // Styles: each cell style's number format.
    QMap<int, QString> customFormats;
    QList<QString> styleFormats;
    // The result is not checked: with no styles part the list stays empty and every cell falls
    // back to "General".
    const QByteArray styles = unzipEntry(file, QStringLiteral("xl/styles.xml"), &ok);
    // xf elements also appear outside cellXfs; only cellXfs entries are the styles that a cell's s
    // attribute indexes.
    bool inCellXfs = false;
    for (QXmlStreamReader xml(styles); !xml.atEnd();) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("numFmt"))
                customFormats.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                                     xml.attributes().value(QLatin1String("formatCode")).toString());
            else if (xml.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                // Resolved against the custom formats read so far, which works because numFmts
                // comes before cellXfs in the styles part's schema order.
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                // The list position is the style index: a third xf with numFmtId 4 makes style 2
                // "#,##0.00".
                styleFormats << customFormats.value(id, builtInFormat(id));
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }

    QStringList shared;
    const QByteArray strings = unzipEntry(file, QStringLiteral("xl/sharedStrings.xml"), &ok);
    if (ok) {
        for (QXmlStreamReader xml(strings); !xml.atEnd();) {
            // IncludeChildElements joins the text of rich-text runs into one string.
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
                shared << xml.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }

    const QByteArray data = unzipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml"), &ok);
    if (!ok) {
        sheet.error = QStringLiteral("no sheet1 in ") + file;
        return sheet;
    }
    QXmlStreamReader xml(data);
    QString ref;
    XlsxCell cell;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("row")) {
                sheet.lastRow = xml.attributes().value(QLatin1String("r")).toInt();
            } else if (xml.name() == QLatin1String("c")) {
                ref = xml.attributes().value(QLatin1String("r")).toString();
                cell = XlsxCell();
                cell.type = xml.attributes().value(QLatin1String("t")).toString();
                if (cell.type.isEmpty())
                    cell.type = QStringLiteral("n");
                // A missing s attribute reads as 0, so the cell takes style 0's format.
                const int style = xml.attributes().value(QLatin1String("s")).toInt();
                cell.format = styleFormats.value(style, QStringLiteral("General"));
            } else if (xml.name() == QLatin1String("f")) {
                cell.formula = true;
            } else if (xml.name() == QLatin1String("v")) {
                cell.value = xml.readElementText();
                // For shared-string cells the v text is an index into the shared list; an index
                // outside that list gives an empty string.
                if (cell.type == QLatin1String("s"))
                    cell.value = shared.value(cell.value.toInt());
            } else if (xml.name() == QLatin1String("is")) {
                cell.value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c")) {
            // Stored at the cell's end tag, once its value and formula flag have been seen.
            sheet.cells.insert(ref, cell);
        }
    }
    if (xml.hasError()) {
        sheet.error = xml.errorString();
        return sheet;
    }
    sheet.ok = true;
    return sheet;
}

} // namespace QuellonTest
