/*
 * Exports the pages of a report run to CSV, plain text, HTML or RTF. write opens a QSaveFile and
 * picks one Writer subclass for the format. It calls begin once with the first page, page once per
 * page in order, and end once, all on one UTF-8 stream; the target is replaced only on commit.
 * CSV, text and RTF work on rows built by lines(), which keeps only text elements, groups them by
 * top edge and orders each row left to right. HTML places every element absolutely in millimetres.
 * Page positions are in tenths of a millimetre.
 */
#include "ReportTextExport.h"

#include "ReportRun.h"
#include "SpreadsheetText.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QStringConverter>
#include <QTextStream>

#include <algorithm>

namespace Quellon::ReportTextExport {

namespace {

// Plain text: a character per 2 mm across, a line per 4.5 mm down (9 point).
constexpr double TextColumnWidth = 20;
// With positions in tenths of a millimetre, 20 and 45 are the 2 mm and 4.5 mm above. A text at
// left 100, top 90 lands in column 5, row 2.
constexpr double TextLineHeight = 45;
// RTF: twips per tenth of a millimetre, and the scales of the export.
constexpr double TwipsPerTenth = 1440 / 254.0;
// Horizontal RTF positions are stretched by RtfScaleX and vertical ones are not. With
// TwipsPerTenth at 1440/254, 100 tenths become 737 twips across and 567 down.
constexpr double RtfScaleX = 1.3;
constexpr double RtfScaleY = 1.0;
// Points to tenths of a millimetre, at 254 tenths and 72 points per inch: a 10 point font is about
// 35 tenths tall.
constexpr double TenthsPerPoint = 254 / 72.0;

// Each line break becomes one space, with CRLF counted once, so "a\r\nb" gives "a b" and a cell
// stays on one output line.
QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

// The printed text first goes through SpreadsheetText::keptAsText. It is quoted only when it holds
// the separator ';', a quote or a line break, with quotes doubled: a"b;c becomes "a""b;c".
QString csvField(const QString &printed)
{
    const QString text = SpreadsheetText::keptAsText(printed);
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString out = text;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// Columns a character takes in a fixed-width font: Chinese ones two.
int widthOf(const QString &text)
{
    // Each UTF-16 unit counts once except low surrogates, so a surrogate pair counts one column
    // through its high surrogate. Units in the listed ranges count two, so "中a" takes 3 columns.
    int width = 0;
    for (const QChar c : text) {
        if (c.isLowSurrogate())
            continue;
        const char16_t u = c.unicode();
        width += (u >= 0x1100 && (u <= 0x115F || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3)
                                  || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F)
                                  || (u >= 0xFF00 && u <= 0xFF60) || (u >= 0xFFE0 && u <= 0xFFE6)))
                     ? 2
                     : 1;
    }
    return width;
}

// A format's writer gets begin once with the page count and first page, then page for each index
// in order, then end. The default begin and end write nothing.
class Writer
{
public:
    virtual ~Writer() = default;
    virtual void begin(QTextStream &, int /*pageCount*/, const ReportPage & /*first*/) {}
    virtual void page(QTextStream &out, int index, const ReportPage &page, int pageCount) = 0;
    virtual void end(QTextStream &) {}
};

class CsvWriter : public Writer
{
public:
    // Writes one record per row from lines(), with fields joined by ';' and ended by CRLF. Nothing
    // marks where a page ends, and non-text elements are left out.
    void page(QTextStream &out, int, const ReportPage &page, int pageCount) override
    {
        for (const QList<PageElement> &line : lines(page)) {
            QStringList fields;
            for (const PageElement &e : line)
                fields << csvField(e.printedText(pageCount));
            out << fields.join(QLatin1Char(';')) << "\r\n";
        }
    }
};

class PlainWriter : public Writer
{
public:
    void page(QTextStream &out, int index, const ReportPage &page, int pageCount) override
    {
        // A form feed separates pages, with none before the first.
        if (index > 0)
            out << '\f';
        int row = 0;
        for (const QList<PageElement> &line : lines(page)) {
            // wanted is the row this line's top edge falls in; row is the next row not yet
            // written.
            const int wanted = qRound(line.first().rect.top() / TextLineHeight);
            // The first line of a page gets no blank lines before it. Later lines get wanted minus
            // row blank lines: after a line at row 2 (row becomes 3), a line at top 180 (wanted 4)
            // gets one.
            if (row > 0) {
                // Blank lines for the gap above, one line at least.
                for (int r = row; r < wanted; ++r)
                    out << '\n';
            }
            // Row never goes back, so lines closer together than a row still take a line each.
            row = qMax(row + 1, wanted + 1);
            QString text;
            int used = 0;
            for (const PageElement &e : line) {
                const QString value = oneLine(e.printedText(pageCount)).trimmed();
                // Blank cells take no room and don't push later cells along.
                if (value.isEmpty())
                    continue;
                const int column = qRound(e.rect.left() / TextColumnWidth);
                // A cell goes to the column of its left edge, but at least one space after the
                // text already placed. With 4 columns used and a cell at column 3, it starts at
                // column 5.
                const int start = qMax(column, used > 0 ? used + 1 : 0);
                text += QString(start - used, QLatin1Char(' ')) + value;
                // used counts display columns, so wide characters push later cells by two each.
                used = start + widthOf(value);
            }
            out << text << '\n';
        }
    }
};

QString cssColor(const QColor &c)
{
    // Gives #rrggbb, dropping any alpha.
    return c.name(QColor::HexRgb);
}

// A chart as a picture: a page of HTML has no drawing of its own.
QByteArray chartPicture(const PageElement &e)
{
    // Half a dot per tenth of a millimetre: 127 dots per inch.
    constexpr double Scale = 0.5;
    // The image is half the rect in each direction and at least one pixel: an 800 by 600 tenth
    // chart becomes 400 by 300 pixels.
    QImage image(qMax(1, qRound(e.rect.width() * Scale)), qMax(1, qRound(e.rect.height() * Scale)), QImage::Format_RGB32);
    // 5000 dots per metre matches the 0.5 dots per tenth of a millimetre, about 127 dpi, and is
    // recorded in the PNG.
    image.setDotsPerMeterX(5000);
    image.setDotsPerMeterY(5000);
    image.fill(Qt::white);
    {
        // The painter's scope closes before the save, so painting has ended. The scale lets the
        // chart paint over its rect size in tenths of a millimetre.
        QPainter painter(&image);
        painter.scale(Scale, Scale);
        e.chart.paint(painter, QRectF(QPointF(0, 0), e.rect.size()), image.logicalDpiY());
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QString mm(double tenths)
{
    // Tenths to a CSS length in millimetres with one decimal: 125 gives "12.5mm".
    return QString::number(tenths / 10.0, 'f', 1) + QLatin1String("mm");
}

class HtmlWriter : public Writer
{
public:
    explicit HtmlWriter(const QString &title) : m_title(title) {}
    // Pages are positioned relative and every element inside them absolute, so the inline left and
    // top place each element on its own page. The title is the file name handed to the
    // constructor.
    void begin(QTextStream &out, int, const ReportPage &) override
    {
        out << "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>"
            << m_title.toHtmlEscaped() << "</title>\n<style>\n"
            << "body{background:#808080;margin:0;padding:8px}\n"
            << ".page{position:relative;background:#fff;margin:0 auto 8px auto;overflow:hidden}\n"
            << ".page div,.page img{position:absolute;box-sizing:border-box;overflow:hidden}\n"
            << "</style>\n</head>\n<body>\n";
    }
    void page(QTextStream &out, int, const ReportPage &page, int pageCount) override
    {
        out << "<div class=\"page\" style=\"width:" << mm(page.size.width()) << ";height:" << mm(page.size.height())
            << "\">\n";
        for (const PageElement &e : page.elements) {
            const QRectF r = e.rect;
            // Width and height are at least one tenth, so a line with zero width or height still
            // has a box to carry its border.
            const QString place = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                                      .arg(mm(r.left()), mm(r.top()), mm(qMax(r.width(), 1.0)), mm(qMax(r.height(), 1.0)));
            QString style = place;
            // Lines get no background; their border alone draws them.
            if (e.fillColor.isValid() && e.kind != PageElement::Kind::Line)
                style += QStringLiteral("background:%1;").arg(cssColor(e.fillColor));
            // Frames and lines use the text colour and are at least one pixel wide.
            const QString border = QStringLiteral("%1px solid %2").arg(qMax(1, e.frameWidth)).arg(cssColor(e.textColor));
            switch (e.kind) {
            case PageElement::Kind::Text: {
                // frameSides is a bit set: 1 left, 2 top, 4 right, 8 bottom, each adding its own
                // border.
                for (const auto &[side, name] : {std::pair{1, "left"}, {2, "top"}, {4, "right"}, {8, "bottom"}}) {
                    if (e.frameSides & side)
                        style += QStringLiteral("border-%1:%2;").arg(QLatin1String(name), border);
                }
                style += QStringLiteral("font-family:'%1';font-size:%2pt;color:%3;padding:%4;")
                             .arg(e.font.family.toHtmlEscaped())
                             .arg(e.font.pointSize)
                             .arg(cssColor(e.textColor), mm(TextPadding));
                if (e.font.bold)
                    style += QStringLiteral("font-weight:bold;");
                if (e.font.italic)
                    style += QStringLiteral("font-style:italic;");
                // pre keeps spaces and breaks only at explicit line breaks; pre-wrap also wraps at
                // the box edge.
                style += QStringLiteral("white-space:%1;").arg(e.wordWrap ? QStringLiteral("pre-wrap") : QStringLiteral("pre"));
                // Left is the CSS default, so only centre and right are written; centre wins when
                // both flags are set.
                if (e.alignment & Qt::AlignHCenter)
                    style += QStringLiteral("text-align:center;");
                else if (e.alignment & Qt::AlignRight)
                    style += QStringLiteral("text-align:right;");
                out << "<div style=\"" << style << "\">"
                    << e.printedText(pageCount).toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"))
                    << "</div>\n";
                break;
            }
            case PageElement::Kind::Line:
                // A line at most half a tenth tall is horizontal and shows its top border.
                // Anything taller counts as vertical and shows a left border.
                if (r.height() <= 0.5)
                    style += QStringLiteral("height:0;border-top:%1;").arg(border);
                else
                    style += QStringLiteral("width:0;border-left:%1;").arg(border);
                out << "<div style=\"" << style << "\"></div>\n";
                break;
            case PageElement::Kind::Rectangle:
                out << "<div style=\"" << style << "border:" << border << ";\"></div>\n";
                break;
            // Pictures get only their placement, with no frame or fill.
            case PageElement::Kind::Picture:
                out << "<img style=\"" << place << "\" alt=\"\" src=\"data:image;base64,"
                    << QString::fromLatin1(e.picture.toBase64()) << "\">\n";
                break;
            case PageElement::Kind::CheckBox:
                out << "<div style=\"" << style << "border:1px solid #000;text-align:center;\">"
                    << (e.checked ? "&#10003;" : "") << "</div>\n";
                break;
            // chartPicture paints the chart to a PNG, which is embedded with the chart title as
            // its alternative text.
            case PageElement::Kind::Chart:
                out << "<img style=\"" << place << "\" alt=\"" << e.chart.title.toHtmlEscaped() << "\" src=\"data:image/png;base64,"
                    << QString::fromLatin1(chartPicture(e).toBase64()) << "\">\n";
                break;
            }
        }
        out << "</div>\n";
    }
    void end(QTextStream &out) override { out << "</body>\n</html>\n"; }

private:
    QString m_title;
};

QString rtfText(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}')
            out += QLatin1Char('\\') + c;
        else if (u == '\n')
            out += QLatin1String("\\line ");
        else if (u == '\r')
            continue;
        else if (u == '\t')
            out += QLatin1String("\\tab ");
        else if (u < 0x80)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(qint16(u));
    }
    return out;
}

int twipsX(double tenths)
{
    return qRound(tenths * TwipsPerTenth * RtfScaleX);
}

int twipsY(double tenths)
{
    return qRound(tenths * TwipsPerTenth * RtfScaleY);
}

class RtfWriter : public Writer
{
public:
    void begin(QTextStream &out, int, const ReportPage &first) override
    {
        // The font table, colour table and paper size all come from the first page, because RTF
        // needs them before any text.
        out << "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n{\\fonttbl";
        // The fonts of the first page, and any met later are added as the
        // default font: the table comes before the pages.
        for (const PageElement &e : first.elements) {
            // Only text elements add fonts, each family once, numbered in order of first
            // appearance.
            if (e.kind == PageElement::Kind::Text && !m_fonts.contains(e.font.family))
                m_fonts << e.font.family;
        }
        // A page with no text still gets one font, so f0 exists.
        if (m_fonts.isEmpty())
            m_fonts << QStringLiteral("宋体");
        for (int i = 0; i < m_fonts.size(); ++i)
            out << "{\\f" << i << "\\fnil\\fcharset134 " << rtfText(m_fonts.at(i)) << ";}";
        out << "}\n{\\colortbl;\\red0\\green0\\blue0;}\n";
        // Margins are zero, so tab stops and space before are measured from the paper edge.
        out << "\\paperw" << twipsX(first.size.width()) << "\\paperh" << twipsY(first.size.height())
            << "\\margl0\\margr0\\margt0\\margb0\n";
    }
    void page(QTextStream &out, int index, const ReportPage &page, int pageCount) override
    {
        // Each row from lines() becomes one paragraph. Its space before is the gap below the
        // previous paragraph's estimated bottom, and it has a tab stop at each cell's left edge.
        if (index > 0)
            out << "\\page\n";
        // Where the word processor ends the line above: its top and the
        // height of its largest font.
        double above = 0;
        for (const QList<PageElement> &line : lines(page)) {
            const double top = line.first().rect.top();
            double points = 0;
            // Rows that overlap would give a negative gap, which is clamped to zero.
            out << "\\pard\\plain\\sb" << qMax(0, twipsY(top - above));
            for (const PageElement &e : line) {
                // A cell at the left edge needs no tab stop or tab; it starts the paragraph.
                if (e.rect.left() > 0)
                    out << "\\tx" << twipsX(e.rect.left());
                points = qMax(points, e.font.pointSize);
            }
            out << ' ';
            for (const PageElement &e : line) {
                // A family first met after page one is not in the table, so indexOf gives -1 and
                // the cell falls back to f0.
                const int font = qMax(0, int(m_fonts.indexOf(e.font.family)));
                if (e.rect.left() > 0)
                    out << "\\tab ";
                // \fs is in half-points: 10.5 point becomes 21.
                out << "{\\f" << font << "\\fs" << qRound(e.font.pointSize * 2) << (e.font.bold ? "\\b" : "")
                    << (e.font.italic ? "\\i" : "") << ' ' << rtfText(oneLine(e.printedText(pageCount))) << '}';
            }
            out << "\\par\n";
            // The next gap starts below this row's tallest font at 1.2 line spacing. A row at top
            // 200 with 10 point ends at about 242.3, so a row at 300 gets \sb327.
            above = top + points * TenthsPerPoint * 1.2;
        }
    }
    void end(QTextStream &out) override { out << "}\n"; }

private:
    QStringList m_fonts;
};

} // namespace

// Text elements are stably sorted by top. Each starts a new row when its top is at least tolerance
// below the row's first top. tolerance is half the height of the row's shortest element, never
// below 1. A row begun at top 100 with height 40 takes a text at 115 but not one at 120.
QList<QList<PageElement>> lines(const ReportPage &page)
{
    QList<PageElement> texts;
    for (const PageElement &e : page.elements) {
        if (e.kind == PageElement::Kind::Text)
            texts << e;
    }
    std::stable_sort(texts.begin(), texts.end(),
                     [](const PageElement &a, const PageElement &b) { return a.rect.top() < b.rect.top(); });
    QList<QList<PageElement>> out;
    double lineTop = 0;
    double tolerance = 0;
    for (const PageElement &e : std::as_const(texts)) {
        if (out.isEmpty() || e.rect.top() - lineTop >= tolerance) {
            out.append({e});
            lineTop = e.rect.top();
            tolerance = qMax(1.0, e.rect.height() / 2);
        } else {
            out.last() << e;
            tolerance = qMax(1.0, qMin(tolerance, e.rect.height() / 2));
        }
    }
    QList<QList<PageElement>> kept;
    for (const QList<PageElement> &line : std::as_const(out)) {
        // A blank text across other texts is a box drawn behind them, not a
        // cell: the cells of a row sit side by side.
        const auto overlapsAnother = [&line](qsizetype i) {
            const QRectF &r = line.at(i).rect;
            for (qsizetype j = 0; j < line.size(); ++j) {
                // Overlap counts only when horizontal spans share more than one tenth, so cells
                // that merely touch are kept.
                if (j != i && qMin(r.right(), line.at(j).rect.right()) - qMax(r.left(), line.at(j).rect.left()) > 1)
                    return true;
            }
            return false;
        };
        QList<PageElement> cells;
        bool anyText = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            // Blank is judged on text, not on printedText.
            const bool blank = line.at(i).text.isEmpty();
            if (blank && overlapsAnother(i))
                continue;
            anyText = anyText || !blank;
            cells << line.at(i);
        }
        // Rows with nothing but blank texts are dropped, so empty cells leave no empty line or CSV
        // record.
        if (!anyText)
            continue;
        // The sort is stable, so cells with the same left edge keep their top order.
        std::stable_sort(cells.begin(), cells.end(),
                         [](const PageElement &a, const PageElement &b) { return a.rect.left() < b.rect.left(); });
        kept << cells;
    }
    return kept;
}

QString suffix(Format format)
{
    // Gives the extension without a dot; a value outside the four formats gives an empty string.
    switch (format) {
    case Format::Csv:
        return QStringLiteral("csv");
    case Format::Text:
        return QStringLiteral("txt");
    case Format::Html:
        return QStringLiteral("html");
    case Format::Rtf:
        return QStringLiteral("rtf");
    }
    return {};
}

bool write(Format format, int pageCount, const PageAt &pageAt, const QString &path, const Progress &progress,
           QString *error)
{
    // QSaveFile writes to a temporary file, and the cancelWriting in fail discards it. An error or
    // a cancel therefore leaves any existing file at path unchanged.
    QSaveFile file(path);
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("无法导出到文件“%1”：%2").arg(QDir::toNativeSeparators(path), why);
        file.cancelWriting();
        return false;
    };
    // This is checked before opening, so an empty report creates no temporary file.
    if (pageCount <= 0)
        return fail(QStringLiteral("报表没有页面。"));
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());

    std::unique_ptr<Writer> writer;
    switch (format) {
    case Format::Csv:
        writer = std::make_unique<CsvWriter>();
        break;
    case Format::Text:
        writer = std::make_unique<PlainWriter>();
        break;
    case Format::Html:
        // The HTML title is the file name without its folder and last suffix.
        writer = std::make_unique<HtmlWriter>(QFileInfo(path).completeBaseName());
        break;
    case Format::Rtf:
        writer = std::make_unique<RtfWriter>();
        break;
    }
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    // A spreadsheet program reads a CSV file as UTF-8 only when it says so.
    out.setGenerateByteOrderMark(format == Format::Csv || format == Format::Text);
    // The first page is fetched once and used for both begin and page 0, so pageAt is called once
    // per index.
    const ReportPage first = pageAt(0);
    writer->begin(out, pageCount, first);
    for (int i = 0; i < pageCount; ++i) {
        writer->page(out, i, i == 0 ? first : pageAt(i), pageCount);
        // Progress gets pages done and the total after each page. Returning false cancels the
        // export and discards the partial file.
        if (progress && !progress(i + 1, pageCount))
            return fail(QStringLiteral("已取消。"));
    }
    writer->end(out);
    out.flush();
    // Write errors show only after flush, so the stream and file are checked before commit.
    if (out.status() != QTextStream::Ok || file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

bool write(Format format, const ReportRun &run, const QString &path, const Progress &progress, QString *error)
{
    // Adapts a run to the page-callback overload. The lambda holds run by reference, and run
    // outlives the whole call.
    return write(format, run.pageCount(), [&run](int page) { return run.page(page); }, path, progress, error);
}

} // namespace Quellon::ReportTextExport
