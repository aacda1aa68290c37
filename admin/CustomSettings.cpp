/*
 * Reads and writes the agency settings kept in KeyValue, where each setting is known only by its
 * row's position. captions() and edited() work on the list in memory, using rowOfCaption() to
 * place each caption. save() then writes the list onto the existing rows in F_ID order. renumber()
 * is separate: it rewrites every house or client code from its F_ID.
 */
#include "CustomSettings.h"

#include "Database.h"
#include "SqlDialect.h"
#include "StoredNames.h"
#include "WriteTransaction.h"

#include <QSqlQuery>

namespace Quellon {

QStringList CustomSettings::captions(const QStringList &settings)
{
    QStringList out;
    for (int i = 0; i < Captions; ++i)
        out << settings.value(rowOfCaption(i) - 1);
    return out;
}

QStringList CustomSettings::edited(QStringList settings, const QStringList &captions, int moneyPlaces)
{
    // Padded to Rows, so the caption and money indexes below are always in range.
    while (settings.size() < Rows)
        settings << QString();
    // Extra captions are ignored; with fewer captions, the remaining ones keep their stored text.
    for (int i = 0; i < Captions && i < captions.size(); ++i)
        settings[rowOfCaption(i) - 1] = captions.at(i);
    // Clamped to 0..MaxPlaces: 12 is stored as "8" and -1 as "0".
    settings[MoneyRow - 1] = QString::number(qBound(0, moneyPlaces, MaxPlaces));
    return settings;
}

Outcome CustomSettings::save(Database &db, const QStringList &settings)
{
    WriteTransaction write(db);
    QList<qint64> ids;
    {
        QSqlQuery q(db.database());
        q.setForwardOnly(true);
        if (!write.select(SqlFragment(QStringLiteral("select F_ID from KeyValue order by F_ID")), q))
            return Outcome::failure(QStringLiteral("保存失败，请检测数据库连接！\n") + write.explanation());
        while (q.next())
            ids << q.value(0).toLongLong();
    }
    // The i-th setting goes to the i-th smallest F_ID. Table rows beyond the list's length are
    // left as they are.
    for (int i = 0; i < settings.size(); ++i) {
        const SqlFragment statement =
            i < ids.size()
                ? SqlFragment::update(QStringLiteral("KeyValue"), {QStringLiteral("F_Value")}, {settings.at(i)}, Column::Id, ids.at(i))
                : SqlFragment::insert(QStringLiteral("KeyValue"), {QStringLiteral("F_Value")}, {settings.at(i)});
        write.exec(statement);
    }
    if (!write.commit())
        return Outcome::failure(QStringLiteral("保存失败，请检测数据库连接！\n") + write.explanation());
    return Outcome::success();
}

bool CustomSettings::renumber(Database &db, RecordKind kind, QString *refusal)
{
    const QString table = kind == RecordKind::House ? Table::House : Table::Client;
    bool ok = false;
    // coalesce() turns an empty table into 0. If the query fails, the method returns false with
    // *refusal untouched.
    const qint64 largest = db.queryInt(SqlFragment(QStringLiteral("select coalesce(max(F_ID), 0) from ") + table), &ok);
    if (!ok)
        return false;
    // A largest F_ID of 123456789 has nine digits, more than eight, so it is refused before any
    // code changes.
    if (QString::number(largest).size() > CodeDigits) {
        if (refusal)
            *refusal = QStringLiteral("记录的流水号 %1 超过 %2 位，无法生成 %2 位编号，原有编号未作改动。").arg(largest).arg(CodeDigits);
        return false;
    }
    // One statement: the codes change all together or not at all.
    if (!db.execute(SqlFragment(QStringLiteral("update %1 set F_code = %2")
                                    .arg(table, db.dialect().zeroPadded(Column::Id, CodeDigits)))))
        return false;
    // Every record of the table changed.
    db.announce({table, DataChange::Saved, {}});
    return true;
}

} // namespace Quellon
