#pragma once

#include "ReportData.h"
#include "ReportPage.h"
#include "ReportTemplate.h"

#include <QDate>
#include <atomic>
#include <functional>
#include <memory>

namespace Quellon {

// Lays a template out over its data, a page at a time, handing each
// finished page to a sink; ReportRun runs it on its own thread.
//
// Pages: the report title opens the first page, the page header every page
// and the column header of the list being printed follows it; the page
// footer's height is kept free at the bottom of every page. A band that does
// not fit below what is on the page goes to the next. A band whose growing
// texts (a memo of many thousand characters) made it taller than a whole
// page begins where it is and goes on over as many pages as its lines need,
// cut between two lines, its frames continued on each page. A band drawn
// taller than a page in the template is printed on a page of its own and
// cut off at the footer: that is a mistake in the template that should show.
//
// A growing text that needs more lines than its cell holds pushes down what
// lies below the cell and lengthens what reaches down to the cell's bottom
// (its row's other cells, the frames around it).
//
// Charts read their points from every row of their dataset before the first
// page is laid out.
//
// Keep together: a master band's row stays on one page with its detail
// rows, a detail band's rows with their header and footer, when they fit on
// a page at all. Aggregates sum the rows of their band's scope: a detail
// footer its master row's detail rows, a group footer its group, a page
// footer the rows placed on its page, any other band the whole report so far.
class ReportLayout
{
public:
    // False stops the layout (the page was not taken).
    using PageSink = std::function<bool(const ReportPage &page)>;

    ReportLayout(const ReportTemplate &report, const ReportData &data);
    ~ReportLayout();

    // The date "[Date]" prints; today unless set (fixed in tests).
    void setToday(const QDate &date);
    // Checks that the data provides every dataset the template reads.
    bool check(QString *error) const;
    // Lays out every page; false with a Chinese message when a dataset
    // cannot be read. A cancel leaves the pages so far and returns true.
    bool run(const PageSink &sink, const std::atomic_bool *cancel, QString *error);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Quellon
