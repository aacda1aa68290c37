/*
 * Exercises ReportPreviewDialog on a ReportRun filled from an in-memory dataset of codes F0001
 * onward. It covers page navigation, fitting the page to the window, text search, the print,
 * export and save actions, reopening a saved run and the help link. Helpers build the template and
 * the run, find the page a text lands on using the run's own search, and swap the program's file
 * chooser for one that returns a fixed path. Most tests open a fresh dialog through open(), which
 * waits until the run is finished and the page label is filled. cleanup() clears the fixed clock,
 * the dialog and the recorded messages, so no test sees another's state.
 */
#include "Clock.h"
#include "FileChooser.h"
#include "GuideLinks.h"
#include "MemoryReportDataset.h"
#include "ReportDesign.h"
#include "ReportPageView.h"
#include "ReportPreviewDialog.h"
#include "ReportRun.h"
#include "ReportTemplate.h"
#include "TestSupport.h"
#include "WhenModal.h"
#include "TestMain.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QUrl>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace Quellon;
using QuellonTest::WhenModal;

namespace {

// The designer's new report with the code in its master band: a title,
// a row per code and page numbers in the footer.
ReportTemplate codesReport()
{
    ReportTemplate report = ReportDesign::emptyReport(QStringLiteral("房源记录列表.frf"));
    ReportItem code;
    code.rect = QRect(0, 0, 600, 50);
    code.text = QStringLiteral("[F_code]");
    // Bands are edited through a reference so the item ends up in the returned template; every
    // band not of MasterData kind is left as the designer made it.
    for (ReportBand &band : report.bands) {
        if (band.kind == ReportBand::Kind::MasterData)
            band.items << code;
    }
    return report;
}

std::unique_ptr<ReportRun> startedRun(int rows)
{
    auto run = std::make_unique<ReportRun>();
    ReportData data;
    // Codes F0001.. in one column: enough rows for a few pages.
    QList<QVariantList> codes;
    for (int row = 1; row <= rows; ++row)
        codes << QVariantList{QStringLiteral("F%1").arg(row, 4, 10, QLatin1Char('0'))};
    // The dataset is registered as DDSmain with the single column F_code and made the main dataset
    // before start() receives the data.
    data.add(std::make_shared<QuellonTest::MemoryReportDataset>(QStringLiteral("DDSmain"), QStringList{QStringLiteral("F_code")},
                                                                codes));
    data.setMainDataset(QStringLiteral("DDSmain"));
    // The run may still be producing pages when start() returns, which is why callers wait on
    // isFinished() before counting pages.
    run->start(codesReport(), std::move(data));
    return run;
}

// The page a text is on, searched the way the preview does; -1 if none.
int pageOf(const ReportRun &run, const QString &text)
{
    // Walks the pages from the first and returns the earliest hit, which is the page findNext is
    // expected to land on.
    for (int page = 0; page < run.pageCount(); ++page) {
        if (!run.find(page, text).isEmpty())
            return page;
    }
    return -1;
}

// Answers the program's file dialogs with one path while alive.
class ChosenFile
{
public:
    explicit ChosenFile(const QString &path)
    {
        // setChooser returns the chooser it replaces, which is kept for the destructor to put
        // back. The installed chooser ignores the parent, the flag and the proposed name, and
        // answers with the path and the first filter, or an empty filter if none is offered.
        m_previous = FileChooser::setChooser([path](QWidget *, bool, const QString &, const QStringList &filters) {
            return FileChooser::Choice{path, filters.value(0)};
        });
    }
    // Restoring in the destructor means a failing QVERIFY, which returns early, still puts the
    // program's chooser back for later tests.
    ~ChosenFile() { FileChooser::setChooser(m_previous); }

private:
    FileChooser::Chooser m_previous;
};

} // namespace

class TestReportPreview : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void pagesShowAsTheyComeAndNavigate();
    void fitWidthFillsTheWindowAsShown();
    void findGoesToThePageOfTheText_data();
    void findGoesToThePageOfTheText();
    void exportsWaitForTheLastPage();
    void pdfExportWritesTheChosenFile();
    void textExportFollowsTheChosenType_data();
    void textExportFollowsTheChosenType();
    void savedReportOpensAgain();
    void missingTemplateIsNamed();
    void helpOpensTheGuidesReportSection();

private:
    std::unique_ptr<ReportPreviewDialog> m_dialog;
    // Created once with the test object so it records messages across every test; cleanup()
    // empties it rather than replacing it.
    std::unique_ptr<QuellonTest::MessageRecorder> m_messages = std::make_unique<QuellonTest::MessageRecorder>();

    ReportPreviewDialog *open(int rows)
    {
        // The previous dialog, if any, is destroyed when the new one is assigned.
        m_dialog = std::make_unique<ReportPreviewDialog>(startedRun(rows), QStringLiteral("房源记录列表"));
        m_dialog->show();
        // Laid out, and the window told of every page.
        const bool shown = QTest::qWaitFor([this] {
            return m_dialog->run().isFinished() && m_dialog->currentPage() == 0
                   && m_dialog->findChild<QLabel *>(QStringLiteral("pagesLabel"))->text().startsWith(QStringLiteral("/ 共"));
        });
        // A timeout only warns, so each caller's own checks report what actually went wrong.
        if (!shown)
            qWarning("the preview did not show its pages in time");
        return m_dialog.get();
    }
    template<typename T>
    T *find(const char *name) const
    {
        // Children are looked up by object name, so renaming an action or widget in the dialog
        // breaks these lookups.
        return m_dialog->findChild<T *>(QString::fromLatin1(name));
    }
    // Triggers the named action directly, without going through a toolbar or a menu.
    void trigger(const char *name) { find<QAction>(name)->trigger(); }
};

void TestReportPreview::cleanup()
{
    // Clears any date a test fixed, such as the one textExportFollowsTheChosenType sets.
    Clock::setFixed({});
    m_dialog.reset();
    m_messages->clear();
}

void TestReportPreview::fitWidthFillsTheWindowAsShown()
{
    // The first page arrives before the window is shown, as it does for a
    // short report: it is fitted again once the window has its size.
    m_dialog = std::make_unique<ReportPreviewDialog>(startedRun(3), QStringLiteral("房源记录列表"));
    // The first page is awaited while the dialog is still hidden, so the first fit to width
    // happens before the window has its final size.
    QTRY_COMPARE(m_dialog->currentPage(), 0);
    m_dialog->resize(1000, 800);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    const auto *scroll = m_dialog->findChild<QScrollArea *>();
    const auto *page = m_dialog->findChild<ReportPageView *>();
    QVERIFY(scroll && page);
    // The page must come within 60 pixels of the viewport's width without exceeding it, which is
    // only possible if the fit was redone after showing.
    QTRY_VERIFY2(page->width() > scroll->viewport()->width() - 60,
                 qPrintable(QStringLiteral("%1 in %2").arg(page->width()).arg(scroll->viewport()->width())));
    QVERIFY2(page->width() <= scroll->viewport()->width(),
             qPrintable(QStringLiteral("%1 in %2").arg(page->width()).arg(scroll->viewport()->width())));
}

void TestReportPreview::pagesShowAsTheyComeAndNavigate()
{
    ReportPreviewDialog *dialog = open(400);
    QTRY_VERIFY(dialog->run().isFinished());
    const int pages = dialog->run().pageCount();
    // 400 rows must run to at least five pages, so there are middle pages to move between.
    QVERIFY2(pages >= 5, qPrintable(QString::number(pages)));
    QCOMPARE(dialog->currentPage(), 0);
    QCOMPARE(find<QLabel>("pagesLabel")->text(), QStringLiteral("/ 共 %1 页").arg(pages));
    QVERIFY(!find<QAction>("previousPageAction")->isEnabled());

    QTest::keyClick(dialog, Qt::Key_PageDown);
    QCOMPARE(dialog->currentPage(), 1);
    // The spin box counts from 1 while currentPage counts from 0, so index 1 shows as 2, and
    // setting the box to 3 below goes to index 2.
    QCOMPARE(find<QSpinBox>("pageBox")->value(), 2);
    trigger("lastPageAction");
    QCOMPARE(dialog->currentPage(), pages - 1);
    QVERIFY(!find<QAction>("nextPageAction")->isEnabled());
    // Past the last page stays there.
    QTest::keyClick(dialog, Qt::Key_PageDown);
    QCOMPARE(dialog->currentPage(), pages - 1);
    find<QSpinBox>("pageBox")->setValue(3);
    QCOMPARE(dialog->currentPage(), 2);
    trigger("firstPageAction");
    QCOMPARE(dialog->currentPage(), 0);
    // The last page's footer knows the count.
    QCOMPARE(pageOf(dialog->run(), QStringLiteral("第 %1 页，共 %1 页").arg(pages)), pages - 1);
    QCOMPARE(m_messages->count(), 0);
}

void TestReportPreview::findGoesToThePageOfTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    // The lower-case row expects the search to ignore letter case; F9999 lies beyond 400 rows, so
    // it matches nothing.
    QTest::newRow("a row on a later page") << QStringLiteral("F0350") << true;
    QTest::newRow("other letter case") << QStringLiteral("f0120") << true;
    QTest::newRow("the title") << QStringLiteral("记录列表") << true;
    QTest::newRow("nowhere") << QStringLiteral("F9999") << false;
}

void TestReportPreview::findGoesToThePageOfTheText()
{
    QFETCH(QString, text);
    QFETCH(bool, found);
    ReportPreviewDialog *dialog = open(400);
    QTRY_VERIFY(dialog->run().isFinished());
    // On a miss the view must stay on the first page, where open() left it.
    QCOMPARE(dialog->findNext(text), found);
    if (found)
        QCOMPARE(dialog->currentPage(), pageOf(dialog->run(), text));
    else
        QCOMPARE(dialog->currentPage(), 0);
}

void TestReportPreview::exportsWaitForTheLastPage()
{
    // A run that has not started has no pages and is not finished: printing
    // and exporting must wait, for "[Pages]" and the totals are not known.
    m_dialog = std::make_unique<ReportPreviewDialog>(std::make_unique<ReportRun>(), QString());
    QVERIFY(!find<QAction>("printAction")->isEnabled());
    QVERIFY(!find<QAction>("pdfAction")->isEnabled());
    QVERIFY(!find<QAction>("saveAction")->isEnabled());
}

void TestReportPreview::pdfExportWritesTheChosenFile()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("房源.pdf"));
    ReportPreviewDialog *dialog = open(120);
    QTRY_VERIFY(dialog->run().isFinished());
    // Installed only after the run finishes, so the chooser answers the PDF action alone, and it
    // is put back at the end of the scope.
    ChosenFile chosen(pdf);
    trigger("pdfAction");
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A PDF file starts with the bytes %PDF-.
    QVERIFY(file.read(5) == "%PDF-");
    // Exactly one message, naming the written file, reports the export.
    QCOMPARE(m_messages->count(), 1);
    QVERIFY2(m_messages->lastText().contains(QStringLiteral("房源.pdf")), qPrintable(m_messages->lastText()));
    // Nothing but the file itself is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("房源.pdf")});
}

void TestReportPreview::textExportFollowsTheChosenType_data()
{
    QTest::addColumn<int>("filter"); // offered in the dialog's order
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("saved"); // with the suffix the type adds
    QTest::addColumn<QByteArray>("marker");

    // A name given without a suffix gets the chosen type's suffix, while one already ending in
    // .htm is kept. Each marker is checked only in its own format: CRLF after the first code for
    // CSV, a form feed for text, the doctype for HTML and the header for RTF.
    QTest::newRow("csv") << 0 << "房源" << "房源.csv" << QByteArray("F0001\r\n");
    QTest::newRow("text") << 1 << "房源" << "房源.txt" << QByteArray("\f");
    QTest::newRow("html") << 2 << "房源.htm" << "房源.htm" << QByteArray("<!DOCTYPE html>");
    QTest::newRow("rtf") << 3 << "房源" << "房源.rtf" << QByteArray("{\\rtf1");
}

void TestReportPreview::textExportFollowsTheChosenType()
{
    QFETCH(int, filter);
    QFETCH(QString, name);
    QFETCH(QString, saved);
    QFETCH(QByteArray, marker);

    QTemporaryDir dir;
    ReportPreviewDialog *dialog = open(120);
    QTRY_VERIFY(dialog->run().isFinished());
    // More than one page is needed so the text export has a page break to write.
    QVERIFY(dialog->run().pageCount() > 1);
    QStringList offered;
    QString suggested;
    // The chooser records what it was offered and answers with the row's name and the filter at
    // the row's index.
    const auto previous = FileChooser::setChooser([&](QWidget *, bool, const QString &proposed, const QStringList &filters) {
        offered = filters;
        suggested = proposed;
        return FileChooser::Choice{dir.filePath(name), filters.value(filter)};
    });
    // The name offered carries the program's date, not the computer's.
    Clock::setFixed(QDateTime(QDate(2031, 2, 3), QTime(23, 59)));
    trigger("textExportAction");
    // The clock and the chooser are restored before the checks below.
    Clock::setFixed({});
    FileChooser::setChooser(previous);

    QCOMPARE(offered.size(), 4);
    // The suggestion ends with the report name and the fixed date as yyyyMMdd: 3 February 2031
    // gives 房源记录列表_20310203.
    QVERIFY2(suggested.endsWith(QStringLiteral("房源记录列表_20310203")), qPrintable(suggested));
    QFile file(dir.filePath(saved));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(QDir(dir.path()).entryList(QDir::Files).join(QLatin1Char(','))));
    const QByteArray bytes = file.readAll();
    QVERIFY2(bytes.contains(marker), bytes.left(200).constData());
    // F0120 is the last of 120 rows, so its presence shows the export covered every page, not only
    // the one shown.
    QVERIFY(bytes.contains("F0120"));
    QCOMPARE(m_messages->count(), 1);
    QVERIFY2(m_messages->lastText().contains(saved), qPrintable(m_messages->lastText()));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{saved});
}

void TestReportPreview::savedReportOpensAgain()
{
    QTemporaryDir dir;
    // The saved run is written as list.qrp through the chooser installed below.
    const QString saved = dir.filePath(QStringLiteral("list.qrp"));
    ReportPreviewDialog *dialog = open(150);
    QTRY_VERIFY(dialog->run().isFinished());
    const int pages = dialog->run().pageCount();
    ChosenFile chosen(saved);
    trigger("saveAction");
    QVERIFY(QFileInfo::exists(saved));
    int reopenedPages = -1;
    int rowOnPage = -2;
    // Opening the saved file shows a second preview modally; the handler reads its pages and
    // rejects it so the open action returns.
    WhenModal<ReportPreviewDialog> reopened([&](ReportPreviewDialog *other) {
        reopenedPages = other->run().pageCount();
        rowOnPage = pageOf(other->run(), QStringLiteral("F0150"));
        other->reject();
    });
    trigger("openAction");
    QCOMPARE(reopened.seen, 1);
    QCOMPARE(reopenedPages, pages);
    // The last row must land on the same page in both previews, so the reopened run keeps the
    // layout and not only the page count.
    QCOMPARE(rowOnPage, pageOf(dialog->run(), QStringLiteral("F0150")));
    QCOMPARE(m_messages->count(), 0);
}

void TestReportPreview::missingTemplateIsNamed()
{
    // Called with no parent and empty data; the only outcome expected is one message that names
    // the missing file.
    showReport(nullptr, QStringLiteral("frNoSuchReport.frf"), ReportData());
    QCOMPARE(m_messages->count(), 1);
    QVERIFY2(m_messages->lastText().contains(QStringLiteral("frNoSuchReport.frf")), qPrintable(m_messages->lastText()));
}

// What the system would be asked to open.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    // Every URL handed to open() is appended in order.
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// 帮助 opens the guide at its section on printing and export: a section the
// guide has.
void TestReportPreview::helpOpensTheGuidesReportSection()
{
    if (!QFileInfo::exists(guideFile()))
        QSKIP("the guide is copied beside the program when the program is built");
    QFile guide(guideFile());
    QVERIFY(guide.open(QIODevice::ReadOnly));
    // The guide must contain an element with id reports, so the fragment the help link carries
    // points at something that exists.
    QVERIFY(guide.readAll().contains("id=\"reports\""));
    OpenedUrls opened;
    // file: URLs are routed to OpenedUrls::open by slot name, so the help action is caught rather
    // than handed to the system. The scope guard removes the handler when the test ends, even on
    // failure.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    const auto restore = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); });
    ReportPreviewDialog *dialog = open(3);
    QVERIFY(dialog);
    auto *help = dialog->findChild<QAction *>(QStringLiteral("helpAction"));
    QVERIFY(help);
    QCOMPARE(help->text(), QStringLiteral("帮助"));
    help->trigger();
    QCOMPARE(opened.urls.size(), 1);
    // The URL must be the local guide file itself, with the fragment reports.
    QCOMPARE(opened.urls.first().toLocalFile(), guideFile());
    QCOMPARE(opened.urls.first().fragment(), QStringLiteral("reports"));
    QCOMPARE(m_messages->count(), 0);
}

QUELLON_TEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
