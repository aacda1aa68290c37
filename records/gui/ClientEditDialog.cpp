/*
 * Builds the client edit window on RecordEditDialog. A grid of caption and field pairs, two per
 * row, holds the client's details and what he wants. Two full-width memos sit between them, and
 * the shared button bar sits below. Each field comes from a base-class add* helper tied to the
 * stored column named here. finishFields() runs only after every field and the button bar exist.
 */
#include "ClientEditDialog.h"

#include "CodeTreeWindow.h"
#include "ImeRule.h"
#include "StoredNames.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace Quellon {

ClientEditDialog::ClientEditDialog(Database &db, const LoginSession &session, QWidget *parent)
    : RecordEditDialog(db, RecordDefinition::clients(), session, parent)
{
    setObjectName(QStringLiteral("ClientEditDialog"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    // The grid has four columns, as the memos' span of 4 shows; columns 1 and 3 take the spare
    // width, so the fields grow while columns 0 and 2 do not.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    QLineEdit *code = addLineEdit(Column::Code, false);
    // The code field carries a property asking ImeRule to keep the input method off while it is
    // typed in.
    code->setProperty(ImeRule::ModeProperty, int(ImeRule::ImeDisable));
    addPair(grid, 0, 0, QStringLiteral("编    号："), code);
    addPair(grid, 0, 1, QStringLiteral("客户姓名："), addLineEdit(Column::ClientName));
    addPair(grid, 1, 0, QStringLiteral("性    别："),
            addFixedComboBox(QStringLiteral("F_sex"), {QStringLiteral("男"), QStringLiteral("女")}));
    addPair(grid, 1, 1, QStringLiteral("联系电话："), addLineEdit(QStringLiteral("F_cltPhone"), false));
    addPair(grid, 2, 0, QStringLiteral("客户分类："),
            addTreePicker(QStringLiteral("F_cltType"), CodeTreeWindow::SelectClientType), 2);
    addPair(grid, 3, 0, QStringLiteral("证件名称："), addComboBox(QStringLiteral("F_ZJname")));
    addPair(grid, 3, 1, QStringLiteral("证件号码："), addLineEdit(QStringLiteral("F_ZJcode"), false));
    addPair(grid, 4, 0, QStringLiteral("联系地址："), addLineEdit(QStringLiteral("F_cltAddress")));
    addPair(grid, 4, 1, QStringLiteral("工作状况："), addLineEdit(QStringLiteral("F_cltWork")));
    // A memo under its caption, across the window; the memos take whatever
    // height the window has beyond its fields, so no empty band is left.
    const auto addWideMemo = [this, grid](int row, const QString &caption, const QString &column) {
        auto *label = new QLabel(caption);
        QPlainTextEdit *memo = addMemo(column);
        memo->setMinimumHeight(60);
        label->setBuddy(memo);
        grid->addWidget(label, row, 0, 1, 4);
        grid->addWidget(memo, row + 1, 0, 1, 4);
        // Stretching the memo's row splits the extra height between the two memos, as the comment
        // above requires.
        grid->setRowStretch(row + 1, 1);
    };
    // The caption and memo fill rows 5 and 6, which is why the next pairs start at row 7.
    addWideMemo(5, QStringLiteral("客户其他信息："), QStringLiteral("F_cltInfo"));
    addPair(grid, 7, 0, QStringLiteral("交易类型："), addComboBox(Column::TransactionType));
    addPair(grid, 7, 1, QStringLiteral("要求户型："), addComboBox(QStringLiteral("F_HXtype")));
    addPair(grid, 8, 0, QStringLiteral("楼盘名称："), addListPicker(QStringLiteral("F_WYname"), QStringLiteral("楼盘项目列表")));
    addPair(grid, 8, 1, QStringLiteral("要求地段："), addListPicker(QStringLiteral("F_DDname"), QStringLiteral("地段项目列表")));
    addPair(grid, 9, 0, QStringLiteral("要求区域："), addListPicker(Column::Region, QStringLiteral("区域项目列表")));
    addPair(grid, 9, 1, QStringLiteral("房价要求："), addLineEdit(QStringLiteral("F_JGname")));
    addPair(grid, 10, 0, QStringLiteral("房屋用途："), addLineEdit(QStringLiteral("F_YT")));
    addPair(grid, 10, 1, QStringLiteral("配套设施："), addListPicker(QStringLiteral("F_sheShi"), QStringLiteral("配置设施项目列表")));
    // This memo fills rows 11 and 12, so the last pairs use rows 13 and 14.
    addWideMemo(11, QStringLiteral("其他交易要求："), QStringLiteral("F_memo1"));
    addPair(grid, 13, 0, QStringLiteral("录入日期："), addDateEdit(QStringLiteral("F_editDate")));
    addPair(grid, 13, 1, QStringLiteral("信息来源："), addComboBox(QStringLiteral("F_laiyuan")));
    addPair(grid, 14, 0, QStringLiteral("状    态："), addComboBox(QStringLiteral("F_status")));
    addPair(grid, 14, 1, QStringLiteral("业 务 员："), addComboBox(Column::Salesperson));
    layout->addLayout(grid, 1);
    layout->addWidget(buildButtonBar());
    // Runs after every add* call and after the button bar is added, so it covers all fields of the
    // window.
    finishFields();
    resize(680, 600);
}

} // namespace Quellon

#include "moc_ClientEditDialog.cpp"
