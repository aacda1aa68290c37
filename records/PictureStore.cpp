/*
 * Stores a house's pictures as rows of the picture table, tied to the house by its link number,
 * and moves pictures between that table and files. readFile() turns a picked file into a
 * PictureFile once PictureDecoder has checked and decoded it. add(), replace(), rename() and
 * remove() each run one change through write(), which wraps the change in a WriteTransaction,
 * announces it and commits. list() and readData() read entries and bytes back, and exportImage()
 * writes a shown image to disk. Failures return a Result whose message is a fixed text plus the
 * reason when there is one.
 */
#include "PictureStore.h"

#include "Database.h"
#include "PictureDecoder.h"
#include "RecordStore.h"
#include "SqlFragment.h"
#include "StoredNames.h"
#include "WriteTransaction.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

namespace Quellon {

namespace {

const QString CaptionColumn = QStringLiteral("F_Caption");
const QString FileExtColumn = QStringLiteral("F_FileExt");
const QString DataColumn = QStringLiteral("F_SETimage");
const QString JpegExtension = QStringLiteral(".jpg");
const QString BitmapExtension = QStringLiteral(".bmp");
const QString DeleteFailed = QStringLiteral("删除操作失败，请检查数据连接... ");

PictureStore::Result pictureRefused(const QString &message)
{
    PictureStore::Result r;
    r.status = PictureStore::Result::Refused;
    r.message = message;
    return r;
}

// JPEG has no transparency: what was see-through shows as white paper
// rather than whatever the colour channels happened to hold.
QImage opaque(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image;
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

// Writes the image to memory; JPEG is flattened first and written at quality 90. An empty array
// means the writer failed.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (qstrcmp(format, "jpeg") == 0)
        writer.setQuality(90);
    if (!writer.write(qstrcmp(format, "jpeg") == 0 ? opaque(image) : image))
        return {};
    return data;
}

// "a.JPG" gives ".JPG", keeping the file name's case. A name without a suffix gives an empty
// string.
QString dottedSuffix(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

} // namespace

PictureStore::PictureStore(Database &db) : m_db(db) {}

// Goes by the file name's last suffix in lower case, not by the content.
PictureStore::Kind PictureStore::kindOf(const QString &name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("bmp"))
        return Kind::Bitmap;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return Kind::Jpeg;
    if (suffix == QLatin1String("gif"))
        return Kind::Gif;
    return Kind::Unknown;
}

QString PictureStore::proposedCaption(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // Cuts at the first dot, not the last: "front.view.jpg" gives "front". A name without a dot
    // stays whole.
    return name.left(name.indexOf(QLatin1Char('.')) < 0 ? name.size() : name.indexOf(QLatin1Char('.')));
}

QString PictureStore::readErrorMessage(const QString &name, const QString &reason)
{
    return QStringLiteral("读取文件：") + name + QStringLiteral("时发生错误！") + QLatin1Char('\n') + reason;
}

QString PictureStore::missingLinkMessage()
{
    return QStringLiteral("当前房源没有内部编号（可能是早期导入的资料），不能增加图片。"
                          "请先在“修改”中把该房源保存一次。");
}

bool PictureStore::list(qint64 linkNumber, QList<Entry> &entries)
{
    entries.clear();
    // A house without a link number has no pictures. That counts as success with an empty list.
    if (linkNumber < 1)
        return true;
    QSqlQuery q(m_db.database());
    q.setForwardOnly(true);
    // The size tells a replaced picture from the one a cache still holds,
    // without reading the data itself.
    if (!m_db.openQuery(SqlFragment(QStringLiteral("select F_ID, F_Caption, F_FileExt, length(F_SETimage) from ")
                                        + Table::Picture + QStringLiteral(" where F_mainID = ? order by F_ID"),
                                    {linkNumber}),
                        q))
        return false;
    while (q.next()) {
        Entry e;
        e.id = q.value(0).toLongLong();
        e.caption = q.value(1).toString();
        e.extension = q.value(2).toString();
        e.dataSize = q.value(3).toLongLong();
        entries << e;
    }
    return true;
}

bool PictureStore::readData(qint64 id, QByteArray &data)
{
    data.clear();
    QSqlQuery q(m_db.database());
    q.setForwardOnly(true);
    if (!m_db.openQuery(SqlFragment(QStringLiteral("select F_SETimage from ") + Table::Picture + QStringLiteral(" where F_ID = ?"),
                                    {id}),
                        q))
        return false;
    // A missing row is a failure, just like a failed query, and data stays empty.
    if (!q.next())
        return false;
    data = q.value(0).toByteArray();
    return true;
}

PictureStore::PictureFile PictureStore::readFile(const QString &path)
{
    PictureFile f;
    const QFileInfo info(path);
    const QString name = info.fileName();
    f.caption = proposedCaption(path);
    if (!info.isFile()) {
        f.message = readErrorMessage(name, QStringLiteral("找不到该文件！"));
        return f;
    }
    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (info.size() > PictureDecoder::MaxFileBytes) {
        f.message = readErrorMessage(name, QStringLiteral("文件太大（%1 MB），只能使用不超过 %2 MB 的图片文件！")
                                               .arg(double(info.size()) / (1024 * 1024), 0, 'f', 1)
                                               .arg(PictureDecoder::MaxFileBytes / (1024 * 1024)));
        return f;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        f.message = readErrorMessage(name, QStringLiteral("无法打开该文件，请检查文件是否正被其他程序使用！"));
        return f;
    }
    const QByteArray data = file.readAll();
    const PictureDecoder::Probe probe = PictureDecoder::probe(data);
    QString problem = probe.problem;
    // The whole picture is decoded even though only bytes are kept, so pixel data that fails to
    // read is refused here rather than when shown.
    if (probe.ok())
        f.image = PictureDecoder::decode(data, {}, &problem);
    if (f.image.isNull()) {
        f.message = readErrorMessage(name, problem);
        return f;
    }
    const Kind named = kindOf(path);
    // JPEG and BMP bytes are stored unchanged. The file's own extension is kept only when it names
    // the same kind: "x.jpeg" stays ".jpeg", while a JPEG named "x.bmp" gets ".jpg". Any other
    // format is re-encoded as JPEG.
    if (probe.format == "jpeg") {
        f.data = data;
        f.extension = named == Kind::Jpeg ? dottedSuffix(path) : JpegExtension;
    } else if (probe.format == "bmp") {
        f.data = data;
        f.extension = named == Kind::Bitmap ? dottedSuffix(path) : BitmapExtension;
    } else {
        f.data = encoded(f.image, "jpeg");
        f.extension = JpegExtension;
        if (f.data.isEmpty())
            f.message = readErrorMessage(name, QStringLiteral("无法把该图片转换为 JPEG 格式！"));
    }
    return f;
}

PictureStore::Result PictureStore::write(const QString &failure, qint64 id,
                                         const std::function<bool(WriteTransaction &, QString *)> &change)
{
    Result r;
    WriteTransaction transaction(m_db);
    QString reason;
    if (change(transaction, &reason)) {
        // The change kind follows the failure text: the delete message means Deleted, and anything
        // else means Saved. An id of 0, as for a new picture, announces no id. The announcement is
        // made before the commit.
        transaction.announce({Table::Picture, failure == DeleteFailed ? DataChange::Deleted : DataChange::Saved,
                              id > 0 ? QList<qint64>{id} : QList<qint64>{}});
        if (transaction.commit()) {
            r.status = Result::Saved;
            r.id = id;
            return r;
        }
    }
    // A reason given by the change wins over the transaction's explanation. The Result keeps its
    // default status, which is not Saved.
    if (reason.isEmpty())
        reason = transaction.explanation();
    r.message = reason.isEmpty() ? failure : failure + QLatin1Char('\n') + reason;
    return r;
}

namespace {

// Runs one statement of a change; a statement that touches no row means the
// picture was deleted meanwhile, which is a failure like any other.
bool runChange(WriteTransaction &transaction, const SqlFragment &statement, QString *reason)
{
    if (!transaction.exec(statement))
        return false;
    // A statement that ran but touched no row means the F_ID no longer exists, so the transaction
    // is refused and the change fails.
    if (transaction.rowsAffected() < 1) {
        *reason = QStringLiteral("该图片已被其他用户删除。");
        transaction.refuse();
        return false;
    }
    return true;
}

} // namespace

PictureStore::Result PictureStore::addFromFile(qint64 linkNumber, const QString &path, const QString &caption)
{
    if (linkNumber < 1)
        return pictureRefused(missingLinkMessage());
    const PictureFile file = readFile(path);
    if (!file.ok())
        return pictureRefused(file.message);
    return add(linkNumber, file, caption);
}

QString PictureStore::captionProblem(const QString &caption)
{
    // A caption longer than CaptionWidth is refused before any database work.
    if (caption.size() > CaptionWidth)
        return QStringLiteral("图片名称最多只能输入%1个字符，请修改！").arg(CaptionWidth);
    return {};
}

PictureStore::Result PictureStore::add(qint64 linkNumber, const PictureFile &file, const QString &caption)
{
    if (linkNumber < 1)
        return pictureRefused(missingLinkMessage());
    if (!file.ok())
        return pictureRefused(file.message);
    if (const QString problem = captionProblem(caption); !problem.isEmpty())
        return pictureRefused(problem);
    qint64 id = 0;
    // write() gets id 0 because the row does not exist yet. The lambda captures the database's new
    // id, which is copied into the Result only on success.
    Result r = write(RecordStore::saveFailedMessage(), 0, [&](WriteTransaction &transaction, QString *) {
        const std::optional<qint64> inserted = transaction.insertReturningId(
            Table::Picture, {Column::LinkNumber, FileExtColumn, DataColumn, CaptionColumn},
            {linkNumber, file.extension, file.data, caption});
        id = inserted.value_or(0);
        return inserted.has_value();
    });
    if (r.ok())
        r.id = id;
    return r;
}

PictureStore::Result PictureStore::replace(qint64 id, const PictureFile &file)
{
    if (!file.ok())
        return pictureRefused(file.message);
    // Replacing also sets the caption to the one proposed from the new file's name, along with the
    // extension and bytes.
    return write(RecordStore::saveFailedMessage(), id, [&](WriteTransaction &transaction, QString *reason) {
        return runChange(transaction,
                         SqlFragment::update(Table::Picture, {CaptionColumn, FileExtColumn, DataColumn},
                                             {file.caption, file.extension, file.data}, Column::Id, id),
                         reason);
    });
}

PictureStore::Result PictureStore::rename(qint64 id, const QString &caption)
{
    if (const QString problem = captionProblem(caption); !problem.isEmpty())
        return pictureRefused(problem);
    return write(RecordStore::saveFailedMessage(), id, [&](WriteTransaction &transaction, QString *reason) {
        return runChange(transaction,
                         SqlFragment::update(Table::Picture, {CaptionColumn}, {caption}, Column::Id, id),
                         reason);
    });
}

PictureStore::Result PictureStore::remove(qint64 id)
{
    // DeleteFailed is the failure text here, which is also what makes write() announce a deletion.
    return write(DeleteFailed, id, [&](WriteTransaction &transaction, QString *reason) {
        return runChange(transaction, SqlFragment(QStringLiteral("delete from ") + Table::Picture + QStringLiteral(" where F_ID = ?"), {id}),
                         reason);
    });
}

PictureStore::Result PictureStore::exportImage(const QImage &image, const QString &path, ExportFormat format,
                                               QString *writtenPath)
{
    Result r;
    if (image.isNull()) {
        r.status = Result::Refused;
        r.message = QStringLiteral("当前没有图片可以输出！");
        return r;
    }
    const bool jpeg = format == ExportFormat::Jpeg;
    const QFileInfo info(path);
    QString target = path;
    // The extension is forced to match the format. "photo.png" exported as JPEG becomes
    // "photo.jpg", a name without a suffix gets one added, and "photo.jpeg" is kept.
    if (jpeg ? kindOf(path) != Kind::Jpeg : kindOf(path) != Kind::Bitmap) {
        const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
        target = QDir(info.path()).filePath(base + (jpeg ? JpegExtension : BitmapExtension));
    }
    // This is set before writing, so the caller has the final name even when writing fails.
    if (writtenPath)
        *writtenPath = target;
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // export leaves an existing file as it was.
    QSaveFile file(target);
    const QString failure = QStringLiteral("输出图片失败：无法写入文件“%1”！").arg(QDir::toNativeSeparators(target));
    if (!file.open(QIODevice::WriteOnly)) {
        r.message = failure;
        return r;
    }
    QImageWriter writer(&file, jpeg ? "jpeg" : "bmp");
    if (jpeg)
        writer.setQuality(90);
    if (!writer.write(jpeg ? opaque(image) : image) || !file.commit()) {
        file.cancelWriting();
        r.message = failure;
        return r;
    }
    r.status = Result::Saved;
    return r;
}

} // namespace Quellon
