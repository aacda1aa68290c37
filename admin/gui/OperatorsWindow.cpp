/*
 * Lists the operators and shows the current one's masking flag and description beside the list,
 * with commands to add, change and delete. m_operators holds the rows in the table's order, so
 * current() maps the current row straight to an Operator. Every change ends in reload(), which
 * reads the store again and finds the row again by name. Add and change open OperatorDialog
 * modally and reload on each saved signal, so an Add dialog that saves several operators refreshes
 * the list after each one. manage() runs the whole window modally.
 */
#include "OperatorsWindow.h"

#include "LoginSession.h"
#include "Messages.h"
#include "OperatorDialog.h"
#include "WindowPlacement.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Quellon {

OperatorsWindow::OperatorsWindow(Database &db, const LoginSession &session, QWidget *parent)
    : QDialog(parent), m_db(db), m_loggedIn(session.operatorName), m_imeName(session.imeName)
{
    setObjectName(QStringLiteral("operatorsWindow"));
    setWindowTitle(QStringLiteral("操作员权限管理"));

    m_list = new QTableWidget(0, 1, this);
    m_list->setObjectName(QStringLiteral("operatorList"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("操作员")});
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->verticalHeader()->hide();
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_showDisabled = new QCheckBox(QStringLiteral("显示禁用操作员"), this);
    m_showDisabled->setObjectName(QStringLiteral("cbShowDisabled"));
    auto *left = new QVBoxLayout;
    left->addWidget(m_list, 1);
    left->addWidget(m_showDisabled);

    auto *add = new QPushButton(QStringLiteral("新增"), this);
    add->setObjectName(QStringLiteral("addButton"));
    auto *change = new QPushButton(QStringLiteral("修改"), this);
    change->setObjectName(QStringLiteral("changeButton"));
    auto *remove = new QPushButton(QStringLiteral("删除"), this);
    remove->setObjectName(QStringLiteral("deleteButton"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    // Shown, not edited: the edit window changes them.
    m_masked = new QCheckBox(QStringLiteral("显示密码字符"), this);
    m_masked->setObjectName(QStringLiteral("cbMasked"));
    // Mouse-transparent and unfocusable, so the box shows the flag but the user cannot toggle it.
    m_masked->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_masked->setFocusPolicy(Qt::NoFocus);
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("memDescription"));
    m_description->setReadOnly(true);
    auto *right = new QVBoxLayout;
    for (QPushButton *button : {add, change, remove, close}) {
        button->setAutoDefault(false);
        right->addWidget(button);
    }
    right->addWidget(m_masked);
    right->addWidget(new QLabel(QStringLiteral("其他描述"), this));
    right->addWidget(m_description, 1);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    // Reloading with the current name keeps that operator selected when it is still listed;
    // otherwise the first row is selected.
    connect(m_showDisabled, &QCheckBox::clicked, this, [this] { reload(current().name); });
    connect(m_list, &QTableWidget::currentCellChanged, this, &OperatorsWindow::showCurrent);
    // The row and column of the signal are dropped, and the current row, already set by the click,
    // is used instead.
    connect(m_list, &QTableWidget::cellDoubleClicked, this, &OperatorsWindow::changeOperator);
    connect(add, &QPushButton::clicked, this, &OperatorsWindow::addOperator);
    connect(change, &QPushButton::clicked, this, &OperatorsWindow::changeOperator);
    connect(remove, &QPushButton::clicked, this, &OperatorsWindow::deleteOperator);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 320);
    reload();
}

bool OperatorsWindow::reload(const QString &name)
{
    QList<Operator> operators;
    // The list is replaced whatever the read returns; its success is only passed back to the
    // caller.
    const bool read = OperatorStore(m_db).list(m_showDisabled->isChecked(), &operators);
    m_operators = operators;
    // Dropping to zero rows first deletes every old item, so no row keeps a previous operator's
    // cell.
    m_list->setRowCount(0);
    m_list->setRowCount(int(m_operators.size()));
    // -1 for an empty list clears the current cell; current() then yields an empty Operator and
    // the side panel is cleared.
    int row = m_operators.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_operators.size(); ++i) {
        m_list->setItem(i, 0, new QTableWidgetItem(m_operators.at(i).name));
        // When two operators share the name, the later row wins.
        if (!name.isEmpty() && m_operators.at(i).name == name)
            row = i;
    }
    m_list->setCurrentCell(row, 0);
    // Called directly because currentCellChanged fires only when the row index changes; after a
    // change that keeps row 2 selected, the panel would otherwise show old data.
    showCurrent();
    return read;
}

Operator OperatorsWindow::current() const
{
    const int row = m_list->currentRow();
    return row >= 0 && row < m_operators.size() ? m_operators.at(row) : Operator();
}

void OperatorsWindow::showCurrent()
{
    const Operator op = current();
    m_masked->setChecked(op.masked);
    m_description->setPlainText(op.description);
}

void OperatorsWindow::addOperator()
{
    OperatorDialog dialog(m_db, OperatorDialog::Mode::Add, 0, m_loggedIn, m_imeName, this);
    connect(&dialog, &OperatorDialog::saved, this, [this](const QString &name) { reload(name); });
    placeWindow(&dialog, Placement::OverActiveWindow);
    dialog.exec();
}

void OperatorsWindow::changeOperator()
{
    const Operator op = current();
    // An id of 0 or less means no current row.
    if (op.id <= 0) {
        showMessage(QStringLiteral("此表为空，没有记录需要修改！"), MessageKind::Error);
        return;
    }
    // Some names are refused by the store's rule alone, before any dialog opens.
    const QString refusal = OperatorStore::changeRefusal(op.name);
    if (!refusal.isEmpty()) {
        showMessage(refusal, MessageKind::Error);
        return;
    }
    OperatorDialog dialog(m_db, OperatorDialog::Mode::Change, op.id, m_loggedIn, m_imeName, this);
    // Reloading with the name the dialog saved keeps the edited operator selected, even after a
    // rename.
    connect(&dialog, &OperatorDialog::saved, this, [this](const QString &name) { reload(name); });
    placeWindow(&dialog, Placement::OverActiveWindow);
    dialog.exec();
}

void OperatorsWindow::deleteOperator()
{
    const Operator op = current();
    if (op.id <= 0)
        return;
    const QString refusal = OperatorStore::deleteRefusal(op.name);
    if (!refusal.isEmpty()) {
        showMessage(refusal, MessageKind::Error);
        return;
    }
    if (!confirm(OperatorStore::deleteQuestion(op.name)))
        return;
    const OperatorStore::Result removed = OperatorStore(m_db).remove(op.id);
    // The message is shown whatever the outcome, and the list is reloaded even when the removal
    // failed.
    if (!removed.message.isEmpty())
        showMessage(removed.message, removed.kind);
    // The row is taken before reload(), which moves to the first row. Example: deleting row 4 of 5
    // leaves 4 rows, so the selection clamps to row 3, the new last row.
    const int row = m_list->currentRow();
    reload();
    if (m_list->rowCount() > 0)
        m_list->setCurrentCell(qMin(row, m_list->rowCount() - 1), 0);
}

void OperatorsWindow::manage(Database &db, const LoginSession &session, QWidget *parent)
{
    OperatorsWindow window(db, session, parent);
    placeWindow(&window, Placement::OverActiveWindow);
    window.exec();
}

} // namespace Quellon

#include "moc_OperatorsWindow.cpp"
