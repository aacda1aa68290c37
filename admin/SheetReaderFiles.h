#pragma once

#include <QByteArray>
#include <QString>

// What the three readers share about the files they are handed: how a file
// is named in a message, and the messages every kind of file can earn.
namespace Quellon::SheetReaderFiles {

// The file as the user picked it, with the system's separators.
QString shown(const QString &path);

QString notFound(const QString &path);
QString unreadable(const QString &path);
QString notAWorkbook(const QString &path);
QString protectedWorkbook(const QString &path);
QString damagedSheet(const QString &path, const QString &sheet);
QString noSuchSheet(const QString &path, const QString &sheet);
// A row with a cell past the last column a spreadsheet has.
QString tooManyColumns(const QString &path, const QString &sheet, int row);
// A cell longer than a spreadsheet lets a cell be.
QString cellTooLong(const QString &path, const QString &sheet, int row);
// Shared texts past SheetLimits::MaxSharedCharacters.
QString tooMuchSharedText(const QString &path);
// A formula cell that carries no value it gave.
QString formulaWithoutResult();
// A text outside any sheet's rows longer than a cell may be.
QString textTooLong(const QString &path);

// Whether bytes start as a compound document does (an Excel 97 workbook,
// or the container of an encrypted newer one).
bool isCompoundDocument(const QByteArray &start);

// Whether a compound document holds an encrypted Office package (a password-
// protected .xlsx is one: its zip sits encrypted inside the streams
// "EncryptionInfo" and "EncryptedPackage").
bool isEncryptedPackage(const QString &path);

enum class StreamRead { Read, Missing, Damaged, Unreadable };
// Reads a stream of a compound document whole (a workbook's "Workbook");
// Damaged when the file is no compound document or its sectors do not hold
// the stream, Unreadable when the file cannot be opened. Never reads more
// than the file's own size.
StreamRead readStream(const QString &path, const QString &name, QByteArray *data);

} // namespace Quellon::SheetReaderFiles
