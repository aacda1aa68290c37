/*
 * Shows a ReportRun in a preview window while its pages may still be laid out: the run's
 * pagesAdded and finished signals drive the page display and updateControls(), which enables
 * printing, PDF, text export and saving only once the run has finished. Navigation by toolbar,
 * page box and keys all goes through showPage(), which clamps the page and reapplies the zoom;
 * search keeps the last hit in m_findPage and m_findIndex so repeated searches step onward. The
 * free functions previewReport(), showReport() and designReport() load or create a template and
 * open either this window or the designer modally.
 */
#include "ReportPreviewDialog.h"

#include "Clock.h"
#include "FileChooser.h"
#include "GuideLinks.h"
#include "Messages.h"
#include "ReportDesign.h"
#include "ReportDesignerDialog.h"
#include "ReportExport.h"
#include "ReportPageView.h"
#include "ReportRun.h"
#include "ReportTemplate.h"
#include "ReportTemplateStore.h"
#include "ReportTextExport.h"
#include "WindowPlacement.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace Quellon {

namespace {

// The same filter serves saving and opening, so a saved prepared report is offered again by the
// open dialog.
const QString PreparedFilter = QStringLiteral("预览报表 (*.qrp)");

} // namespace

ReportPreviewDialog::ReportPreviewDialog(std::unique_ptr<ReportRun> run, const QString &title, QWidget *parent)
    : QDialog(parent), m_run(std::move(run)), m_title(title)
{
    setObjectName(QStringLiteral("reportPreview"));
    setWindowTitle(title.isEmpty() ? QStringLiteral("打印预览") : QStringLiteral("打印预览 - ") + title);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    buildUi();
    // The signals are connected before catching up on pages already made, so no page is missed
    // between the two steps.
    connect(m_run.get(), &ReportRun::pagesAdded, this, &ReportPreviewDialog::pagesAdded);
    connect(m_run.get(), &ReportRun::finished, this, &ReportPreviewDialog::layoutFinished);
    resize(1000, 760);
    if (m_run->pageCount() > 0)
        pagesAdded(m_run->pageCount());
    // A run that finished before the connect has already sent its finished signal, so its handling
    // is called directly here.
    if (m_run->isFinished())
        layoutFinished();
    updateControls();
}

ReportPreviewDialog::~ReportPreviewDialog()
{
    // The layout must not write pages for a window that is gone.
    m_run->cancel();
}

void ReportPreviewDialog::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(bar);

    // Every toolbar action is made through this helper, which gives it a standard style icon and
    // an object name.
    const auto add = [&](const QString &text, const QString &name, QStyle::StandardPixmap icon) {
        QAction *a = bar->addAction(style()->standardIcon(icon), text);
        a->setObjectName(name);
        return a;
    };
    m_print = add(QStringLiteral("打印"), QStringLiteral("printAction"), QStyle::SP_DialogSaveButton);
    m_print->setShortcut(QKeySequence::Print);
    connect(m_print, &QAction::triggered, this, &ReportPreviewDialog::printReport);
    m_pdf = add(QStringLiteral("导出PDF"), QStringLiteral("pdfAction"), QStyle::SP_FileIcon);
    connect(m_pdf, &QAction::triggered, this, &ReportPreviewDialog::exportPdf);
    m_png = add(QStringLiteral("导出图片"), QStringLiteral("pngAction"), QStyle::SP_FileDialogContentsView);
    connect(m_png, &QAction::triggered, this, &ReportPreviewDialog::exportPng);
    m_text = add(QStringLiteral("导出文本"), QStringLiteral("textExportAction"), QStyle::SP_FileDialogDetailedView);
    m_text->setToolTip(QStringLiteral("导出为 CSV、文本、HTML 或 RTF 文件"));
    connect(m_text, &QAction::triggered, this, &ReportPreviewDialog::exportText);
    m_save = add(QStringLiteral("保存"), QStringLiteral("saveAction"), QStyle::SP_DialogSaveButton);
    connect(m_save, &QAction::triggered, this, &ReportPreviewDialog::savePrepared);
    QAction *open = add(QStringLiteral("打开"), QStringLiteral("openAction"), QStyle::SP_DialogOpenButton);
    connect(open, &QAction::triggered, this, &ReportPreviewDialog::openPrepared);
    QAction *help = add(QStringLiteral("帮助"), QStringLiteral("helpAction"), QStyle::SP_DialogHelpButton);
    help->setToolTip(QStringLiteral("打开使用说明中讲打印和导出的一节"));
    connect(help, &QAction::triggered, this, [] { openGuide(QStringLiteral("reports")); });
    bar->addSeparator();

    m_first = add(QStringLiteral("首页"), QStringLiteral("firstPageAction"), QStyle::SP_MediaSkipBackward);
    connect(m_first, &QAction::triggered, this, [this] { showPage(0); });
    m_previous = add(QStringLiteral("上页"), QStringLiteral("previousPageAction"), QStyle::SP_MediaSeekBackward);
    connect(m_previous, &QAction::triggered, this, [this] { showPage(currentPage() - 1); });
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("pageBox"));
    // The page box starts at 1 to 1 and is widened by updateControls() as pages arrive.
    m_pageBox->setRange(1, 1);
    // Without keyboard tracking, valueChanged fires once the number is confirmed, not for every
    // digit typed, so typing 12 does not first jump to page 1.
    m_pageBox->setKeyboardTracking(false);
    bar->addWidget(m_pageBox);
    // The box counts from 1 and showPage from 0.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int value) { showPage(value - 1); });
    m_pagesLabel = new QLabel(this);
    m_pagesLabel->setObjectName(QStringLiteral("pagesLabel"));
    m_pagesLabel->setContentsMargins(4, 0, 6, 0);
    bar->addWidget(m_pagesLabel);
    m_next = add(QStringLiteral("下页"), QStringLiteral("nextPageAction"), QStyle::SP_MediaSeekForward);
    connect(m_next, &QAction::triggered, this, [this] { showPage(currentPage() + 1); });
    m_last = add(QStringLiteral("末页"), QStringLiteral("lastPageAction"), QStyle::SP_MediaSkipForward);
    connect(m_last, &QAction::triggered, this, [this] { showPage(m_run->pageCount() - 1); });
    bar->addSeparator();

    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    m_zoomBox->addItems({QStringLiteral("适合页宽"), QStringLiteral("整页"), QStringLiteral("50%"), QStringLiteral("75%"),
                         QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%")});
    // applyZoom() compares currentIndex() with FitWidth, WholePage and the percent values, so the
    // order of these items must match those values.
    m_zoomBox->setCurrentIndex(FitWidth);
    bar->addWidget(m_zoomBox);
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this, &ReportPreviewDialog::applyZoom);
    bar->addSeparator();

    m_findEdit = new QLineEdit(this);
    m_findEdit->setObjectName(QStringLiteral("findEdit"));
    m_findEdit->setPlaceholderText(QStringLiteral("查找文字"));
    m_findEdit->setMaximumWidth(160);
    bar->addWidget(m_findEdit);
    QAction *find = add(QStringLiteral("查找"), QStringLiteral("findAction"), QStyle::SP_FileDialogDetailedView);
    find->setShortcut(QKeySequence::FindNext);
    connect(find, &QAction::triggered, this, [this] {
        const QString text = m_findEdit->text().trimmed();
        if (!text.isEmpty() && !findNext(text))
            showMessage(QStringLiteral("没有找到“%1”。").arg(text), MessageKind::Information);
    });
    // Enter in the search field runs the same search as the find action.
    connect(m_findEdit, &QLineEdit::returnPressed, find, &QAction::trigger);
    bar->addSeparator();
    QAction *close = add(QStringLiteral("关闭"), QStringLiteral("closeAction"), QStyle::SP_DialogCloseButton);
    connect(close, &QAction::triggered, this, &QDialog::reject);

    m_scroll = new QScrollArea(this);
    // The viewport's resize events are watched so a fitting zoom is recomputed whenever the room
    // changes.
    m_scroll->viewport()->installEventFilter(this);
    m_scroll->setObjectName(QStringLiteral("pageArea"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new ReportPageView(*m_run, m_scroll);
    m_view->setObjectName(QStringLiteral("pageView"));
    m_scroll->setWidget(m_view);
    // With widget resizing off, the page view keeps the size it gives itself, and scroll bars
    // appear once the sheet is larger than the viewport.
    m_scroll->setWidgetResizable(false);
    layout->addWidget(m_scroll, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("previewStatus"));
    m_status->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(m_status);
}

int ReportPreviewDialog::currentPage() const
{
    return m_view->page();
}

// With no pages this does nothing; otherwise the page is clamped, so with 5 pages showPage(7)
// shows index 4 and showPage(-1) shows index 0.
void ReportPreviewDialog::showPage(int page)
{
    const int count = m_run->pageCount();
    if (count == 0)
        return;
    page = qBound(0, page, count - 1);
    if (page != m_view->page()) {
        m_view->setPage(page);
        // Pages can differ in size, so the fit zooms are recomputed for the new page, and the view
        // then scrolls back to the top.
        applyZoom();
        m_scroll->verticalScrollBar()->setValue(0);
    }
    updateControls();
}

void ReportPreviewDialog::pagesAdded(int count)
{
    // The first page is shown as soon as one exists; later pages only update the counts.
    if (m_view->page() < 0 && count > 0)
        showPage(0);
    updateControls();
}

void ReportPreviewDialog::layoutFinished()
{
    updateControls();
    if (!m_run->errorText().isEmpty())
        showMessage(m_run->errorText(), MessageKind::Warning);
}

void ReportPreviewDialog::updateControls()
{
    const int count = m_run->pageCount();
    const int page = m_view->page();
    const bool finished = m_run->isFinished();
    {
        // Blocking the box's signals stops setValue from calling showPage back; before any page is
        // shown, page + 1 is 0 and the box's minimum of 1 holds.
        const QSignalBlocker block(m_pageBox);
        m_pageBox->setRange(1, qMax(1, count));
        m_pageBox->setValue(page + 1);
    }
    m_pagesLabel->setText(finished ? QStringLiteral("/ 共 %1 页").arg(count) : QStringLiteral("/ %1 页…").arg(count));
    m_first->setEnabled(page > 0);
    m_previous->setEnabled(page > 0);
    m_next->setEnabled(page + 1 < count);
    m_last->setEnabled(page + 1 < count);
    // Printing and exporting wait for the last page: "[Pages]" and the
    // report's totals are only known then.
    m_print->setEnabled(finished && count > 0);
    m_pdf->setEnabled(finished && count > 0);
    // Picture export needs only the page on screen, so it is enabled as soon as any page exists.
    m_png->setEnabled(count > 0);
    m_text->setEnabled(finished && count > 0);
    m_save->setEnabled(finished && count > 0);
    if (!finished)
        m_status->setText(QStringLiteral("正在生成报表，已完成 %1 页…").arg(count));
    else if (count == 0)
        m_status->setText(QStringLiteral("报表没有内容。"));
    else
        m_status->setText(QStringLiteral("共 %1 页").arg(count));
}

void ReportPreviewDialog::setZoom(Zoom zoom)
{
    m_zoomBox->setCurrentIndex(zoom);
    applyZoom();
}

void ReportPreviewDialog::applyZoom()
{
    const int page = m_view->page();
    if (page < 0)
        return;
    // The page's size at 100 % in screen pixels, which the fit cases divide the room by.
    const QSizeF size = m_run->pageSize(page) * m_view->baseScale();
    // The sheet with its grey margin, and a pixel for rounding up, fits
    // without a scroll bar across.
    const int around = 2 * ReportPageView::PageMargin + 1;
    const QSize room = m_scroll->viewport()->size() - QSize(around, around);
    double zoom = 1.0;
    switch (m_zoomBox->currentIndex()) {
    case FitWidth:
        // For a viewport 800 px wide the room is 775 px; a page 793.7 px wide at 100 % then gets a
        // zoom of 775 / 793.7 ≈ 0.976.
        zoom = size.width() > 0 ? room.width() / size.width() : 1.0;
        break;
    case WholePage:
        // The whole page uses the smaller of the width and height ratios so both dimensions fit; a
        // page with no size falls back to 100 %.
        zoom = size.width() > 0 && size.height() > 0 ? qMin(room.width() / size.width(), room.height() / size.height()) : 1.0;
        break;
    case Percent50: zoom = 0.5; break;
    case Percent75: zoom = 0.75; break;
    case Percent100: zoom = 1.0; break;
    case Percent150: zoom = 1.5; break;
    case Percent200: zoom = 2.0; break;
    }
    m_view->setZoom(zoom);
}

// The room a page has is the scroll area's viewport, which the layout sizes
// only when the window is first shown (after the first page may have been
// fitted into its default size) and which scroll bars narrow.
bool ReportPreviewDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        applyZoom();
    // The event is passed on unchanged; watching it does not consume it.
    return QDialog::eventFilter(watched, event);
}

void ReportPreviewDialog::keyPressEvent(QKeyEvent *event)
{
    // Page Down and Page Up always turn pages; Home and End do so only with Ctrl and otherwise go
    // to the default handling.
    switch (event->key()) {
    case Qt::Key_PageDown:
        showPage(currentPage() + 1);
        return;
    case Qt::Key_PageUp:
        showPage(currentPage() - 1);
        return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier) {
            showPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            showPage(m_run->pageCount() - 1);
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

bool ReportPreviewDialog::findNext(const QString &text)
{
    const int count = m_run->pageCount();
    if (count == 0 || text.isEmpty())
        return false;
    // Continue after the last place found on its page, then the pages
    // after it, then from the first page round to where the search began.
    int page = m_findPage >= 0 ? m_findPage : qMax(0, currentPage());
    int index = m_findPage >= 0 ? m_findIndex + 1 : 0;
    // count + 1 steps let the starting page be searched again from index 0, so with 3 pages and a
    // start on page 1 after hit 2, pages 1, 2, 0 and 1 again are tried, which reaches the hits
    // above the earlier one.
    for (int step = 0; step <= count; ++step) {
        const QList<QRectF> places = m_run->find(page, text);
        if (index < places.size()) {
            m_findPage = page;
            m_findIndex = index;
            showPage(page);
            m_view->setMarks({places.at(index)});
            const double scale = m_view->baseScale() * m_view->zoom();
            // The hit's centre in page units times the view's scale gives its position in the
            // view; the 40 and 80 px margins keep some text around it visible.
            m_scroll->ensureVisible(int(places.at(index).center().x() * scale), int(places.at(index).center().y() * scale),
                                    40, 80);
            return true;
        }
        page = (page + 1) % count;
        index = 0;
    }
    // When nothing is found the remembered hit and the marks are cleared, so the next search
    // starts again from the current page.
    m_findPage = -1;
    m_findIndex = -1;
    m_view->setMarks({});
    return false;
}

// The suggested file sits in the documents folder and is named after the title (or a fixed word
// when there is none), an underscore and today's date as yyyyMMdd; a suffix is added when the user
// types none.
QString ReportPreviewDialog::askSaveName(const QString &suffix, const QString &filter)
{
    const QString folder = FileChooser::documentsFolder();
    const QString base = (m_title.isEmpty() ? QStringLiteral("报表") : m_title) + QLatin1Char('_')
                         + Clock::today().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('.') + suffix;
    QString file = FileChooser::save(this, QDir(folder).filePath(base), {filter}).path;
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += QLatin1Char('.') + suffix;
    return file;
}

void ReportPreviewDialog::printReport()
{
    const int count = m_run->pageCount();
    if (count == 0 || !m_run->isFinished())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_title);
    // Paper size and orientation come from the first page only; page sizes are in tenths of a
    // millimetre, so dividing by 10 gives millimetres.
    const QSizeF first = m_run->pageSize(0);
    printer.setPageSize(QPageSize(first / 10.0, QPageSize::Millimeter));
    printer.setPageOrientation(first.width() > first.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Full-page mode puts the painter's origin at the paper's corner, matching the page
    // coordinates, instead of at the printable area.
    printer.setFullPage(true);
    printer.setFromTo(1, count);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("打印"));
    dialog.setMinMax(1, count);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() != QDialog::Accepted)
        return;
    int from = 0;
    int to = count - 1;
    // The dialog's 1-based page numbers are turned into 0-based indexes and clamped, with the end
    // kept no lower than the start; printing all pages keeps 0 to count - 1.
    if (printer.printRange() == QPrinter::PageRange) {
        from = qBound(0, printer.fromPage() - 1, count - 1);
        to = qBound(from, printer.toPage() - 1, count - 1);
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = qMax(0, currentPage());
    }
    QProgressDialog progress(QStringLiteral("正在打印…"), QStringLiteral("取消"), 0, to - from + 1, this);
    progress.setWindowTitle(QStringLiteral("打印"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    QPainter painter;
    if (!painter.begin(&printer)) {
        showMessage(QStringLiteral("无法开始打印，请检查打印机设置。"), MessageKind::Warning);
        return;
    }
    // Printer dots per tenth of a millimetre, so at 1200 dpi one page unit is 1200 / 254 ≈ 4.72
    // dots.
    const double scale = printer.resolution() / 254.0;
    for (int page = from; page <= to; ++page) {
        if (page > from)
            printer.newPage();
        // The scale is set and undone around each page so it does not multiply from page to page.
        painter.save();
        painter.scale(scale, scale);
        m_run->paintPage(page, painter);
        painter.restore();
        progress.setValue(page - from + 1);
        // Cancelling aborts the print job instead of sending the pages printed so far.
        if (progress.wasCanceled()) {
            printer.abort();
            break;
        }
    }
    painter.end();
}

void ReportPreviewDialog::exportPdf()
{
    if (!m_run->isFinished() || m_run->pageCount() == 0)
        return;
    const QString file = askSaveName(QStringLiteral("pdf"), QStringLiteral("PDF 文件 (*.pdf)"));
    if (file.isEmpty())
        return;
    QProgressDialog progress(QStringLiteral("正在导出PDF…"), QStringLiteral("取消"), 0, m_run->pageCount(), this);
    progress.setWindowTitle(QStringLiteral("导出PDF"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    QString error;
    // The callback reports progress and returns false to stop the writer once the user cancels.
    const bool done = ReportExport::writePdf(
        *m_run, file,
        [&progress](int page, int) {
            progress.setValue(page);
            return !progress.wasCanceled();
        },
        &error);
    // Resetting closes the progress window before any message is shown.
    progress.reset();
    if (done)
        showMessage(QStringLiteral("已导出到“%1”。").arg(QDir::toNativeSeparators(file)), MessageKind::Information);
    else if (!error.isEmpty())
        showMessage(error, MessageKind::Warning);
}

void ReportPreviewDialog::exportPng()
{
    const int page = currentPage();
    if (page < 0)
        return;
    const QString file = askSaveName(QStringLiteral("png"), QStringLiteral("PNG 图片 (*.png)"));
    if (file.isEmpty())
        return;
    QString error;
    // A fixed resolution is passed for the picture of the current page.
    constexpr int PictureDotsPerInch = 150;
    if (ReportExport::writePng(*m_run, page, file, PictureDotsPerInch, &error))
        showMessage(QStringLiteral("第 %1 页已导出到“%2”。").arg(page + 1).arg(QDir::toNativeSeparators(file)),
                    MessageKind::Information);
    else
        showMessage(error, MessageKind::Warning);
}

void ReportPreviewDialog::exportText()
{
    if (!m_run->isFinished() || m_run->pageCount() == 0)
        return;
    using ReportTextExport::Format;
    // The filter chosen picks the writer.
    const QList<QPair<QString, Format>> kinds{
        {QStringLiteral("CSV 文件（分号分隔） (*.csv)"), Format::Csv},
        {QStringLiteral("文本文件 (*.txt)"), Format::Text},
        {QStringLiteral("HTML 文件 (*.html *.htm)"), Format::Html},
        {QStringLiteral("RTF 文件 (*.rtf)"), Format::Rtf},
    };
    QStringList filters;
    for (const auto &kind : kinds)
        filters << kind.first;
    const QString folder = FileChooser::documentsFolder();
    const QString base = (m_title.isEmpty() ? QStringLiteral("报表") : m_title) + QLatin1Char('_')
                         + Clock::today().toString(QStringLiteral("yyyyMMdd"));
    const FileChooser::Choice choice = FileChooser::save(this, QDir(folder).filePath(base), filters);
    if (choice.path.isEmpty())
        return;
    Format format = Format::Csv;
    for (const auto &kind : kinds) {
        if (kind.first == choice.filter)
            format = kind.second;
    }
    QString file = choice.path;
    // A typed name without a suffix gets the chosen format's own suffix.
    if (QFileInfo(file).suffix().isEmpty())
        file += QLatin1Char('.') + ReportTextExport::suffix(format);

    QProgressDialog progress(QStringLiteral("正在导出…"), QStringLiteral("取消"), 0, m_run->pageCount(), this);
    progress.setWindowTitle(QStringLiteral("导出"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    QString error;
    const bool done = ReportTextExport::write(
        format, *m_run, file,
        [&progress](int page, int) {
            progress.setValue(page);
            return !progress.wasCanceled();
        },
        &error);
    // Whether the user cancelled is read before the reset, so a cancelled export shows no warning.
    const bool cancelled = progress.wasCanceled();
    progress.reset();
    if (done)
        showMessage(QStringLiteral("已导出到“%1”。").arg(QDir::toNativeSeparators(file)), MessageKind::Information);
    else if (!cancelled && !error.isEmpty())
        showMessage(error, MessageKind::Warning);
}

// Only a finished run can be saved; success shows no message, failure shows the error.
void ReportPreviewDialog::savePrepared()
{
    if (!m_run->isFinished())
        return;
    const QString file = askSaveName(QStringLiteral("qrp"), PreparedFilter);
    if (file.isEmpty())
        return;
    QString error;
    if (!m_run->savePrepared(file, &error))
        showMessage(error, MessageKind::Warning);
}

void ReportPreviewDialog::openPrepared()
{
    const QString folder = FileChooser::documentsFolder();
    const QString file = FileChooser::open(this, folder, {PreparedFilter}).path;
    if (file.isEmpty())
        return;
    // The prepared report is loaded into a new run and shown in a second modal preview over this
    // one, titled with the file's base name.
    auto run = std::make_unique<ReportRun>();
    QString error;
    if (!run->loadPrepared(file, &error)) {
        showMessage(error, MessageKind::Warning);
        return;
    }
    ReportPreviewDialog other(std::move(run), QFileInfo(file).completeBaseName(), this);
    other.exec();
}

// The layout is started before the window opens, so pages appear as they are made; the title is
// the report's title or else its name's base name.
void previewReport(QWidget *parent, const ReportTemplate &report, ReportData data)
{
    auto run = std::make_unique<ReportRun>();
    run->start(report, std::move(data));
    ReportPreviewDialog dialog(std::move(run), report.title.isEmpty() ? QFileInfo(report.name).completeBaseName() : report.title,
                               parent);
    placeWindow(&dialog, Placement::MostOfScreen);
    dialog.exec();
}

void showReport(QWidget *parent, const QString &templateName, ReportData data)
{
    QString error;
    std::optional<ReportTemplate> report = data.templates().load(templateName, &error);
    if (!report) {
        showMessage(error, MessageKind::Warning);
        return;
    }
    // A template without a name takes the one it was loaded by, which the preview's title can fall
    // back on.
    if (report->name.isEmpty())
        report->name = templateName;
    previewReport(parent, *report, std::move(data));
}

void designReport(QWidget *parent, const QString &templateName, ReportData data)
{
    // The store comes from the data and is handed to the designer, which saves into it.
    const ReportTemplateStore store = data.templates();
    ReportTemplate report;
    if (store.exists(templateName)) {
        QString error;
        const std::optional<ReportTemplate> loaded = store.load(templateName, &error);
        if (!loaded) {
            // A damaged file is not replaced by an empty design unasked.
            showMessage(error, MessageKind::Warning);
            return;
        }
        report = *loaded;
    } else {
        // A template that does not exist yet starts as an empty design under the requested name.
        report = ReportDesign::emptyReport(templateName);
    }
    ReportDesignerDialog dialog(report, templateName, std::move(data), store, parent);
    placeWindow(&dialog, Placement::MostOfScreen);
    dialog.exec();
}

} // namespace Quellon

#include "moc_ReportPreviewDialog.cpp"
