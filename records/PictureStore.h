#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

namespace Quellon {

class Database;
class WriteTransaction;

// The pictures of houses, stored as image data in t_imageREC under the
// house's link number. Every change runs in a transaction of its own with all
// values bound; the stored extension always names the format of the stored
// bytes, so whoever reads a row can decode it.
class PictureStore
{
public:
    enum class Kind { Bitmap, Jpeg, Gif, Unknown };
    enum class ExportFormat { Jpeg, Bitmap };

    struct Entry
    {
        qint64 id = 0;
        QString caption;
        QString extension; // with its dot, as stored
        qint64 dataSize = 0;
        QString name() const { return caption + extension; }
    };

    // A picture file read, checked and ready to store.
    struct PictureFile
    {
        QByteArray data;
        QString extension;
        QString caption; // the file name up to its first "."
        QImage image;    // at natural size
        QString message; // Chinese, why the file cannot be used; empty when it can
        bool ok() const { return message.isEmpty(); }
    };

    struct Result
    {
        enum Status { Saved, Refused, Failed };
        Status status = Failed;
        QString message;
        qint64 id = 0;
        bool ok() const { return status == Saved; }
    };

    // The most characters a picture's name (F_Caption) takes.
    static constexpr int CaptionWidth = 255;
    // Why a name cannot be stored; empty when it can.
    static QString captionProblem(const QString &caption);

    explicit PictureStore(Database &db);

    // The house's pictures in stored order; reported and false when they
    // cannot be read. A link number below 1 has none.
    bool list(qint64 linkNumber, QList<Entry> &entries);
    // The stored bytes of one picture; false (reported) when the row cannot
    // be read or is gone.
    bool readData(qint64 id, QByteArray &data);

    // Reads a picture file for storing. BMP and JPEG data are kept as they
    // are under an extension of their own kind (the file's, when it names
    // the right kind); any other picture is stored as JPEG under ".jpg".
    static PictureFile readFile(const QString &path);

    // Adds the file under the house's link number with the caption given.
    Result addFromFile(qint64 linkNumber, const QString &path, const QString &caption);
    Result add(qint64 linkNumber, const PictureFile &file, const QString &caption);
    // Stores the file's picture over a row, which takes the file's name.
    Result replace(qint64 id, const PictureFile &file);
    Result rename(qint64 id, const QString &caption);
    Result remove(qint64 id);

    // Writes real JPEG or BMP data; the file name gets the format's
    // extension unless it already has one of that format. The name written
    // comes back in *writtenPath. Nothing is left behind on failure.
    static Result exportImage(const QImage &image, const QString &path, ExportFormat format,
                              QString *writtenPath = nullptr);

    static Kind kindOf(const QString &name);
    // The caption proposed for a file: its name up to the first ".".
    static QString proposedCaption(const QString &path);
    static QString readErrorMessage(const QString &name, const QString &reason);
    static QString missingLinkMessage();

private:
    Result write(const QString &what, qint64 id, const std::function<bool(WriteTransaction &, QString *)> &change);

    Database &m_db;
};

} // namespace Quellon
