/*
 * Tests how pictures go from files on disk into rows of t_imageREC through PictureStore, and how
 * they come back as exported files and as ThumbnailCache tiles. The helpers in the anonymous
 * namespace build the inputs. Some are real encoded pictures. Others are damaged, empty or text
 * files, and some are headers that announce a huge size while carrying no pixels. Each test slot
 * gets a fresh FixtureDatabase, MessageRecorder and temporary directory from init, and cleanup
 * drops them. Store results are checked twice: through the Result the call returns, and through
 * direct SQL on the table.
 */
#include "Database.h"
#include "PictureDecoder.h"
#include "PictureStore.h"
#include "TestSupport.h"
#include "ThumbnailCache.h"
#include "TestMain.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <memory>

using namespace Quellon;
using namespace QuellonTest;

namespace {

// Link number under which most pictures are added; the rows are then expected to hold it in
// F_mainID, and listing by it must find them.
const qint64 House = 7;

// A picture with some structure, so that a decoder that gives up half way
// cannot pass for a good one.
QImage sample(int width, int height, const QColor &colour = QColor(200, 40, 40))
{
    // RGB32 has no alpha, so every pixel is opaque; the diagonal line keeps the picture from being
    // a single flat colour.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(Qt::blue);
    painter.drawLine(0, 0, width - 1, height - 1);
    return image;
}

// Encodes the picture in memory with Qt's writer for the named format; the result is empty if that
// format cannot be written.
QByteArray encode(const QImage &image, const char *format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return data;
}

// A BMP header that announces a picture of the given size, followed by a
// little data: enough to be recognised, far too little to hold the pixels.
QByteArray bmpHeader(int width, int height)
{
    // Fifty-four bytes are the 14-byte file header plus the 40-byte info header, followed by 64
    // zero bytes standing in for pixel data.
    QByteArray data(54 + 64, '\0');
    char *d = data.data();
    d[0] = 'B';
    d[1] = 'M';
    // The declared file size is 54 plus 3 bytes per pixel, computed in 64 bits so the product
    // cannot overflow int; for 20000 x 20000 it is 54 + 1,200,000,000, which still fits in 32
    // bits. Row padding is not counted.
    qToLittleEndian<quint32>(quint32(54ll + qint64(width) * 3 * height), d + 2);
    // Pixel data offset, then the info header size, width, height, one plane and 24 bits per
    // pixel, all little-endian as BMP requires.
    qToLittleEndian<quint32>(54, d + 10);
    qToLittleEndian<quint32>(40, d + 14);
    qToLittleEndian<qint32>(width, d + 18);
    qToLittleEndian<qint32>(height, d + 22);
    qToLittleEndian<quint16>(1, d + 26);
    qToLittleEndian<quint16>(24, d + 28);
    return data;
}

quint32 crc32(const QByteArray &bytes)
{
    // Standard reflected CRC-32 as PNG chunks require: start from all ones and invert at the end.
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        // For each bit, `0u - (crc & 1u)` is all ones when the low bit is set and zero otherwise,
        // so the polynomial is XORed in only on a set bit.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The start of a PNG file announcing the given size: a valid signature and
// header chunk, and no pixels.
QByteArray pngHeader(int width, int height)
{
    // The chunk holds its type as well as its 13 data bytes, because the PNG CRC covers both; the
    // length field written below counts only the 13.
    QByteArray chunk("IHDR");
    // The resize zero-fills the data, leaving compression, filter and interlace at 0 after the
    // size, depth and colour type are written.
    chunk.resize(4 + 13, '\0');
    qToBigEndian<quint32>(quint32(width), chunk.data() + 4);
    qToBigEndian<quint32>(quint32(height), chunk.data() + 8);
    chunk[12] = 8; // bits per sample
    chunk[13] = 2; // RGB
    // The explicit length of 8 is needed because the signature contains bytes that a plain C
    // string would not carry whole.
    QByteArray data("\x89PNG\r\n\x1a\n", 8);
    QByteArray length(4, '\0');
    qToBigEndian<quint32>(13, length.data());
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(chunk), crc.data());
    // An empty data chunk, where reading the header stops.
    QByteArray dataChunk(4, '\0');
    // A zero length followed by the type makes an empty IDAT chunk; its CRC covers the four type
    // bytes alone.
    dataChunk += "IDAT";
    QByteArray dataCrc(4, '\0');
    qToBigEndian<quint32>(crc32("IDAT"), dataCrc.data());
    return data + length + chunk + crc + dataChunk + dataCrc;
}

// Maps a row's kind name to file contents. An unknown kind yields empty data, the same as "empty".
QByteArray fileData(const QString &kind)
{
    if (kind == "bmp")
        return encode(sample(40, 30), "BMP");
    if (kind == "jpeg")
        return encode(sample(40, 30), "JPEG");
    if (kind == "png")
        return encode(sample(40, 30), "PNG");
    if (kind == "text")
        return "这不是图片，只是一段文字。\n";
    if (kind == "empty")
        return {};
    if (kind == "cut jpeg") {
        // Cutting a 400 x 300 picture in half leaves a header that is readable while half of the
        // pixel data is missing, so only a decoder that reads to the end notices.
        const QByteArray whole = encode(sample(400, 300), "JPEG");
        return whole.left(whole.size() / 2);
    }
    if (kind == "cut bmp") {
        const QByteArray whole = encode(sample(400, 300), "BMP");
        return whole.left(whole.size() / 2);
    }
    if (kind == "huge bitmap header")
        return bmpHeader(20000, 20000);
    if (kind == "huge PNG header")
        return pngHeader(20000, 20000);
    if (kind == "wide PNG header")
        return pngHeader(15000, 100);
    if (kind == "thin")
        return encode(sample(1, 1000), "BMP");
    return {};
}

// Returns an empty path if the file cannot be opened or is written short, which the tests catch by
// checking the path.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return {};
    return path;
}

// Returns the format name QImageReader detects from the bytes alone, since no file name is given;
// it is empty when nothing matches.
QByteArray formatOf(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).format();
}

// The rectangle of the tile's pixels in the picture's colour.
QRect paintedRect(const QImage &tile, const QColor &colour)
{
    // Unions one-pixel rectangles of the exact colour, giving their bounding box, or a null QRect
    // when no pixel matches.
    QRect found;
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
            if (QColor(tile.pixel(x, y)) == colour)
                found |= QRect(x, y, 1, 1);
    return found;
}

} // namespace

// Data-driven tests share one column scheme per slot: each *_data slot fills rows and the slot of
// the same name fetches them.
class TestPictureStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addFromFile_data();
    void addFromFile();
    void hugeFileIsRefusedUnread();
    void noLinkNumberStoresNothing();
    void listKeepsStoredOrderAndNames();
    void nameLongerThanItsColumnIsRefused();
    void replaceTakesTheNewFileAndItsName();
    void changeOfMissingRowFails_data();
    void changeOfMissingRowFails();
    void failedWriteIsReportedAndRolledBack();
    void exportWritesTheChosenFormat_data();
    void exportWritesTheChosenFormat();
    void thumbnailFitsTheBox_data();
    void thumbnailFitsTheBox();
    void thumbnailIsDecodedOnce();
    void brokenStoredPictureGetsPlaceholder();

private:
    qint64 storedId(const QString &kind, const QString &name, const QString &caption);

    // Recreated for every test by init, so each test starts with an empty t_imageREC and its own
    // directory.
    std::unique_ptr<FixtureDatabase> m_db;
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPictureStore::init()
{
    m_messages = std::make_unique<MessageRecorder>();
    m_db = std::make_unique<FixtureDatabase>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_db->isValid());
    QVERIFY(m_dir->isValid());
}

void TestPictureStore::cleanup()
{
    m_db.reset();
    m_dir.reset();
    m_messages.reset();
}

// Writes the file, adds it under House and returns the new F_ID, or 0 if the store refused or
// failed, so callers can check `> 0`.
qint64 TestPictureStore::storedId(const QString &kind, const QString &name, const QString &caption)
{
    PictureStore store(m_db->dm());
    const PictureStore::Result r = store.addFromFile(House, writeFile(*m_dir, name, fileData(kind)), caption);
    return r.ok() ? r.id : 0;
}

void TestPictureStore::addFromFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fileName");
    // Empty when the file is refused.
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("message");

    const QString damaged = QStringLiteral("该文件不是标准格式的文件，或者该文件已经被损坏！");
    // The stored extension and format come from the file's bytes, not its name. A PNG is stored as
    // JPEG under ".jpg", a bitmap named .jpg stays ".bmp", and a real JPEG keeps its own extension
    // with its letter case.
    QTest::newRow("bitmap") << "bmp" << "house.bmp" << ".bmp" << QByteArray("bmp") << QString();
    QTest::newRow("JPEG in capitals") << "jpeg" << "photo.1.JPEG" << ".JPEG" << QByteArray("jpeg") << QString();
    QTest::newRow("PNG stored as JPEG") << "png" << "plan.png" << ".jpg" << QByteArray("jpeg") << QString();
    QTest::newRow("PNG named .jpg") << "png" << "fake.jpg" << ".jpg" << QByteArray("jpeg") << QString();
    QTest::newRow("bitmap named .jpg") << "bmp" << "scan.jpg" << ".bmp" << QByteArray("bmp") << QString();
    // A 1 x 1000 bitmap must survive storing at its exact size.
    QTest::newRow("one pixel wide") << "thin" << "thin.bmp" << ".bmp" << QByteArray("bmp") << QString();
    QTest::newRow("text named .jpg") << "text" << "notes.jpg" << "" << QByteArray()
                                     << "读取文件：notes.jpg时发生错误！\n" + damaged;
    QTest::newRow("empty") << "empty" << "empty.bmp" << "" << QByteArray() << "读取文件：empty.bmp时发生错误！\n" + damaged;
    QTest::newRow("JPEG cut short") << "cut jpeg" << "cut.jpg" << "" << QByteArray()
                                    << "读取文件：cut.jpg时发生错误！\n" + damaged;
    QTest::newRow("bitmap cut short") << "cut bmp" << "cut.bmp" << "" << QByteArray()
                                      << "读取文件：cut.bmp时发生错误！\n" + damaged;
    // The refusal names the announced size. The 15000 x 100 row has only 1.5 million pixels, so
    // only the side limit can refuse it. The header-only files prove the size is checked before
    // any pixels are read.
    const QString tooLarge = QStringLiteral("图片尺寸太大（%1 像素），只能使用边长不超过 12000 像素、"
                                            "总共不超过 5000 万像素的图片！");
    QTest::newRow("bitmap of 20000 x 20000") << "huge bitmap header" << "huge.bmp" << "" << QByteArray()
                                             << "读取文件：huge.bmp时发生错误！\n" + tooLarge.arg("20000×20000");
    QTest::newRow("PNG of 20000 x 20000") << "huge PNG header" << "huge.png" << "" << QByteArray()
                                          << "读取文件：huge.png时发生错误！\n" + tooLarge.arg("20000×20000");
    QTest::newRow("PNG too wide") << "wide PNG header" << "wide.png" << "" << QByteArray()
                                  << "读取文件：wide.png时发生错误！\n" + tooLarge.arg("15000×100");
}

void TestPictureStore::addFromFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, fileName);
    QFETCH(QString, extension);
    QFETCH(QByteArray, format);
    QFETCH(QString, message);

    const QString path = writeFile(*m_dir, fileName, fileData(kind));
    QVERIFY(!path.isEmpty());
    PictureStore store(m_db->dm());
    // The caption readFile proposes is the file name up to its first dot, so "photo.1.JPEG" gives
    // "photo".
    QCOMPARE(PictureStore::readFile(path).caption, fileName.section('.', 0, 0));
    const PictureStore::Result r = store.addFromFile(House, path, QStringLiteral("客厅"));
    QCOMPARE(r.message, message);
    // An empty expected message means the add must succeed; any message means it must fail with
    // exactly that text.
    QCOMPARE(r.ok(), message.isEmpty());
    // Nothing reaches the user from the store itself: the caller shows r.message.
    QCOMPARE(m_messages->count(), 0);

    QSqlQuery q(m_db->dm().database());
    QVERIFY(q.exec("select F_mainID, F_Caption, F_FileExt, F_SETimage, F_ID from t_imageREC"));
    // A refused file must leave the table with no row at all.
    if (!r.ok()) {
        QVERIFY(!q.next());
        return;
    }
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), House);
    QCOMPARE(q.value(1).toString(), QStringLiteral("客厅"));
    QCOMPARE(q.value(2).toString(), extension);
    const QByteArray data = q.value(3).toByteArray();
    QCOMPARE(q.value(4).toLongLong(), r.id);
    // PNG input is checked as "jpeg" here, so the stored bytes are converted, not copied; the
    // decode below checks that the conversion kept the size.
    QCOMPARE(formatOf(data), format);
    QString problem;
    const QImage image = PictureDecoder::decode(data, {}, &problem);
    QVERIFY2(!image.isNull(), qPrintable(problem));
    QCOMPARE(image.size(), kind == "thin" ? QSize(1, 1000) : QSize(40, 30));
    QVERIFY(!q.next());
}

void TestPictureStore::hugeFileIsRefusedUnread()
{
    // A JPEG start followed by 50 MB: refused by its size, before any reading.
    const QString path = writeFile(*m_dir, "big.jpg", encode(sample(8, 8), "JPEG"));
    QFile file(path);
    // Extends the small valid JPEG to 50 MiB with zero bytes, so only the file size can cause the
    // refusal.
    QVERIFY(file.resize(50ll * 1024 * 1024));
    PictureStore store(m_db->dm());
    const PictureStore::Result r = store.addFromFile(House, path, "大图");
    QCOMPARE(r.status, PictureStore::Result::Refused);
    // The reported 50.0 MB is the 50 x 1024 x 1024 bytes set above, shown to one decimal place.
    QCOMPARE(r.message, QStringLiteral("读取文件：big.jpg时发生错误！\n文件太大（50.0 MB），只能使用不超过 32 MB 的图片文件！"));
    QCOMPARE(m_db->dm().queryInt("select count(*) from t_imageREC"), 0);
}

void TestPictureStore::noLinkNumberStoresNothing()
{
    const QString path = writeFile(*m_dir, "a.bmp", fileData("bmp"));
    PictureStore store(m_db->dm());
    // Neither zero nor a negative link number may add a row or list anything.
    for (qint64 link : {0ll, -3ll}) {
        const PictureStore::Result r = store.addFromFile(link, path, "外观");
        QCOMPARE(r.status, PictureStore::Result::Refused);
        QCOMPARE(r.message, PictureStore::missingLinkMessage());
        // The list starts with one default entry, so the empty check proves list clears its output
        // instead of appending to it.
        QList<PictureStore::Entry> entries{{}};
        QVERIFY(store.list(link, entries));
        QVERIFY(entries.isEmpty());
    }
    QCOMPARE(m_db->dm().queryInt("select count(*) from t_imageREC"), 0);
}

void TestPictureStore::nameLongerThanItsColumnIsRefused()
{
    const QString path = writeFile(*m_dir, "a.bmp", fileData("bmp"));
    PictureStore store(m_db->dm());
    // A caption of exactly CaptionWidth characters must be stored whole, and one more character
    // must be refused.
    const QString fits(PictureStore::CaptionWidth, QChar(0x5385));
    const QString tooLong = fits + QStringLiteral("房");
    const PictureStore::Result added = store.addFromFile(House, path, tooLong);
    QCOMPARE(added.status, PictureStore::Result::Refused);
    QCOMPARE(added.message, QStringLiteral("图片名称最多只能输入255个字符，请修改！"));
    QCOMPARE(m_db->dm().queryInt("select count(*) from t_imageREC"), 0);

    const PictureStore::Result kept = store.addFromFile(House, path, fits);
    QVERIFY2(kept.ok(), qPrintable(kept.message));
    // A rename that is too long is refused and leaves the stored caption as it was.
    QCOMPARE(store.rename(kept.id, QString(10000, QChar(0x5385))).status, PictureStore::Result::Refused);
    QCOMPARE(m_db->dm().queryText(SqlFragment(QStringLiteral("select F_Caption from t_imageREC where F_ID = ?"), {kept.id})),
             fits);
}

void TestPictureStore::listKeepsStoredOrderAndNames()
{
    const qint64 first = storedId("jpeg", "a.JPEG", "卧室");
    const qint64 second = storedId("bmp", "b.bmp", "厨房");
    // F_ID grows with insertion order, which the list order below relies on.
    QVERIFY(first > 0 && second > first);
    // Another house's picture is not listed.
    PictureStore store(m_db->dm());
    QVERIFY(store.addFromFile(House + 1, writeFile(*m_dir, "c.bmp", fileData("bmp")), "别家").ok());

    QList<PictureStore::Entry> entries;
    QVERIFY(store.list(House, entries));
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).id, first);
    // An entry's name is its caption followed by the stored extension, with the extension's letter
    // case kept.
    QCOMPARE(entries.at(0).name(), QStringLiteral("卧室.JPEG"));
    QCOMPARE(entries.at(1).name(), QStringLiteral("厨房.bmp"));
    QByteArray data;
    QVERIFY(store.readData(second, data));
    // dataSize must equal the byte count of the stored picture data.
    QCOMPARE(entries.at(1).dataSize, data.size());
}

void TestPictureStore::replaceTakesTheNewFileAndItsName()
{
    const qint64 id = storedId("bmp", "same.bmp", "客厅");
    QVERIFY(id > 0);
    // Another file of the very same name: its bytes are what counts.
    QTemporaryDir other;
    const QByteArray newer = encode(sample(50, 20, Qt::green), "BMP");
    const QString path = writeFile(other, "same.bmp", newer);
    PictureStore store(m_db->dm());
    // The replacement comes from readFile, so it brings the new file's name as the caption as well
    // as its bytes.
    const PictureStore::Result r = store.replace(id, PictureStore::readFile(path));
    QVERIFY2(r.ok(), qPrintable(r.message));
    QByteArray data;
    QVERIFY(store.readData(id, data));
    QCOMPARE(data, newer);
    // The caption is now "same" from the file name, no longer the caption given when the picture
    // was added.
    QCOMPARE(m_db->dm().queryText("select F_Caption || F_FileExt from t_imageREC"), QStringLiteral("same.bmp"));
}

void TestPictureStore::changeOfMissingRowFails_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("rename") << "rename" << "保存失败，请检测数据库连接！\n该图片已被其他用户删除。";
    QTest::newRow("replace") << "replace" << "保存失败，请检测数据库连接！\n该图片已被其他用户删除。";
    QTest::newRow("delete") << "delete" << "删除操作失败，请检查数据连接... \n该图片已被其他用户删除。";
}

void TestPictureStore::changeOfMissingRowFails()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    const qint64 kept = storedId("bmp", "kept.bmp", "保留");
    const qint64 gone = storedId("bmp", "gone.bmp", "已删");
    // Removes the row behind the store's back, the way another workstation would.
    QVERIFY(m_db->dm().execute(SqlFragment("delete from t_imageREC where F_ID = ?", {gone})));

    PictureStore store(m_db->dm());
    PictureStore::Result r;
    if (change == "rename")
        r = store.rename(gone, "新名");
    else if (change == "replace")
        r = store.replace(gone, PictureStore::readFile(writeFile(*m_dir, "new.bmp", fileData("bmp"))));
    else
        r = store.remove(gone);
    QCOMPARE(r.status, PictureStore::Result::Failed);
    QCOMPARE(r.message, message);
    // A depth of zero shows that no transaction is left open after the failed change.
    QCOMPARE(m_db->dm().transactionDepth(), 0);
    QCOMPARE(m_db->dm().queryText(SqlFragment("select F_Caption from t_imageREC where F_ID = ?", {kept})),
             QStringLiteral("保留"));

    // The same change on a row that is there works.
    if (change == "rename") {
        // Replace is not repeated on the kept row; rename and delete are, and both must succeed
        // there.
        QVERIFY(store.rename(kept, "新名").ok());
        QCOMPARE(m_db->dm().queryText("select F_Caption from t_imageREC"), QStringLiteral("新名"));
    } else if (change == "delete") {
        QVERIFY(store.remove(kept).ok());
        QCOMPARE(m_db->dm().queryInt("select count(*) from t_imageREC"), 0);
    }
}

void TestPictureStore::failedWriteIsReportedAndRolledBack()
{
    const qint64 id = storedId("bmp", "a.bmp", "原名");
    // From here on, inserts and updates on t_imageREC are made to fail, so both the add and the
    // rename below hit a failing statement.
    QVERIFY(refuseWrites(m_db->dm(), QStringLiteral("refuse_insert"), QStringLiteral("insert"), QStringLiteral("t_imageREC")));
    QVERIFY(refuseWrites(m_db->dm(), QStringLiteral("refuse_update"), QStringLiteral("update"), QStringLiteral("t_imageREC")));
    PictureStore store(m_db->dm());
    const PictureStore::Result added = store.addFromFile(House, writeFile(*m_dir, "b.bmp", fileData("bmp")), "新图");
    QCOMPARE(added.status, PictureStore::Result::Failed);
    QVERIFY2(added.message.startsWith(QStringLiteral("保存失败，请检测数据库连接！")), qPrintable(added.message));
    const PictureStore::Result renamed = store.rename(id, "新名");
    QCOMPARE(renamed.status, PictureStore::Result::Failed);
    QVERIFY(renamed.message.startsWith(QStringLiteral("保存失败，请检测数据库连接！")));
    // The failures must be rolled back completely, with no transaction left open.
    QCOMPARE(m_db->dm().transactionDepth(), 0);
    // Only the row stored before the writes were refused may remain, still under its first
    // caption.
    QCOMPARE(joinedRows(m_db->dm(), QStringLiteral("select F_Caption from t_imageREC order by F_ID")), QStringLiteral("原名"));
}

void TestPictureStore::exportWritesTheChosenFormat_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("magic");

    const int jpeg = int(PictureStore::ExportFormat::Jpeg);
    const int bitmap = int(PictureStore::ExportFormat::Bitmap);
    const QByteArray jpegStart("\xFF\xD8\xFF");
    // The written name keeps an extension that already fits the format, in any letter case. An
    // extension that does not fit is replaced, and a missing one is added.
    QTest::newRow("JPEG") << jpeg << "out.jpg" << "out.jpg" << jpegStart;
    QTest::newRow("JPEG keeps .JPEG") << jpeg << "out.JPEG" << "out.JPEG" << jpegStart;
    QTest::newRow("JPEG under a bitmap name") << jpeg << "out.bmp" << "out.jpg" << jpegStart;
    QTest::newRow("JPEG without extension") << jpeg << "out" << "out.jpg" << jpegStart;
    // The expected starts are the JPEG start-of-image marker and the BMP "BM" signature.
    QTest::newRow("bitmap") << bitmap << "out.bmp" << "out.bmp" << QByteArray("BM");
    QTest::newRow("bitmap under a JPEG name") << bitmap << "photo.jpg" << "photo.bmp" << QByteArray("BM");
}

void TestPictureStore::exportWritesTheChosenFormat()
{
    QFETCH(int, format);
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QFETCH(QByteArray, magic);

    // With transparency, which JPEG cannot hold.
    QImage image = sample(30, 20).convertToFormat(QImage::Format_ARGB32);
    // One transparent pixel, so that the JPEG export has to deal with alpha.
    image.setPixelColor(0, 0, Qt::transparent);
    QString path;
    const PictureStore::Result r =
        PictureStore::exportImage(image, m_dir->filePath(chosen), PictureStore::ExportFormat(format), &path);
    QVERIFY2(r.ok(), qPrintable(r.message));
    // exportImage reports the path it actually wrote through the last argument.
    QCOMPARE(path, m_dir->filePath(written));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    // The file's first bytes, not its extension, prove which format was written.
    QVERIFY(data.startsWith(magic));
    QCOMPARE(PictureDecoder::decode(data).size(), QSize(30, 20));
    // When the extension had to change, no file may be left under the name first chosen.
    if (chosen != written)
        QVERIFY(!QFile::exists(m_dir->filePath(chosen)));
}

void TestPictureStore::thumbnailFitsTheBox_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("painted");
    // The tile is 80 x 80 and the picture is fitted into the 64 x 64 box centred in it. For 200 x
    // 100 that gives 64 x 32 at (8, 24), since (80 - 32) / 2 is 24.
    QTest::newRow("wide") << QSize(200, 100) << QRect(8, 24, 64, 32);
    QTest::newRow("tall") << QSize(100, 200) << QRect(24, 8, 32, 64);
    // Small pictures are scaled up: 30 x 30 fills the whole 64 x 64 box.
    QTest::newRow("small square") << QSize(30, 30) << QRect(8, 8, 64, 64);
    // By the proportions it would be 0 pixels wide.
    QTest::newRow("one pixel wide") << QSize(1, 1000) << QRect(38, 8, 4, 64);
    // The one-pixel side is kept at 4 pixels rather than 0, centred at (80 - 4) / 2 = 38.
    QTest::newRow("one pixel high") << QSize(1000, 1) << QRect(8, 38, 64, 4);
}

void TestPictureStore::thumbnailFitsTheBox()
{
    QFETCH(QSize, size);
    QFETCH(QRect, painted);
    const QColor colour(0, 160, 0);
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    ThumbnailCache cache;
    // Id, caption, extension and data size; the data size only needs to be set for the cache to
    // use the entry.
    const PictureStore::Entry entry{1, "图", ".bmp", 1};
    const ThumbnailCache::Thumbnail t = cache.thumbnail(entry, [&] { return encode(image, "BMP"); });
    QVERIFY2(t.ok(), qPrintable(t.problem));
    // The loader is called to supply the bytes, and the result is compared by tile size and by
    // where the picture's colour appears.
    QCOMPARE(t.tile.size(), QSize(80, 80));
    QCOMPARE(paintedRect(t.tile, colour), painted);
}

void TestPictureStore::thumbnailIsDecodedOnce()
{
    ThumbnailCache cache;
    int loads = 0;
    const QByteArray data = encode(sample(300, 200), "JPEG");
    const auto load = [&] {
        ++loads;
        return data;
    };
    PictureStore::Entry entry{5, "外观", ".jpg", data.size()};
    bool fresh = false;
    const QImage first = cache.thumbnail(entry, load, &fresh).tile;
    QVERIFY(fresh);
    // A second call with the same entry returns the cached tile, clears the fresh flag and does
    // not call the loader.
    QCOMPARE(cache.thumbnail(entry, load, &fresh).tile, first);
    QVERIFY(!fresh);
    QCOMPARE(loads, 1);
    // Replaced by data of another size: decoded again.
    entry.dataSize += 1;
    // A changed dataSize counts as new data, so the picture is loaded and decoded again under the
    // same id.
    cache.thumbnail(entry, load, &fresh);
    QVERIFY(fresh);
    QCOMPARE(loads, 2);
    // forget drops the cached tile for this id, so the next call decodes once more, giving three
    // decodes in all.
    cache.forget(entry.id);
    cache.thumbnail(entry, load);
    QCOMPARE(cache.decodeCount(), 3);
}

void TestPictureStore::brokenStoredPictureGetsPlaceholder()
{
    ThumbnailCache cache;
    // Bytes that cannot be decoded give the damaged-file problem text, and the call still returns
    // a tile.
    const ThumbnailCache::Thumbnail broken =
        cache.thumbnail({1, "坏图", ".jpg", 10}, [] { return QByteArray("not a picture"); });
    QCOMPARE(broken.problem, QStringLiteral("该文件不是标准格式的文件，或者该文件已经被损坏！"));
    // Even a broken picture gets a full 80 x 80 placeholder tile.
    QCOMPARE(broken.tile.size(), QSize(80, 80));
    // GIF pictures are not decoded at all.
    int loads = 0;
    // The ".GIF" extension is in capitals, so the GIF case is recognised regardless of letter
    // case.
    const ThumbnailCache::Thumbnail gif = cache.thumbnail({2, "动画", ".GIF", 10}, [&] {
        ++loads;
        return QByteArray();
    });
    QVERIFY(gif.ok());
    // The loader was never called, yet the result counts as ok and has a tile.
    QCOMPARE(loads, 0);
    QVERIFY(!gif.tile.isNull());
}

QUELLON_TEST_MAIN(TestPictureStore)
#include "tst_picturestore.moc"
