/*
 * Writes a ReportTemplate as a JSON document and reads one back, with the page settings at the
 * root and each band and its items as nested objects. Writing leaves out most values that equal a
 * default-constructed item, so reading falls back to the same defaults for each missing key.
 * Reading checks the format name and version first, then fails at the first unknown kind or
 * invalid size, height, font size or chart type. It returns a Chinese message naming the file.
 * load() and save() wrap these with file access.
 */
#include "ReportTemplateFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace Quellon::ReportTemplateFile {

namespace {

struct AlignName
{
    Qt::Alignment flag;
    const char *name;
};
// This order fixes the order of the words written, horizontal before vertical.
constexpr AlignName AlignNames[] = {
    {Qt::AlignLeft, "left"},   {Qt::AlignHCenter, "center"}, {Qt::AlignRight, "right"},
    {Qt::AlignTop, "top"},     {Qt::AlignVCenter, "middle"}, {Qt::AlignBottom, "bottom"},
};

// AlignRight | AlignBottom gives "right bottom".
QString alignmentText(Qt::Alignment a)
{
    QStringList words;
    for (const auto &n : AlignNames) {
        if (a & n.flag)
            words << QLatin1String(n.name);
    }
    return words.join(QLatin1Char(' '));
}

// Unknown words are ignored and a missing direction falls back to the item default: "center" reads
// as AlignHCenter | AlignVCenter, and an empty text as AlignLeft | AlignVCenter.
Qt::Alignment alignmentFrom(const QString &text)
{
    Qt::Alignment a;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        for (const auto &n : AlignNames) {
            if (word == QLatin1String(n.name))
                a |= n.flag;
        }
    }
    if (!(a & Qt::AlignHorizontal_Mask))
        a |= Qt::AlignLeft;
    if (!(a & Qt::AlignVertical_Mask))
        a |= Qt::AlignVCenter;
    return a;
}

// One letter per side, always in the order l, t, r, b: all four sides give "ltrb".
QString frameText(int sides)
{
    QString out;
    if (sides & ReportItem::Left)
        out += QLatin1Char('l');
    if (sides & ReportItem::Top)
        out += QLatin1Char('t');
    if (sides & ReportItem::Right)
        out += QLatin1Char('r');
    if (sides & ReportItem::Bottom)
        out += QLatin1Char('b');
    return out;
}

// Letters may come in any order and other characters are ignored: "bt" gives Top | Bottom, 10.
int frameFrom(const QString &text)
{
    int sides = 0;
    if (text.contains(QLatin1Char('l')))
        sides |= ReportItem::Left;
    if (text.contains(QLatin1Char('t')))
        sides |= ReportItem::Top;
    if (text.contains(QLatin1Char('r')))
        sides |= ReportItem::Right;
    if (text.contains(QLatin1Char('b')))
        sides |= ReportItem::Bottom;
    return sides;
}

QJsonArray rectArray(const QRect &r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

// Missing entries read as 0, since QJsonArray::at() returns Undefined past its end.
QRect rectFrom(const QJsonValue &v)
{
    const QJsonArray a = v.toArray();
    return {a.at(0).toInt(), a.at(1).toInt(), a.at(2).toInt(), a.at(3).toInt()};
}

QJsonObject itemObject(const ReportItem &item)
{
    // Values are compared with a default item so that only changed ones are written; fromJson()
    // falls back to the same defaults.
    const ReportItem plain;
    QJsonObject o;
    o.insert(QStringLiteral("kind"), itemKindName(item.kind));
    if (!item.name.isEmpty())
        o.insert(QStringLiteral("name"), item.name);
    o.insert(QStringLiteral("rect"), rectArray(item.rect));
    if (!item.text.isEmpty())
        o.insert(QStringLiteral("text"), item.text);
    if (!item.field.isEmpty())
        o.insert(QStringLiteral("field"), item.field);
    // The font is written whole once any of its fields differs, with bold and italic only when
    // set.
    if (!(item.font == plain.font)) {
        QJsonObject f;
        f.insert(QStringLiteral("family"), item.font.family);
        f.insert(QStringLiteral("size"), item.font.pointSize);
        if (item.font.bold)
            f.insert(QStringLiteral("bold"), true);
        if (item.font.italic)
            f.insert(QStringLiteral("italic"), true);
        o.insert(QStringLiteral("font"), f);
    }
    if (item.alignment != plain.alignment)
        o.insert(QStringLiteral("align"), alignmentText(item.alignment));
    if (item.frameSides)
        o.insert(QStringLiteral("frame"), frameText(item.frameSides));
    if (item.frameWidth != plain.frameWidth)
        o.insert(QStringLiteral("frameWidth"), item.frameWidth);
    // QColor::name() gives "#rrggbb".
    if (item.textColor != plain.textColor)
        o.insert(QStringLiteral("color"), item.textColor.name());
    if (item.fillColor.isValid())
        o.insert(QStringLiteral("fill"), item.fillColor.name());
    if (item.wordWrap)
        o.insert(QStringLiteral("wordWrap"), true);
    if (item.canGrow)
        o.insert(QStringLiteral("canGrow"), true);
    // Both number keys are written together, decimals even when it is -1.
    if (item.decimals >= 0 || item.thousands) {
        QJsonObject n;
        n.insert(QStringLiteral("decimals"), item.decimals);
        n.insert(QStringLiteral("thousands"), item.thousands);
        o.insert(QStringLiteral("number"), n);
    }
    if (!item.dateFormat.isEmpty())
        o.insert(QStringLiteral("dateFormat"), item.dateFormat);
    // Every chart item gets a chart object with its type, even a plain bar chart.
    if (item.kind == ReportItem::Kind::Chart) {
        QJsonObject c;
        c.insert(QStringLiteral("type"), item.chartType == ChartType::Pie ? QStringLiteral("pie") : QStringLiteral("bar"));
        if (item.chartShaded)
            c.insert(QStringLiteral("shaded"), true);
        if (!item.chartSum.isEmpty())
            c.insert(QStringLiteral("sum"), item.chartSum);
        o.insert(QStringLiteral("chart"), c);
    }
    return o;
}

// Decides the file's version: a template without chart items is written as version 1.
bool usesCharts(const ReportTemplate &report)
{
    for (const ReportBand &band : report.bands) {
        for (const ReportItem &item : band.items) {
            if (item.kind == ReportItem::Kind::Chart)
                return true;
        }
    }
    return false;
}

QJsonObject bandObject(const ReportBand &band)
{
    QJsonObject o;
    o.insert(QStringLiteral("kind"), bandKindName(band.kind));
    o.insert(QStringLiteral("height"), band.height);
    if (!band.dataset.isEmpty())
        o.insert(QStringLiteral("dataset"), band.dataset);
    // Rows are written only for master and detail bands. The items array is written even when
    // empty.
    if (band.isData())
        o.insert(QStringLiteral("rows"), band.rows == ReportDataset::Rows::Current ? QStringLiteral("current") : QStringLiteral("all"));
    if (band.keepTogether)
        o.insert(QStringLiteral("keepTogether"), true);
    if (band.startNewPage)
        o.insert(QStringLiteral("startNewPage"), true);
    if (band.printIfEmpty)
        o.insert(QStringLiteral("printIfEmpty"), true);
    if (band.optional)
        o.insert(QStringLiteral("optional"), true);
    if (!band.groupField.isEmpty())
        o.insert(QStringLiteral("groupField"), band.groupField);
    QJsonArray items;
    for (const ReportItem &item : band.items)
        items.append(itemObject(item));
    o.insert(QStringLiteral("items"), items);
    return o;
}

QString damaged(const QString &fileName, const QString &why)
{
    return QStringLiteral("报表模板文件“%1”已损坏：%2").arg(fileName, why);
}

} // namespace

QByteArray toJson(const ReportTemplate &report)
{
    QJsonObject root;
    root.insert(QStringLiteral("format"), QLatin1String(FormatName));
    root.insert(QStringLiteral("version"), usesCharts(report) ? ChartVersion : 1);
    if (!report.title.isEmpty())
        root.insert(QStringLiteral("title"), report.title);
    QJsonObject page;
    // The A4 default is written by name and any other paper as [width, height] held upright.
    // Orientation and margins (left, top, right, bottom) are always written.
    if (report.paperSize == ReportTemplate::A4)
        page.insert(QStringLiteral("size"), QStringLiteral("A4"));
    else
        page.insert(QStringLiteral("size"), QJsonArray {report.paperSize.width(), report.paperSize.height()});
    page.insert(QStringLiteral("orientation"), report.orientation == ReportTemplate::Orientation::Landscape
                                                   ? QStringLiteral("landscape")
                                                   : QStringLiteral("portrait"));
    page.insert(QStringLiteral("margins"), QJsonArray {report.margins.left(), report.margins.top(),
                                                       report.margins.right(), report.margins.bottom()});
    root.insert(QStringLiteral("page"), page);
    QJsonArray bands;
    for (const ReportBand &band : report.bands)
        bands.append(bandObject(band));
    root.insert(QStringLiteral("bands"), bands);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<ReportTemplate> fromJson(const QByteArray &json, const QString &fileName, QString *error)
{
    const auto fail = [&](const QString &message) -> std::optional<ReportTemplate> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(damaged(fileName, QStringLiteral("第 %1 个字符处格式错误。").arg(parseError.offset)));
    if (!doc.isObject())
        return fail(damaged(fileName, QStringLiteral("内容不是报表模板。")));
    const QJsonObject root = doc.object();
    // The format name is checked before the version, so a foreign JSON file is reported as not a
    // template rather than as damaged.
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(FormatName))
        return fail(QStringLiteral("文件“%1”不是本程序的报表模板。").arg(fileName));
    // A missing or non-numeric version reads as 0 and fails below as damaged. Only versions above
    // FormatVersion ask for an upgrade.
    const int version = root.value(QStringLiteral("version")).toInt(0);
    if (version > FormatVersion)
        return fail(QStringLiteral("报表模板文件“%1”由较新版本的程序保存（格式版本 %2），本程序只能读取到版本 %3，请升级程序。")
                        .arg(fileName)
                        .arg(version)
                        .arg(FormatVersion));
    if (version < 1)
        return fail(damaged(fileName, QStringLiteral("缺少格式版本。")));

    ReportTemplate report;
    report.name = QFileInfo(fileName).fileName();
    report.title = root.value(QStringLiteral("title")).toString();
    const QJsonObject page = root.value(QStringLiteral("page")).toObject();
    const QJsonValue size = page.value(QStringLiteral("size"));
    // A missing size keeps A4. A string other than "A4" is refused, and so is a value of another
    // type, whose text reads empty.
    if (size.isArray()) {
        const QJsonArray a = size.toArray();
        report.paperSize = QSize(a.at(0).toInt(), a.at(1).toInt());
    } else if (!size.isUndefined() && size.toString() != QLatin1String("A4")) {
        return fail(damaged(fileName, QStringLiteral("未知的纸张“%1”。").arg(size.toString())));
    }
    // Also catches short arrays: [2100] reads a height of 0.
    if (report.paperSize.width() <= 0 || report.paperSize.height() <= 0)
        return fail(damaged(fileName, QStringLiteral("纸张大小无效。")));
    // Any orientation text but "landscape" leaves portrait.
    if (page.value(QStringLiteral("orientation")).toString() == QLatin1String("landscape"))
        report.orientation = ReportTemplate::Orientation::Landscape;
    if (page.contains(QStringLiteral("margins"))) {
        const QJsonArray m = page.value(QStringLiteral("margins")).toArray();
        // Margins are read left, top, right, bottom, as toJson() writes them; missing entries read
        // 0.
        report.margins = QMargins(m.at(0).toInt(), m.at(1).toInt(), m.at(2).toInt(), m.at(3).toInt());
    }

    for (const QJsonValue &bandValue : root.value(QStringLiteral("bands")).toArray()) {
        const QJsonObject b = bandValue.toObject();
        ReportBand band;
        const QString kindName = b.value(QStringLiteral("kind")).toString();
        if (!bandKindFromName(kindName, &band.kind))
            return fail(QStringLiteral("报表模板文件“%1”含有未知的栏目类型“%2”。").arg(fileName, kindName));
        // A missing height keeps the default of 60.
        band.height = b.value(QStringLiteral("height")).toInt(band.height);
        if (band.height < 0)
            return fail(damaged(fileName, QStringLiteral("栏目高度无效。")));
        band.dataset = b.value(QStringLiteral("dataset")).toString();
        // Any rows text but "current" reads as all rows.
        band.rows = b.value(QStringLiteral("rows")).toString() == QLatin1String("current") ? ReportDataset::Rows::Current
                                                                                          : ReportDataset::Rows::All;
        band.keepTogether = b.value(QStringLiteral("keepTogether")).toBool();
        band.startNewPage = b.value(QStringLiteral("startNewPage")).toBool();
        band.printIfEmpty = b.value(QStringLiteral("printIfEmpty")).toBool();
        band.optional = b.value(QStringLiteral("optional")).toBool();
        band.groupField = b.value(QStringLiteral("groupField")).toString();
        // A detail band has no fallback dataset, unlike a master band, which reads the main one.
        if (band.kind == ReportBand::Kind::DetailData && band.dataset.isEmpty())
            return fail(damaged(fileName, QStringLiteral("明细栏目没有指定数据集。")));
        for (const QJsonValue &itemValue : b.value(QStringLiteral("items")).toArray()) {
            const QJsonObject o = itemValue.toObject();
            ReportItem item;
            const QString itemKind = o.value(QStringLiteral("kind")).toString();
            if (!itemKindFromName(itemKind, &item.kind))
                return fail(QStringLiteral("报表模板文件“%1”含有未知的项目类型“%2”。").arg(fileName, itemKind));
            item.name = o.value(QStringLiteral("name")).toString();
            item.rect = rectFrom(o.value(QStringLiteral("rect")));
            item.text = o.value(QStringLiteral("text")).toString();
            item.field = o.value(QStringLiteral("field")).toString();
            // When a font object is present, missing bold and italic read false, and a missing
            // family or size keeps the default.
            if (o.contains(QStringLiteral("font"))) {
                const QJsonObject f = o.value(QStringLiteral("font")).toObject();
                item.font.family = f.value(QStringLiteral("family")).toString(item.font.family);
                item.font.pointSize = f.value(QStringLiteral("size")).toDouble(item.font.pointSize);
                item.font.bold = f.value(QStringLiteral("bold")).toBool();
                item.font.italic = f.value(QStringLiteral("italic")).toBool();
                if (item.font.pointSize <= 0)
                    return fail(damaged(fileName, QStringLiteral("字号无效。")));
            }
            if (o.contains(QStringLiteral("align")))
                item.alignment = alignmentFrom(o.value(QStringLiteral("align")).toString());
            // A missing frame reads as an empty text, so no sides.
            item.frameSides = frameFrom(o.value(QStringLiteral("frame")).toString());
            item.frameWidth = o.value(QStringLiteral("frameWidth")).toInt(item.frameWidth);
            // A colour name QColor cannot parse gives an invalid colour; for the fill that means
            // no fill.
            if (o.contains(QStringLiteral("color")))
                item.textColor = QColor(o.value(QStringLiteral("color")).toString());
            if (o.contains(QStringLiteral("fill")))
                item.fillColor = QColor(o.value(QStringLiteral("fill")).toString());
            item.wordWrap = o.value(QStringLiteral("wordWrap")).toBool();
            item.canGrow = o.value(QStringLiteral("canGrow")).toBool();
            if (o.contains(QStringLiteral("number"))) {
                const QJsonObject n = o.value(QStringLiteral("number")).toObject();
                // A number object without decimals keeps -1, the value as it stands.
                item.decimals = n.value(QStringLiteral("decimals")).toInt(-1);
                item.thousands = n.value(QStringLiteral("thousands")).toBool();
            }
            item.dateFormat = o.value(QStringLiteral("dateFormat")).toString();
            if (item.kind == ReportItem::Kind::Chart) {
                const QJsonObject c = o.value(QStringLiteral("chart")).toObject();
                // A chart item with no chart object or no type is a bar chart.
                const QString type = c.value(QStringLiteral("type")).toString(QStringLiteral("bar"));
                if (type == QLatin1String("pie"))
                    item.chartType = ChartType::Pie;
                else if (type != QLatin1String("bar"))
                    return fail(damaged(fileName, QStringLiteral("未知的图表类型“%1”。").arg(type)));
                item.chartShaded = c.value(QStringLiteral("shaded")).toBool();
                item.chartSum = c.value(QStringLiteral("sum")).toString();
            }
            band.items << item;
        }
        report.bands << band;
    }
    return report;
}

std::optional<ReportTemplate> load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法读取报表模板文件“%1”：%2").arg(path, file.errorString());
        return std::nullopt;
    }
    // The path goes in as the file name, so messages name the full path, while name keeps only its
    // last component.
    auto report = fromJson(file.readAll(), path, error);
    if (report)
        report->name = QFileInfo(path).fileName();
    return report;
}

bool save(const ReportTemplate &report, const QString &path, QString *error)
{
    // QSaveFile replaces the file only on commit, so a failed save leaves the old template in
    // place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("无法保存报表模板文件“%1”：%2").arg(path, file.errorString());
        return false;
    }
    const QByteArray json = toJson(report);
    if (file.write(json) != json.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("无法保存报表模板文件“%1”：%2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace Quellon::ReportTemplateFile
