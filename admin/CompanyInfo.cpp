/*
 * Reads and writes the agency's details in the SysInfo table and turns the typed home page and
 * e-mail into links that can be opened. load() and save() pair each entry of Members with the
 * column at the same index of columns(), so the two lists must keep one order. load() takes the
 * first row by F_ID. save() counts the rows inside a write transaction, then updates every row, or
 * inserts one when the table is empty.
 */
#include "CompanyInfo.h"

#include "Database.h"
#include "SqlFragment.h"
#include "WriteTransaction.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace Quellon {

namespace {

const QString SysInfo = QStringLiteral("SysInfo");
// Same order as CompanyInfo::Members: load() and save() match members to columns by index alone.
const QStringList &columns()
{
    static const QStringList list{QStringLiteral("F_Code"),     QStringLiteral("F_Name"),     QStringLiteral("F_Manager"),
                                  QStringLiteral("F_Phone"),    QStringLiteral("F_HandPhone"), QStringLiteral("F_Homepage"),
                                  QStringLiteral("F_Email"),    QStringLiteral("F_Enroler"),  QStringLiteral("F_Mem")};
    return list;
}

} // namespace

bool CompanyInfo::load(Database &db, CompanyInfo *info)
{
    QSqlQuery q;
    if (!db.openQuery(SqlFragment(QStringLiteral("select ") + columns().join(QStringLiteral(", "))
                                  + QStringLiteral(" from SysInfo order by F_ID")),
                      q))
        return false;
    *info = CompanyInfo();
    // An empty table is not an error: the caller gets all-empty texts and true.
    if (!q.next())
        return true;
    int column = 0;
    for (CompanyInfo::Member member : Members)
        info->*member = q.value(column++).toString();
    return true;
}

Outcome CompanyInfo::save(Database &db, const CompanyInfo &info)
{
    QVariantList values;
    for (CompanyInfo::Member member : Members)
        values << (info.*member).trimmed();
    // The profile is the last member, so the last value is the one cut to ProfileLength (255)
    // characters.
    values.last() = values.last().toString().left(ProfileLength);
    WriteTransaction write(db);
    // Every row, as there is meant to be only one; a database without one
    // gets it now rather than losing the save.
    QSqlQuery q(db.database());
    q.setForwardOnly(true);
    // Counting inside the transaction decides between update and insert against the same data the
    // write then changes.
    if (!write.select(SqlFragment(QStringLiteral("select count(*) from SysInfo")), q) || !q.next())
        return Outcome::failure(QStringLiteral("保存失败，请检测数据库连接！\n") + write.explanation());
    const qint64 rows = q.value(0).toLongLong();
    // Releases the count's result set before the same connection runs the write.
    q.finish();
    SqlFragment statement = SqlFragment::insert(SysInfo, columns(), values);
    if (rows > 0) {
        QStringList sets;
        for (const QString &column : columns())
            sets << column + QStringLiteral(" = ?");
        // No where clause, so every row gets the values; they bind to the "?" marks in columns()
        // order, as the insert's do.
        statement = SqlFragment(QStringLiteral("update SysInfo set ") + sets.join(QStringLiteral(", ")), values);
    }
    write.exec(statement);
    if (!write.commit())
        return Outcome::failure(QStringLiteral("保存失败，请检测数据库连接！\n") + write.explanation());
    return Outcome::success();
}

QUrl CompanyInfo::homePageUrl(const QString &text)
{
    const QString page = text.trimmed();
    if (page.isEmpty())
        return {};
    // A page typed with its scheme ("https://…") is opened as typed.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return QUrl::fromUserInput(scheme.match(page).hasMatch() ? page : QStringLiteral("http://") + page);
}

bool CompanyInfo::isValidEmail(const QString &text)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._@-]+$"));
    if (!allowed.match(text).hasMatch() || text.contains(QStringLiteral("..")))
        return false;
    // Rejects both a missing at sign (-1) and one with no name before it (0).
    const int at = int(text.indexOf(QLatin1Char('@')));
    if (at <= 0)
        return false;
    const QString domain = text.mid(at + 1);
    const int dot = int(domain.indexOf(QLatin1Char('.')));
    // The domain needs at least four characters, a dot, and three or more after its first dot:
    // "ab.cde" gives 6 - 2 - 1 = 3 and passes, "ab.cd" gives 2 and fails.
    return domain.size() >= 4 && dot >= 0 && domain.size() - dot - 1 >= 3;
}

QUrl CompanyInfo::mailUrl(const QString &text)
{
    const QString address = text.trimmed();
    if (!isValidEmail(address))
        return {};
    // The address has passed isValidEmail(), so it holds no characters a mailto link would need
    // escaped.
    return QUrl(QStringLiteral("mailto:") + address + QStringLiteral("?subject"));
}

} // namespace Quellon
