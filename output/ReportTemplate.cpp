/*
 * Derives facts from a template's band list: the printed page size, the first band of a kind, the
 * grouping of bands into list sections, and every dataset the bands and their items read. Text
 * items are parsed for that with splitReportText(). The tables at the end map band and item kinds
 * to the names used in template files, both ways.
 */
#include "ReportTemplate.h"

#include <QRegularExpression>

namespace Quellon {

QSize ReportTemplate::pageSize() const
{
    // Landscape swaps the sides: A4's 2100 x 2970 prints as 2970 x 2100.
    return orientation == Orientation::Landscape ? paperSize.transposed() : paperSize;
}

const ReportBand *ReportTemplate::band(ReportBand::Kind kind) const
{
    // Returns the first band of the kind. The pointer is into bands and stays valid only while
    // that list is unchanged.
    for (const ReportBand &b : bands) {
        if (b.kind == kind)
            return &b;
    }
    return nullptr;
}

QList<ReportSection> ReportTemplate::sections() const
{
    using K = ReportBand::Kind;
    QList<ReportSection> out;
    ReportSection current;
    bool open = false;
    // Emits the section only if it has a master band, so headers with no master after them are
    // dropped. It then starts afresh.
    const auto close = [&] {
        if (open && current.master)
            out << current;
        current = {};
        open = false;
    };
    for (const ReportBand &b : bands) {
        switch (b.kind) {
        // A column header, group header or master band opens a new section only when the current
        // one already has its master. ColumnHeader, MasterData, DetailData, ColumnHeader,
        // MasterData gives two sections; ColumnHeader, GroupHeader, MasterData stays one.
        case K::ColumnHeader:
            if (open && current.master)
                close();
            current.columnHeader = &b;
            open = true;
            break;
        case K::GroupHeader:
            if (open && current.master)
                close();
            current.groupHeader = &b;
            open = true;
            break;
        case K::MasterData:
            if (open && current.master)
                close();
            current.master = &b;
            open = true;
            break;
        // Detail bands and the group footer join whatever section is being built, without opening
        // one; a later band of the same kind replaces the earlier.
        case K::DetailHeader: current.detailHeader = &b; break;
        case K::DetailData: current.detail = &b; break;
        case K::DetailFooter: current.detailFooter = &b; break;
        case K::GroupFooter: current.groupFooter = &b; break;
        default: break;
        }
    }
    close();
    return out;
}

QString ReportTemplate::datasetOf(const ReportBand &band, const QString &mainDataset)
{
    if (band.kind == ReportBand::Kind::MasterData && band.dataset.isEmpty())
        return mainDataset;
    return band.dataset;
}

QStringList ReportTemplate::datasetNames(const QString &mainDataset, bool withOptional) const
{
    QStringList out;
    const auto add = [&](const QString &name) {
        // Names compare without letter case and the first spelling is kept. Empty names, such as a
        // literal part's dataset, are skipped.
        if (!name.isEmpty() && !out.contains(name, Qt::CaseInsensitive))
            out << name;
    };
    for (const ReportBand &b : bands) {
        if (b.optional && !withOptional)
            continue;
        if (b.isData())
            add(datasetOf(b, mainDataset));
        for (const ReportItem &item : b.items) {
            if (item.kind == ReportItem::Kind::Picture || item.kind == ReportItem::Kind::CheckBox
                || item.kind == ReportItem::Kind::Chart) {
                // Only a field with a name before a dot names a dataset; a bare field, or one
                // starting with a dot, adds none.
                const int dot = int(item.field.indexOf(QLatin1Char('.')));
                if (dot > 0)
                    add(item.field.left(dot));
            } else if (item.kind == ReportItem::Kind::Text) {
                for (const ReportTextPart &part : splitReportText(item.text))
                    add(part.dataset);
            }
        }
    }
    return out;
}

// Cuts a text at each [ and the next ] after it. "No. [F_code] of [Pages]" gives a literal "No. ",
// a value F_code, a literal " of " and a value Pages.
QList<ReportTextPart> splitReportText(const QString &text)
{
    static const QRegularExpression aggregate(
        QStringLiteral("^\\s*(SUM|COUNT|AVG|MIN|MAX)\\s*\\(\\s*([^)]*?)\\s*\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    // A reference is an optional identifier and a dot, then a field with no dot, blank or bracket.
    // "DDSdetail2.F_GJdate" splits into that dataset and field; "see note" does not match.
    static const QRegularExpression name(QStringLiteral("^\\s*(?:([A-Za-z_][A-Za-z0-9_]*)\\.)?([^.\\s\\[\\]]+)\\s*$"));
    QList<ReportTextPart> parts;
    const auto literal = [&](const QString &run) {
        if (run.isEmpty())
            return;
        // Adjacent literal runs merge into one part, so brackets kept as text join the words
        // around them.
        if (!parts.isEmpty() && parts.last().kind == ReportTextPart::Kind::Literal)
            parts.last().literal += run;
        else
            parts.append({ReportTextPart::Kind::Literal, run, {}, {}, {}});
    };
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), at);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char(']'), open + 1);
        // A [ with no ] after it leaves the rest of the text literal.
        if (open < 0 || close < 0) {
            literal(text.mid(at));
            break;
        }
        literal(text.mid(at, open - at));
        const QString inner = text.mid(open + 1, close - open - 1);
        ReportTextPart part;
        part.literal = text.mid(open, close - open + 1);
        QString reference = inner;
        // "[sum( F_amount )]" becomes an aggregate SUM over F_amount; the function is stored in
        // upper case.
        if (const auto m = aggregate.match(inner); m.hasMatch()) {
            part.kind = ReportTextPart::Kind::Aggregate;
            part.function = m.captured(1).toUpper();
            reference = m.captured(2);
        } else {
            part.kind = ReportTextPart::Kind::Value;
        }
        if (!reference.isEmpty()) {
            const auto m = name.match(reference);
            if (!m.hasMatch()) {
                literal(part.literal); // brackets around ordinary words stay as written
                at = close + 1;
                continue;
            }
            part.dataset = m.captured(1);
            part.field = m.captured(2);
        } else if (part.kind == ReportTextPart::Kind::Value) {
            literal(part.literal);
            at = close + 1;
            continue;
        }
        parts << part;
        at = close + 1;
    }
    return parts;
}

namespace {
struct BandName
{
    ReportBand::Kind kind;
    const char *name;
};
constexpr BandName BandNames[] = {
    {ReportBand::Kind::ReportTitle, "reportTitle"},   {ReportBand::Kind::PageHeader, "pageHeader"},
    {ReportBand::Kind::ColumnHeader, "columnHeader"}, {ReportBand::Kind::GroupHeader, "groupHeader"},
    {ReportBand::Kind::MasterData, "masterData"},     {ReportBand::Kind::DetailHeader, "detailHeader"},
    {ReportBand::Kind::DetailData, "detailData"},     {ReportBand::Kind::DetailFooter, "detailFooter"},
    {ReportBand::Kind::GroupFooter, "groupFooter"},   {ReportBand::Kind::Summary, "summary"},
    {ReportBand::Kind::PageFooter, "pageFooter"},
};
struct ItemName
{
    ReportItem::Kind kind;
    const char *name;
};
constexpr ItemName ItemNames[] = {
    {ReportItem::Kind::Text, "text"},         {ReportItem::Kind::Line, "line"},
    {ReportItem::Kind::Rectangle, "rectangle"}, {ReportItem::Kind::Picture, "picture"},
    {ReportItem::Kind::CheckBox, "checkBox"},  {ReportItem::Kind::Chart, "chart"},
};
} // namespace

// Empty for a kind missing from the table.
QString bandKindName(ReportBand::Kind kind)
{
    for (const auto &b : BandNames) {
        if (b.kind == kind)
            return QLatin1String(b.name);
    }
    return {};
}

bool bandKindFromName(const QString &name, ReportBand::Kind *kind)
{
    // Exact, case-sensitive match on the file names. When nothing matches, *kind is left untouched
    // and false is returned.
    for (const auto &b : BandNames) {
        if (name == QLatin1String(b.name)) {
            *kind = b.kind;
            return true;
        }
    }
    return false;
}

QString itemKindName(ReportItem::Kind kind)
{
    for (const auto &i : ItemNames) {
        if (i.kind == kind)
            return QLatin1String(i.name);
    }
    return {};
}

bool itemKindFromName(const QString &name, ReportItem::Kind *kind)
{
    for (const auto &i : ItemNames) {
        if (name == QLatin1String(i.name)) {
            *kind = i.kind;
            return true;
        }
    }
    return false;
}

} // namespace Quellon
