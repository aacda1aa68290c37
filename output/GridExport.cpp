#include "GridExport.h"

#include "DisplayFormat.h"
#include "ReportDataset.h"
#include "SqlDialect.h"
#include "XlsxWriter.h"

#include <QDir>
#include <QVector>

#include <cmath>

namespace Quellon::GridExport {

namespace {

constexpr int MaxSheetName = 31;
constexpr qint64 MaxSheetRows = 1048576;
constexpr int ProgressEvery = 256;

QString quoted(const QString &literal)
{
    if (literal.isEmpty())
        return {};
    QString out = literal;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// "0.00", "#,##0", "￥,0.00" in the spreadsheet's notation.
QString excelNumberFormat(const QString &format)
{
    const DisplayFormat::NumberPattern p = DisplayFormat::numberPattern(format);
    if (p.literal)
        return quoted(format);
    QString digits = QString(p.minInt, QLatin1Char('0'));
    if (p.thousands) {
        while (digits.size() < 4)
            digits.prepend(QLatin1Char('#'));
        digits.insert(digits.size() - 3, QLatin1Char(','));
    } else if (digits.isEmpty()) {
        digits = QStringLiteral("#");
    }
    if (p.maxDec > 0)
        digits += QLatin1Char('.') + QString(p.minDec, QLatin1Char('0')) + QString(p.maxDec - p.minDec, QLatin1Char('#'));
    return quoted(p.prefix) + digits + quoted(p.suffix);
}

// "yyyy-mm-dd hh:nn:ss": n is the minute, m after an hour too, which the
// spreadsheet reads the same way from its place.
QString excelDateFormat(const QString &format)
{
    QString out;
    QString literal;
    for (const QChar c : format) {
        const QChar lower = c.toLower();
        if (QStringLiteral("ymdhs").contains(lower) || lower == QLatin1Char('n')) {
            out += quoted(literal);
            literal.clear();
            out += lower == QLatin1Char('n') ? QLatin1Char('m') : lower;
        } else if (QStringLiteral("-/: .").contains(c)) {
            out += quoted(literal);
            literal.clear();
            out += c;
        } else {
            literal += c;
        }
    }
    return out + quoted(literal);
}

// Whether the cell stays empty: what the grid shows empty, and the unset
// date also when stored as text with blanks around it.
bool isUnset(const QVariant &value, const QString &field)
{
    if (DisplayFormat::showsEmpty(value, field))
        return true;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        return text.isEmpty() || text.trimmed() == SqlDialect::emptyDateText();
    }
    return false;
}

// The value as its field's plain text.
QString plainText(const QVariant &value)
{
    const QDateTime moment = DisplayFormat::storedDate(value);
    if (moment.isValid()) {
        return moment.time() == QTime(0, 0) ? moment.toString(QStringLiteral("yyyy-MM-dd"))
                                            : moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    return DisplayFormat::format(value, QString());
}

enum class Kind { Text, Number, Date };

struct SheetColumn
{
    int sheetColumn;
    int field; // in the rows, -1 when they have no such field
    QString name;
    Kind kind; // by the column's display format
    int format; // the style of that format ("@" for none)
    bool area;
};

// dateStyle: a date's in a column without a date format, as the grid shows
// it there.
bool writeCell(XlsxWriter &writer, int row, const SheetColumn &c, const QVariant &value, int dateStyle)
{
    if (c.kind != Kind::Number) {
        const QDateTime moment = DisplayFormat::storedDate(value);
        if (moment.isValid())
            return writer.writeDateTime(row, c.sheetColumn, moment, c.kind == Kind::Date ? c.format : dateStyle);
    }
    // Numbers stored as numbers are numbers in any column; a text only where
    // the column shows numbers, so that codes and telephone numbers made of
    // digits stay as typed.
    bool ok = false;
    double number = 0;
    if (value.typeId() != QMetaType::QString || c.kind == Kind::Number || c.area)
        number = DisplayFormat::numberOf(value, &ok);
    if (ok && std::isfinite(number))
        return writer.writeNumber(row, c.sheetColumn, number, c.kind == Kind::Number ? c.format : -1);
    return writer.writeText(row, c.sheetColumn, plainText(value), c.format);
}

} // namespace

QString sheetName(const QString &title)
{
    QString name;
    for (const QChar c : title.trimmed())
        name += QStringLiteral("/\\?*[]:").contains(c) ? QLatin1Char('_') : c;
    // At most 31 characters, counting a character outside the basic plane
    // once and never cutting it in half.
    int characters = 0;
    int end = 0;
    while (end < name.size() && characters < MaxSheetName) {
        end += name.at(end).isHighSurrogate() && end + 1 < name.size() ? 2 : 1;
        ++characters;
    }
    name.truncate(end);
    if (name.startsWith(QLatin1Char('\'')))
        name[0] = QLatin1Char('_');
    if (name.endsWith(QLatin1Char('\'')))
        name[name.size() - 1] = QLatin1Char('_');
    return name.trimmed().isEmpty() ? QStringLiteral("Sheet1") : name;
}

QString numberFormat(const QString &displayFormat)
{
    const QString format = displayFormat.trimmed();
    if (format.isEmpty())
        return QStringLiteral("@");
    return DisplayFormat::isDateFormat(format) ? excelDateFormat(format) : excelNumberFormat(format);
}

Outcome write(const QString &path, const QString &sheetTitle, const GridColumns &columns, ReportDataset *rows,
              qint64 total, const Progress &progress, QString *error)
{
    XlsxWriter writer(path);
    const auto failed = [&](const QString &why) {
        writer.discard();
        if (error)
            *error = why.isEmpty() ? writer.errorString() : QStringLiteral("无法导出到文件“%1”：%2").arg(QDir::toNativeSeparators(path), why);
        return Outcome::Failed;
    };
    if (!writer.open(sheetName(sheetTitle)))
        return failed({});

    // Row 1: the titles of the shown columns, each at its grid position.
    QVector<SheetColumn> shown;
    for (int p = 0; p < columns.size(); ++p) {
        const GridColumn &column = columns.at(p);
        if (!column.visible)
            continue;
        if (!writer.writeText(0, p, column.caption))
            return failed({});
        const QString format = column.displayFormat.trimmed();
        const Kind kind = format.isEmpty() ? Kind::Text
                          : DisplayFormat::isDateFormat(format) ? Kind::Date
                                                                : Kind::Number;
        const QString name = column.field.section(QLatin1Char('.'), -1);
        const int field = rows ? rows->indexOf(name) : -1;
        shown.append({p, field, name, kind, writer.format(numberFormat(format)), DisplayFormat::isAreaField(name)});
    }
    const int dateStyle = writer.format(numberFormat(QStringLiteral("yyyy-mm-dd")));

    qint64 done = 0;
    if (rows) {
        if (!rows->open(ReportDataset::Rows::All, nullptr))
            return failed(rows->errorText().isEmpty() ? QStringLiteral("读取数据失败。") : rows->errorText());
        while (rows->next()) {
            if (done + 1 >= MaxSheetRows)
                return failed(QStringLiteral("行数超过了工作表能容纳的 %1 行。").arg(MaxSheetRows - 1));
            const int row = int(done + 1);
            for (const SheetColumn &c : std::as_const(shown)) {
                if (c.field < 0)
                    continue;
                const QVariant value = rows->value(c.field);
                if (isUnset(value, c.name))
                    continue;
                if (!writeCell(writer, row, c, value, dateStyle))
                    return failed({});
            }
            ++done;
            if (progress && done % ProgressEvery == 0 && !progress(done, qMax(total, done))) {
                writer.discard();
                return Outcome::Cancelled;
            }
        }
        if (!rows->errorText().isEmpty())
            return failed(rows->errorText());
    }
    if (progress && !progress(done, qMax(total, done))) {
        writer.discard();
        return Outcome::Cancelled;
    }
    if (!writer.commit())
        return failed({});
    return Outcome::Written;
}

} // namespace Quellon::GridExport
