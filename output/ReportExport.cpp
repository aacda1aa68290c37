/*
 * Turns a laid-out report run into files: a multi-page PDF, a PNG of one page, or a plain-text
 * listing of every page's elements. Page sizes and rectangles come in tenths of a millimetre, so
 * each writer scales its painter by dots per inch over 254 before the run paints a page. Both
 * writers go through a save file that is cancelled on any failure and committed only at the end.
 */
#include "ReportExport.h"

#include "ReportPage.h"
#include "ReportRun.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace Quellon::ReportExport {

namespace {
constexpr int PdfResolution = 1200;

// Converts tenths of a millimetre to an exact custom size in millimetres, so 2100×2970 becomes
// 210×297 mm; ExactMatch keeps it from snapping to a nearby standard size.
QPageSize pageSizeOf(const QSizeF &tenths)
{
    return QPageSize(QSizeF(tenths.width() / 10.0, tenths.height() / 10.0), QPageSize::Millimeter, QString(),
                     QPageSize::ExactMatch);
}
} // namespace

bool writePdf(const ReportRun &run, const QString &path, const Progress &progress, QString *error)
{
    const int count = run.pageCount();
    QSaveFile file(path);
    // Every error path ends here: it fills error when asked for one and discards what was written
    // so far.
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("无法保存 PDF 文件“%1”：%2").arg(path, why);
        file.cancelWriting();
        return false;
    };
    if (count == 0)
        return fail(QStringLiteral("报表没有页面。"));
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    {
        QPdfWriter writer(&file);
        writer.setResolution(PdfResolution);
        writer.setCreator(QStringLiteral("Quellon"));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // The first page's size must be set before the painter begins; each later page sets its
        // own before newPage().
        writer.setPageSize(pageSizeOf(run.pageSize(0)));
        QPainter painter;
        if (!painter.begin(&writer))
            return fail(QStringLiteral("无法建立 PDF。"));
        // Device dots per tenth of a millimetre: 1200 / 254 ≈ 4.72, so a page 2100 wide paints to
        // about 9921 dots, which is 210 mm at 1200 dpi.
        const double scale = PdfResolution / 254.0;
        for (int i = 0; i < count; ++i) {
            if (i > 0) {
                writer.setPageSize(pageSizeOf(run.pageSize(i)));
                writer.newPage();
            }
            // Saving and restoring keeps the scale from compounding from page to page.
            painter.save();
            painter.scale(scale, scale);
            run.paintPage(i, painter);
            painter.restore();
            // After the first of five pages the callback sees (1, 5); returning false ends the
            // painter before the file is cancelled.
            if (progress && !progress(i + 1, count)) {
                painter.end();
                return fail(QStringLiteral("已取消。"));
            }
        }
        // Ending the painter finishes the PDF inside this scope, before the file is committed.
        painter.end();
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

bool writePng(const ReportRun &run, int page, const QString &path, int dotsPerInch, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("无法保存图片文件“%1”：%2").arg(path, why);
        return false;
    };
    if (page < 0 || page >= run.pageCount())
        return fail(QStringLiteral("没有第 %1 页。").arg(page + 1));
    const QSizeF size = run.pageSize(page);
    // At 300 dpi the scale is about 1.18, so a page 2100 wide gives ceil(2480.3) = 2481 pixels;
    // rounding up keeps the last partial pixel.
    const double scale = dotsPerInch / 254.0;
    QImage image(qCeil(size.width() * scale), qCeil(size.height() * scale), QImage::Format_RGB32);
    // The resolution is stored as dots per metre, and 300 dpi gives 11811.
    image.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
    image.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(scale, scale);
        run.paintPage(page, painter);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (!image.save(&file, "PNG")) {
        file.cancelWriting();
        return fail(QStringLiteral("写入失败。"));
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

QString dumpPages(const ReportRun &run)
{
    QString out;
    const int count = run.pageCount();
    // Indexed by the element kind's integer value, so this order must follow PageElement::Kind.
    static const char *kinds[] = {"text", "line", "rect", "picture", "check", "chart"};
    for (int p = 0; p < count; ++p) {
        const ReportPage page = run.page(p);
        out += QStringLiteral("page %1 %2x%3\n").arg(p + 1).arg(page.size.width()).arg(page.size.height());
        for (const PageElement &e : page.elements) {
            const QRectF r = e.rect;
            out += QStringLiteral("%1 %2 [%3,%4 %5x%6]")
                       .arg(p + 1)
                       .arg(QLatin1String(kinds[int(e.kind)]))
                       .arg(qRound(r.x()))
                       .arg(qRound(r.y()))
                       .arg(qRound(r.width()))
                       .arg(qRound(r.height()));
            if (e.kind == PageElement::Kind::Text) {
                // Line breaks are written as \n so that each element stays on one line of the
                // dump.
                out += QStringLiteral(" %1 %2%3%4 \"%5\"")
                           .arg(e.font.family)
                           .arg(e.font.pointSize)
                           .arg(e.font.bold ? QStringLiteral(" bold") : QString())
                           .arg(e.font.italic ? QStringLiteral(" italic") : QString())
                           .arg(e.printedText(count).replace(QLatin1Char('\n'), QStringLiteral("\\n")));
            } else if (e.kind == PageElement::Kind::CheckBox) {
                out += e.checked ? QStringLiteral(" checked") : QStringLiteral(" unchecked");
            } else if (e.kind == PageElement::Kind::Picture) {
                out += QStringLiteral(" %1 bytes").arg(e.picture.size());
            } else if (e.kind == PageElement::Kind::Chart) {
                QStringList points;
                for (const ChartPoint &point : e.chart.points)
                    points << point.label + QLatin1Char('=') + ReportChart::valueText(point.value);
                out += QStringLiteral(" %1%2 \"%3\" %4")
                           .arg(e.chart.type == ChartType::Pie ? QStringLiteral("pie") : QStringLiteral("bar"),
                                e.chart.shaded ? QStringLiteral(" shaded") : QString(), e.chart.title, points.join(QLatin1Char(',')));
            }
            out += QLatin1Char('\n');
        }
    }
    return out;
}

} // namespace Quellon::ReportExport
