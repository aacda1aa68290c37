/*
 * Edits a report template in a window with a toolbar, the ReportDesignCanvas in a scroll area and
 * a stack of property forms. The ReportDesign is the one shared model. Its changed and
 * selectionChanged signals make showSelection refill the forms for the single selected item, the
 * current band, or neither. Form edits go back through applyItemForm and applyBandForm, which copy
 * the item or band, overwrite it from the widgets and hand it to the design; m_filling keeps a
 * refill from writing itself back. Closing asks about unsaved changes.
 */
#include "ReportDesignerDialog.h"

#include "Messages.h"
#include "ReportDesignCanvas.h"
#include "ReportPreviewDialog.h"
#include "WindowPlacement.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace Quellon {

namespace {

// These are the stack's page indexes; they follow the order of the addWidget calls in buildUi and
// must stay in step with it.
enum Form { NoForm, ItemForm, BandForm };

// These are offered in the font box, which is editable, so other families can still be typed.
const QStringList FontFamilies = {QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"), QStringLiteral("Arial")};

// Maps combo index 0, 1 and 2 to left, centre and right; alignmentIndex maps back.
Qt::Alignment horizontal(int index)
{
    return index == 1 ? Qt::AlignHCenter : index == 2 ? Qt::AlignRight : Qt::AlignLeft;
}

int alignmentIndex(Qt::Alignment a)
{
    // Centre is tested before right, and vertical flags are ignored. Anything else, justified
    // included, shows as left.
    return a & Qt::AlignHCenter ? 1 : a & Qt::AlignRight ? 2 : 0;
}

} // namespace

ReportDesignerDialog::ReportDesignerDialog(const ReportTemplate &report, const QString &templateName, ReportData data,
                                           const ReportTemplateStore &store, QWidget *parent)
    : QDialog(parent), m_design(report), m_templateName(templateName), m_data(std::move(data)), m_store(store)
{
    setObjectName(QStringLiteral("reportDesigner"));
    setWindowTitle(QStringLiteral("报表设计 - ") + templateName);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    // The widgets must exist before the connections and the first showSelection, which fill them.
    buildUi();
    // A design change can alter the selected item's values and the undo state, so both are
    // refreshed; a selection change needs only the forms.
    connect(&m_design, &ReportDesign::changed, this, [this] {
        showSelection();
        updateActions();
    });
    connect(&m_design, &ReportDesign::selectionChanged, this, &ReportDesignerDialog::showSelection);
    // Fills the forms and actions for the starting state, since no signal has fired yet.
    showSelection();
    updateActions();
    resize(1100, 780);
}

ReportDesignerDialog::~ReportDesignerDialog() = default;

void ReportDesignerDialog::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("designerToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);
    // Adds a text-only command with an object name, connects it to the slot, and returns the
    // action so shortcuts and enabling can be set.
    const auto add = [&](const QString &text, const QString &name, auto slot) {
        QAction *a = bar->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QAction *saveAction = add(QStringLiteral("保存"), QStringLiteral("saveAction"), [this] { save(); });
    saveAction->setShortcut(QKeySequence::Save);
    add(QStringLiteral("预览"), QStringLiteral("previewAction"), [this] { preview(); });
    m_undo = add(QStringLiteral("撤消"), QStringLiteral("undoAction"), [this] { m_design.undo(); });
    m_undo->setShortcut(QKeySequence::Undo);
    m_redo = add(QStringLiteral("重做"), QStringLiteral("redoAction"), [this] { m_design.redo(); });
    // Redo answers both Ctrl+Y and the platform's standard redo keys.
    m_redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence::Redo});
    bar->addSeparator();

    m_canvas = new ReportDesignCanvas(m_design, this);
    m_canvas->setObjectName(QStringLiteral("designCanvas"));
    // A tool command only arms the canvas; the next click in a band places the item.
    const auto tool = [&](const QString &text, const QString &name, ReportItem::Kind kind) {
        add(text, name, [this, kind] { m_canvas->setPendingItem(kind); });
    };
    tool(QStringLiteral("文本"), QStringLiteral("addTextAction"), ReportItem::Kind::Text);
    tool(QStringLiteral("线条"), QStringLiteral("addLineAction"), ReportItem::Kind::Line);
    tool(QStringLiteral("矩形"), QStringLiteral("addRectangleAction"), ReportItem::Kind::Rectangle);
    tool(QStringLiteral("图片"), QStringLiteral("addPictureAction"), ReportItem::Kind::Picture);
    tool(QStringLiteral("复选框"), QStringLiteral("addCheckBoxAction"), ReportItem::Kind::CheckBox);
    tool(QStringLiteral("图表"), QStringLiteral("addChartAction"), ReportItem::Kind::Chart);
    bar->addWidget(new QLabel(QStringLiteral(" 字段："), this));
    m_fieldPicker = new QComboBox(this);
    m_fieldPicker->setObjectName(QStringLiteral("fieldPicker"));
    m_fieldPicker->setMinimumContentsLength(16);
    m_fieldPicker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    bar->addWidget(m_fieldPicker);
    // The chosen field becomes a pending text item written as [field]; an entry with empty data
    // adds nothing.
    add(QStringLiteral("添加字段"), QStringLiteral("addFieldAction"), [this] {
        const QString field = m_fieldPicker->currentData().toString();
        if (!field.isEmpty())
            m_canvas->setPendingItem(ReportItem::Kind::Text, QLatin1Char('[') + field + QLatin1Char(']'));
    });
    fillFieldPicker();
    bar->addSeparator();

    auto *bandButton = new QToolButton(this);
    bandButton->setObjectName(QStringLiteral("addBandButton"));
    bandButton->setText(QStringLiteral("添加栏"));
    bandButton->setPopupMode(QToolButton::InstantPopup);
    auto *bandMenu = new QMenu(bandButton);
    // Offers every band kind whose value lies from ReportTitle to PageFooter, in enum order, under
    // its canvas caption.
    for (int k = int(ReportBand::Kind::ReportTitle); k <= int(ReportBand::Kind::PageFooter); ++k) {
        const auto kind = ReportBand::Kind(k);
        bandMenu->addAction(ReportDesignCanvas::bandCaption(kind), this, [this, kind] { m_design.addBand(kind); });
    }
    bandButton->setMenu(bandMenu);
    bar->addWidget(bandButton);
    add(QStringLiteral("删除栏"), QStringLiteral("removeBandAction"), [this] {
        // Removal needs a current band, no selected items and the user's confirmation; otherwise
        // the command does nothing.
        const int band = m_design.currentBand();
        if (band >= 0 && m_design.selection().isEmpty()
            && confirm(QStringLiteral("确实要删除“%1”栏及其中的全部内容吗？")
                           .arg(ReportDesignCanvas::bandCaption(m_design.report().bands.at(band).kind))))
            m_design.removeBand(band);
    });
    add(QStringLiteral("删除"), QStringLiteral("deleteAction"), [this] { m_design.deleteSelection(); });
    bar->addSeparator();
    add(QStringLiteral("左对齐"), QStringLiteral("alignLeftAction"), [this] { m_design.alignSelection(ReportDesign::Edge::Left); });
    add(QStringLiteral("右对齐"), QStringLiteral("alignRightAction"), [this] { m_design.alignSelection(ReportDesign::Edge::Right); });
    add(QStringLiteral("顶端对齐"), QStringLiteral("alignTopAction"), [this] { m_design.alignSelection(ReportDesign::Edge::Top); });
    add(QStringLiteral("底端对齐"), QStringLiteral("alignBottomAction"), [this] { m_design.alignSelection(ReportDesign::Edge::Bottom); });
    add(QStringLiteral("同宽"), QStringLiteral("sameWidthAction"), [this] { m_design.sameSize(true, false); });
    add(QStringLiteral("同高"), QStringLiteral("sameHeightAction"), [this] { m_design.sameSize(false, true); });
    bar->addSeparator();
    add(QStringLiteral("关闭"), QStringLiteral("closeAction"), [this] { reject(); });

    auto *splitter = new QSplitter(this);
    auto *scroll = new QScrollArea(splitter);
    scroll->setObjectName(QStringLiteral("designArea"));
    scroll->setWidget(m_canvas);
    scroll->setBackgroundRole(QPalette::Dark);
    splitter->addWidget(scroll);
    m_forms = new QStackedWidget(splitter);
    m_forms->setObjectName(QStringLiteral("propertyForms"));
    auto *none = new QLabel(QStringLiteral("单击报表中的对象或栏，\n在此修改它的属性。"), m_forms);
    none->setAlignment(Qt::AlignCenter);
    // Pages are added in the order of the Form enum: the hint label, then the item form, then the
    // band form.
    m_forms->addWidget(none);
    m_forms->addWidget(buildItemForm());
    m_forms->addWidget(buildBandForm());
    m_forms->setMinimumWidth(260);
    splitter->addWidget(m_forms);
    // The canvas side takes any extra width, while the form side keeps at least 260 pixels.
    splitter->setStretchFactor(0, 1);
    layout->addWidget(splitter, 1);
}

QWidget *ReportDesignerDialog::buildItemForm()
{
    auto *page = new QWidget(m_forms);
    auto *form = new QFormLayout(page);
    // Kept so that showItemRows can hide rows per item kind and relabel the content row.
    m_itemLayout = form;
    m_itemName = new QLineEdit(page);
    m_itemName->setObjectName(QStringLiteral("itemName"));
    form->addRow(QStringLiteral("名称"), m_itemName);
    m_itemText = new QLineEdit(page);
    m_itemText->setObjectName(QStringLiteral("itemText"));
    form->addRow(QStringLiteral("内容"), m_itemText);
    m_fontFamily = new QComboBox(page);
    m_fontFamily->setObjectName(QStringLiteral("fontFamily"));
    m_fontFamily->setEditable(true);
    m_fontFamily->addItems(FontFamilies);
    form->addRow(QStringLiteral("字体"), m_fontFamily);
    m_fontSize = new QDoubleSpinBox(page);
    m_fontSize->setObjectName(QStringLiteral("fontSize"));
    m_fontSize->setRange(4, 72);
    m_fontSize->setDecimals(1);
    form->addRow(QStringLiteral("字号"), m_fontSize);
    m_bold = new QCheckBox(QStringLiteral("粗体"), page);
    m_bold->setObjectName(QStringLiteral("bold"));
    form->addRow(QString(), m_bold);
    m_alignment = new QComboBox(page);
    m_alignment->setObjectName(QStringLiteral("alignment"));
    m_alignment->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    form->addRow(QStringLiteral("对齐"), m_alignment);
    auto *frames = new QWidget(page);
    auto *frameRow = new QHBoxLayout(frames);
    frameRow->setContentsMargins(0, 0, 0, 0);
    const QStringList sides = {QStringLiteral("左"), QStringLiteral("上"), QStringLiteral("右"), QStringLiteral("下")};
    for (int i = 0; i < 4; ++i) {
        // Boxes go left, top, right, bottom, the same order as the sides arrays in showSelection
        // and applyItemForm.
        m_frame[i] = new QCheckBox(sides.at(i), frames);
        m_frame[i]->setObjectName(QStringLiteral("frame%1").arg(i));
        frameRow->addWidget(m_frame[i]);
    }
    form->addRow(QStringLiteral("边框"), frames);
    m_decimals = new QSpinBox(page);
    m_decimals->setObjectName(QStringLiteral("decimals"));
    // The lowest value, -1, shows the special text instead of a number.
    m_decimals->setRange(-1, 6);
    m_decimals->setSpecialValueText(QStringLiteral("原样"));
    form->addRow(QStringLiteral("小数位"), m_decimals);
    m_thousands = new QCheckBox(QStringLiteral("千位分隔"), page);
    m_thousands->setObjectName(QStringLiteral("thousands"));
    form->addRow(QString(), m_thousands);
    m_dateFormat = new QLineEdit(page);
    m_dateFormat->setObjectName(QStringLiteral("dateFormat"));
    m_dateFormat->setPlaceholderText(QStringLiteral("如 yyyy-mm-dd"));
    form->addRow(QStringLiteral("日期格式"), m_dateFormat);
    m_wordWrap = new QCheckBox(QStringLiteral("自动换行"), page);
    m_wordWrap->setObjectName(QStringLiteral("wordWrap"));
    form->addRow(QString(), m_wordWrap);
    m_canGrow = new QCheckBox(QStringLiteral("内容多时加高"), page);
    m_canGrow->setObjectName(QStringLiteral("canGrow"));
    form->addRow(QString(), m_canGrow);
    // A chart's: the field whose values are its points, what each point
    // shows, bars or a pie.
    m_chartCategory = new QComboBox(page);
    m_chartCategory->setObjectName(QStringLiteral("chartCategory"));
    m_chartCategory->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_chartCategory->setMinimumContentsLength(12);
    form->addRow(QStringLiteral("分类字段"), m_chartCategory);
    m_chartValue = new QComboBox(page);
    m_chartValue->setObjectName(QStringLiteral("chartValue"));
    m_chartValue->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_chartValue->setMinimumContentsLength(12);
    form->addRow(QStringLiteral("数值"), m_chartValue);
    m_chartType = new QComboBox(page);
    m_chartType->setObjectName(QStringLiteral("chartType"));
    m_chartType->addItems({QStringLiteral("柱形图"), QStringLiteral("饼图")});
    form->addRow(QStringLiteral("图形"), m_chartType);
    m_chartShaded = new QCheckBox(QStringLiteral("立体效果"), page);
    m_chartShaded->setObjectName(QStringLiteral("chartShaded"));
    form->addRow(QString(), m_chartShaded);

    // Line edits apply when editing finishes, so typing reaches the design once rather than per
    // keystroke.
    for (QLineEdit *edit : {m_itemName, m_itemText, m_dateFormat})
        connect(edit, &QLineEdit::editingFinished, this, &ReportDesignerDialog::applyItemForm);
    connect(m_fontFamily, &QComboBox::currentTextChanged, this, &ReportDesignerDialog::applyItemForm);
    connect(m_fontSize, &QDoubleSpinBox::valueChanged, this, &ReportDesignerDialog::applyItemForm);
    connect(m_alignment, &QComboBox::currentIndexChanged, this, &ReportDesignerDialog::applyItemForm);
    connect(m_decimals, &QSpinBox::valueChanged, this, &ReportDesignerDialog::applyItemForm);
    // Every other widget applies on each change, and each apply rebuilds the whole item from the
    // form.
    for (QComboBox *box : {m_chartCategory, m_chartValue, m_chartType})
        connect(box, &QComboBox::currentIndexChanged, this, &ReportDesignerDialog::applyItemForm);
    for (QCheckBox *box : {m_bold, m_thousands, m_wordWrap, m_canGrow, m_frame[0], m_frame[1], m_frame[2], m_frame[3],
                           m_chartShaded})
        connect(box, &QCheckBox::toggled, this, &ReportDesignerDialog::applyItemForm);
    return page;
}

QWidget *ReportDesignerDialog::buildBandForm()
{
    auto *page = new QWidget(m_forms);
    auto *form = new QFormLayout(page);
    m_dataset = new QComboBox(page);
    m_dataset->setObjectName(QStringLiteral("bandDataset"));
    // The first entry's empty data stands for the main dataset; the others carry their own names.
    m_dataset->addItem(QStringLiteral("（主数据集）"), QString());
    for (const QString &name : m_data.names())
        m_dataset->addItem(name, name);
    form->addRow(QStringLiteral("数据集"), m_dataset);
    m_rows = new QComboBox(page);
    m_rows->setObjectName(QStringLiteral("bandRows"));
    m_rows->addItems({QStringLiteral("全部记录"), QStringLiteral("当前记录")});
    form->addRow(QStringLiteral("打印"), m_rows);
    m_bandHeight = new QDoubleSpinBox(page);
    m_bandHeight->setObjectName(QStringLiteral("bandHeight"));
    // Height is edited in whole millimetres from 1 to 297. The design stores tenths, so
    // showSelection divides by 10 and applyBandForm multiplies.
    m_bandHeight->setRange(1, 297);
    m_bandHeight->setDecimals(0);
    m_bandHeight->setSuffix(QStringLiteral(" 毫米"));
    form->addRow(QStringLiteral("高度"), m_bandHeight);
    m_keepTogether = new QCheckBox(QStringLiteral("保持在同一页"), page);
    m_keepTogether->setObjectName(QStringLiteral("keepTogether"));
    form->addRow(QString(), m_keepTogether);
    m_newPage = new QCheckBox(QStringLiteral("从新页开始"), page);
    m_newPage->setObjectName(QStringLiteral("startNewPage"));
    form->addRow(QString(), m_newPage);
    m_printIfEmpty = new QCheckBox(QStringLiteral("无数据时也打印"), page);
    m_printIfEmpty->setObjectName(QStringLiteral("printIfEmpty"));
    form->addRow(QString(), m_printIfEmpty);
    m_groupField = new QLineEdit(page);
    m_groupField->setObjectName(QStringLiteral("groupField"));
    form->addRow(QStringLiteral("分组字段"), m_groupField);

    connect(m_dataset, &QComboBox::currentIndexChanged, this, &ReportDesignerDialog::applyBandForm);
    connect(m_rows, &QComboBox::currentIndexChanged, this, &ReportDesignerDialog::applyBandForm);
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, &ReportDesignerDialog::applyBandForm);
    connect(m_groupField, &QLineEdit::editingFinished, this, &ReportDesignerDialog::applyBandForm);
    for (QCheckBox *box : {m_keepTogether, m_newPage, m_printIfEmpty})
        connect(box, &QCheckBox::toggled, this, &ReportDesignerDialog::applyBandForm);
    return page;
}

void ReportDesignerDialog::fillFieldPicker()
{
    // The fields of every dataset the report may read, by their Chinese
    // titles; those of datasets other than the main one named with it.
    m_fieldPicker->clear();
    const QString main = m_data.mainDataset();
    for (const QString &name : m_data.names()) {
        const ReportDataset *dataset = m_data.dataset(name);
        for (const QString &field : dataset->fields()) {
            const QString title = dataset->title(field);
            // Main-dataset fields are referenced bare and others as dataset.field, comparing names
            // without case. A field Qty titled Quantity in a dataset Orders that is not the main
            // one shows as Quantity（Qty） - Orders and inserts Orders.Qty.
            const QString reference = name.compare(main, Qt::CaseInsensitive) == 0 ? field : name + QLatin1Char('.') + field;
            const QString shown = (title == field ? field : QStringLiteral("%1（%2）").arg(title, field))
                                  + (reference == field ? QString() : QStringLiteral(" - ") + name);
            m_fieldPicker->addItem(shown, reference);
        }
    }
    // Page, Pages and Date come after the fields, under their own labels, with the bare name as
    // data.
    for (const QString &special : {QStringLiteral("Page"), QStringLiteral("Pages"), QStringLiteral("Date")})
        m_fieldPicker->addItem(special == QLatin1String("Page")    ? QStringLiteral("页码（Page）")
                               : special == QLatin1String("Pages") ? QStringLiteral("总页数（Pages）")
                                                                   : QStringLiteral("打印日期（Date）"),
                               special);
}

void ReportDesignerDialog::fillChartFields(const ReportItem &item)
{
    // Every field by its title, named with its dataset: a chart reads the
    // rows of the dataset its category names.
    m_chartCategory->clear();
    m_chartCategory->addItem(QStringLiteral("（请选择）"), QString());
    for (const QString &name : m_data.names()) {
        const ReportDataset *dataset = m_data.dataset(name);
        for (const QString &field : dataset->fields()) {
            const QString title = dataset->title(field);
            m_chartCategory->addItem((title == field ? field : QStringLiteral("%1（%2）").arg(title, field)) + QStringLiteral(" - ") + name,
                                     name + QLatin1Char('.') + field);
        }
    }
    // MatchFixedString compares without case. A field not offered is added as its own entry so
    // showing the form keeps it, and an empty field falls to the placeholder at index 0.
    int index = m_chartCategory->findData(item.field, Qt::UserRole, Qt::MatchFixedString);
    if (index < 0 && !item.field.isEmpty()) {
        m_chartCategory->addItem(item.field, item.field); // named by the template, not handed now
        index = m_chartCategory->count() - 1;
    }
    m_chartCategory->setCurrentIndex(qMax(0, index));

    m_chartValue->clear();
    // The first value entry, with empty data, counts records. The others sum a field of the
    // dataset before the dot in the category, or of the main dataset when there is no dot.
    m_chartValue->addItem(QStringLiteral("记录数"), QString());
    const int dot = int(item.field.indexOf(QLatin1Char('.')));
    if (const ReportDataset *dataset = m_data.dataset(dot > 0 ? item.field.left(dot) : m_data.mainDataset())) {
        for (const QString &field : dataset->fields()) {
            const QString title = dataset->title(field);
            m_chartValue->addItem(QStringLiteral("合计：") + (title == field ? field : QStringLiteral("%1（%2）").arg(title, field)), field);
        }
    }
    index = m_chartValue->findData(item.chartSum, Qt::UserRole, Qt::MatchFixedString);
    if (index < 0 && !item.chartSum.isEmpty()) {
        m_chartValue->addItem(QStringLiteral("合计：") + item.chartSum, item.chartSum);
        index = m_chartValue->count() - 1;
    }
    m_chartValue->setCurrentIndex(qMax(0, index));
    m_chartType->setCurrentIndex(item.chartType == ChartType::Pie ? 1 : 0);
    m_chartShaded->setChecked(item.chartShaded);
    // Shading applies only to bar charts, so the box is disabled for pies, and applyItemForm
    // clears it for them.
    m_chartShaded->setEnabled(item.chartType == ChartType::Bar);
}

void ReportDesignerDialog::showItemRows(ReportItem::Kind kind)
{
    const bool chart = kind == ReportItem::Kind::Chart;
    const bool text = kind == ReportItem::Kind::Text;
    // Chart rows show only for charts, and the number, date and wrapping rows only for text.
    // Hidden widgets stay in the form and keep the values showSelection put there, so applying
    // writes those values back unchanged.
    for (QWidget *row : {static_cast<QWidget *>(m_chartCategory), static_cast<QWidget *>(m_chartValue),
                         static_cast<QWidget *>(m_chartType), static_cast<QWidget *>(m_chartShaded)})
        m_itemLayout->setRowVisible(row, chart);
    for (QWidget *row : {static_cast<QWidget *>(m_alignment), static_cast<QWidget *>(m_decimals),
                         static_cast<QWidget *>(m_thousands), static_cast<QWidget *>(m_dateFormat),
                         static_cast<QWidget *>(m_wordWrap), static_cast<QWidget *>(m_canGrow)})
        m_itemLayout->setRowVisible(row, text);
    // A chart's text is its title; a picture's or check box's, its field.
    if (auto *label = qobject_cast<QLabel *>(m_itemLayout->labelForField(m_itemText)))
        label->setText(chart ? QStringLiteral("标题") : text ? QStringLiteral("内容") : QStringLiteral("字段"));
}

void ReportDesignerDialog::showSelection()
{
    // Every setter below emits a change signal. m_filling makes the apply slots return, so the
    // refill does not write partial values back.
    m_filling = true;
    const QList<ReportDesign::ItemRef> &selection = m_design.selection();
    // A single selected item shows the item form, while several selected items show the empty
    // page.
    if (selection.size() == 1) {
        const ReportItem &item = *m_design.item(selection.constFirst());
        m_itemName->setText(item.name);
        const bool titled = item.kind == ReportItem::Kind::Text || item.kind == ReportItem::Kind::Chart;
        // For pictures and check boxes the content row holds the field, matching applyItemForm and
        // the label that showItemRows sets.
        m_itemText->setText(titled ? item.text : item.field);
        showItemRows(item.kind);
        // Chart lists are refilled for each chart because the value choices depend on its
        // category's dataset.
        if (item.kind == ReportItem::Kind::Chart)
            fillChartFields(item);
        m_fontFamily->setCurrentText(item.font.family);
        m_fontSize->setValue(item.font.pointSize);
        m_bold->setChecked(item.font.bold);
        m_alignment->setCurrentIndex(alignmentIndex(item.alignment));
        const int sides[4] = {ReportItem::Left, ReportItem::Top, ReportItem::Right, ReportItem::Bottom};
        for (int i = 0; i < 4; ++i)
            m_frame[i]->setChecked(item.frameSides & sides[i]);
        m_decimals->setValue(item.decimals);
        m_thousands->setChecked(item.thousands);
        m_dateFormat->setText(item.dateFormat);
        m_wordWrap->setChecked(item.wordWrap);
        m_canGrow->setChecked(item.canGrow);
        m_forms->setCurrentIndex(ItemForm);
    } else if (selection.isEmpty() && m_design.currentBand() >= 0) {
        const ReportBand &band = m_design.report().bands.at(m_design.currentBand());
        // A dataset the template names but the data lacks is kept as an extra entry, so applying
        // the form does not drop it.
        int index = m_dataset->findData(band.dataset, Qt::UserRole, Qt::MatchFixedString);
        if (index < 0 && !band.dataset.isEmpty()) {
            m_dataset->addItem(band.dataset, band.dataset); // named by the template, not handed now
            index = m_dataset->count() - 1;
        }
        m_dataset->setCurrentIndex(qMax(0, index));
        // Dataset and record choice matter only for data bands, and the group field only for group
        // headers; applyBandForm still writes the disabled values back.
        m_dataset->setEnabled(band.isData());
        m_rows->setCurrentIndex(band.rows == ReportDataset::Rows::Current ? 1 : 0);
        m_rows->setEnabled(band.isData());
        m_bandHeight->setValue(band.height / 10.0);
        m_keepTogether->setChecked(band.keepTogether);
        m_newPage->setChecked(band.startNewPage);
        m_printIfEmpty->setChecked(band.printIfEmpty);
        m_groupField->setText(band.groupField);
        m_groupField->setEnabled(band.kind == ReportBand::Kind::GroupHeader);
        m_forms->setCurrentIndex(BandForm);
    } else {
        m_forms->setCurrentIndex(NoForm);
    }
    m_filling = false;
}

void ReportDesignerDialog::applyItemForm()
{
    // Nothing is written while the forms are being filled, or unless exactly one item is selected.
    if (m_filling || m_design.selection().size() != 1)
        return;
    const ReportDesign::ItemRef ref = m_design.selection().constFirst();
    // Starts from a copy of the stored item, so fields the form does not show, such as its rect,
    // are kept.
    ReportItem item = *m_design.item(ref);
    item.name = m_itemName->text().trimmed();
    // Text and charts take the content row as their text; other kinds take it, trimmed, as their
    // field.
    if (item.kind == ReportItem::Kind::Text || item.kind == ReportItem::Kind::Chart)
        item.text = m_itemText->text();
    else
        item.field = m_itemText->text().trimmed();
    if (item.kind == ReportItem::Kind::Chart) {
        const QString category = m_chartCategory->currentData().toString();
        const auto datasetOf = [](const QString &field) {
            const int dot = int(field.indexOf(QLatin1Char('.')));
            return dot > 0 ? field.left(dot) : QString();
        };
        // A sum of a field of another dataset than the new category's is no
        // longer offered: the chart counts rows again.
        item.chartSum = datasetOf(category).compare(datasetOf(item.field), Qt::CaseInsensitive) == 0
                            ? m_chartValue->currentData().toString()
                            : QString();
        // The field is replaced only after the sum is decided, so the comparison used the old
        // category's dataset. From Orders.Region to Orders.Month the sum stays; from Orders.Region
        // to Customers.City it is cleared.
        item.field = category;
        item.chartType = m_chartType->currentIndex() == 1 ? ChartType::Pie : ChartType::Bar;
        item.chartShaded = item.chartType == ChartType::Bar && m_chartShaded->isChecked();
    }
    item.font.family = m_fontFamily->currentText().trimmed();
    item.font.pointSize = m_fontSize->value();
    item.font.bold = m_bold->isChecked();
    // Vertical centring is always added; only the horizontal part comes from the form.
    item.alignment = horizontal(m_alignment->currentIndex()) | Qt::AlignVCenter;
    const int sides[4] = {ReportItem::Left, ReportItem::Top, ReportItem::Right, ReportItem::Bottom};
    item.frameSides = 0;
    for (int i = 0; i < 4; ++i) {
        if (m_frame[i]->isChecked())
            item.frameSides |= sides[i];
    }
    item.decimals = m_decimals->value();
    item.thousands = m_thousands->isChecked();
    item.dateFormat = m_dateFormat->text().trimmed();
    item.wordWrap = m_wordWrap->isChecked();
    item.canGrow = m_canGrow->isChecked();
    // One setItem call carries the whole item. Its change signal refills the forms, including the
    // chart's value list for a new category.
    m_design.setItem(ref, item);
}

void ReportDesignerDialog::applyBandForm()
{
    const int band = m_design.currentBand();
    // Acts only when a band is current, no item is selected and the forms are not being filled,
    // the same case in which showSelection shows this form.
    if (m_filling || band < 0 || !m_design.selection().isEmpty())
        return;
    ReportBand settings = m_design.report().bands.at(band);
    settings.dataset = m_dataset->currentData().toString();
    settings.rows = m_rows->currentIndex() == 1 ? ReportDataset::Rows::Current : ReportDataset::Rows::All;
    settings.keepTogether = m_keepTogether->isChecked();
    settings.startNewPage = m_newPage->isChecked();
    settings.printIfEmpty = m_printIfEmpty->isChecked();
    settings.groupField = m_groupField->text().trimmed();
    // The spin box's millimetres become tenths, so 25 mm gives 250.
    const int height = qRound(m_bandHeight->value() * 10);
    // The settings still carry the old height, and a changed height goes through setBandHeight
    // after setBand.
    m_design.setBand(band, settings);
    if (height != settings.height)
        m_design.setBandHeight(band, height);
}

void ReportDesignerDialog::updateActions()
{
    m_undo->setEnabled(m_design.canUndo());
    m_redo->setEnabled(m_design.canRedo());
    // Marks the window as modified while the design has unsaved changes.
    setWindowModified(m_design.isModified());
}

bool ReportDesignerDialog::save()
{
    QString error;
    ReportTemplate report = m_design.report();
    // A template without a name is saved under the one the designer was opened with.
    if (report.name.isEmpty())
        report.name = m_templateName;
    QString place;
    // On failure the store's error is shown and the design stays marked as modified.
    if (!m_store.save(report, m_templateName, &error, &place)) {
        showMessage(error, MessageKind::Warning);
        return false;
    }
    // Marking saved clears the modified state, and updateActions then shows that in the window and
    // the undo commands.
    m_design.markSaved();
    updateActions();
    // The office's templates live in the database or beside it: the user is
    // told which, so that nobody looks for the file in the wrong place.
    showMessage(QStringLiteral("报表“%1”已保存到%2。").arg(m_templateName, place), MessageKind::Information);
    return true;
}

void ReportDesignerDialog::preview()
{
    // Previews the design as it is in memory, saved or not, against the data the dialog was given.
    previewReport(this, m_design.report(), m_data);
}

bool ReportDesignerDialog::mayClose()
{
    if (!m_design.isModified())
        return true;
    // Yes saves, no leaves the changes; a failed save keeps the window open.
    if (confirm(QStringLiteral("报表“%1”已修改，是否保存？").arg(m_templateName)))
        return save();
    return true;
}

void ReportDesignerDialog::closeEvent(QCloseEvent *event)
{
    // The window's close button asks as reject does, and a refusal keeps the window open.
    if (mayClose())
        event->accept();
    else
        event->ignore();
}

void ReportDesignerDialog::reject()
{
    // Escape and the close command both reach here, and the dialog closes only when mayClose
    // agrees.
    if (mayClose())
        QDialog::reject();
}

} // namespace Quellon

#include "moc_ReportDesignerDialog.cpp"
