#include "ReportLayout.h"

#include "Clock.h"
#include "DisplayFormat.h"
#include "ReportChart.h"
#include "ReportFonts.h"
#include "SqlDialect.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QLocale>
#include <QTextLayout>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <vector>

namespace Quellon {

namespace {

using BandKind = ReportBand::Kind;

// What an aggregate gathers over its rows.
struct Accumulator
{
    qint64 rows = 0;
    qint64 filled = 0; // rows with a value
    qint64 numbers = 0;
    double sum = 0;
    QVariant min;
    QVariant max;
    bool dates = false;

    void add(const QVariant &value)
    {
        ++rows;
        if (value.isNull())
            return;
        const QDateTime moment = DisplayFormat::storedDate(value);
        if (moment.isValid()) {
            if (SqlDialect::displaysAsEmpty(moment.date()))
                return; // the unset-date sentinel is no date
            ++filled;
            dates = true;
            if (min.isNull() || moment < min.toDateTime())
                min = moment;
            if (max.isNull() || moment > max.toDateTime())
                max = moment;
            return;
        }
        if (value.metaType().id() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return;
        ++filled;
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            return;
        ++numbers;
        sum += number;
        if (min.isNull() || number < min.toDouble())
            min = number;
        if (max.isNull() || number > max.toDouble())
            max = number;
    }
};

struct AggregateSlot
{
    QString function;
    ReportDataset *dataset = nullptr;
    int column = -1; // -1: COUNT() counts rows
};

struct CompiledPart
{
    enum class Kind { Literal, Field, Text, Page, Pages, Date, Time, Aggregate, Missing };
    Kind kind = Kind::Literal;
    QString literal;
    ReportDataset *dataset = nullptr;
    int column = -1;
    QString field;
    int slot = -1;
};

struct CompiledItem
{
    const ReportItem *item = nullptr;
    std::vector<CompiledPart> parts; // a text's
    ReportDataset *dataset = nullptr; // a picture's, check box's or chart's
    int column = -1;
    QString fixedText; // the report data's text for an item of that name
    bool hasFixedText = false;
    ReportChart chart; // a chart's, its points read before the first page
};

enum class Scope { Report, Page, Group, Detail };

// A text's lines as drawText() breaks them (see qt_format_text): the same
// layout, so that a text cut at a line prints on each page just the lines
// counted for it.
struct TextLine
{
    int start = 0;
    int length = 0;
    double height = 0; // ascent and descent, without the leading
};

struct WrappedText
{
    QString text;
    std::vector<TextLine> lines;
    double leading = 0;

    // The height of lines [first, end) drawn as a text of their own.
    double height(size_t first, size_t end) const
    {
        if (first >= end)
            return 0;
        double h = -leading;
        for (size_t i = first; i < end; ++i) {
            h += leading;
            h = std::ceil(h); // drawText puts every line on a whole unit
            h += lines[i].height;
        }
        return std::ceil(h);
    }
    QString linesText(size_t first, size_t end) const
    {
        if (first >= end)
            return {};
        const int from = lines[first].start;
        const TextLine &last = lines[end - 1];
        QString out = text.mid(from, last.start + last.length - from);
        // A hard break ending a page's part would draw as one more, empty line.
        if (end < lines.size() && out.endsWith(QLatin1Char('\n')))
            out.chop(1);
        return out;
    }
};

// How an element of a band takes part when the band is cut between pages.
enum class ElementRole : quint8 {
    Fixed,     // stays as it is, wholly on one page
    Stretched, // grew with a text beside or above it: its frame goes on over the cut
    Growing,   // a text that needs more lines than its cell held: they go on over the cut
};

struct RenderedBand
{
    double height = 0;
    QList<PageElement> elements;
    // The values the band's row adds to the page's aggregates, once placed.
    std::vector<std::pair<int, QVariant>> pageValues;
    // For each element: its part when the band is cut, and for a stretched
    // text the bottom of the rectangle its text was drawn for (-1: no text).
    std::vector<ElementRole> roles;
    std::vector<double> textBottom;
    // The growing texts' lines by element, and the first not printed yet.
    QHash<int, WrappedText> wrapped;
    QHash<int, size_t> nextLine;

    bool canSplit() const
    {
        for (auto it = wrapped.cbegin(); it != wrapped.cend(); ++it) {
            if (nextLine.value(it.key()) < it->lines.size())
                return true;
        }
        return false;
    }
};

QString numberPattern(int decimals, bool thousands)
{
    QString pattern = thousands ? QStringLiteral(",0") : QStringLiteral("0");
    if (decimals > 0)
        pattern += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    else if (decimals < 0)
        pattern += QStringLiteral(".######");
    return pattern;
}

// A value as the item prints it: the item's number or date format, else as
// the program's grids show it.
QString formatValue(const QVariant &value, const QString &field, const ReportItem &item)
{
    if (value.isNull())
        return {};
    const QDateTime moment = DisplayFormat::storedDate(value);
    if (moment.isValid())
        return DisplayFormat::formatDate(moment, item.dateFormat);
    if (item.decimals >= 0 || item.thousands) {
        bool ok = false;
        const double number = DisplayFormat::numberOf(value, &ok);
        if (ok) {
            if (number == 0 && DisplayFormat::isMoneyField(field))
                return {};
            return DisplayFormat::formatNumber(number, numberPattern(item.decimals, item.thousands));
        }
    }
    return DisplayFormat::formatCell(value, field, QString());
}

QString formatAggregate(const AggregateSlot &slot, const Accumulator &acc, const ReportItem &item)
{
    const auto number = [&](double n) {
        if (item.decimals >= 0 || item.thousands)
            return DisplayFormat::formatNumber(n, numberPattern(item.decimals, item.thousands));
        return DisplayFormat::formatNumber(n, QStringLiteral("0.##"));
    };
    if (slot.function == QLatin1String("COUNT"))
        return QString::number(slot.column < 0 ? acc.rows : acc.filled);
    if (slot.function == QLatin1String("SUM"))
        return number(acc.sum);
    if (slot.function == QLatin1String("AVG"))
        return acc.numbers ? number(acc.sum / double(acc.numbers)) : QString();
    const QVariant &v = slot.function == QLatin1String("MIN") ? acc.min : acc.max;
    if (v.isNull())
        return {};
    if (acc.dates)
        return DisplayFormat::formatDate(v.toDateTime(), item.dateFormat);
    return number(v.toDouble());
}

// Text is measured on a device of 254 dots per inch: a dot is the
// template's tenth of a millimetre.
QImage &measuringDevice()
{
    thread_local QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(10000);
        image.setDotsPerMeterY(10000);
        return image;
    }();
    return device;
}

} // namespace

struct ReportLayout::Private
{
    ReportTemplate report; // a copy: the sections point into it
    const ReportData &data;
    QDate today = Clock::today();
    QString mainName;
    QList<ReportSection> sections;
    QHash<const ReportBand *, int> sectionOf;
    QHash<QString, bool> onRow; // dataset (lower case) -> on a row
    std::vector<AggregateSlot> aggregateSlots;
    QHash<QString, int> slotIndex;
    QHash<const ReportBand *, std::vector<CompiledItem>> compiled;
    std::vector<Accumulator> reportAcc, pageAcc, groupAcc, detailAcc;

    // The page being filled.
    ReportPage page;
    bool pageOpen = false;
    int pageNumber = 0;
    double y = 0;
    double contentStart = 0;
    double bottom = 0; // where the page footer starts
    const ReportSection *currentSection = nullptr;
    QVariant groupValue; // the group being printed, for its footer
    const ReportBand *groupFooterBand = nullptr;

    const PageSink *sink = nullptr;
    const std::atomic_bool *cancel = nullptr;
    bool stopped = false;
    QString error;

    Private(const ReportTemplate &r, const ReportData &dt)
        : report(r)
        , data(dt)
    {
        // Bands are known by address from here on: no copy-on-write later.
        report.bands.detach();
    }

    bool cancelled() const { return stopped || (cancel && cancel->load()); }

    ReportDataset *dataset(const QString &name) const { return name.isEmpty() ? nullptr : data.dataset(name); }
    bool isOnRow(const ReportDataset *ds) const { return ds && onRow.value(ds->name().toLower()); }
    void setOnRow(const ReportDataset *ds, bool on) { onRow.insert(ds->name().toLower(), on); }

    ReportDataset *bandDataset(const ReportBand &band) const
    {
        if (band.isData())
            return dataset(ReportTemplate::datasetOf(band, mainName));
        const int s = sectionOf.value(&band, -1);
        if (band.kind == BandKind::DetailHeader || band.kind == BandKind::DetailFooter) {
            if (s >= 0 && sections.at(s).detail)
                return dataset(sections.at(s).detail->dataset);
        }
        if (s >= 0)
            return dataset(ReportTemplate::datasetOf(*sections.at(s).master, mainName));
        return sections.isEmpty() ? dataset(mainName) : dataset(ReportTemplate::datasetOf(*sections.first().master, mainName));
    }

    // The master dataset an aggregate without a dataset of its own counts.
    ReportDataset *aggregateDataset(const ReportBand &band) const
    {
        if (band.kind == BandKind::DetailFooter || band.kind == BandKind::DetailHeader || band.kind == BandKind::DetailData)
            return bandDataset(band);
        const int s = sectionOf.value(&band, -1);
        if (s >= 0)
            return dataset(ReportTemplate::datasetOf(*sections.at(s).master, mainName));
        return sections.isEmpty() ? dataset(mainName) : dataset(ReportTemplate::datasetOf(*sections.first().master, mainName));
    }

    void compile()
    {
        sections = report.sections();
        for (int s = 0; s < sections.size(); ++s) {
            const ReportSection &sec = sections.at(s);
            for (const ReportBand *b : {sec.columnHeader, sec.groupHeader, sec.master, sec.detailHeader, sec.detail,
                                        sec.detailFooter, sec.groupFooter}) {
                if (b)
                    sectionOf.insert(b, s);
            }
        }
        for (const ReportBand &band : std::as_const(report.bands)) {
            std::vector<CompiledItem> items;
            for (const ReportItem &item : band.items)
                items.push_back(compileItem(band, item));
            compiled.insert(&band, std::move(items));
        }
        reportAcc.assign(aggregateSlots.size(), {});
        pageAcc.assign(aggregateSlots.size(), {});
        groupAcc.assign(aggregateSlots.size(), {});
        detailAcc.assign(aggregateSlots.size(), {});
    }

    // Finds a field for a band: its own dataset first, then its list's
    // master, then the report's main dataset.
    bool resolveField(const ReportBand &band, const QString &datasetName, const QString &field, ReportDataset **ds,
                      int *column) const
    {
        QList<ReportDataset *> candidates;
        if (!datasetName.isEmpty()) {
            candidates << dataset(datasetName);
        } else {
            candidates << bandDataset(band) << aggregateDataset(band) << dataset(mainName);
        }
        for (ReportDataset *c : candidates) {
            if (!c)
                continue;
            const int i = c->indexOf(field);
            if (i >= 0) {
                *ds = c;
                *column = i;
                return true;
            }
        }
        return false;
    }

    CompiledItem compileItem(const ReportBand &band, const ReportItem &item)
    {
        CompiledItem out;
        out.item = &item;
        if (!item.name.isEmpty() && data.hasText(item.name)) {
            out.hasFixedText = true;
            out.fixedText = data.text(item.name);
            return out;
        }
        if (item.kind == ReportItem::Kind::Picture || item.kind == ReportItem::Kind::CheckBox
            || item.kind == ReportItem::Kind::Chart) {
            const int dot = int(item.field.indexOf(QLatin1Char('.')));
            resolveField(band, dot > 0 ? item.field.left(dot) : QString(), dot > 0 ? item.field.mid(dot + 1) : item.field,
                         &out.dataset, &out.column);
            if (item.kind == ReportItem::Kind::Chart) {
                out.chart.type = item.chartType;
                out.chart.shaded = item.chartShaded;
                out.chart.title = item.text;
                out.chart.font = item.font;
            }
            return out;
        }
        if (item.kind != ReportItem::Kind::Text)
            return out;
        for (const ReportTextPart &part : splitReportText(item.text)) {
            CompiledPart c;
            c.literal = part.literal;
            c.field = part.field;
            if (part.kind == ReportTextPart::Kind::Literal) {
                c.kind = CompiledPart::Kind::Literal;
            } else if (part.kind == ReportTextPart::Kind::Aggregate) {
                AggregateSlot slot;
                slot.function = part.function;
                if (part.field.isEmpty()) {
                    slot.dataset = part.dataset.isEmpty() ? aggregateDataset(band) : dataset(part.dataset);
                } else if (!resolveField(band, part.dataset, part.field, &slot.dataset, &slot.column)) {
                    c.kind = CompiledPart::Kind::Missing;
                    out.parts.push_back(c);
                    continue;
                }
                if (!slot.dataset) {
                    c.kind = CompiledPart::Kind::Missing;
                    out.parts.push_back(c);
                    continue;
                }
                const QString key = slot.function + QLatin1Char('|') + slot.dataset->name().toLower() + QLatin1Char('|')
                                    + QString::number(slot.column);
                if (!slotIndex.contains(key)) {
                    slotIndex.insert(key, int(aggregateSlots.size()));
                    aggregateSlots.push_back(slot);
                }
                c.kind = CompiledPart::Kind::Aggregate;
                c.slot = slotIndex.value(key);
            } else {
                const QString name = part.field.toLower();
                if (part.dataset.isEmpty() && name == QLatin1String("page"))
                    c.kind = CompiledPart::Kind::Page;
                else if (part.dataset.isEmpty() && name == QLatin1String("pages"))
                    c.kind = CompiledPart::Kind::Pages;
                else if (part.dataset.isEmpty() && name == QLatin1String("date"))
                    c.kind = CompiledPart::Kind::Date;
                else if (part.dataset.isEmpty() && name == QLatin1String("time"))
                    c.kind = CompiledPart::Kind::Time;
                else if (resolveField(band, part.dataset, part.field, &c.dataset, &c.column))
                    c.kind = CompiledPart::Kind::Field;
                else if (part.dataset.isEmpty() && data.hasText(part.field))
                    c.kind = CompiledPart::Kind::Text;
                else
                    c.kind = CompiledPart::Kind::Missing;
            }
            out.parts.push_back(c);
        }
        return out;
    }

    const std::vector<Accumulator> &accumulators(Scope scope) const
    {
        switch (scope) {
        case Scope::Page: return pageAcc;
        case Scope::Group: return groupAcc;
        case Scope::Detail: return detailAcc;
        case Scope::Report: break;
        }
        return reportAcc;
    }

    static Scope scopeOf(BandKind kind)
    {
        switch (kind) {
        case BandKind::DetailFooter: return Scope::Detail;
        case BandKind::GroupFooter: return Scope::Group;
        case BandKind::PageFooter: return Scope::Page;
        default: return Scope::Report;
        }
    }

    QString evaluate(const CompiledItem &ci, const ReportBand &band) const
    {
        if (ci.hasFixedText)
            return ci.fixedText;
        const ReportItem &item = *ci.item;
        QString out;
        for (const CompiledPart &p : ci.parts) {
            switch (p.kind) {
            case CompiledPart::Kind::Literal: out += p.literal; break;
            case CompiledPart::Kind::Page: out += QString::number(pageNumber); break;
            case CompiledPart::Kind::Pages: out += PageElement::PagesMark; break;
            case CompiledPart::Kind::Date: out += today.toString(QStringLiteral("yyyy-MM-dd")); break;
            case CompiledPart::Kind::Time: out += Clock::now().time().toString(QStringLiteral("hh:mm")); break;
            case CompiledPart::Kind::Text: out += data.text(p.field); break;
            case CompiledPart::Kind::Missing: break;
            case CompiledPart::Kind::Aggregate:
                out += formatAggregate(aggregateSlots.at(p.slot), accumulators(scopeOf(band.kind)).at(p.slot), item);
                break;
            case CompiledPart::Kind::Field:
                if (band.kind == BandKind::GroupFooter && p.dataset && groupFooterBand == &band
                    && currentSection && currentSection->groupHeader
                    && p.field.compare(currentSection->groupHeader->groupField, Qt::CaseInsensitive) == 0) {
                    out += formatValue(groupValue, p.field, item);
                } else if (isOnRow(p.dataset)) {
                    out += formatValue(p.dataset->value(p.column), p.field, item);
                }
                break;
            }
        }
        return out;
    }

    // The lines of a text element as the page draws them.
    static WrappedText wrap(const PageElement &e)
    {
        WrappedText out;
        out.text = e.text;
        // As drawText() reads a text: a break is a line separator, tabs and
        // returns are blanks.
        QString shown = e.text;
        for (QChar &c : shown) {
            if (c == QLatin1Char('\r') || c == QLatin1Char('\t'))
                c = QLatin1Char(' ');
            else if (c == QLatin1Char('\n'))
                c = QChar::LineSeparator;
        }
        const QFont font = ReportFonts::font(e.font, 254);
        out.leading = QFontMetricsF(font, &measuringDevice()).leading();
        QTextLayout layout(shown, font, &measuringDevice());
        layout.setTextOption(textOption(Qt::AlignLeft, e.wordWrap));
        layout.setCacheEnabled(true);
        const double width = e.wordWrap ? qMax(0.0, e.rect.width() - 2 * TextPadding) : double(0x01000000);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            out.lines.push_back({line.textStart(), line.textLength(), line.ascent() + line.descent()});
        }
        layout.endLayout();
        return out;
    }

    RenderedBand render(const ReportBand &band)
    {
        RenderedBand out;
        out.height = band.height;
        static const std::vector<CompiledItem> none;
        const auto found = compiled.constFind(&band);
        const std::vector<CompiledItem> &items = found == compiled.cend() ? none : *found;
        const double left = report.margins.left();
        for (const CompiledItem &ci : items) {
            const ReportItem &item = *ci.item;
            PageElement e;
            e.rect = QRectF(item.rect).translated(left, 0);
            e.font = item.font;
            e.alignment = int(item.alignment);
            e.wordWrap = item.wordWrap;
            e.frameSides = item.frameSides;
            e.frameWidth = item.frameWidth;
            e.textColor = item.textColor;
            e.fillColor = item.fillColor;
            switch (item.kind) {
            case ReportItem::Kind::Text:
                e.kind = PageElement::Kind::Text;
                e.text = evaluate(ci, band);
                if (item.canGrow && !e.text.isEmpty()) {
                    WrappedText lines = wrap(e);
                    if (lines.height(0, lines.lines.size()) > e.rect.height()) {
                        out.wrapped.insert(int(out.elements.size()), std::move(lines));
                        out.nextLine.insert(int(out.elements.size()), 0);
                    }
                }
                break;
            case ReportItem::Kind::Line: e.kind = PageElement::Kind::Line; break;
            case ReportItem::Kind::Rectangle: e.kind = PageElement::Kind::Rectangle; break;
            case ReportItem::Kind::Picture:
                e.kind = PageElement::Kind::Picture;
                if (isOnRow(ci.dataset))
                    e.picture = ci.dataset->value(ci.column).toByteArray();
                if (e.picture.isEmpty())
                    continue;
                break;
            case ReportItem::Kind::CheckBox: {
                e.kind = PageElement::Kind::CheckBox;
                const QVariant v = isOnRow(ci.dataset) ? ci.dataset->value(ci.column) : QVariant();
                const QString text = v.toString().trimmed().toLower();
                e.checked = !v.isNull() && !text.isEmpty() && text != QLatin1String("0") && text != QLatin1String("false")
                            && text != QStringLiteral("否");
                break;
            }
            case ReportItem::Kind::Chart:
                e.kind = PageElement::Kind::Chart;
                e.chart = ci.chart;
                break;
            }
            out.elements << e;
        }
        out.roles.assign(out.elements.size(), ElementRole::Fixed);
        out.textBottom.assign(out.elements.size(), -1);
        if (!out.wrapped.isEmpty())
            grow(band, out);
        return out;
    }

    // Makes room for the texts that need more lines than their cells hold.
    // A text growing by d pushes down by d all that lies below its cell and
    // lengthens what reaches down to its cell's bottom: the cells of its row
    // and the frames and lines around them. The texts of one row grow it by
    // the most any of them needs. So a sheet's middle row grows as a list's
    // row does, and the rows below it follow instead of being printed over.
    static void grow(const ReportBand &band, RenderedBand &out)
    {
        std::vector<std::pair<double, double>> rows; // a row's bottom and its growth
        for (auto it = out.wrapped.cbegin(); it != out.wrapped.cend(); ++it) {
            out.roles[it.key()] = ElementRole::Growing;
            const QRectF &r = out.elements.at(it.key()).rect;
            const double growth = it->height(0, it->lines.size()) - r.height();
            const auto same = std::find_if(rows.begin(), rows.end(),
                                           [&](const auto &row) { return qAbs(row.first - r.bottom()) < 0.5; });
            if (same == rows.end())
                rows.emplace_back(r.bottom(), growth);
            else
                same->second = qMax(same->second, growth);
        }
        const auto moved = [&](double y) {
            double to = y;
            for (const auto &[bottom, growth] : rows) {
                if (bottom <= y + 0.5)
                    to += growth;
            }
            return to;
        };
        out.height = moved(band.height);
        for (int i = 0; i < out.elements.size(); ++i) {
            PageElement &e = out.elements[i];
            const double height = e.rect.height();
            const double top = moved(e.rect.top());
            const double bottom = moved(e.rect.bottom());
            e.rect.setTop(top);
            e.rect.setBottom(bottom);
            out.height = qMax(out.height, bottom);
            if (out.roles[i] == ElementRole::Growing || bottom - top <= height + 0.5)
                continue;
            out.roles[i] = ElementRole::Stretched;
            if (e.kind == PageElement::Kind::Text && !e.text.isEmpty())
                out.textBottom[i] = top + height;
        }
    }

    // Cuts a band that grew taller than a page at cut (from its top): what
    // lies above stays in band, for this page, and the rest is returned to go
    // on at the top of the next. No cell is cut through that need not be: the
    // cut moves up above a fixed item it would cross, and a grown text parts
    // between two of its lines. Nothing fits above the cut: false, unless
    // force (the page is empty), which then prints at least one line.
    bool split(RenderedBand &band, double cut, bool force, RenderedBand *rest) const
    {
        const int count = int(band.elements.size());
        const auto crosses = [&](double top, double bottom, double at) { return top < at - 0.001 && bottom > at + 0.001; };
        double at = cut;
        for (bool moved = true; moved;) {
            moved = false;
            for (int i = 0; i < count; ++i) {
                const QRectF &r = band.elements.at(i).rect;
                double bottom = -1;
                if (band.roles[i] == ElementRole::Fixed)
                    bottom = r.bottom();
                else if (band.roles[i] == ElementRole::Stretched)
                    bottom = band.textBottom[i];
                if (bottom >= 0 && crosses(r.top(), bottom, at)) {
                    at = r.top();
                    moved = true;
                }
            }
        }
        if (at <= 0.001) {
            if (!force)
                return false;
            at = cut; // a template whose row is taller than a page: cut off as before
        }
        // The lines of each grown text that fit above the cut.
        QHash<int, size_t> placedTo;
        bool progress = false;
        for (auto it = band.wrapped.cbegin(); it != band.wrapped.cend(); ++it) {
            const int i = it.key();
            const size_t first = band.nextLine.value(i);
            const double top = band.elements.at(i).rect.top();
            size_t end = first;
            while (end < it->lines.size() && top + it->height(first, end + 1) <= at + 0.001)
                ++end;
            placedTo.insert(i, end);
            progress = progress || end > first;
        }
        if (!progress) {
            if (!force)
                return false;
            // Not one line fits on an empty page: one goes anyway, cut off,
            // so that the band ends however its texts are made. (A text
            // below the cut moves up by the cut instead.)
            for (auto it = band.wrapped.cbegin(); it != band.wrapped.cend(); ++it) {
                if (band.nextLine.value(it.key()) < it->lines.size() && band.elements.at(it.key()).rect.top() < at - 0.001) {
                    placedTo[it.key()] = band.nextLine.value(it.key()) + 1;
                    break;
                }
            }
        }

        RenderedBand head;
        head.height = at;
        head.pageValues = std::move(band.pageValues);
        RenderedBand tail;
        const auto keep = [](RenderedBand &into, const PageElement &e, ElementRole role, double textBottom) {
            into.elements << e;
            into.roles.push_back(role);
            into.textBottom.push_back(textBottom);
            return int(into.elements.size()) - 1;
        };
        // The rest's height: the lines still to print and what reaches below
        // the cut.
        const auto reachesBottom = [&](const QRectF &r) { return qAbs(r.bottom() - band.height) < 0.5; };
        double tailHeight = 0;
        for (int i = 0; i < count; ++i) {
            const QRectF &r = band.elements.at(i).rect;
            if (band.roles[i] == ElementRole::Growing) {
                const WrappedText &w = band.wrapped[i];
                tailHeight = qMax(tailHeight, qMax(0.0, r.top() - at) + w.height(placedTo.value(i), w.lines.size()));
            }
            if (r.bottom() > at + 0.001 && (r.top() >= at - 0.001 || band.roles[i] != ElementRole::Fixed))
                tailHeight = qMax(tailHeight, r.bottom() - at);
        }
        tail.height = tailHeight;
        for (int i = 0; i < count; ++i) {
            const PageElement &e = band.elements.at(i);
            const QRectF &r = e.rect;
            switch (band.roles[i]) {
            case ElementRole::Growing: {
                const WrappedText &w = band.wrapped[i];
                const size_t first = band.nextLine.value(i);
                const size_t end = placedTo.value(i);
                // Each part's lines start at its top.
                const int alignment = (e.alignment & ~Qt::AlignVertical_Mask) | Qt::AlignTop;
                if (r.top() < at - 0.001) {
                    PageElement part = e;
                    part.text = w.linesText(first, end);
                    part.alignment = alignment;
                    part.rect.setBottom(qMin(r.bottom(), at));
                    keep(head, part, ElementRole::Fixed, -1);
                }
                if (end < w.lines.size() || r.bottom() > at + 0.001) {
                    PageElement part = e;
                    part.alignment = alignment;
                    part.text = w.linesText(end, w.lines.size());
                    const double top = qMax(0.0, r.top() - at);
                    const double bottom = reachesBottom(r) ? tail.height
                                                           : qMax(top + w.height(end, w.lines.size()), r.bottom() - at);
                    part.rect = QRectF(r.left(), top, r.width(), bottom - top);
                    const int j = keep(tail, part, end < w.lines.size() ? ElementRole::Growing : ElementRole::Stretched, -1);
                    if (end < w.lines.size()) {
                        tail.wrapped.insert(j, w);
                        tail.nextLine.insert(j, end);
                    }
                }
                break;
            }
            case ElementRole::Stretched: {
                if (r.bottom() <= at + 0.001) {
                    keep(head, e, ElementRole::Fixed, -1);
                } else if (r.top() < at - 0.001) {
                    // The frame down to the cut, the text where it was drawn.
                    PageElement frame = e;
                    frame.rect.setBottom(at);
                    if (band.textBottom[i] >= 0) {
                        frame.text.clear();
                        keep(head, frame, ElementRole::Fixed, -1);
                        PageElement text = e;
                        text.rect.setBottom(band.textBottom[i]);
                        text.frameSides = 0;
                        text.fillColor = QColor();
                        keep(head, text, ElementRole::Fixed, -1);
                    } else {
                        keep(head, frame, ElementRole::Fixed, -1);
                    }
                    PageElement below = e;
                    below.text.clear();
                    below.rect = QRectF(r.left(), 0, r.width(), reachesBottom(r) ? tail.height : r.bottom() - at);
                    keep(tail, below, ElementRole::Stretched, -1);
                } else {
                    PageElement below = e;
                    const double top = r.top() - at;
                    below.rect = QRectF(r.left(), top, r.width(), (reachesBottom(r) ? tail.height : r.bottom() - at) - top);
                    keep(tail, below, ElementRole::Stretched, band.textBottom[i] >= 0 ? band.textBottom[i] - at : -1);
                }
                break;
            }
            case ElementRole::Fixed:
                if (r.top() < at - 0.001) {
                    keep(head, e, ElementRole::Fixed, -1);
                } else {
                    PageElement below = e;
                    below.rect.translate(0, -at);
                    keep(tail, below, ElementRole::Fixed, -1);
                }
                break;
            }
        }
        band = std::move(head);
        *rest = std::move(tail);
        return true;
    }

    // Adds a data band's row to the aggregates of its dataset: the report's,
    // its group's and its master row's at once, the page's once placed.
    void accumulate(RenderedBand &rendered, const ReportDataset *ds, bool inDetail)
    {
        for (int i = 0; i < int(aggregateSlots.size()); ++i) {
            const AggregateSlot &slot = aggregateSlots.at(i);
            if (slot.dataset != ds)
                continue;
            const QVariant value = slot.column < 0 ? QVariant() : ds->value(slot.column);
            reportAcc[i].add(value);
            groupAcc[i].add(value);
            if (inDetail)
                detailAcc[i].add(value);
            rendered.pageValues.emplace_back(i, value);
        }
    }

    // Draws a band at the current position without looking at the room left.
    void put(const RenderedBand &band)
    {
        const double room = bottom - y;
        for (PageElement e : band.elements) {
            e.rect.translate(0, y);
            if (band.height > room) {
                // Cut off at the footer: only what starts above it, shortened.
                if (e.rect.top() >= bottom)
                    continue;
                if (e.rect.bottom() > bottom)
                    e.rect.setBottom(bottom);
            }
            page.elements << e;
        }
        y += qMin(band.height, qMax(0.0, room));
        for (const auto &[slot, value] : band.pageValues)
            pageAcc[slot].add(value);
    }

    void openPage()
    {
        ++pageNumber;
        page = ReportPage();
        page.size = report.pageSize();
        pageAcc.assign(aggregateSlots.size(), {});
        y = report.margins.top();
        pageOpen = true;
        if (pageNumber == 1) {
            if (const ReportBand *title = report.band(BandKind::ReportTitle))
                put(render(*title));
        }
        if (const ReportBand *header = report.band(BandKind::PageHeader))
            put(render(*header));
        if (currentSection && currentSection->columnHeader)
            put(render(*currentSection->columnHeader));
        contentStart = y;
    }

    bool finishPage()
    {
        if (!pageOpen)
            return true;
        if (const ReportBand *footer = report.band(BandKind::PageFooter)) {
            RenderedBand rendered = render(*footer);
            const double top = report.pageSize().height() - report.margins.bottom() - footer->height;
            for (PageElement e : rendered.elements) {
                e.rect.translate(0, top);
                page.elements << e;
            }
        }
        pageOpen = false;
        if (!(*sink)(page)) {
            stopped = true;
            return false;
        }
        return true;
    }

    void newPage()
    {
        finishPage();
        openPage();
    }

    void ensurePage()
    {
        if (!pageOpen)
            openPage();
    }

    void place(RenderedBand band)
    {
        ensurePage();
        // A row whose texts grew taller than a page goes on over the pages
        // that its lines need; any other band stays on one page.
        if (y + band.height > bottom + 0.001 && band.height > bottom - contentStart + 0.001 && band.canSplit()) {
            placeAcrossPages(std::move(band));
            return;
        }
        if (y + band.height > bottom + 0.001 && y > contentStart)
            newPage();
        put(band);
    }

    // Begins the band on this page when its first lines fit below what is
    // there, and cuts it at each page's end until its texts are printed.
    void placeAcrossPages(RenderedBand band)
    {
        while (!cancelled()) {
            ensurePage();
            // Headers that fill a page leave no room to go on in.
            const bool noRoom = y <= contentStart + 0.001 && bottom - y < 1;
            if (y + band.height <= bottom + 0.001 || !band.canSplit() || noRoom) {
                if (y + band.height > bottom + 0.001 && y > contentStart)
                    newPage();
                put(band);
                return;
            }
            RenderedBand rest;
            if (!split(band, bottom - y, y <= contentStart + 0.001, &rest)) {
                newPage(); // an empty page holds a first line at least
                continue;
            }
            put(band);
            if (rest.elements.isEmpty())
                return;
            newPage();
            band = std::move(rest);
        }
    }

    // Bands that stay on one page when they fit on one at all.
    void placeTogether(const std::vector<RenderedBand> &block)
    {
        ensurePage();
        double total = 0;
        for (const RenderedBand &b : block)
            total += b.height;
        if (y + total > bottom + 0.001 && y > contentStart && total <= bottom - contentStart)
            newPage();
        for (const RenderedBand &b : block)
            place(b);
    }

    void breakBefore(const ReportBand &band)
    {
        if (band.startNewPage && pageOpen && y > contentStart)
            newPage();
    }

    void startSection(const ReportSection &section)
    {
        currentSection = &section;
        if (!pageOpen || !section.columnHeader)
            return;
        const RenderedBand header = render(*section.columnHeader);
        if (y + header.height > bottom + 0.001) {
            newPage(); // prints the header
            return;
        }
        if (y > contentStart)
            put(header);
        else
            openPageHeaderAgain(header);
    }

    // A page opened by the section before has that section's header: the
    // new section's follows it.
    void openPageHeaderAgain(const RenderedBand &header)
    {
        put(header);
        contentStart = y;
    }

    bool failed(const ReportDataset *ds)
    {
        error = ds->errorText();
        if (error.isEmpty())
            return false;
        return true;
    }

    // Reads the points of every chart before the first page: a chart shows
    // every row of its dataset wherever it stands, and a dataset cannot be
    // read from its start again while its rows are being printed.
    bool readCharts()
    {
        for (auto it = compiled.begin(); it != compiled.end(); ++it) {
            for (CompiledItem &ci : it.value()) {
                const ReportItem &item = *ci.item;
                if (item.kind != ReportItem::Kind::Chart || !ci.dataset || ci.column < 0)
                    continue;
                ReportDataset *ds = ci.dataset;
                const int sumColumn = item.chartSum.isEmpty() ? -1 : ds->indexOf(item.chartSum);
                if (!item.chartSum.isEmpty() && sumColumn < 0)
                    continue; // a field the data do not have: an empty chart, as a text prints nothing
                if (!ds->open(ReportDataset::Rows::All, nullptr)) {
                    error = ds->errorText();
                    if (error.isEmpty())
                        error = QStringLiteral("无法读取数据集“%1”。").arg(ds->name());
                    return false;
                }
                const QString field = ds->fields().at(ci.column);
                ChartGrouping grouping;
                while (!cancelled() && ds->next()) {
                    const QVariant category = ds->value(ci.column);
                    double value = 1;
                    if (sumColumn >= 0) {
                        bool ok = false;
                        value = DisplayFormat::numberOf(ds->value(sumColumn), &ok);
                        if (!ok)
                            value = 0;
                    }
                    grouping.add(category, formatValue(category, field, item), value);
                }
                if (failed(ds))
                    return false;
                ci.chart.points = grouping.points();
            }
        }
        return true;
    }

    bool runDetails(const ReportSection &section, ReportDataset *master, std::vector<RenderedBand> *block)
    {
        const ReportBand &band = *section.detail;
        ReportDataset *ds = dataset(band.dataset);
        if (!ds)
            return true; // an optional band whose dataset was not handed
        detailAcc.assign(aggregateSlots.size(), {});
        // Rows go to the caller's block (the master row keeps them), to a
        // block of their own (the detail band keeps them), or straight out.
        const bool together = band.keepTogether && !block;
        std::vector<RenderedBand> own;
        std::vector<RenderedBand> *target = together ? &own : block;
        const auto add = [&](RenderedBand &&r) {
            if (target)
                target->push_back(std::move(r));
            else
                place(r);
        };
        if (!ds->open(band.rows, master)) {
            error = ds->errorText();
            if (error.isEmpty())
                error = QStringLiteral("无法读取数据集“%1”。").arg(ds->name());
            return false;
        }
        int rows = 0;
        while (!cancelled()) {
            if (!ds->next()) {
                if (failed(ds))
                    return false;
                break;
            }
            setOnRow(ds, true);
            if (rows == 0 && section.detailHeader)
                add(render(*section.detailHeader));
            RenderedBand r = render(band);
            accumulate(r, ds, true);
            if (!target)
                breakBefore(band);
            add(std::move(r));
            ++rows;
        }
        setOnRow(ds, false);
        if (rows == 0 && band.printIfEmpty) {
            if (section.detailHeader)
                add(render(*section.detailHeader));
            add(render(band));
        }
        if ((rows > 0 || band.printIfEmpty) && section.detailFooter)
            add(render(*section.detailFooter));
        if (together)
            placeTogether(own);
        return true;
    }

    bool runSection(const ReportSection &section)
    {
        const ReportBand &band = *section.master;
        ReportDataset *ds = dataset(ReportTemplate::datasetOf(band, mainName));
        if (!ds)
            return true; // optional
        startSection(section);
        if (!ds->open(band.rows, nullptr)) {
            error = ds->errorText();
            if (error.isEmpty())
                error = QStringLiteral("无法读取数据集“%1”。").arg(ds->name());
            return false;
        }
        const QString groupField = section.groupHeader ? section.groupHeader->groupField : QString();
        const int groupColumn = groupField.isEmpty() ? -1 : ds->indexOf(groupField);
        bool firstRow = true;
        const auto closeGroup = [&] {
            if (section.groupFooter) {
                groupFooterBand = section.groupFooter;
                place(render(*section.groupFooter));
                groupFooterBand = nullptr;
            }
            groupAcc.assign(aggregateSlots.size(), {});
        };
        int rows = 0;
        while (!cancelled()) {
            if (!ds->next()) {
                if (failed(ds))
                    return false;
                break;
            }
            if (section.groupHeader) {
                const QVariant key = groupColumn < 0 ? QVariant() : ds->value(groupColumn);
                if (firstRow || key != groupValue) {
                    if (!firstRow) {
                        setOnRow(ds, true); // the footer prints the group it closes, see evaluate()
                        closeGroup();
                    }
                    groupValue = key;
                    setOnRow(ds, true);
                    breakBefore(*section.groupHeader);
                    place(render(*section.groupHeader));
                }
            }
            firstRow = false;
            setOnRow(ds, true);
            ++rows;
            RenderedBand r = render(band);
            accumulate(r, ds, false);
            breakBefore(band);
            if (section.detail && band.keepTogether) {
                std::vector<RenderedBand> block;
                block.push_back(std::move(r));
                if (!runDetails(section, ds, &block))
                    return false;
                placeTogether(block);
            } else {
                place(r);
                if (section.detail && !runDetails(section, ds, nullptr))
                    return false;
            }
        }
        if (rows == 0 && band.printIfEmpty) {
            setOnRow(ds, false);
            breakBefore(band);
            place(render(band));
        }
        if (rows > 0 && section.groupHeader)
            closeGroup();
        setOnRow(ds, false);
        return true;
    }
};

ReportLayout::ReportLayout(const ReportTemplate &report, const ReportData &data)
    : d(std::make_unique<Private>(report, data))
{
    d->mainName = data.mainDataset();
    if (d->mainName.isEmpty() && !data.names().isEmpty())
        d->mainName = data.names().first();
}

ReportLayout::~ReportLayout() = default;

void ReportLayout::setToday(const QDate &date)
{
    d->today = date;
}

bool ReportLayout::check(QString *error) const
{
    // A template built in code (a grid printout) has no file: its title names it.
    const QString name = d->report.name.isEmpty() ? d->report.title : d->report.name;
    for (const QString &dataset : d->report.datasetNames(d->mainName)) {
        if (!d->data.dataset(dataset)) {
            if (error)
                *error = QStringLiteral("报表模板“%1”需要的数据集“%2”在此处不可用。").arg(name, dataset);
            return false;
        }
    }
    if (d->report.pageSize().height() - d->report.margins.top() - d->report.margins.bottom() <= 0) {
        if (error)
            *error = QStringLiteral("报表模板“%1”的页边距超出了纸张。").arg(name);
        return false;
    }
    return true;
}

bool ReportLayout::run(const PageSink &sink, const std::atomic_bool *cancel, QString *error)
{
    if (!check(error))
        return false;
    d->sink = &sink;
    d->cancel = cancel;
    d->compile();
    if (!d->readCharts()) {
        if (error)
            *error = d->error;
        return false;
    }
    const ReportBand *footer = d->report.band(BandKind::PageFooter);
    d->bottom = d->report.pageSize().height() - d->report.margins.bottom() - (footer ? footer->height : 0);
    d->openPage();
    for (const ReportSection &section : std::as_const(d->sections)) {
        if (d->cancelled())
            break;
        if (!d->runSection(section)) {
            if (error)
                *error = d->error;
            d->finishPage();
            return false;
        }
    }
    if (!d->cancelled()) {
        if (const ReportBand *summary = d->report.band(BandKind::Summary)) {
            d->currentSection = nullptr;
            d->ensurePage();
            d->breakBefore(*summary);
            d->place(d->render(*summary));
        }
    }
    if (!d->stopped)
        d->finishPage();
    return true;
}

} // namespace Quellon
