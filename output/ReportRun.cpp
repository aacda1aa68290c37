/*
 * Runs one report on a QThread of its own and lets the caller's thread read the results while the
 * layout goes on. start() copies the template into the thread, and the thread's ReportLayout hands
 * each finished page to the ReportSpool that both threads share. The cancel and finished flags are
 * atomics and the error text sits behind a mutex, so either thread may touch them at any time.
 * savePrepared() and loadPrepared() move the spool's raw page bytes to and from a file. Any
 * start() or load first stops and deletes the thread of the run before.
 */
#include "ReportRun.h"

#include "ReportLayout.h"
#include "ReportSpool.h"
#include "ReportTemplate.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPainter>
#include <QSaveFile>
#include <QThread>
#include <atomic>

namespace Quellon {

namespace {
// "QLRP": a prepared report of this program.
constexpr quint32 PreparedMagic = 0x514C5250;
// 2: pages may hold charts (version 1 pages read alike).
constexpr quint32 PreparedVersion = 2;
} // namespace

// State shared with the layout thread. finished starts true, so a run that was never started reads
// as done.
struct ReportRun::Private
{
    ReportSpool spool;
    std::atomic_bool cancel {false};
    std::atomic_bool finished {true};
    QThread *thread = nullptr;
    mutable QMutex mutex; // guards error
    QString error;
    QDate today;

    // Asks the layout to stop, then blocks until the thread has returned, so nothing writes the
    // spool or the error once the caller clears or destroys them.
    void stopThread()
    {
        if (!thread)
            return;
        cancel = true;
        thread->wait();
        delete thread;
        thread = nullptr;
    }
};

ReportRun::ReportRun(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
}

ReportRun::~ReportRun()
{
    d->stopThread();
}

void ReportRun::setToday(const QDate &date)
{
    d->today = date;
}

void ReportRun::start(const ReportTemplate &report, ReportData data)
{
    d->stopThread();
    d->spool.clear();
    d->cancel = false;
    d->finished = false;
    {
        QMutexLocker lock(&d->mutex);
        d->error.clear();
    }
    const QDate today = d->today;
    // The template and date are captured by value and the data by move, so the caller's template
    // may change or go away once start() returns.
    d->thread = QThread::create([this, report, data = std::move(data), today] {
        ReportLayout layout(report, data);
        if (today.isValid())
            layout.setToday(today);
        QString error;
        const bool ok = layout.run(
            [this](const ReportPage &page) {
                // Returning false tells the layout to stop. The count emitted is the spool's total
                // including this page.
                if (!d->spool.append(page)) {
                    QMutexLocker lock(&d->mutex);
                    d->error = QStringLiteral("无法写入报表的临时文件（磁盘可能已满）。");
                    return false;
                }
                emit pagesAdded(d->spool.count());
                return true;
            },
            &d->cancel, &error);
        if (!ok) {
            QMutexLocker lock(&d->mutex);
            d->error = error;
        }
        d->finished = true;
    });
    // QThread::finished is emitted on the layout thread; with this object as context it is re-sent
    // queued to receivers in this object's thread.
    connect(d->thread, &QThread::finished, this, &ReportRun::finished);
    d->thread->start();
}

void ReportRun::cancel()
{
    d->cancel = true;
}

void ReportRun::waitForFinished()
{
    if (d->thread)
        d->thread->wait();
}

int ReportRun::pageCount() const
{
    return d->spool.count();
}

bool ReportRun::isFinished() const
{
    return d->finished;
}

QString ReportRun::errorText() const
{
    QMutexLocker lock(&d->mutex);
    return d->error;
}

QSizeF ReportRun::pageSize(int page) const
{
    return d->spool.pageSize(page);
}

ReportPage ReportRun::page(int page) const
{
    return d->spool.page(page);
}

void ReportRun::paintPage(int page, QPainter &painter) const
{
    // Until the layout is done the count is the pages so far.
    d->spool.page(page).paint(painter, d->spool.count());
}

QList<QRectF> ReportRun::find(int page, const QString &text) const
{
    QList<QRectF> out;
    // An empty search finds nothing rather than every text. Texts are matched as printed, with the
    // count so far standing for [Pages].
    if (text.isEmpty())
        return out;
    const int count = d->spool.count();
    for (const PageElement &e : d->spool.page(page).elements) {
        if (e.kind == PageElement::Kind::Text && e.printedText(count).contains(text, Qt::CaseInsensitive))
            out << e.rect;
    }
    return out;
}

bool ReportRun::savePrepared(const QString &file, QString *error) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an existing file as it was.
    QSaveFile out(file);
    const auto fail = [&] {
        if (error)
            *error = QStringLiteral("无法保存报表文件“%1”：%2").arg(file, out.errorString());
        out.cancelWriting();
        return false;
    };
    if (!out.open(QIODevice::WriteOnly))
        return fail();
    QDataStream stream(&out);
    stream.setVersion(QDataStream::Qt_6_0);
    const int count = d->spool.count();
    // Layout: magic, version, page count, then for each page its size and its stored bytes with
    // their length, exactly as the spool holds them.
    stream << PreparedMagic << PreparedVersion << qint32(count);
    for (int i = 0; i < count; ++i)
        stream << d->spool.pageSize(i) << d->spool.pageBytes(i);
    if (stream.status() != QDataStream::Ok || !out.commit())
        return fail();
    return true;
}

bool ReportRun::loadPrepared(const QString &file, QString *error)
{
    // Stops a layout still running so it cannot append into the spool being refilled.
    d->stopThread();
    d->spool.clear();
    QFile in(file);
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("无法打开报表文件“%1”：%2").arg(file, why);
        // Clearing on failure leaves no partial report behind; finished is set so the run does not
        // look as if it were still laying out.
        d->spool.clear();
        d->finished = true;
        return false;
    };
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString());
    QDataStream stream(&in);
    stream.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, version = 0;
    qint32 count = 0;
    stream >> magic >> version >> count;
    if (magic != PreparedMagic)
        return fail(QStringLiteral("不是本程序保存的报表。"));
    // Only a version newer than this program's is refused. Page bytes go into the spool undecoded
    // and are read only when a page is asked for.
    if (version > PreparedVersion)
        return fail(QStringLiteral("由较新版本的程序保存，请升级程序。"));
    if (count < 0)
        return fail(QStringLiteral("文件已损坏。"));
    for (qint32 i = 0; i < count; ++i) {
        QSizeF size;
        QByteArray bytes;
        stream >> size >> bytes;
        if (stream.status() != QDataStream::Ok)
            return fail(QStringLiteral("文件已损坏。"));
        if (!d->spool.appendBytes(bytes, size))
            return fail(QStringLiteral("无法写入临时文件。"));
    }
    {
        QMutexLocker lock(&d->mutex);
        d->error.clear();
    }
    d->finished = true;
    // Both signals are emitted right here in the caller's thread, not queued.
    emit pagesAdded(count);
    emit finished();
    return true;
}

} // namespace Quellon

#include "moc_ReportRun.cpp"
