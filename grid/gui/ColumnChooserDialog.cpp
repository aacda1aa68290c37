/*
 * Builds the field chooser: one checkable item per header section, in the order shown on screen,
 * each holding its logical column index. Ticking changes nothing by itself. OK runs apply, which
 * passes every item's index and tick to the SetVisible callback, while Cancel rejects without
 * calling it. The DataGrid constructor delegates to the table one with a callback into
 * DataGrid::setColumnVisible. Both chooseFields helpers run the dialog modally, centred on the
 * screen.
 */
#include "ColumnChooserDialog.h"

#include "DataGrid.h"
#include "WindowPlacement.h"
#include "GridModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace Quellon {

ColumnChooserDialog::ColumnChooserDialog(DataGrid &grid, QWidget *parent)
    : ColumnChooserDialog(*grid.view(), [&grid](int column, bool visible) { grid.setColumnVisible(column, visible); }, parent)
{
}

ColumnChooserDialog::ColumnChooserDialog(QTableView &view, SetVisible setVisible, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_setVisible(std::move(setVisible))
{
    setObjectName(QStringLiteral("ColumnChooserDialog"));
    setWindowTitle(QStringLiteral("字段列表"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstFields"));
    // In the table's column order as the user sees it.
    const QHeaderView *titles = view.horizontalHeader();
    for (int visual = 0; visual < titles->count(); ++visual) {
        // logicalIndex maps a screen position to a model column. A moved column is therefore
        // listed where it is shown but keeps its own index.
        const int logical = titles->logicalIndex(visual);
        auto *item = new QListWidgetItem(view.model()->headerData(logical, Qt::Horizontal).toString(), m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(titles->isSectionHidden(logical) ? Qt::Unchecked : Qt::Checked);
        // apply reads the index stored here; it never relies on the list's own order.
        item->setData(Qt::UserRole, logical);
    }

    auto *picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(48, 48));
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *side = new QVBoxLayout;
    side->addWidget(picture, 0, Qt::AlignHCenter);
    side->addStretch();
    side->addWidget(ok);
    side->addWidget(cancel);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(side);
    resize(320, 420);

    connect(ok, &QPushButton::clicked, this, [this] {
        // apply runs before accept, so the columns have already changed when exec returns.
        apply();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ColumnChooserDialog::apply()
{
    for (int i = 0; i < m_list->count(); ++i) {
        const QListWidgetItem *item = m_list->item(i);
        // Every column is passed, ticked or not, so an unchanged column gets its current state
        // again.
        m_setVisible(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
    }
}

void ColumnChooserDialog::chooseFields(DataGrid &grid, QWidget *parent)
{
    ColumnChooserDialog dialog(grid, parent);
    placeWindow(&dialog, Placement::CentredOnScreen);
    dialog.exec();
}

void ColumnChooserDialog::chooseFields(QTableView &view, SetVisible setVisible, QWidget *parent)
{
    ColumnChooserDialog dialog(view, std::move(setVisible), parent);
    placeWindow(&dialog, Placement::CentredOnScreen);
    dialog.exec();
}

} // namespace Quellon

#include "moc_ColumnChooserDialog.cpp"
