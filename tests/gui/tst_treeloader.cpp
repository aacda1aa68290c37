/*
 * Stores tree nodes in a fixture database, with paths composed from their ancestors' names, then
 * loads them with TreeLoader under a named root and checks the resulting QTreeWidget. The checks
 * cover the nesting, written out as a two-space indented dump, the root's data, each item's path
 * against its parent's, code lengths, expansion and icon indices. A node under another flag is
 * stored as well, so the load must pick only the requested flag's rows. The data rows use three
 * digits per level and are stored out of order or with a parent missing.
 */
#include "TestSupport.h"
#include "TreeIcons.h"
#include "TreeLoader.h"
#include "TreeNodeItem.h"
#include "TreePath.h"
#include "TestMain.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

using namespace Quellon;
using QuellonTest::FixtureDatabase;

namespace {
const QString Area = QStringLiteral("area");
const QString ClientType = QStringLiteral("clttype");

// QVERIFY returns only from this helper, so a failed store is recorded as a failure while the
// caller goes on.
void storeNode(Database &dm, const QString &flag, const QString &code, const QString &name, const QString &path)
{
    QVERIFY(QuellonTest::storeTreeNode(dm, flag, code, name, path));
}

// One line per node below item: indentation by depth, code and name.
void dump(const QTreeWidgetItem *item, int depth, QStringList &lines)
{
    // Depth-first and parent before children, so lines follow the items' order: under the root,
    // "001 甲" at depth 0 is followed by "  001001 甲一" at depth 1.
    for (int i = 0; i < item->childCount(); ++i) {
        const TreeNode node = TreeNodeItem::data(item->child(i));
        lines << QString(depth * 2, ' ') + node.code + ' ' + node.name;
        dump(item->child(i), depth + 1, lines);
    }
}
} // namespace

// A stored tree as the tree controls show it: shape, root, icons.
class TestTreeLoader : public QObject
{
    Q_OBJECT
private slots:
    void loaderBuildsTree_data();
    void loaderBuildsTree();
};

void TestTreeLoader::loaderBuildsTree_data()
{
    QTest::addColumn<QStringList>("rows"); // code|name, stored in this order
    QTest::addColumn<QStringList>("shape");
    QTest::newRow("three levels stored out of order")
        << QStringList{"002|乙", "001001001|甲一一", "001|甲", "001002|甲二", "001001|甲一", "002001|乙一"}
        << QStringList{"001 甲", "  001001 甲一", "    001001001 甲一一", "  001002 甲二", "002 乙", "  002001 乙一"};
    // Code 001001 is absent, so 001001001's path is built from 001's name alone and the item must
    // sit directly under 001.
    QTest::newRow("a lost parent row hangs its children on the nearest ancestor")
        << QStringList{"001|甲", "001001001|孤", "002|乙", "002001|乙一"}
        << QStringList{"001 甲", "  001001001 孤", "002 乙", "  002001 乙一"};
}

void TestTreeLoader::loaderBuildsTree()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, shape);

    FixtureDatabase db;
    // Paths as the windows store them, composed from the parents' names.
    QHash<QString, QString> names;
    // All names are collected before any path is built, so a row's ancestors are found however the
    // rows are ordered.
    for (const QString &row : rows)
        names.insert(row.section('|', 0, 0), row.section('|', 1, 1));
    for (const QString &row : rows) {
        const QString code = row.section('|', 0, 0);
        QString path = TreePath::rootPath();
        // Walks the code's 3-, 6-, 9-character prefixes: for "001001001" the prefixes "001",
        // "001001" and "001001001" add 甲, 甲一 and 甲一一 to the path, ending with the node's own name;
        // prefixes with no row are skipped.
        for (int len = 3; len <= code.size(); len += 3) {
            if (names.contains(code.left(len)))
                path = TreePath::childPath(path, names.value(code.left(len)));
        }
        storeNode(db.dm(), Area, code, names.value(code), path);
    }
    // Same code as an Area node but another flag; it must not show up in the loaded tree.
    storeNode(db.dm(), ClientType, "001", "别的树", "\\\\别的树");

    QTreeWidget tree;
    QTreeWidgetItem *root = TreeLoader::load(&tree, QStringLiteral("区域分类"), Area, db.dm());
    QCOMPARE(tree.topLevelItemCount(), 1);
    const TreeNode rootData = TreeNodeItem::data(root);
    // The literal "\\\\" is two backslash characters, the root's path.
    QCOMPARE(rootData.codeLength, 0);
    QCOMPARE(rootData.code, QStringLiteral("000"));
    QCOMPARE(rootData.name, QStringLiteral("区域分类"));
    QCOMPARE(rootData.path, QStringLiteral("\\\\"));
    QStringList lines;
    dump(root, 0, lines);
    QCOMPARE(lines, shape);

    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        const TreeNode node = TreeNodeItem::data(*it);
        if (node.isRoot())
            continue;
        // The item sits below the node whose path is its path's parent.
        QCOMPARE(TreePath::parentOf(node.path), TreeNodeItem::data((*it)->parent()).path);
        // Every node path starts with exactly two backslashes, never three.
        QVERIFY(node.path.startsWith("\\\\") && !node.path.startsWith("\\\\\\"));
        QCOMPARE(node.codeLength, int(node.code.size()));
        // Top-level nodes get index 1 in both states when they have children and 2 or 3 when they
        // are leaves; deeper nodes get 2 or 3 whether or not they have children.
        if (node.depth() == 1) {
            QVERIFY((*it)->isExpanded() || (*it)->childCount() == 0);
            QCOMPARE(TreeIcons::imageIndex(*it, false), (*it)->childCount() > 0 ? 1 : 2);
            QCOMPARE(TreeIcons::imageIndex(*it, true), (*it)->childCount() > 0 ? 1 : 3);
        } else {
            QCOMPARE(TreeIcons::imageIndex(*it, false), 2);
            QCOMPARE(TreeIcons::imageIndex(*it, true), 3);
        }
    }
    QCOMPARE(TreeIcons::imageIndex(root, true), 0);

    // Loading again replaces the tree instead of adding to it.
    TreeLoader::load(&tree, QStringLiteral("区域分类"), Area, db.dm());
    QCOMPARE(tree.topLevelItemCount(), 1);
}

QUELLON_TEST_MAIN(TestTreeLoader)
#include "tst_treeloader.moc"
