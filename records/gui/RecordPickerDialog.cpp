/*
 * Builds the match window's pick dialog: a three-field search bar, a tree of client categories or
 * house areas, and a grid listing records of the side opposite to the window's own. Editing any
 * search field, pressing 查询 or double-clicking a tree node calls runQuery, which gathers the tree
 * path and the three texts into a PickFilter and gives the grid a new query that leaves out the
 * links in m_pending. Activating a grid row runs pick, which reads that record, adds its f_mainid
 * to m_pending, emits picked and reruns the query so the row drops out. The constructor runs no
 * query, so setPending can come before the first runQuery.
 */
#include "RecordPickerDialog.h"

#include "CodeListCache.h"
#include "ColumnMasking.h"
#include "DataGrid.h"
#include "Database.h"
#include "GridLayoutMenu.h"
#include "GridLayoutNames.h"
#include "GridLayoutStore.h"
#include "GridModel.h"
#include "ImeRule.h"
#include "RecordDefinition.h"
#include "StoredNames.h"
#include "TreeCodeService.h"
#include "TreeLoader.h"
#include "TreeNodeItem.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Quellon {

namespace {
// An editable code-list combo that opens blank: an empty first item, the names without duplicates,
// and NoInsert so that typed text stays search text and is never added as an item.
QComboBox *codeCombo(Database &db, const QString &kind, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    QStringList names;
    CodeListCache::readNames(db, kind, names);
    names.removeDuplicates();
    combo->addItem(QString());
    combo->addItems(names);
    combo->setEditText(QString());
    return combo;
}
} // namespace

RecordPickerDialog::RecordPickerDialog(Database &db, RecordKind side, const LoginSession &session, qint64 ownerLink,
                                       QWidget *parent)
    : QDialog(parent), m_db(db), m_side(side), m_session(session), m_ownerLink(ownerLink)
{
    // The list shows the other side: a house window (side House) picks clients, and a client
    // window picks houses.
    const bool clients = side == RecordKind::House;
    setWindowTitle(clients ? QStringLiteral("客源信息选择") : QStringLiteral("房源信息选择"));

    m_first = new QLineEdit(this);
    m_first->setObjectName(QStringLiteral("firstSearchEdit"));
    ImeRule::markChinese(m_first);
    // Clients are searched by name, a free-text address and a trade-type combo; houses by the
    // first text and two code-list combos for house type and layout.
    if (clients) {
        auto *address = new QLineEdit(this);
        ImeRule::markChinese(address);
        m_second = address;
        m_third = codeCombo(db, QStringLiteral("jytype"), this);
    } else {
        m_second = codeCombo(db, QStringLiteral("fwtype"), this);
        m_third = codeCombo(db, QStringLiteral("fwhtype"), this);
    }
    m_second->setObjectName(QStringLiteral("secondSearchField"));
    m_third->setObjectName(QStringLiteral("thirdSearchField"));
    const QStringList captions = clients ? QStringList{QStringLiteral("客户名称："), QStringLiteral("地    址："), QStringLiteral("交易类型：")}
                                         : QStringList{QStringLiteral("居 住 圈："), QStringLiteral("房屋类型："), QStringLiteral("房屋户型：")};
    auto *bar = new QHBoxLayout;
    auto *treeButton = new QToolButton(this);
    treeButton->setText(QStringLiteral("导航树"));
    // The button starts checked because the tree starts visible; toggling it shows or hides the
    // tree.
    treeButton->setCheckable(true);
    treeButton->setChecked(true);
    bar->addWidget(treeButton);
    const QList<QWidget *> fields{m_first, m_second, m_third};
    for (int i = 0; i < 3; ++i) {
        bar->addWidget(new QLabel(captions.at(i), this));
        bar->addWidget(fields.at(i), 1);
    }
    auto *find = new QPushButton(QStringLiteral("查询"), this);
    // With no auto-default, Enter in a search field presses no button; each text change requeries
    // anyway.
    find->setAutoDefault(false);
    bar->addWidget(find);

    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    QTreeWidgetItem *root = TreeLoader::load(m_tree, clients ? QStringLiteral("客户分类") : QStringLiteral("房产区域"),
                                             clients ? TreeCodeService::clientTypeFlag() : TreeCodeService::areaFlag(), db);
    // When the loader returns no root the tree has no current item, and runQuery then sends an
    // empty tree path.
    if (root) {
        root->setExpanded(true);
        m_tree->setCurrentItem(root);
    }
    m_grid = new DataGrid(db, this);
    m_grid->setObjectName(QStringLiteral("pickGrid"));
    m_grid->setTitleClickSort(true);
    // Without a saved layout for the picker the grid keeps its own default columns.
    const GridColumns columns = GridLayoutStore(db).load(clients ? GridLayoutNames::ClientPicker : GridLayoutNames::HousePicker);
    if (!columns.isEmpty())
        m_grid->setColumns(GridLayoutStore::withNumberFormats(columns, session.amountFormat, session.priceFormat,
                                                              session.valueFormat));
    // Other salespersons' contact data stays hidden here too.
    ColumnMasking masking;
    // When session.masked is set, the record kind's masked columns are hidden, judged by the
    // operator's name against the Salesperson column.
    masking.enabled = session.masked;
    masking.operatorName = session.operatorName;
    masking.maskedFields = (clients ? RecordDefinition::clients() : RecordDefinition::houses()).maskedColumns;
    masking.salespersonField = Column::Salesperson;
    m_grid->model()->setMasking(masking);

    // The list's own columns, as on the main pages.
    GridLayoutMenu::add(*m_grid, db, clients ? GridLayoutNames::ClientPicker : GridLayoutNames::HousePicker);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_grid);
    // The grid gets four shares of any extra width for each share the tree gets.
    splitter->setStretchFactor(1, 4);

    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setAutoDefault(false);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("双击一行即选中该记录。"), this));
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    resize(900, 560);

    connect(treeButton, &QToolButton::toggled, m_tree, &QWidget::setVisible);
    connect(find, &QPushButton::clicked, this, &RecordPickerDialog::runQuery);
    connect(m_first, &QLineEdit::textChanged, this, &RecordPickerDialog::runQuery);
    // The second and third fields are line edits or combos depending on the side, so each is
    // connected through the text signal of its actual type.
    for (QWidget *field : {m_second, m_third}) {
        if (auto *edit = qobject_cast<QLineEdit *>(field))
            connect(edit, &QLineEdit::textChanged, this, &RecordPickerDialog::runQuery);
        else if (auto *combo = qobject_cast<QComboBox *>(field))
            connect(combo, &QComboBox::currentTextChanged, this, &RecordPickerDialog::runQuery);
    }
    // Only a double-click requeries; moving the current tree item alone leaves the list as it is.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { runQuery(); });
    connect(m_grid, &DataGrid::rowActivated, this, &RecordPickerDialog::pick);
    // Picks have already gone out through picked, so 确定 and 关闭 differ only in the dialog's result.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void RecordPickerDialog::setPending(const QSet<qint64> &links)
{
    // Replaces any earlier set; picks made in this dialog are added to it later by pick.
    m_pending = links;
}

// Gives an empty string for any control that is neither a line edit nor a combo.
QString RecordPickerDialog::fieldText(QWidget *field) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(field))
        return combo->currentText();
    return {};
}

void RecordPickerDialog::runQuery()
{
    MatchStore::PickFilter filter;
    // With no current tree item the filter keeps an empty tree path, so the tree does not narrow
    // the list.
    if (m_tree->currentItem())
        filter.treePath = TreeNodeItem::data(m_tree->currentItem()).path;
    filter.text1 = m_first->text();
    filter.text2 = fieldText(m_second);
    filter.text3 = fieldText(m_third);
    // m_pending goes into the query so records already picked stay out of the list.
    m_grid->setQuery(MatchStore::pickQuery(m_side, m_ownerLink, m_pending, filter, m_session, m_db.dialect()));
}

void RecordPickerDialog::pick(qint64 id)
{
    // id belongs to the listed side, which is the Client table when the window is a house window,
    // and the House table otherwise.
    const QVariantMap record =
        MatchStore(m_db).record(m_side == RecordKind::House ? Table::Client : Table::House, id);
    const qint64 link = record.value(QStringLiteral("f_mainid")).toLongLong();
    // A link below 1 means the record has no main id; one already pending is ignored, so
    // activating the row with f_mainid 42 twice emits picked only once.
    if (link < 1 || m_pending.contains(link))
        return;
    m_pending.insert(link);
    emit picked(record);
    // Requerying after the insert drops the picked row from the grid.
    runQuery();
}

} // namespace Quellon

#include "moc_RecordPickerDialog.cpp"
