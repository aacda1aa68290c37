/*
 * A dialog over one stored tree, either house regions or client categories, chosen by the mode.
 * TreeLoader fills it under a root named after the caption. Add, rename and delete first go
 * through TreeCodeService, and only after it succeeds is the change copied into the tree items and
 * their icons refreshed. In the select modes, OK, Enter and double-click all end in choose(),
 * which refuses the root. selectPath marks the given path before the window runs and returns the
 * current item's path once it is accepted. updateActions keeps delete disabled while no stored
 * node is current.
 */
#include "CodeTreeWindow.h"

#include "WindowPlacement.h"
#include "Messages.h"
#include "Outcome.h"
#include "NameInputDialog.h"
#include "TreeIcons.h"
#include "TreeLoader.h"
#include "TreeNodeItem.h"
#include "TreePath.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace Quellon {

namespace {
// Modes 3 and 4 pick the client-type flag and caption; modes 1 and 2 fall to the area tree.
bool isClientTypeMode(CodeTreeWindow::Mode mode)
{
    return mode == CodeTreeWindow::ManageClientType || mode == CodeTreeWindow::SelectClientType;
}

QPushButton *makeButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Enter belongs to the tree (it chooses in the select modes).
    button->setAutoDefault(false);
    return button;
}
} // namespace

// The mode alone decides which stored tree m_service reads and writes, and flag() hands that same
// tree to TreeLoader further down.
CodeTreeWindow::CodeTreeWindow(Database &dm, Mode mode, const QString &imeName, QWidget *parent)
    : QDialog(parent)
    , m_mode(mode)
    , m_imeName(imeName)
    , m_service(dm, isClientTypeMode(mode) ? TreeCodeService::clientTypeFlag() : TreeCodeService::areaFlag())
{
    setObjectName(QStringLiteral("CodeTreeWindow"));
    const QString caption = isClientTypeMode(mode) ? QStringLiteral("客户分类") : QStringLiteral("所在区域");
    setWindowTitle(caption);

    auto *banner = new QLabel(QStringLiteral("    增加节点，需先选中左边框里的节点成灰色，然后才能选择增加同级节点或子节点"), this);
    banner->setObjectName(QStringLiteral("hintLabel"));
    banner->setWordWrap(true);
    banner->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tree"));
    m_tree->setHeaderHidden(true);
    // Names change only through renameNode, so the stored name and the item's text stay together.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setDragDropMode(QAbstractItemView::NoDragDrop);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets eventFilter see the tree's key presses first, so Enter can choose in the select modes.
    m_tree->installEventFilter(this);

    m_addSiblingButton = makeButton(QStringLiteral("添加同类(&A)"), QStringLiteral("addSiblingButton"), this);
    m_addChildButton = makeButton(QStringLiteral("添加子类(&C)"), QStringLiteral("addChildButton"), this);
    m_renameButton = makeButton(QStringLiteral("修    改(&E)"), QStringLiteral("renameButton"), this);
    m_deleteButton = makeButton(QStringLiteral("删除(包含子类)"), QStringLiteral("deleteButton"), this);
    m_okButton = makeButton(QStringLiteral("确定"), QStringLiteral("okButton"), this);
    m_cancelButton = makeButton(QStringLiteral("取消"), QStringLiteral("cancelButton"), this);
    // In the manage modes the window closes only by Escape or the title bar.
    m_okButton->setVisible(isSelectMode());
    m_cancelButton->setVisible(isSelectMode());

    auto *addSiblingAction = new QAction(QStringLiteral("添加同类(&A)"), this);
    auto *addChildAction = new QAction(QStringLiteral("添加子类(&C)"), this);
    auto *renameAction = new QAction(QStringLiteral("修    改"), this);
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    m_deleteAction = new QAction(QStringLiteral("删除(包含子类)"), this);
    m_deleteAction->setObjectName(QStringLiteral("deleteAction"));
    // Of these actions only the delete action is kept as a member, because updateActions enables
    // it together with the delete button. Rename needs no such switch, since renameNode returns at
    // once on the root.
    m_tree->addActions({addSiblingAction, addChildAction, renameAction, separator, m_deleteAction});
    m_tree->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {m_addSiblingButton, m_addChildButton, m_renameButton, m_deleteButton})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    auto *body = new QHBoxLayout;
    body->addWidget(m_tree, 1);
    body->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    layout->addLayout(body, 1);
    resize(480, 440);

    // The button and the context-menu entry run the same lambda, so both paths behave alike.
    const auto addSibling = [this] { addNode(TreeCodeRule::Relation::Sibling); };
    const auto addChild = [this] { addNode(TreeCodeRule::Relation::Child); };
    connect(m_addSiblingButton, &QPushButton::clicked, this, addSibling);
    connect(addSiblingAction, &QAction::triggered, this, addSibling);
    connect(m_addChildButton, &QPushButton::clicked, this, addChild);
    connect(addChildAction, &QAction::triggered, this, addChild);
    connect(m_renameButton, &QPushButton::clicked, this, &CodeTreeWindow::renameNode);
    connect(renameAction, &QAction::triggered, this, &CodeTreeWindow::renameNode);
    connect(m_deleteButton, &QPushButton::clicked, this, &CodeTreeWindow::deleteNode);
    connect(m_deleteAction, &QAction::triggered, this, &CodeTreeWindow::deleteNode);
    connect(m_okButton, &QPushButton::clicked, this, &CodeTreeWindow::choose);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &CodeTreeWindow::onDoubleClick);
    // This keeps the delete button and action in step with whichever node is current.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CodeTreeWindow::updateActions);

    // The window sees these keys before the tree does.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this), &QShortcut::activated, this, &CodeTreeWindow::renameNode);
    // The shortcut itself is never disabled, so it follows the button's state; deleteNode also
    // refuses the root on its own.
    connect(new QShortcut(QKeySequence(Qt::Key_Delete), this), &QShortcut::activated, this, [this] {
        if (m_deleteButton->isEnabled())
            deleteNode();
    });
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QDialog::reject);

    // The loader leaves expanding the root to its caller. Making the root current means addNode
    // has an item to work from before the operator clicks anything.
    QTreeWidgetItem *root = TreeLoader::load(m_tree, caption, flag(), dm);
    root->setExpanded(true);
    m_tree->setCurrentItem(root);
    updateActions();
}

void CodeTreeWindow::markPath(const QString &path)
{
    // The loop has no break, so when several nodes share the path the last one visited stays
    // current. Its ancestors are expanded so that it is visible.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if (TreeNodeItem::data(*it).path != path)
            continue;
        m_tree->setCurrentItem(*it);
        (*it)->setExpanded(true);
        for (QTreeWidgetItem *above = (*it)->parent(); above; above = above->parent())
            above->setExpanded(true);
    }
    // When no node matched, the current item is left as it was and that item is scrolled to.
    m_tree->scrollToItem(m_tree->currentItem());
}

QString CodeTreeWindow::selectedPath() const
{
    // With no current item, TreeNodeItem::data gives a default TreeNode, and that node's path is
    // returned.
    return TreeNodeItem::data(m_tree->currentItem()).path;
}

void CodeTreeWindow::updateActions()
{
    // The root is not stored: deleting it would leave the window rootless.
    const QTreeWidgetItem *item = m_tree->currentItem();
    // No current item counts the same as the root: nothing to delete.
    const bool stored = item && !TreeNodeItem::data(item).isRoot();
    m_deleteButton->setEnabled(stored);
    m_deleteAction->setEnabled(stored);
}

void CodeTreeWindow::addNode(TreeCodeRule::Relation relation)
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item)
        return;
    const TreeNode node = TreeNodeItem::data(item);
    // Refusals (a sibling of the root, a full level) come before the name is asked.
    Outcome told;
    // The code returned here is only used as a check. An empty code means refusal, told carries
    // the reason and tell shows it, and the name dialog never opens.
    if (m_service.newCode(node, relation, &told).isEmpty()) {
        tell(told);
        return;
    }
    const bool child = relation == TreeCodeRule::Relation::Child;
    const QString title = QStringLiteral("添加 ") + node.code + QLatin1Char(' ') + node.name
                          + (child ? QStringLiteral(" 子类") : QStringLiteral(" 同类"));
    // The dialog itself refuses blank names and runs nameProblem, so an empty answer here can only
    // come from Cancel.
    const QString name = NameInputDialog::getText(this, title, {}, &TreeCodeService::nameProblem, m_imeName);
    if (name.trimmed().isEmpty())
        return;
    // add stores the node and returns it with its code and path. On refusal it returns nothing and
    // fills told.
    const std::optional<TreeNode> added = m_service.add(node, relation, name, &told);
    if (!added) {
        tell(told);
        return;
    }
    // A sibling goes under the current item's parent, a child under the current item itself.
    QTreeWidgetItem *parent = child ? item : item->parent();
    // The parent's icon is redone too, because it may just have gained its first child, which
    // changes a first-level node's picture.
    TreeIcons::refresh(TreeNodeItem::addChild(parent, *added));
    TreeIcons::refresh(parent);
    parent->setExpanded(true);
}

void CodeTreeWindow::renameNode()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    // The root is not stored, so it cannot be renamed.
    if (!item || TreeNodeItem::data(item).isRoot())
        return;
    const TreeNode node = TreeNodeItem::data(item);
    const QString title = QStringLiteral("修改类别 ") + node.code + QLatin1Char(' ') + node.name + QStringLiteral(" 子类");
    // The dialog opens with the current name, which its showEvent selects so typing replaces it.
    const QString name = NameInputDialog::getText(this, title, node.name, &TreeCodeService::nameProblem, m_imeName);
    if (name.trimmed().isEmpty())
        return;
    Outcome told;
    const std::optional<TreeNode> renamed = m_service.rename(node, name, &told);
    if (!renamed) {
        tell(told);
        return;
    }
    // setData updates both the stored TreeNode and the shown text. The paths below the item start
    // with the old path, so they are rebased to match the table.
    TreeNodeItem::setData(item, *renamed);
    TreeNodeItem::rebaseDescendants(item, node.path, renamed->path);
}

void CodeTreeWindow::deleteNode()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || TreeNodeItem::data(item).isRoot())
        return;
    const TreeNode node = TreeNodeItem::data(item);
    // The wording depends on whether children exist; either way the whole branch goes.
    const QString question = item->childCount() == 0
                                 ? QStringLiteral("真的要删除当前节点 “") + node.code + node.name + QStringLiteral("” 吗？")
                                 : QStringLiteral("此节点包含有子节点，真的要删除所有的子节点吗？");
    if (showMessage(question, MessageKind::Question) != AnswerYes)
        return;
    // If the service does not remove the node, the item stays in the tree untouched.
    if (!m_service.remove(node))
        return;
    // The parent is taken before the delete, since the item is gone afterwards. Deleting the item
    // drops its children with it, and the parent's icon is redone because it may have lost its
    // last child.
    QTreeWidgetItem *parent = item->parent();
    delete item;
    TreeIcons::refresh(parent);
    updateActions();
}

void CodeTreeWindow::choose()
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    // A missing current item is refused with the same message as the root.
    if (!item || TreeNodeItem::data(item).isRoot()) {
        showMessage(QStringLiteral("不能选择根节点！"), MessageKind::Information);
        return;
    }
    accept();
}

void CodeTreeWindow::onDoubleClick(QTreeWidgetItem *item)
{
    // The root message shows in every mode; other nodes are chosen only in the select modes and
    // otherwise just get the view's default double-click.
    if (TreeNodeItem::data(item).isRoot())
        showMessage(QStringLiteral("不能选择根节点！"), MessageKind::Information);
    else if (isSelectMode())
        choose();
}

bool CodeTreeWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps Enter from the tree. In the manage modes, and for other keys, the base
    // filter decides.
    if (watched == m_tree && event->type() == QEvent::KeyPress && isSelectMode()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CodeTreeWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus goes to the tree so its keys pass through eventFilter at once.
    m_tree->setFocus();
}

// Every change is stored as it is made, so nothing is read back after exec.
void CodeTreeWindow::manage(Database &dm, Mode mode, const QString &imeName, QWidget *parent)
{
    CodeTreeWindow window(dm, mode, imeName, parent);
    placeWindow(&window, Placement::OverActiveWindow);
    window.exec();
}

QString CodeTreeWindow::selectPath(Database &dm, Mode mode, const QString &path, const QString &imeName, QWidget *parent,
                                  bool *chosen)
{
    CodeTreeWindow window(dm, mode, imeName, parent);
    // Marking before exec means the window opens on the given path's node, expanded and scrolled
    // into view.
    window.markPath(path);
    placeWindow(&window, Placement::OverActiveWindow);
    const bool accepted = window.exec() == QDialog::Accepted;
    if (chosen)
        *chosen = accepted;
    // On Cancel the caller gets its own path back. *chosen tells that apart from choosing the node
    // that already had it.
    return accepted ? window.selectedPath() : path;
}

} // namespace Quellon

#include "moc_CodeTreeWindow.cpp"
