/*
 * Builds the about dialog entirely in its constructor: a coloured banner with the product's name,
 * the main window's title, contact lines whose web and mail links open on a click, a rights line,
 * a read-only description, and one button that accepts. Every widget is a child of the dialog and
 * is stacked top to bottom in a single vertical layout.
 */
#include "AboutDialog.h"

#include "ProductInfo.h"
#include "WindowPlacement.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Quellon {

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关于我们"));
    setObjectName(QStringLiteral("about"));
    auto *banner = new QLabel(ProductInfo::name(), this);
    // The banner starts from the label's own font and is made eight points larger and bold, so it
    // follows the desktop's font size.
    QFont big = banner->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    banner->setFont(big);
    banner->setAlignment(Qt::AlignCenter);
    banner->setStyleSheet(QStringLiteral("QLabel { background: #1f4e8c; color: white; padding: 18px; }"));

    auto *title = new QLabel(ProductInfo::mainWindowTitle(), this);
    title->setObjectName(QStringLiteral("versionLabel"));
    // The links open with the desktop's browser and mail program.
    auto *contacts = new QLabel(QStringLiteral("网　　站：<a href=\"%1\">%1</a><br>"
                                               "电子邮箱：<a href=\"mailto:%2?subject\">%2</a><br>"
                                               "技术支持：%3")
                                    .arg(ProductInfo::website(), ProductInfo::supportEmail(), ProductInfo::supportPhone()),
                                this);
    // Rich text is set explicitly so the anchors show as links. With external links open and
    // browser-style interaction, a click hands the link to the desktop instead of emitting a
    // signal.
    contacts->setTextFormat(Qt::RichText);
    contacts->setOpenExternalLinks(true);
    contacts->setTextInteractionFlags(Qt::TextBrowserInteraction);
    auto *rights = new QLabel(QStringLiteral("版权所有 © 2026 Quellon。保留所有权利。"), this);
    auto *blurb = new QPlainTextEdit(this);
    blurb->setReadOnly(true);
    blurb->setPlainText(QStringLiteral(
        "Quellon房产中介管理软件为房产中介公司日常业务而设计：房源、客户登记与查询，跟进提醒，"
        "成交与房客匹配，统计分析、报表打印和电子表格导出，多台电脑共用一个数据库。"));
    // The height cap keeps the description from taking the space the 440 by 360 window leaves to
    // the labels above it.
    blurb->setMaximumHeight(80);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    layout->addWidget(title);
    layout->addWidget(contacts);
    layout->addWidget(rights);
    layout->addWidget(blurb);
    layout->addWidget(buttons);
    resize(440, 360);
    placeWindow(this, Placement::OverActiveWindow);
}

} // namespace Quellon

#include "moc_AboutDialog.cpp"
