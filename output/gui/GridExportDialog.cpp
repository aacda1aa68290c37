/*
 * Exports a grid's rows to an .xlsx file: it asks for a path, writes on a separate thread while a
 * window-modal progress dialog polls a shared counter and can cancel, then reports failure or
 * offers to open the file. The opener used for that last step can be replaced with
 * setDocumentOpener(); while it is empty the desktop's default handler opens the file.
 */
#include "GridExportDialog.h"

#include "Clock.h"
#include "DataGrid.h"
#include "FileChooser.h"
#include "GridExport.h"
#include "GridModel.h"
#include "ListDataset.h"
#include "Messages.h"

#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace Quellon {

namespace {

// Function-local static holding the replaceable opener; an empty one means the desktop handler is
// used.
DocumentOpener &opener()
{
    static DocumentOpener current;
    return current;
}

bool openDocument(const QUrl &file)
{
    return opener() ? opener()(file) : QDesktopServices::openUrl(file);
}

QString fileTitle(const QString &sheetTitle)
{
    QString title = sheetTitle.trimmed();
    // Characters not allowed in file names, and control characters, become underscores after
    // trimming: " Sales/Q1 " becomes "Sales_Q1".
    for (QChar &c : title) {
        if (QStringLiteral("/\\?*[]:\"<>|").contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    // A blank title falls back to a fixed name.
    return title.isEmpty() ? QStringLiteral("导出") : title;
}

} // namespace

DocumentOpener setDocumentOpener(DocumentOpener replacement)
{
    // Returns the previous opener, so a caller can put it back.
    return std::exchange(opener(), std::move(replacement));
}

QString suggestedExportFile(const QString &sheetTitle)
{
    const QString folder = FileChooser::documentsFolder();
    // Title, an underscore and today's date as yyyyMMdd, with .xlsx, in the documents folder.
    return QDir(folder).filePath(fileTitle(sheetTitle) + QLatin1Char('_')
                                 + Clock::today().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".xlsx"));
}

bool exportRows(QWidget *parent, const GridColumns &columns, std::unique_ptr<ReportDataset> rows, qint64 total,
                const QString &sheetTitle)
{
    QString path = FileChooser::save(parent, suggestedExportFile(sheetTitle), {QStringLiteral("Excel 工作簿 (*.xlsx)")}).path;
    if (path.isEmpty())
        return false;
    // A name typed without a suffix gets .xlsx; one with another suffix keeps it.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");

    // Shared with the worker thread: done is written there and read by the timer; cancelled the
    // other way round.
    std::atomic<qint64> done{0};
    std::atomic<bool> cancelled{false};
    GridExport::Outcome outcome = GridExport::Outcome::Failed;
    QString error;
    // The rows are read and let go on the worker: their connection belongs
    // to the thread that opened it.
    QThread *worker = QThread::create([&, rows = std::move(rows)]() mutable {
        outcome = GridExport::write(
            path, sheetTitle, columns, rows.get(), total,
            [&](qint64 written, qint64) {
                done = written;
                // Returning false once Cancel was pressed tells write() to stop.
                return !cancelled;
            },
            &error);
        rows.reset();
    });

    QProgressDialog progress(QStringLiteral("正在导出“%1”…").arg(sheetTitle), QStringLiteral("取消"), 0,
                             int(qMin<qint64>(total, INT_MAX)), parent);
    progress.setWindowTitle(QStringLiteral("导出"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&] { cancelled = true; });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &progress, [&] {
        // With total 0 the bar is left unmoved.
        if (total > 0)
            progress.setValue(int(qMin<qint64>(done, total)));
    });
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    tick.start(50);
    // If the thread finished before the loop started, its finished signal has already gone and
    // exec() would never return.
    if (!worker->isFinished())
        loop.exec();
    // The thread is waited for before deletion and before the locals it captured by reference go
    // out of scope.
    worker->wait();
    delete worker;
    tick.stop();
    progress.reset();
    progress.hide();

    switch (outcome) {
    case GridExport::Outcome::Cancelled:
        return false;
    case GridExport::Outcome::Failed:
        showMessage(error, MessageKind::Error);
        return false;
    case GridExport::Outcome::Written:
        break;
    }
    const QString shown = QDir::toNativeSeparators(path);
    if (confirm(QStringLiteral("已导出到“%1”。\n现在打开它吗？").arg(shown))
        && !openDocument(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()))) {
        showMessage(QStringLiteral("无法打开“%1”：系统中没有安装电子表格软件，或没有软件能打开 .xlsx 文件。").arg(shown),
                    MessageKind::Warning);
    }
    return true;
}

bool exportGrid(QWidget *parent, Database &db, const DataGrid &grid, const QString &sheetTitle)
{
    const GridModel &model = *grid.model();
    std::unique_ptr<ReportDataset> rows;
    qint64 total = 0;
    if (model.isOpen()) {
        // With no open model, rows stays null and total 0, yet a path is still asked for.
        rows = std::make_unique<ListDataset>(QStringLiteral("export"), db, model, -1);
        total = model.keys().size();
    }
    return exportRows(parent, grid.columns(), std::move(rows), total, sheetTitle);
}

} // namespace Quellon
