#include "QueryField.h"

#include "SqlDialect.h"
#include "TreePath.h"

namespace Quellon {

SqlFragment QueryField::condition(const QString &typed, const SqlDialect &dialect) const
{
    if (typed.trimmed().isEmpty())
        return {};
    const QString text = asTyped ? typed : typed.trimmed();
    switch (match) {
    case StartsWith:
        return dialect.startsWithTyped(column, text);
    case TreePath:
        // A path chosen in the tree (or typed as one) means that node and
        // what lies below it, compared as stored: backslashes are part of the
        // path, and a sibling whose name merely begins with the node's name
        // (杭州 and 杭州湾) is not below it. The root stands for every record.
        // Anything else typed here is searched for as in any text field.
        if (text == TreePath::rootPath())
            return {};
        if (text.startsWith(TreePath::rootPath()))
            return dialect.pathOrBelow(column, text, TreePath::separator());
        return dialect.containsTyped(column, text);
    case Contains:
        break;
    }
    return dialect.containsTyped(column, text);
}

int QueryField::maskedFieldSearched(const QList<QueryField> &fields, const QStringList &texts, bool masked,
                                    const QStringList &maskedColumns)
{
    if (!masked)
        return -1;
    for (int i = 0; i < fields.size() && i < texts.size(); ++i) {
        const QString column = fields.at(i).column.section(QLatin1Char('.'), -1);
        if (!texts.at(i).trimmed().isEmpty() && maskedColumns.contains(column, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

QString QueryField::maskedSearchRefusal(const QString &caption)
{
    QString name = caption.trimmed();
    if (name.endsWith(QStringLiteral("：")) || name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return QStringLiteral("“%1”中的内容对您是隐藏的，不能按它查询，请清空该项后再查询。").arg(name.remove(QLatin1Char(' ')));
}

SqlFragment QueryField::allOf(const QList<QueryField> &fields, const QStringList &texts, const SqlDialect &dialect)
{
    SqlFragment all;
    for (int i = 0; i < fields.size() && i < texts.size(); ++i)
        all &= fields.at(i).condition(texts.at(i), dialect);
    return all;
}

bool QueryField::anyFilled(const QStringList &texts)
{
    for (const QString &text : texts) {
        if (!text.trimmed().isEmpty())
            return true;
    }
    return false;
}

QueryField QueryField::text(const char *caption, const char *column, Match match, bool chinese)
{
    QueryField f;
    f.caption = QString::fromUtf8(caption);
    f.column = QString::fromLatin1(column);
    f.match = match;
    f.chinese = chinese;
    return f;
}

QueryField QueryField::codeList(const char *caption, const char *column, Match match, const char *kind)
{
    QueryField f = text(caption, column, match);
    f.control = CodeList;
    f.codeKind = QString::fromLatin1(kind);
    return f;
}

} // namespace Quellon
