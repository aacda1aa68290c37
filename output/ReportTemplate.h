#pragma once

#include "ReportDataset.h"

#include <QColor>
#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace Quellon {

// A report's design: the page and its bands, each band a strip of items
// laid out once (headers, footers) or once per row (data bands). Every
// length is in tenths of a millimetre. A template holds no statement and no
// connection: its data bands name datasets the program hands the report.
struct ReportFont
{
    QString family = QStringLiteral("宋体");
    double pointSize = 9;
    bool bold = false;
    bool italic = false;

    bool operator==(const ReportFont &) const = default;
};

// The chart item's forms: bars over the categories, or a pie of their shares.
enum class ChartType : quint8 { Bar, Pie };

struct ReportItem
{
    enum class Kind { Text, Line, Rectangle, Picture, CheckBox, Chart };
    enum FrameSide { NoFrame = 0, Left = 1, Top = 2, Right = 4, Bottom = 8, AllSides = 15 };

    Kind kind = Kind::Text;
    QString name;
    // Inside the band: x from the page's left margin, y from the band's top.
    QRect rect;
    // A text's literal text with bracketed references ("[F_code]"); a
    // chart's title.
    QString text;
    // The field of a picture or a check box ("F_SETimage", "DDSdetail1.F_SETimage");
    // a chart's category, whose every value is a point of the chart.
    QString field;
    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int frameSides = NoFrame;
    int frameWidth = 2;
    QColor textColor = Qt::black;
    QColor fillColor; // invalid: no fill
    bool wordWrap = false;
    bool canGrow = false;
    // Numbers: digits after the point (-1: as the value stands) and
    // thousands separators.
    int decimals = -1;
    bool thousands = false;
    // Dates, in the grid layouts' notation ("yyyy-mm-dd hh:nn").
    QString dateFormat;
    // A chart: its form, the bars' depth, and the field of its dataset whose
    // sum each point shows (empty: the count of the point's rows).
    ChartType chartType = ChartType::Bar;
    bool chartShaded = false;
    QString chartSum;

    bool operator==(const ReportItem &) const = default;
};

struct ReportBand
{
    enum class Kind {
        ReportTitle,
        PageHeader,
        ColumnHeader,
        GroupHeader,
        MasterData,
        DetailHeader,
        DetailData,
        DetailFooter,
        GroupFooter,
        Summary,
        PageFooter,
    };

    Kind kind = Kind::MasterData;
    int height = 60;
    // Data bands: the dataset of their rows (empty on a master band: the
    // report data's main dataset).
    QString dataset;
    ReportDataset::Rows rows = ReportDataset::Rows::All;
    bool keepTogether = false;
    bool startNewPage = false;
    bool printIfEmpty = false;
    // The band is left out when the program does not hand its dataset (the
    // pictures of an operator who may not see them) instead of refusing.
    bool optional = false;
    // A group header: the master field whose change starts a group.
    QString groupField;
    QList<ReportItem> items;

    bool isData() const { return kind == Kind::MasterData || kind == Kind::DetailData; }
    bool operator==(const ReportBand &) const = default;

    // A band with one text across the given width, as titles, dates and page
    // numbers are printed: the text fills the band's height.
    static ReportBand withText(Kind kind, int height, int width, const QString &text, const ReportFont &font,
                               Qt::Alignment alignment, const QString &itemName = {})
    {
        ReportBand band;
        band.kind = kind;
        band.height = height;
        ReportItem item;
        item.name = itemName;
        item.rect = QRect(0, 0, width, height);
        item.text = text;
        item.font = font;
        item.alignment = alignment;
        band.items << item;
        return band;
    }
};

// The bands of one list in the report: a master list with its column
// header, optional group and optional detail level. A report of two lists
// (the house reminders: follow-ups and deals) has two sections.
struct ReportSection
{
    const ReportBand *columnHeader = nullptr;
    const ReportBand *groupHeader = nullptr;
    const ReportBand *master = nullptr;
    const ReportBand *detailHeader = nullptr;
    const ReportBand *detail = nullptr;
    const ReportBand *detailFooter = nullptr;
    const ReportBand *groupFooter = nullptr;
};

class ReportTemplate
{
public:
    enum class Orientation { Portrait, Landscape };

    static constexpr QSize A4 {2100, 2970};

    QString name; // the file's base name, for messages
    QString title;
    QSize paperSize = A4; // as held upright
    Orientation orientation = Orientation::Portrait;
    QMargins margins {100, 100, 100, 100};
    QList<ReportBand> bands;

    // The page as printed: the paper turned for landscape.
    QSize pageSize() const;
    int contentWidth() const { return pageSize().width() - margins.left() - margins.right(); }
    const ReportBand *band(ReportBand::Kind kind) const;
    // The lists in order: a section starts at a column header or at a
    // master band when the section before has its master already.
    QList<ReportSection> sections() const;
    // The dataset a band reads, the main one standing for an unnamed master.
    static QString datasetOf(const ReportBand &band, const QString &mainDataset);
    // Every dataset the template reads (masters, details, pictures' and
    // references' "Dataset.Field"); without the optional bands' unless asked.
    QStringList datasetNames(const QString &mainDataset, bool withOptional = false) const;

    bool operator==(const ReportTemplate &) const = default;
};

// A text item's text cut into literal runs and bracketed references.
struct ReportTextPart
{
    enum class Kind { Literal, Value, Aggregate };
    Kind kind = Kind::Literal;
    QString literal; // a literal run, or a reference's text as written
    QString function; // an aggregate's SUM, COUNT, AVG, MIN or MAX
    QString dataset; // "DDSdetail2" of "[DDSdetail2.F_GJdate]"; may be empty
    QString field; // or a name: "Page", "Pages", "Date", a report data text
};
QList<ReportTextPart> splitReportText(const QString &text);

QString bandKindName(ReportBand::Kind kind);
bool bandKindFromName(const QString &name, ReportBand::Kind *kind);
QString itemKindName(ReportItem::Kind kind);
bool itemKindFromName(const QString &name, ReportItem::Kind *kind);

} // namespace Quellon
