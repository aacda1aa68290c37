/*
 * Keeps a TreeNode in column 0's Qt::UserRole data and its name as the column's text.
 * rebaseDescendants walks every level below an item recursively and rewrites the paths that fall
 * under the old path.
 */
#include "TreeNodeItem.h"

#include "TreePath.h"

#include <QTreeWidgetItem>

namespace Quellon {

TreeNode TreeNodeItem::data(const QTreeWidgetItem *item)
{
    // A null item gives a default-constructed TreeNode, so callers can read a missing current item
    // without a check.
    return item ? item->data(0, Qt::UserRole).value<TreeNode>() : TreeNode{};
}

void TreeNodeItem::setData(QTreeWidgetItem *item, const TreeNode &node)
{
    item->setData(0, Qt::UserRole, QVariant::fromValue(node));
    item->setText(0, node.name);
}

QTreeWidgetItem *TreeNodeItem::addChild(QTreeWidgetItem *parent, const TreeNode &node)
{
    auto *item = new QTreeWidgetItem;
    setData(item, node);
    parent->addChild(item);
    return item;
}

void TreeNodeItem::rebaseDescendants(QTreeWidgetItem *item, const QString &oldPath, const QString &newPath)
{
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *child = item->child(i);
        TreeNode node = data(child);
        // Recursion continues even below a child whose path did not match, so every descendant is
        // checked.
        if (TreePath::isAtOrBelow(node.path, oldPath)) {
            node.path = TreePath::rebased(node.path, oldPath, newPath);
            setData(child, node);
        }
        rebaseDescendants(child, oldPath, newPath);
    }
}

} // namespace Quellon
