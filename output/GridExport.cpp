#include "GridExport.h"

#include "DisplayFormat.h"
#include "ReportDataset.h"
#include "SqlDialect.h"
#include "XlsxWriter.h"

#include <QDir>
#include <QVector>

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

bool isUnsetDate(const QVariant &value)
{
    if (value.toString().trimmed() == SqlDialect::emptyDateText())
        return true;
    const QDateTime moment = DisplayFormat::storedDate(value);
    return moment.isValid() && moment.date() == SqlDialect::emptyDate();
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
    Kind kind;
    int format;
};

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
        const int field = rows ? rows->indexOf(column.field.section(QLatin1Char('.'), -1)) : -1;
        shown.append({p, field, kind, writer.format(numberFormat(format))});
    }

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
                if (value.isNull() || isUnsetDate(value))
                    continue;
                bool ok = false;
                const double number = c.kind == Kind::Number ? DisplayFormat::numberOf(value, &ok) : 0;
                QDateTime moment;
                if (ok)
                    ok = writer.writeNumber(row, c.sheetColumn, number, c.format);
                else if (c.kind == Kind::Date && (moment = DisplayFormat::storedDate(value)).isValid())
                    ok = writer.writeDateTime(row, c.sheetColumn, moment, c.format);
                else
                    ok = writer.writeText(row, c.sheetColumn, plainText(value), c.format);
                if (!ok)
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
