/*
 * Keeps one tree of t_treecode, chosen by the flag, in step with the user's edits. add gets its
 * code from newCode and inserts the row inside a WriteTransaction. rename goes through renameRows,
 * which rewrites the node, its descendants' paths and, for the two known trees, the house or
 * client records, all before one commit. Statement failures come back as text from run and reach
 * the user through tellFailure or tellRefusal.
 */
#include "TreeCodeService.h"

#include "Database.h"
#include "StoredNames.h"
#include "TreePath.h"
#include "WriteTransaction.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace Quellon {

namespace {
// Leads every failure message; the engine's explanation, when there is one, follows on its own
// line.
const QString ConnectionFailed = QStringLiteral("数据连接失败，请与作者联系... ");

// The records that store a path of the tree: houses name their region,
// clients their category.
struct PathColumn
{
    QString table;
    QString column;
};

// The flag is matched without regard to case. Any other tree has no records carrying its paths, so
// renaming a node touches t_treecode alone.
std::optional<PathColumn> pathColumnOf(const QString &flag)
{
    if (flag.compare(TreeCodeService::areaFlag(), Qt::CaseInsensitive) == 0)
        return PathColumn{Table::House, Column::Region};
    if (flag.compare(TreeCodeService::clientTypeFlag(), Qt::CaseInsensitive) == 0)
        return PathColumn{Table::Client, QStringLiteral("F_cltType")};
    return std::nullopt;
}

// Stops at the first failing step. It then logs the engine's text and writes the explanation to
// *error, which must not be null.
bool run(QSqlQuery &query, const SqlFragment &statement, QString *error)
{
    bool ok = query.prepare(statement.sql());
    if (ok) {
        Database::bind(query, statement.values());
        ok = query.exec();
    }
    if (!ok) {
        qWarning().noquote() << "tree update failed:" << query.lastError().text();
        *error = Database::explainError(query.lastError());
    }
    return ok;
}

// told may be null, as the public methods default it.
void tellFailure(Outcome *told, const QString &error)
{
    if (told)
        *told = Outcome::failure(error.isEmpty() ? ConnectionFailed : ConnectionFailed + QLatin1Char('\n') + error);
}

void tellRefusal(Outcome *told, const QString &message)
{
    if (told)
        *told = {false, message, MessageKind::Information};
}
} // namespace

TreeCodeService::TreeCodeService(Database &db, const QString &flag)
    : m_db(db)
    , m_flag(flag)
{
}

QList<TreeNode> TreeCodeService::readNodes()
{
    QList<TreeNode> nodes;
    QSqlQuery query;
    query.setForwardOnly(true);
    // A query that fails to open yields an empty list, the same as a tree without rows.
    if (!m_db.openQuery(SqlFragment(QStringLiteral("select F_code,F_name,F_likecode from t_treecode where F_flag = ? order by F_code"),
                                    {m_flag}),
                        query))
        return nodes;
    while (query.next()) {
        const QString code = query.value(0).toString();
        // codeLength counts the code's characters, so 001 gives 3 and no stored row reads as the
        // root.
        nodes.append({int(code.size()), code, query.value(1).toString(), query.value(2).toString()});
    }
    query.finish();
    return nodes;
}

QString TreeCodeService::newCode(const TreeNode &node, Relation relation, Outcome *told)
{
    // The root is not stored and has no level to share, so it only takes children.
    if (relation == Relation::Sibling && node.isRoot()) {
        tellRefusal(told, QStringLiteral("不能增加根节点的同类节点，该节点只能增加子节点！"));
        return {};
    }
    const QString code = node.isRoot() ? QString() : node.code;
    const QString prefix = TreeCodeRule::prefix(code, relation);
    const SqlDialect &dialect = m_db.dialect();
    // The first level has no prefix, and matching an empty prefix would take every code, so it is
    // picked by code length 3 instead. Otherwise every code starting with the parent's code is a
    // candidate, deeper ones included, and nextAfter cuts the maximum back to the wanted level.
    const SqlFragment level = prefix.isEmpty()
                                  ? SqlFragment(dialect.length(Column::Code) + QStringLiteral(" = ?"),
                                                {TreeCodeRule::LevelDigits})
                                  : dialect.startsWith(Column::Code, prefix);
    bool read = false;
    const QString maxCode = m_db.queryText(SqlFragment(QStringLiteral("select Max(F_code) from t_treecode"))
                                               + SqlFragment::where(level && SqlFragment::equals(QStringLiteral("F_flag"), m_flag)),
                                           &read);
    // A failed read returns an empty code and leaves told untouched.
    if (!read)
        return {};
    const TreeCodeRule::Next next = TreeCodeRule::nextAfter(maxCode, code, relation);
    switch (next.outcome) {
    case TreeCodeRule::Outcome::Ok:
        return next.code;
    case TreeCodeRule::Outcome::LevelFull:
        tellRefusal(told, QStringLiteral("同一级下最多只能有 999 个节点，编号已用完，不能再增加！"));
        return {};
    case TreeCodeRule::Outcome::NotNumeric:
        tellRefusal(told, QStringLiteral("节点编码“%1”不是数字，无法生成新的编码！").arg(maxCode));
        return {};
    }
    return {};
}

QString TreeCodeService::nameProblem(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("部门名称不能为空！");
    if (name.contains(TreePath::separator()))
        return QStringLiteral("名称中不能含有反斜杠“\\”，它是路径的分隔符！");
    return {};
}

std::optional<TreeNode> TreeCodeService::add(const TreeNode &node, Relation relation, const QString &name, Outcome *told)
{
    if (const QString problem = nameProblem(name); !problem.isEmpty()) {
        tellRefusal(told, problem);
        return std::nullopt;
    }
    // The code is counted and stored under one write lock, so a second
    // workstation adding under the same parent cannot take the same code.
    WriteTransaction transaction(m_db);
    if (!transaction.ok()) {
        tellFailure(told, transaction.explanation());
        return std::nullopt;
    }
    const QString code = newCode(node, relation, told);
    if (code.isEmpty())
        return std::nullopt;
    // The parent path is the root's for a child of the root, the node's own for any other child,
    // and the node's parent's for a sibling. For example, a sibling of \\A\B gets \\A, and a child
    // of it gets \\A\B.
    const QString parentPath = relation == Relation::Child ? (node.isRoot() ? TreePath::rootPath() : node.path)
                                                           : TreePath::parentOf(node.path);
    const TreeNode added{int(code.size()), code, name, TreePath::childPath(parentPath, name)};
    QSqlQuery query(m_db.database());
    QString error;
    // announce runs only after a successful insert, and commit runs after it. A failed commit
    // leaves error empty, so only the connection message is shown.
    if (!run(query,
             SqlFragment(QStringLiteral("insert into t_treecode(F_code,F_name,F_likecode,F_flag) values(?,?,?,?)"),
                         {added.code, added.name, added.path, m_flag}),
             &error)
        || (m_db.announce({Table::TreeCode, DataChange::Saved, {}}), !transaction.commit())) {
        tellFailure(told, error);
        return std::nullopt;
    }
    return added;
}

std::optional<TreeNode> TreeCodeService::rename(const TreeNode &node, const QString &newName, Outcome *told)
{
    // The root has no stored row to rename, so it is refused without a message.
    if (node.isRoot())
        return std::nullopt;
    if (const QString problem = nameProblem(newName); !problem.isEmpty()) {
        tellRefusal(told, problem);
        return std::nullopt;
    }
    // The new path keeps the old parent: \\A\B renamed to C becomes \\A\C.
    const QString newPath = TreePath::childPath(TreePath::parentOf(node.path), newName);
    WriteTransaction transaction(m_db);
    if (!transaction.ok()) {
        tellFailure(told, transaction.explanation());
        return std::nullopt;
    }
    QString error;
    // The records filed under the node carry its path: their lists read again.
    if (!renameRows(node, newName, newPath, &error)
        || (m_db.announce({Table::TreeCode, DataChange::Saved, {}}), !transaction.commit())) {
        tellFailure(told, error);
        return std::nullopt;
    }
    TreeNode renamed = node;
    renamed.name = newName;
    renamed.path = newPath;
    return renamed;
}

// Called after renameRows has rewritten this node's own row, and compared against node.path, which
// is still the old path. Any other row holding that path counts; this one is left out by its code.
// *ok reports whether the count was read.
bool TreeCodeService::anotherNodeHasPath(const TreeNode &node, bool *ok, QString *error)
{
    QSqlQuery query(m_db.database());
    *ok = run(query,
              SqlFragment(QStringLiteral("select count(*) from t_treecode where F_flag = ? and F_code <> ? and F_likecode = ?"),
                          {m_flag, node.code, node.path}),
              error);
    return *ok && query.next() && query.value(0).toLongLong() > 0;
}

bool TreeCodeService::renameRows(const TreeNode &node, const QString &newName, const QString &newPath, QString *error)
{
    const SqlDialect &dialect = m_db.dialect();
    const QString separator = TreePath::separator();
    // The engines count characters, not UTF-16 units.
    const int oldLength = int(node.path.toUcs4().size());
    // A path lies at or below the old one when, with a separator added, it
    // starts with the old path and a separator: exact text, so A never
    // matches AB and the letter case must agree.
    const auto atOrBelow = [&](const QString &column) {
        return SqlFragment(QStringLiteral("substr(%1, 1, ?) = ?").arg(dialect.concat({column, QStringLiteral("?")})),
                           {separator, oldLength + 1, node.path + separator});
    };
    const auto rebased = [&](const QString &column) {
        // Keeps everything after the old path and puts newPath in front. With old \\A and new \\C,
        // the path \\A\B gives \\C plus substr from 4, which is \B, so \\C\B.
        return SqlFragment(dialect.concat({QStringLiteral("?"), QStringLiteral("substr(%1, ?)").arg(column)}),
                           {newPath, oldLength + 1});
    };

    QSqlQuery query(m_db.database());
    if (!run(query,
             SqlFragment(QStringLiteral("update t_treecode set F_name = ?, F_likecode = ? where F_code = ? and F_flag = ?"),
                         {newName, newPath, node.code, m_flag}),
             error))
        return false;

    // A stored path that is not a node's path would make every path of the
    // tree look like its descendant.
    if (!node.path.startsWith(TreePath::rootPath()) || node.path.size() <= TreePath::rootPath().size())
        return true;

    // Descendants are found by code, so a same-named node elsewhere in the
    // tree keeps its children's paths.
    const SqlFragment descendants = SqlFragment::equals(QStringLiteral("F_flag"), m_flag)
                                    && dialect.startsWith(Column::Code, node.code)
                                    && SqlFragment(dialect.length(Column::Code) + QStringLiteral(" > ?"),
                                                   {int(node.code.size())})
                                    && atOrBelow(QStringLiteral("F_likecode"));
    // Example: under node 001002, the rows 001002001 and 001002001003 qualify. The length test
    // leaves out 001002 itself, whose row was already rewritten, and the path test skips rows not
    // filed under the old path.
    if (!run(query,
             SqlFragment(QStringLiteral("update t_treecode set F_likecode = ")) + rebased(QStringLiteral("F_likecode"))
                 + SqlFragment::where(descendants),
             error))
        return false;

    const std::optional<PathColumn> records = pathColumnOf(m_flag);
    if (!records)
        return true;
    // A path shared with another node of the tree cannot tell whose records
    // it names; they keep it, since it still names an existing node.
    bool read = false;
    // Asked only after the tree rows are rewritten, so any node still holding the old path is one
    // the rename did not move.
    const bool shared = anotherNodeHasPath(node, &read, error);
    if (!read)
        return false;
    if (shared)
        return true;
    // Records at or below the old path move the same way, so a house filed under \\A\B follows \\A
    // to its new name.
    if (!run(query,
             SqlFragment(QStringLiteral("update %1 set %2 = ").arg(records->table, records->column))
                 + rebased(records->column) + SqlFragment::where(atOrBelow(records->column)),
             error))
        return false;
    m_db.announce({records->table, DataChange::Saved, {}});
    return true;
}

bool TreeCodeService::remove(const TreeNode &node)
{
    // An empty code would match every row of the tree.
    if (node.isRoot() || node.code.isEmpty())
        return false;
    // Deletes by code prefix, so the node and every row below it in this tree go in one statement.
    // House and client records naming the removed paths are left as they are.
    if (!m_db.execute(SqlFragment(QStringLiteral("delete from t_treecode"))
                      + SqlFragment::where(m_db.dialect().startsWith(Column::Code, node.code)
                                           && SqlFragment::equals(QStringLiteral("F_flag"), m_flag))))
        return false;
    m_db.announce({Table::TreeCode, DataChange::Deleted, {}});
    return true;
}

} // namespace Quellon
