#include "XlsxWriter.h"

#include "FileMover.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDebug>
#include <QRandomGenerator>

#include <xlsxwriter.h>

#include <cstdio>

namespace Quellon {

namespace {
// The longest text a cell holds.
constexpr int MaxCellText = 32767;

QString reason(int code)
{
    switch (code) {
    case LXW_ERROR_CREATING_XLSX_FILE:
        return QStringLiteral("无法创建文件，请检查文件夹是否可写。");
    case LXW_ERROR_CREATING_TMPFILE:
        return QStringLiteral("无法建立临时文件，请检查磁盘空间。");
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return QStringLiteral("写入文件失败，磁盘可能已满。");
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("内存不足。");
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return QStringLiteral("超出工作表的行数或列数。");
    default:
        return QStringLiteral("写入失败（代码 %1）。").arg(code);
    }
}
// A workbook written over an older file keeps who may read it, as a file
// saved again does.
bool keepPermissionsOf(const QString &target, const QString &part, QString *error)
{
    const QFileInfo old(target);
    if (!old.isFile())
        return true;
    QFile file(part);
    if (file.setPermissions(old.permissions()))
        return true;
    *error = file.errorString();
    return false;
}
} // namespace

struct XlsxWriter::Workbook
{
    lxw_workbook *book = nullptr;
    lxw_worksheet *sheet = nullptr;
    QList<lxw_format *> formats;
    QByteArray tmpdir; // kept while the workbook lives
};

XlsxWriter::XlsxWriter(const QString &path) : m_path(path), m_book(std::make_unique<Workbook>()) {}

XlsxWriter::~XlsxWriter()
{
    discard();
}

bool XlsxWriter::fail(const QString &why)
{
    if (m_error.isEmpty())
        m_error = QStringLiteral("无法导出到文件“%1”：%2").arg(QDir::toNativeSeparators(m_path), why);
    return false;
}

bool XlsxWriter::check(int code)
{
    return code == LXW_NO_ERROR || fail(reason(code));
}

bool XlsxWriter::open(const QString &sheetName)
{
    const QFileInfo target(m_path);
    // The name is taken now, in the target's folder, so that a folder that
    // cannot be written fails before any row is read, and the finished file
    // is moved within one disk. It is made as any file the user saves is,
    // readable as the umask allows (a temporary file would be the owner's
    // alone, and so would the workbook written into it).
    QString why;
    for (int attempt = 0; attempt < 16 && m_partPath.isEmpty(); ++attempt) {
        const QString name = target.dir().filePath(
            QStringLiteral(".~%1.%2").arg(target.fileName()).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        QFile part(name);
        if (part.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            m_partPath = name;
        else
            why = part.errorString();
    }
    if (m_partPath.isEmpty())
        return fail(QStringLiteral("无法在文件夹中创建文件（%1）。").arg(why));

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    // The rows wait in a temporary file until the workbook is closed: in the
    // target's folder rather than /tmp, which may be held in memory. The
    // library removes its name as soon as it has opened it.
    m_book->tmpdir = QFile::encodeName(target.absolutePath());
    options.tmpdir = m_book->tmpdir.data();
    const QByteArray name = QFile::encodeName(m_partPath);
    m_book->book = workbook_new_opt(name.constData(), &options);
    if (!m_book->book)
        return fail(reason(LXW_ERROR_MEMORY_MALLOC_FAILED));
    const QByteArray sheet = sheetName.toUtf8();
    if (workbook_validate_sheet_name(m_book->book, sheet.constData()) != LXW_NO_ERROR)
        return fail(QStringLiteral("工作表名称“%1”不合规。").arg(sheetName));
    m_book->sheet = workbook_add_worksheet(m_book->book, sheet.constData());
    return m_book->sheet || fail(reason(LXW_ERROR_MEMORY_MALLOC_FAILED));
}

int XlsxWriter::format(const QString &numberFormat)
{
    const auto known = m_formats.constFind(numberFormat);
    if (known != m_formats.constEnd())
        return *known;
    if (!m_book->book)
        return -1;
    lxw_format *style = workbook_add_format(m_book->book);
    if (!style)
        return -1;
    format_set_num_format(style, numberFormat.toUtf8().constData());
    m_book->formats << style;
    const int id = int(m_book->formats.size()) - 1;
    m_formats.insert(numberFormat, id);
    return id;
}

bool XlsxWriter::writeText(int row, int column, const QString &text, int format)
{
    if (!m_book->sheet)
        return fail(reason(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE));
    // worksheet_write_string stores the text as it is: "=1+1" stays text.
    const QByteArray utf8 = (text.size() > MaxCellText ? text.left(MaxCellText) : text).toUtf8();
    return check(worksheet_write_string(m_book->sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(),
                                        m_book->formats.value(format)));
}

bool XlsxWriter::writeNumber(int row, int column, double value, int format)
{
    if (!m_book->sheet)
        return fail(reason(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE));
    return check(worksheet_write_number(m_book->sheet, lxw_row_t(row), lxw_col_t(column), value,
                                        m_book->formats.value(format)));
}

bool XlsxWriter::writeDateTime(int row, int column, const QDateTime &moment, int format)
{
    if (!m_book->sheet)
        return fail(reason(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE));
    const QDate date = moment.date();
    const QTime time = moment.time();
    // The spreadsheet counts days from 1900; earlier dates can only be text.
    if (date.year() < 1900)
        return writeText(row, column, moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), format);
    lxw_datetime value{date.year(), date.month(), date.day(), time.hour(), time.minute(),
                       time.second() + time.msec() / 1000.0};
    return check(worksheet_write_datetime(m_book->sheet, lxw_row_t(row), lxw_col_t(column), &value,
                                          m_book->formats.value(format)));
}

bool XlsxWriter::commit()
{
    if (!m_book->book) {
        discard();
        return fail(reason(LXW_ERROR_CREATING_XLSX_FILE));
    }
    if (!m_error.isEmpty()) {
        discard();
        return false;
    }
    const lxw_error closed = workbook_close(m_book->book);
    m_book->book = nullptr;
    m_book->sheet = nullptr;
    m_book->formats.clear();
    QString why;
    if (closed != LXW_NO_ERROR) {
        fail(reason(closed));
    } else if (!keepPermissionsOf(m_path, m_partPath, &why)) {
        qWarning().noquote() << "xlsx permissions:" << why;
        fail(QStringLiteral("无法设置文件的权限。"));
    } else if (!FileMover::flushFile(m_partPath, &why)) {
        qWarning().noquote() << "xlsx flush:" << why;
        fail(QStringLiteral("写入文件失败，磁盘可能已满。"));
    } else if (!FileMover::replace(m_partPath, m_path, &why)) {
        qWarning().noquote() << "xlsx rename:" << why;
        fail(QStringLiteral("无法替换该文件，它可能正被其他程序打开。"));
    } else {
        m_partPath.clear();
        FileMover::flushFolder(QFileInfo(m_path).absolutePath());
        return true;
    }
    discard();
    return false;
}

void XlsxWriter::discard()
{
    if (m_book && m_book->book) {
        // Freed without closing: closing would first compress every row
        // written so far, only for the part to be removed. The rows wait in
        // the sheet's temporary file, which freeing leaves open; its name is
        // gone already, so closing it gives the space back.
        if (m_book->sheet && m_book->sheet->optimize_tmpfile) {
            std::fclose(m_book->sheet->optimize_tmpfile);
            m_book->sheet->optimize_tmpfile = nullptr;
        }
        lxw_workbook_free(m_book->book);
        m_book->book = nullptr;
        m_book->sheet = nullptr;
        m_book->formats.clear();
    }
    if (!m_partPath.isEmpty()) {
        QFile::remove(m_partPath);
        m_partPath.clear();
    }
}

} // namespace Quellon
