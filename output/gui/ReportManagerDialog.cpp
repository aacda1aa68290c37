/*
 * Lists the reports of one page by caption and lets the user run a handed-in preview or design
 * action on the picked one. The dialog holds no report logic itself: each button, and a
 * double-click on a row, goes through run(), which checks that a row is really selected, that the
 * action exists and that the page's list has rows, and only then passes that row's template file
 * to the action. The static manage() builds the dialog on the stack, places it over the active
 * window and blocks in exec() until it is closed.
 */
#include "ReportManagerDialog.h"

#include "WindowPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace Quellon {

ReportManagerDialog::ReportManagerDialog(const QList<ReportEntry> &entries, ListCheck listHasRows, Action preview,
                                         Action design, QWidget *parent)
    : QDialog(parent), m_entries(entries), m_listHasRows(std::move(listHasRows)), m_preview(std::move(preview)),
      m_design(std::move(design))
{
    setObjectName(QStringLiteral("ReportManagerDialog"));
    setWindowTitle(QStringLiteral("报表管理器"));
    resize(360, 300);

    auto *hint = new QLabel(QStringLiteral("要设计或预览报表，请先在列表框中选中后再操作"), this);
    hint->setWordWrap(true);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("reportList"));
    for (const ReportEntry &entry : std::as_const(m_entries))
        m_list->addItem(entry.caption);
    // Nothing is chosen for the user: the buttons wait for a pick.
    m_list->setCurrentRow(-1);

    m_designButton = new QPushButton(QStringLiteral("设计"), this);
    m_designButton->setObjectName(QStringLiteral("designButton"));
    m_previewButton = new QPushButton(QStringLiteral("预览"), this);
    m_previewButton->setObjectName(QStringLiteral("previewButton"));
    m_closeButton = new QPushButton(QStringLiteral("关闭"), this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    // Push buttons in a dialog are auto-default, so Enter in the list would press one of them;
    // turning that off keeps Enter from starting a design or preview by itself.
    for (QPushButton *button : {m_designButton, m_previewButton, m_closeButton})
        button->setAutoDefault(false);

    auto *side = new QVBoxLayout;
    side->addWidget(m_designButton);
    side->addWidget(m_previewButton);
    side->addStretch(1);
    auto *middle = new QHBoxLayout;
    middle->addWidget(m_list, 1);
    middle->addLayout(side);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);

    connect(m_designButton, &QPushButton::clicked, this, [this] { run(m_design); });
    connect(m_previewButton, &QPushButton::clicked, this, [this] { run(m_preview); });
    // A double-click is treated like the preview button, going through the same checks in run().
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { run(m_preview); });
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Each guard returns without a message: a current item that is no longer selected (for example
// after the user deselects it) counts as no pick.
void ReportManagerDialog::run(const Action &action)
{
    const QListWidgetItem *item = m_list->currentItem();
    if (!item || !item->isSelected() || !action)
        return;
    // An empty ListCheck means no check is made; a set one that answers false blocks both actions.
    if (m_listHasRows && !m_listHasRows())
        return;
    // The list's rows are filled from m_entries in the same order, so the row number indexes the
    // entry whose template file is handed on.
    const int row = m_list->row(item);
    if (row < 0 || row >= m_entries.size())
        return;
    action(m_entries.at(row).templateFile);
}

void ReportManagerDialog::manage(const QList<ReportEntry> &entries, ListCheck listHasRows, Action preview,
                                 Action design, QWidget *parent)
{
    // The actions run while this modal dialog is still open, so any window they open stacks over
    // it.
    ReportManagerDialog dialog(entries, std::move(listHasRows), std::move(preview), std::move(design), parent);
    placeWindow(&dialog, Placement::OverActiveWindow);
    dialog.exec();
}

} // namespace Quellon

#include "moc_ReportManagerDialog.cpp"
