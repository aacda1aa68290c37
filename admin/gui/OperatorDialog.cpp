/*
 * Builds the operator form: name, password with its confirmation and a description on the left;
 * checkable permissions, a three-way data scope and a salesperson list on the right; command
 * buttons below. shown() reads every widget into an Operator and showOperator() writes one back,
 * so the constructor only loads the stored operator in Change mode and otherwise shows a default
 * one. save() passes the shown operator and the confirmation text to OperatorStore, which decides
 * the outcome. The dialog then only moves focus to the field at fault, or emits saved and closes
 * (Change) or clears itself for the next entry (Add). The scope radio buttons' indexes serve
 * directly as the scope value and are compared with the LoginSession scope constants.
 */
#include "OperatorDialog.h"

#include "EnterMovesFocus.h"
#include "ImeRule.h"
#include "LoginSession.h"
#include "PasswordEdit.h"
#include "RefillOnFocus.h"
#include "SalespersonChoices.h"
#include "SalespersonPicker.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace Quellon {

// In Add mode the id is forced to 0 whatever the caller passes; shown() copies m_id into the
// Operator handed to the store.
OperatorDialog::OperatorDialog(Database &db, Mode mode, qint64 id, const QString &loggedIn, const QString &imeName,
                               QWidget *parent)
    : QDialog(parent), m_db(db), m_mode(mode), m_id(mode == Mode::Change ? id : 0), m_loggedIn(loggedIn)
{
    setObjectName(QStringLiteral("operatorDialog"));
    setWindowTitle(QStringLiteral("操作员"));

    // Left: who he is.
    m_name = new QComboBox(this);
    m_name->setObjectName(QStringLiteral("cbbName"));
    m_name->setEditable(true);
    m_name->setInsertPolicy(QComboBox::NoInsert);
    // Typing is capped at the store's name length.
    m_name->lineEdit()->setMaxLength(OperatorStore::NameLength);
    ImeRule::markChinese(m_name);
    // Any name may be typed; the salespersons are offered.
    RefillOnFocus::install(db, m_name, SalespersonChoices::codeKind());
    m_password = newPasswordEdit(this, QStringLiteral("edtPassWord"));
    m_confirmation = newPasswordEdit(this, QStringLiteral("edtConfirm"));
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("memDescription"));
    ImeRule::markChinese(m_description);
    // Only a stored flag here: shown() reads it into op.masked and showOperator() restores it.
    m_masked = new QCheckBox(QStringLiteral("显示密码字符"), this);
    m_masked->setObjectName(QStringLiteral("cbMasked"));

    auto *left = new QGridLayout;
    left->addWidget(new QLabel(QStringLiteral("用户名称："), this), 0, 0);
    left->addWidget(m_name, 0, 1, 1, 2);
    left->addWidget(new QLabel(QStringLiteral("初始密码："), this), 1, 0);
    left->addWidget(m_password, 1, 1, 1, 2);
    left->addWidget(new QLabel(QStringLiteral("密码确认："), this), 2, 0);
    left->addWidget(m_confirmation, 2, 1, 1, 2);
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    left->addWidget(rule, 3, 0, 1, 3);
    left->addWidget(new QLabel(QStringLiteral("详细描述："), this), 4, 0);
    left->addWidget(m_masked, 4, 2, Qt::AlignRight);
    left->addWidget(m_description, 5, 0, 1, 3);

    // Right: what he may do and whose records he sees.
    m_permissions = new QListWidget(this);
    m_permissions->setObjectName(QStringLiteral("lstPermissions"));
    // Left-to-right flow with wrapping and Adjust lays the permissions out as a grid of 130×22
    // cells that reflows when the dialog is resized.
    m_permissions->setFlow(QListView::LeftToRight);
    m_permissions->setWrapping(true);
    m_permissions->setResizeMode(QListView::Adjust);
    m_permissions->setGridSize(QSize(130, 22));
    QStringList permissions;
    // The result of the read is not checked; when no names come back, the list stays empty and
    // every save carries no grants.
    OperatorStore(db).permissionNames(&permissions);
    for (const QString &permission : std::as_const(permissions)) {
        auto *item = new QListWidgetItem(permission, m_permissions);
        // Checkable but not editable, so each item's text stays the permission name that shown()
        // collects into grants and showOperator() matches against.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    auto *scopeBox = new QGroupBox(this);
    auto *scopeGrid = new QGridLayout(scopeBox);
    // The group is exclusive, so exactly one scope can be checked by clicking. Each button's id is
    // its index, so idClicked delivers the scope number itself.
    auto *scopeGroup = new QButtonGroup(this);
    const char *scopeCaptions[] = {"全部显示资料", "显示本业务员资料", "显示所列业务员资料"};
    for (int i = 0; i < 3; ++i) {
        m_scopes[i] = new QRadioButton(QString::fromUtf8(scopeCaptions[i]), scopeBox);
        m_scopes[i]->setObjectName(QStringLiteral("rbScope%1").arg(i));
        scopeGroup->addButton(m_scopes[i], i);
        // Two buttons per row: index 0 at (0,0), 1 at (0,1), 2 at (1,0).
        scopeGrid->addWidget(m_scopes[i], i / 2, i % 2);
    }
    // Holds the salesperson list and its picker; showScope() shows it only for the
    // listed-salespersons scope.
    m_salespersonRow = new QWidget(this);
    auto *salespersonLayout = new QHBoxLayout(m_salespersonRow);
    salespersonLayout->setContentsMargins(0, 0, 0, 0);
    m_salespersons = new QLineEdit(m_salespersonRow);
    m_salespersons->setObjectName(QStringLiteral("edtSalespersons"));
    ImeRule::markChinese(m_salespersons);
    m_pick = new QToolButton(m_salespersonRow);
    m_pick->setObjectName(QStringLiteral("pickSalespersons"));
    m_pick->setText(QStringLiteral("..."));
    m_pick->setToolTip(QStringLiteral("业务员选择"));
    salespersonLayout->addWidget(m_salespersons, 1);
    salespersonLayout->addWidget(m_pick);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("权限属性："), this));
    right->addWidget(m_permissions, 1);
    right->addWidget(scopeBox);
    right->addWidget(m_salespersonRow);

    // Bottom row.
    m_disabled = new QCheckBox(QStringLiteral("用户禁用"), this);
    m_disabled->setObjectName(QStringLiteral("cbDisabled"));
    auto *all = new QPushButton(QStringLiteral("全选"), this);
    all->setObjectName(QStringLiteral("checkAllButton"));
    auto *none = new QPushButton(QStringLiteral("清除"), this);
    none->setObjectName(QStringLiteral("clearAllButton"));
    m_save = new QPushButton(QStringLiteral("保存"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_disabled);
    bottom->addStretch(1);
    for (QPushButton *button : {all, none, m_save, close}) {
        // With auto-default off, no button becomes the dialog's default for Enter to press,
        // leaving Enter to EnterMovesFocus.
        button->setAutoDefault(false);
        bottom->addWidget(button);
    }

    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(bottom);

    connect(scopeGroup, &QButtonGroup::idClicked, this, [this](int scope) { showScope(scope); });
    connect(m_pick, &QToolButton::clicked, this, &OperatorDialog::pickSalespersons);
    connect(all, &QPushButton::clicked, this, [this] { checkAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { checkAll(false); });
    connect(m_save, &QPushButton::clicked, this, &OperatorDialog::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Ctrl+S runs the same save() as the button; its result is dropped.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this), &QShortcut::activated, this, &OperatorDialog::save);

    // Enter moves on everywhere but in the description, where it starts a line.
    EnterMovesFocus::install(this, {m_name, m_password, m_confirmation, m_masked, m_permissions, m_scopes[0], m_scopes[1],
                                    m_scopes[2], m_salespersons, m_disabled, all, none, m_save, close});
    ImeRule::apply(this, imeName);
    resize(620, 400);

    // In Add mode a default-constructed Operator is shown. In Change mode the stored one is loaded
    // first, and the load's result is not checked.
    Operator op;
    if (m_mode == Mode::Change)
        OperatorStore(db).load(m_id, &op);
    showOperator(op);
    m_name->setFocus();
}

// Returns the index of the checked button, and AllRecords when none is checked.
int OperatorDialog::scopeChoice() const
{
    for (int i = 0; i < 3; ++i) {
        if (m_scopes[i]->isChecked())
            return i;
    }
    return LoginSession::AllRecords;
}

void OperatorDialog::showScope(int scope)
{
    // The scope indexes m_scopes unchecked, so it must be 0–2; callers pass group ids or
    // showOperator's clamped value.
    m_scopes[scope]->setChecked(true);
    // Hiding the row keeps its text; shown() discards that text unless the listed scope is chosen.
    m_salespersonRow->setVisible(scope == LoginSession::ListedSalespersons);
}

Operator OperatorDialog::shown() const
{
    Operator op;
    op.id = m_id;
    op.name = m_name->currentText();
    op.password = m_password->text();
    op.description = m_description->toPlainText();
    op.masked = m_masked->isChecked();
    op.disabled = m_disabled->isChecked();
    op.scope = scopeChoice();
    // A list typed in and then abandoned by switching to another scope is saved as empty.
    op.salespersons = op.scope == LoginSession::ListedSalespersons ? m_salespersons->text() : QString();
    // Grants follow the order of the list, taking only checked items.
    for (int i = 0; i < m_permissions->count(); ++i) {
        if (m_permissions->item(i)->checkState() == Qt::Checked)
            op.grants << m_permissions->item(i)->text();
    }
    return op;
}

void OperatorDialog::showOperator(const Operator &op)
{
    m_name->setEditText(op.name);
    m_password->setText(op.password);
    // The confirmation gets the same text, so the two fields agree until the user edits one.
    m_confirmation->setText(op.password);
    m_description->setPlainText(op.description);
    m_masked->setChecked(op.masked);
    m_disabled->setChecked(op.disabled);
    // A stored scope outside 0–2, for example 5 or -1, is shown as OwnRecords, so some button is
    // always checked.
    const int scope = op.scope >= 0 && op.scope <= 2 ? op.scope : LoginSession::OwnRecords;
    showScope(scope);
    m_salespersons->setText(scope == LoginSession::ListedSalespersons ? op.salespersons : QString());
    for (int i = 0; i < m_permissions->count(); ++i) {
        QListWidgetItem *item = m_permissions->item(i);
        // Grants that match no listed permission get no item, so the next save from this form
        // drops them.
        item->setCheckState(op.grants.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
}

void OperatorDialog::checkAll(bool checked)
{
    for (int i = 0; i < m_permissions->count(); ++i)
        m_permissions->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void OperatorDialog::pickSalespersons()
{
    // The picker returns the current text unchanged on Cancel, or when there is nothing to pick.
    m_salespersons->setText(Quellon::pickSalespersons(m_db, m_salespersons->text(), this));
}

bool OperatorDialog::save()
{
    // The store receives op by pointer, and the name emitted after a save is read from op after
    // that call.
    Operator op = shown();
    using Outcome = OperatorStore::Outcome;
    const OperatorStore::Result result = OperatorStore(m_db).save(&op, m_confirmation->text(), m_loggedIn);
    // The store's message is shown first, for every outcome including Done.
    if (!result.message.isEmpty())
        showMessage(result.message, result.kind);
    switch (result.status) {
    case Outcome::Done:
        break;
    case Outcome::ConfirmationDiffers:
        m_confirmation->setFocus();
        return false;
    case Outcome::PasswordTooLong:
        m_password->setFocus();
        return false;
    case Outcome::ScopeListTooLong:
        m_salespersons->setFocus();
        return false;
    case Outcome::EmptyName:
    case Outcome::NameTooLong:
    case Outcome::ReservedName:
    case Outcome::DuplicateName:
        m_name->setFocus();
        return false;
    // Any other outcome keeps the entries and leaves the focus where it is.
    default:
        return false;
    }
    // Emitted before closing or clearing, so a listener such as OperatorsWindow's reload runs
    // while the dialog still holds the saved entries.
    emit saved(op.name);
    if (m_mode == Mode::Change) {
        accept();
    } else {
        // Ready for the next operator.
        showOperator(Operator());
        m_name->setFocus();
    }
    return true;
}

} // namespace Quellon

#include "moc_OperatorDialog.cpp"
