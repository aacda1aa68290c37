/*
 * Builds the house edit window on RecordEditDialog. Listing fields sit in a grid with the rent and
 * sale panels beside them, and the notes and custom-item pages sit below. Each widget is made
 * through the base class's add helpers, keyed by its column. `sessionApplied` relabels the custom
 * items from the session's settings and sets the number formats. `recordShown`, and toggling
 * either panel's check box, both refresh which price fields are enabled.
 */
#include "HouseEditDialog.h"

#include "CodeTreeWindow.h"
#include "ImeRule.h"
#include "NumberEdit.h"
#include "OptionalDateEdit.h"
#include "StoredNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Quellon {

namespace {

// The custom items: their KeyValue rows and the captions shown when the
// agency gave none.
struct CustomItem
{
    // `column` is the column name, `settingRow` is the session setting that holds its caption, and
    // `placeholder` is the caption used when that setting is blank.
    const char *column;
    int settingRow;
    const char *placeholder;
};
// The order here is also the order of `m_customLabels`, so `sessionApplied` can index this array
// by label position.
const CustomItem CustomItems[] = {
    {"F_ZF1", 1, "字符项一"}, {"F_ZF2", 2, "字符项二"}, {"F_ZF3", 3, "字符项三"}, {"F_ZF4", 4, "字符项四"},
    {"F_ZF5", 5, "字符项五"}, {"F_SZ1", 7, "数值项一"}, {"F_SZ2", 8, "数值项二"}, {"F_SZ3", 9, "数值项三"},
    {"F_RQ1", 10, "日期项一"}, {"F_RQ2", 11, "日期项二"}, {"F_RQ3", 12, "日期项三"},
};

// Puts a field and a unit label side by side in a box that has no parent yet; the field takes all
// the stretch. The box gets its parent when it is added to a layout.
QWidget *withUnit(QWidget *field, const QString &unit)
{
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field, 1);
    layout->addWidget(new QLabel(unit));
    return box;
}
} // namespace

HouseEditDialog::HouseEditDialog(Database &db, const LoginSession &session, QWidget *parent)
    : RecordEditDialog(db, RecordDefinition::houses(), session, parent)
{
    setObjectName(QStringLiteral("HouseEditDialog"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    // Listing fields on the left, the rent and sale terms beside them, the
    // pages below: the whole window fits a screen of 768 lines.
    auto *top = new QHBoxLayout;
    // The upper area takes three parts of the width to the price panels' one.
    top->addWidget(buildUpperArea(), 3);
    top->addWidget(buildPricePanels(), 1);
    layout->addLayout(top);
    m_pages = new QTabWidget(this);
    m_pages->addTab(buildNotesPage(), QStringLiteral(" 备    注 "));
    m_pages->addTab(buildCustomPage(), QStringLiteral(" 辅    助 "));
    layout->addWidget(m_pages, 1);
    layout->addWidget(buildButtonBar());
    // Called after the pages and the button bar are built, so every field exists by then.
    finishFields();
    resize(960, 700);
}

QWidget *HouseEditDialog::buildUpperArea()
{
    auto *area = new QWidget(this);
    auto *grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    QLineEdit *code = addLineEdit(Column::Code, false);
    // The code field carries the IME-disable property that ImeRule reads.
    code->setProperty(ImeRule::ModeProperty, int(ImeRule::ImeDisable));
    addPair(grid, 0, 0, QStringLiteral("编    号："), code);
    addPair(grid, 0, 1, QStringLiteral("居 住 圈："), addLineEdit(QStringLiteral("F_name")));
    addPair(grid, 1, 0, QStringLiteral("所在地区："), addTreePicker(Column::Region, CodeTreeWindow::SelectArea), 2);
    addPair(grid, 2, 0, QStringLiteral("房屋类型："), addComboBox(QStringLiteral("F_FWtype")));
    addPair(grid, 2, 1, QStringLiteral("房屋户型："), addComboBox(QStringLiteral("F_FWhtype")));
    addPair(grid, 3, 0, QStringLiteral("所在楼层："), addLineEdit(QStringLiteral("F_louceng")));
    addPair(grid, 3, 1, QStringLiteral("建筑年月："), addLineEdit(QStringLiteral("F_jzYear")));
    // The two area fields are wrapped with a ㎡ label by `withUnit`.
    addPair(grid, 4, 0, QStringLiteral("建筑面积："), withUnit(addLineEdit(QStringLiteral("F_jzMianji"), false), QStringLiteral("㎡")));
    addPair(grid, 4, 1, QStringLiteral("实用面积："), withUnit(addLineEdit(QStringLiteral("F_sjMianji"), false), QStringLiteral("㎡")));
    addPair(grid, 5, 0, QStringLiteral("小区名称："), addLineEdit(QStringLiteral("F_xqName")));
    addPair(grid, 5, 1, QStringLiteral("房源地址："), addLineEdit(Column::HouseAddress));
    addPair(grid, 6, 0, QStringLiteral("附近超市："), addListPicker(QStringLiteral("F_chaoshi"), QStringLiteral("超市项目列表")));
    addPair(grid, 6, 1, QStringLiteral("附近医院："), addListPicker(QStringLiteral("F_yiyuan"), QStringLiteral("医院项目列表")));
    addPair(grid, 7, 0, QStringLiteral("家用电器："), addListPicker(QStringLiteral("F_dianqi"), QStringLiteral("电器项目列表")));
    addPair(grid, 7, 1, QStringLiteral("家    俱："), addListPicker(QStringLiteral("F_jiaju"), QStringLiteral("家俱项目列表")));
    addPair(grid, 8, 0, QStringLiteral("配套设施："), addListPicker(QStringLiteral("F_sheshi"), QStringLiteral("配套设施项目列表")));
    addPair(grid, 8, 1, QStringLiteral("附近学校："), addListPicker(QStringLiteral("F_xuexiao"), QStringLiteral("附近学校项目列表")));
    addPair(grid, 9, 0, QStringLiteral("公交线路："), addListPicker(QStringLiteral("F_gongjiao"), QStringLiteral("公交线路项目列表")));
    addPair(grid, 9, 1, QStringLiteral("能否落户："), addComboBox(QStringLiteral("F_LH")));
    addPair(grid, 10, 0, QStringLiteral("权属性质："), addComboBox(QStringLiteral("F_qsType")));
    addPair(grid, 10, 1, QStringLiteral("土地性质："), addComboBox(QStringLiteral("F_tdType")));
    addPair(grid, 11, 0, QStringLiteral("产权证号："), addLineEdit(QStringLiteral("F_cqCode"), false));
    QPlainTextEdit *decoration = addMemo(QStringLiteral("F_jzMem"));
    decoration->setFixedHeight(40);
    addPair(grid, 12, 0, QStringLiteral("装修状况："), decoration, 2);
    return area;
}

QWidget *HouseEditDialog::buildPricePanels()
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    m_rentPanel = new QGroupBox(QStringLiteral("出租信息"), box);
    auto *rent = new QGridLayout(m_rentPanel);
    // The check box is bound to its flag column like any other field and sits on row 0, across
    // both columns of the panel.
    QCheckBox *rentBox = addCheckBox(Column::ForRent, QStringLiteral("出租"));
    rent->addWidget(rentBox, 0, 0, 1, 2);
    addPair(rent, 1, 0, QStringLiteral("租价"), addNumberEdit(QStringLiteral("F_zuPrice")));
    addPair(rent, 2, 0, QStringLiteral("单位"), addComboBox(QStringLiteral("F_dprice1")));
    addPair(rent, 3, 0, QStringLiteral("底价"), addNumberEdit(QStringLiteral("F_SJprice1")));

    m_salePanel = new QGroupBox(QStringLiteral("出售信息"), box);
    auto *sale = new QGridLayout(m_salePanel);
    QCheckBox *saleBox = addCheckBox(Column::ForSale, QStringLiteral("出售"));
    sale->addWidget(saleBox, 0, 0, 1, 2);
    addPair(sale, 1, 0, QStringLiteral("售价(万元)"), addNumberEdit(QStringLiteral("F_salePrice")));
    addPair(sale, 2, 0, QStringLiteral("单价(元/㎡)"), addNumberEdit(QStringLiteral("F_dprice2")));
    addPair(sale, 3, 0, QStringLiteral("底价"), addNumberEdit(QStringLiteral("F_SJprice2")));

    auto *terms = new QWidget(box);
    auto *termsLayout = new QVBoxLayout(terms);
    termsLayout->setContentsMargins(0, 0, 0, 0);
    termsLayout->addWidget(new QLabel(QStringLiteral("交易说明：")));
    termsLayout->addWidget(addMemo(QStringLiteral("F_FKmem")), 1);

    layout->addWidget(m_rentPanel);
    layout->addWidget(m_salePanel);
    layout->addWidget(terms, 1);
    // Toggling either box re-enables the prices in its panel at once.
    connect(rentBox, &QCheckBox::toggled, this, &HouseEditDialog::updatePricePanels);
    connect(saleBox, &QCheckBox::toggled, this, &HouseEditDialog::updatePricePanels);
    return box;
}

QWidget *HouseEditDialog::buildNotesPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    addPair(grid, 0, 0, QStringLiteral("联 系 人："), addLineEdit(QStringLiteral("F_LXempName")));
    addPair(grid, 0, 1, QStringLiteral("电子信箱："), addLineEdit(QStringLiteral("F_LXemail"), false));
    addPair(grid, 1, 0, QStringLiteral("联系电话："), addLineEdit(QStringLiteral("F_LXphone"), false));
    addPair(grid, 1, 1, QStringLiteral("手    机："), addLineEdit(QStringLiteral("F_LXhandPhone"), false));
    QPlainTextEdit *notes = addMemo(QStringLiteral("F_memo3"));
    QPlainTextEdit *use = addMemo(QStringLiteral("F_YT"));
    QPlainTextEdit *title = addMemo(QStringLiteral("F_memo4"));
    notes->setFixedHeight(56);
    title->setFixedHeight(56);
    use->setFixedHeight(40);
    addPair(grid, 2, 0, QStringLiteral("备    注："), notes);
    addPair(grid, 2, 1, QStringLiteral("产权描述："), title);
    addPair(grid, 3, 0, QStringLiteral("用    途："), use, 2);
    addPair(grid, 5, 0, QStringLiteral("录入日期："), addDateEdit(QStringLiteral("F_editDate")));
    addPair(grid, 5, 1, QStringLiteral("信息来源："), addComboBox(QStringLiteral("F_Laiyuan")));
    addPair(grid, 6, 0, QStringLiteral("状    态："), addComboBox(QStringLiteral("F_status")));
    addPair(grid, 6, 1, QStringLiteral("业 务 员："), addComboBox(QStringLiteral("F_EmpName")));
    return page;
}

QWidget *HouseEditDialog::buildCustomPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    int row = 0;
    int pair = 0;
    for (const CustomItem &item : CustomItems) {
        const QString column = QString::fromLatin1(item.column);
        QWidget *field = nullptr;
        // The widget follows the column's kind in the definition. `field()` is dereferenced
        // directly, so every column listed in CustomItems must exist in the houses definition.
        switch (definition().field(column)->kind) {
        case EditField::Number:
            field = addNumberEdit(column);
            break;
        case EditField::OptionalDate:
            field = addOptionalDate(column);
            break;
        default:
            field = addLineEdit(column);
            break;
        }
        addPair(grid, row, pair, QString::fromUtf8(item.placeholder) + QStringLiteral("："), field);
        // `addPair` puts pair p's label in grid column 2p, so the label just added is read back
        // from there and kept in item order.
        m_customLabels << qobject_cast<QLabel *>(grid->itemAtPosition(row, pair * 2)->widget());
        // Two items go on each row, so the 11 items fill rows 0 to 5 and row 5 holds only one.
        if (++pair == 2) {
            pair = 0;
            ++row;
        }
    }
    // The stretch below the last row keeps the items at the top of the page.
    grid->setRowStretch(row + 1, 1);
    return page;
}

QString HouseEditDialog::customCaption(int item) const
{
    // An index outside the labels gives an empty string.
    return item >= 0 && item < m_customLabels.size() ? m_customLabels.at(item)->text() : QString();
}

void HouseEditDialog::sessionApplied()
{
    for (int i = 0; i < m_customLabels.size(); ++i) {
        // The index `i` matches CustomItems because the labels were appended in the array's order,
        // one label per item.
        const CustomItem &item = CustomItems[i];
        // A blank or whitespace-only setting falls back to the placeholder, and a colon is always
        // appended to the caption.
        QString caption = session().setting(item.settingRow).trimmed();
        if (caption.isEmpty())
            caption = QString::fromUtf8(item.placeholder);
        m_customLabels.at(i)->setText(caption + QStringLiteral("："));
    }
    const auto format = [this](const char *column, const QString &pattern) {
        // Only NumberEdit fields take a format; any other widget, or a missing one, is skipped.
        if (auto *edit = qobject_cast<NumberEdit *>(fieldWidget(QString::fromLatin1(column))))
            edit->setDisplayFormat(pattern);
    };
    // The custom number items use the amount format, rent and unit price use the price format, and
    // the base prices and sale price use the value format.
    for (const char *c : {"F_SZ1", "F_SZ2", "F_SZ3"})
        format(c, session().amountFormat);
    for (const char *c : {"F_zuPrice", "F_dprice2"})
        format(c, session().priceFormat);
    for (const char *c : {"F_SJprice1", "F_salePrice", "F_SJprice2"})
        format(c, session().valueFormat);
}

void HouseEditDialog::recordShown()
{
    updatePricePanels();
}

void HouseEditDialog::updatePricePanels()
{
    // A panel's prices count only with its box checked; they are still saved
    // as they stand.
    const auto enable = [this](QGroupBox *panel, const QString &flag) {
        // The flag's widget is cast to QCheckBox without a check, relying on `addCheckBox` having
        // made it.
        const bool on = qobject_cast<QCheckBox *>(fieldWidget(flag))->isChecked();
        for (QWidget *w : panel->findChildren<QWidget *>()) {
            // Only direct children of the panel other than the flag box are switched; widgets
            // nested deeper follow their parent's enabled state.
            if (w != fieldWidget(flag) && w->parentWidget() == panel)
                w->setEnabled(on);
        }
    };
    enable(m_rentPanel, Column::ForRent);
    enable(m_salePanel, Column::ForSale);
}

} // namespace Quellon

#include "moc_HouseEditDialog.cpp"
