/*
 * Runs the import wizard as a single dialog whose tab widget holds only the current step's page.
 * The steps are: the template and source file, the sheet (plus the encoding for text files), the
 * field mapping, the preview for editing, and the write. enterStep sets m_step and does that
 * step's work, putting the step back when opening the file, finding an empty sheet or writing
 * fails; showStep then swaps the visible page and the button states. The reader, the loaded sheet,
 * the mapping and the preview live as members across steps, and going forward again rebuilds the
 * later ones from them. Long work runs inside whileBusy with a progress bar, and
 * ImportPreviewModel's checked signal keeps the summary line current.
 */
#include "ImportWizard.h"

#include "CodeTreeWindow.h"
#include "CsvSheetReader.h"
#include "FileChooser.h"
#include "ImportModels.h"
#include "ImportWriter.h"
#include "LoginSession.h"
#include "Messages.h"
#include "SheetReader.h"
#include "TreeCodeService.h"
#include "ValueInputDialog.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace Quellon {

namespace {

// Builds the boxed notes shown beside or below a step's main widget. Each line gets its own
// wrapping label, so long lines break inside the box.
QGroupBox *noteGroup(const QStringList &lines, QWidget *parent)
{
    auto *group = new QGroupBox(QStringLiteral("说明"), parent);
    auto *layout = new QVBoxLayout(group);
    for (const QString &line : lines) {
        auto *label = new QLabel(line, group);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    return group;
}

QTableView *tableView(QWidget *parent, const QString &name)
{
    auto *view = new QTableView(parent);
    view->setObjectName(name);
    // Each row is the font height plus 6 pixels, so rows fit the text instead of Qt's default row
    // padding.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setDefaultSectionSize(100);
    return view;
}

// Asks what to do with rows that hold bad cells: true to import only the
// others, false to go back to the preview.
bool askAboutBadCells(QWidget *parent, const ImportPreview &preview)
{
    // This is a local modal dialog, and exec() blocks until a button is pressed or the window is
    // closed. Closing the window counts as rejecting it, so it also sends the user back to the
    // preview.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("BadCellsDialog"));
    dialog.setWindowTitle(QStringLiteral("数据检查"));
    auto *label = new QLabel(QStringLiteral("共有%1行数据不能导入，请修改后再导入，或者只导入正确的行：")
                                 .arg(preview.badRowCount()),
                             &dialog);
    label->setWordWrap(true);
    // The list is asked for with ListedBadCells as its argument, and the table holds one line per
    // listed cell.
    const QList<ImportPreview::BadCell> cells = preview.badCells(ImportWizard::ListedBadCells);
    auto *table = new QTableWidget(int(cells.size()), 4, &dialog);
    table->setObjectName(QStringLiteral("badCellsTable"));
    table->setHorizontalHeaderLabels({QStringLiteral("行号"), QStringLiteral("列"), QStringLiteral("值"),
                                      QStringLiteral("原因")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < cells.size(); ++i) {
        const ImportPreview::BadCell &c = cells.at(i);
        table->setItem(i, 0, new QTableWidgetItem(QString::number(c.sheetRow)));
        table->setItem(i, 1, new QTableWidgetItem(c.caption));
        table->setItem(i, 2, new QTableWidgetItem(c.value));
        table->setItem(i, 3, new QTableWidgetItem(c.problem));
    }
    table->horizontalHeader()->setStretchLastSection(true);
    auto *goodOnly = new QPushButton(QStringLiteral("只导入正确的行"), &dialog);
    goodOnly->setObjectName(QStringLiteral("importGoodRowsButton"));
    auto *back = new QPushButton(QStringLiteral("返回修改"), &dialog);
    back->setObjectName(QStringLiteral("backToPreviewButton"));
    QObject::connect(goodOnly, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(back, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(goodOnly);
    buttons->addWidget(back);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(table);
    // Once the list reaches the cap, a note says that only the first ListedBadCells cells are
    // shown.
    if (preview.badRowCount() > 0 && cells.size() >= ImportWizard::ListedBadCells)
        layout->addWidget(new QLabel(QStringLiteral("（只列出前%1个）").arg(ImportWizard::ListedBadCells), &dialog));
    layout->addLayout(buttons);
    dialog.resize(620, 420);
    // Inside a dialog, Return presses the focused button, so a stray Return goes back to the
    // preview instead of importing only part of the rows.
    back->setFocus();
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

ImportWizard::ImportWizard(Database &db, const LoginSession &session, RecordKind kind, const Template &sample,
                           QWidget *parent)
    : QDialog(parent), m_db(db), m_session(session), m_kind(kind), m_template(sample),
      m_preview(RecordDefinition::of(kind))
{
    setObjectName(QStringLiteral("ImportWizard"));
    setWindowTitle(QStringLiteral("Excel 数据导入"));

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));

    // Step 0: the template and the source file.
    auto *prepare = new QWidget(m_pages);
    // Each page stays hidden until showStep adds it as the only tab.
    prepare->hide();
    {
        auto *welcome = new QLabel(QStringLiteral("欢迎使用Quellon数据导入向导"), prepare);
        QFont big = welcome->font();
        big.setPointSizeF(big.pointSizeF() * 1.4);
        big.setBold(true);
        welcome->setFont(big);
        m_templateEdit = new QLineEdit(QDir::toNativeSeparators(m_template.path), prepare);
        m_templateEdit->setObjectName(QStringLiteral("templateEdit"));
        m_templateEdit->setReadOnly(true);
        auto *openTemplate = new QPushButton(QStringLiteral("打开"), prepare);
        openTemplate->setObjectName(QStringLiteral("openTemplateButton"));
        m_sourceEdit = new QLineEdit(prepare);
        m_sourceEdit->setObjectName(QStringLiteral("sourceEdit"));
        auto *chooseSource = new QPushButton(QStringLiteral("打开"), prepare);
        chooseSource->setObjectName(QStringLiteral("chooseSourceButton"));
        auto *layout = new QVBoxLayout(prepare);
        layout->addWidget(welcome);
        layout->addSpacing(16);
        layout->addWidget(new QLabel(QStringLiteral("您可以参考以下模版来制做导入源文件"), prepare));
        auto *templateRow = new QHBoxLayout;
        templateRow->addWidget(m_templateEdit);
        templateRow->addWidget(openTemplate);
        layout->addLayout(templateRow);
        layout->addSpacing(12);
        layout->addWidget(new QLabel(QStringLiteral("请选择要导入的Excel源文件"), prepare));
        auto *sourceRow = new QHBoxLayout;
        sourceRow->addWidget(m_sourceEdit);
        sourceRow->addWidget(chooseSource);
        layout->addLayout(sourceRow);
        layout->addWidget(new QLabel(QStringLiteral("可以导入 Excel 工作簿（*.xls、*.xlsx）和逗号分隔的文本文件（*.csv）。"),
                                     prepare));
        layout->addStretch();
        // The name is qualified because the local button pointer of the same name hides the member
        // function.
        connect(openTemplate, &QPushButton::clicked, this, [this] { ImportWizard::openTemplate(m_template); });
        connect(chooseSource, &QPushButton::clicked, this, &ImportWizard::chooseSource);
    }
    // Step 1: the sheet.
    auto *source = new QWidget(m_pages);
    source->hide();
    {
        m_sheetCombo = new QComboBox(source);
        m_sheetCombo->setObjectName(QStringLiteral("sheetCombo"));
        m_sheetView = tableView(source, QStringLiteral("sheetView"));
        m_sheetView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_sheetModel = new SheetTableModel(this);
        m_sheetView->setModel(m_sheetModel);
        auto *layout = new QVBoxLayout(source);
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("请选择一个表名："), source));
        row->addWidget(m_sheetCombo, 1);
        layout->addLayout(row);
        // Text files carry no word of their encoding: the guess can be
        // overruled when the Chinese comes out wrong.
        m_encodingRow = new QWidget(source);
        m_encodingCombo = new QComboBox(m_encodingRow);
        m_encodingCombo->setObjectName(QStringLiteral("encodingCombo"));
        m_encodingCombo->addItem(QStringLiteral("自动识别"), QString());
        m_encodingCombo->addItem(QStringLiteral("UTF-8"), QStringLiteral("UTF-8"));
        m_encodingCombo->addItem(QStringLiteral("GBK（GB18030）"), QStringLiteral("GB18030"));
        m_encodingLabel = new QLabel(m_encodingRow);
        m_encodingLabel->setObjectName(QStringLiteral("encodingLabel"));
        auto *encoding = new QHBoxLayout(m_encodingRow);
        encoding->setContentsMargins(0, 0, 0, 0);
        encoding->addWidget(new QLabel(QStringLiteral("文本编码："), m_encodingRow));
        encoding->addWidget(m_encodingCombo);
        encoding->addWidget(m_encodingLabel, 1);
        m_encodingRow->hide();
        layout->addWidget(m_encodingRow);
        layout->addWidget(m_sheetView, 1);
        layout->addWidget(new QLabel(QStringLiteral("以上是要导入的数据，请检查是否有误！"), source));
        // activated fires only when the user picks a sheet, not when openSource calls
        // setCurrentIndex, so the first sheet is not read twice.
        connect(m_sheetCombo, &QComboBox::activated, this, [this] { readSheet(m_sheetCombo->currentText()); });
        connect(m_encodingCombo, &QComboBox::activated, this, [this] {
            // Only text readers take an encoding. For a workbook the row is hidden, and this
            // handler returns at once.
            auto *text = dynamic_cast<CsvSheetReader *>(m_reader.get());
            if (!text)
                return;
            text->setEncoding(m_encodingCombo->currentData().toString());
            // The file is reopened with the new encoding and the current sheet is read again. The
            // label then shows whatever encoding the reader reports, whether or not reopening
            // worked.
            if (!text->open(m_openedSource) || !readSheet(m_sheetCombo->currentText()))
                showMessage(text->errorMessage(), MessageKind::Warning);
            m_encodingLabel->setText(QStringLiteral("当前：%1").arg(text->encoding()));
        });
    }
    // Step 2: the mapping.
    auto *mapping = new QWidget(m_pages);
    mapping->hide();
    {
        m_mappingTable = new QTableWidget(0, 2, mapping);
        m_mappingTable->setObjectName(QStringLiteral("mappingTable"));
        m_mappingTable->setHorizontalHeaderLabels({QStringLiteral("源字段名"), QStringLiteral("对应的Excel字段")});
        m_mappingTable->horizontalHeader()->setStretchLastSection(true);
        m_mappingTable->horizontalHeader()->resizeSection(0, 160);
        m_mappingTable->verticalHeader()->hide();
        auto *layout = new QHBoxLayout(mapping);
        layout->addWidget(m_mappingTable, 3);
        layout->addWidget(noteGroup({QStringLiteral("源字段名"), QStringLiteral("是指在本系统资料中显示的字段名称（中文）"),
                                     QStringLiteral("对应的Excel字段"),
                                     QStringLiteral("是指在Excel表格中显示的第一行名称（中文）"),
                                     QStringLiteral("请从对应的Excel字段列表中选择相对应的项目来，"),
                                     QStringLiteral("匹配源字段；若没有对应的源字段，请把该源字段"),
                                     QStringLiteral("清为空白即可。")},
                                    mapping),
                          2);
    }
    // Steps 3 and 4: the preview.
    auto *previewPage = new QWidget(m_pages);
    previewPage->hide();
    {
        m_previewView = tableView(previewPage, QStringLiteral("previewView"));
        m_previewModel = new ImportPreviewModel(this);
        // The model points at the member preview for the wizard's whole life. buildPreview refills
        // the preview in place, and reset() tells the view.
        m_previewModel->setPreview(&m_preview);
        m_previewView->setModel(m_previewModel);
        m_previewView->setSelectionBehavior(QAbstractItemView::SelectItems);
        m_previewView->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The two commands of the preview's context menu.
        m_previewView->setContextMenuPolicy(Qt::ActionsContextMenu);
        auto *fill = new QAction(QStringLiteral("批量修改当前所选列"), m_previewView);
        fill->setObjectName(QStringLiteral("fillColumnAction"));
        auto *remove = new QAction(QStringLiteral("删除当前指定所选行"), m_previewView);
        remove->setObjectName(QStringLiteral("deleteRowsAction"));
        // With ActionsContextMenu, the right-click menu lists the actions in the order they are
        // added: fill, then the region pick for houses, then delete.
        m_previewView->addAction(fill);
        // A region the tree does not know, or knows twice, is fixed for all
        // rows of its text at once by choosing the node.
        if (kind == RecordKind::House) {
            auto *region = new QAction(QStringLiteral("从区域树中选择所在地区"), m_previewView);
            region->setObjectName(QStringLiteral("pickRegionAction"));
            m_previewView->addAction(region);
            connect(region, &QAction::triggered, this, &ImportWizard::pickRegion);
        }
        m_previewView->addAction(remove);
        connect(fill, &QAction::triggered, this, &ImportWizard::fillSelectedColumn);
        connect(remove, &QAction::triggered, this, &ImportWizard::deleteSelectedRows);
        m_summaryLabel = new QLabel(previewPage);
        m_summaryLabel->setObjectName(QStringLiteral("summaryLabel"));
        m_summaryLabel->setWordWrap(true);
        auto *layout = new QVBoxLayout(previewPage);
        layout->addWidget(m_previewView, 1);
        layout->addWidget(m_summaryLabel);
        layout->addWidget(noteGroup(
            {QStringLiteral("以上表格处于预览状态，未正式导入数据库中"), QStringLiteral("你可以在些表格中将各项补充完整"),
             QStringLiteral("要批量修改时，请先把鼠标移动在左边的固定列上，当鼠标变为黑箭头时，再配合CTRL或SHIFT键"),
             QStringLiteral("来选择要修改的行，然后右键点击要修改的某列，在弹出的对话框中输入要修改的值即可。"),
             QStringLiteral("对于不需要导入的行（系统中不允许导入空行，如果出现空行，可以选中空行），然后删除。")},
            previewPage));
        // Each checked() signal from the model refreshes the counts in the summary line.
        connect(m_previewModel, &ImportPreviewModel::checked, this, &ImportWizard::updateSummary);
    }
    // Slot 3 serves both step 3 and step 4, because showStep clamps the step to 3.
    m_pageWidgets[0] = prepare;
    m_pageWidgets[1] = source;
    m_pageWidgets[2] = mapping;
    m_pageWidgets[3] = previewPage;

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    // The range of 1000 gives per-mille steps: progress() scales a share of 0.4235 to 423.
    m_progress->setRange(0, 1000);
    m_progress->hide();
    m_backButton = new QPushButton(QStringLiteral("上一步"), this);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_nextButton = new QPushButton(QStringLiteral("下一步"), this);
    m_nextButton->setObjectName(QStringLiteral("nextButton"));
    m_cancelButton = new QPushButton(QStringLiteral("取  消"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // With no auto-default button, Return in a field presses neither Next nor Cancel. Only the
    // source field's own hook below turns Return into Next.
    for (QPushButton *b : {m_backButton, m_nextButton, m_cancelButton})
        b->setAutoDefault(false);
    connect(m_backButton, &QPushButton::clicked, this, &ImportWizard::back);
    connect(m_nextButton, &QPushButton::clicked, this, &ImportWizard::next);
    // The steps from the keyboard too, wherever the focus is; Return in the
    // source field goes on with the file typed there.
    m_nextButton->setToolTip(QStringLiteral("Ctrl+PgDown"));
    m_backButton->setToolTip(QStringLiteral("Ctrl+PgUp"));
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this), &QShortcut::activated, m_nextButton,
            &QPushButton::click);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this), &QShortcut::activated, m_backButton,
            &QPushButton::click);
    connect(m_sourceEdit, &QLineEdit::returnPressed, m_nextButton, &QPushButton::click);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_progress, 1);
    buttons->addStretch();
    buttons->addWidget(m_backButton);
    buttons->addWidget(m_nextButton);
    buttons->addWidget(m_cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    resize(760, 520);
    placeWindow(this, Placement::OverActiveWindow);
    showStep();
    m_sourceEdit->setFocus();
}

ImportWizard::~ImportWizard() = default;

void ImportWizard::showStep()
{
    // Only the page of the current step is shown as a tab.
    QWidget *page = m_pageWidgets[qMin(m_step, 3)];
    static const char *const captions[] = {" 数据准备 ", " 源 文 件 ", " 对应字段 ", " 结果预览 "};
    // The tabs are rebuilt only when the page changes. removeTab does not delete the page widget,
    // so the pages survive being taken out.
    if (m_pages->count() != 1 || m_pages->widget(0) != page) {
        while (m_pages->count() > 0)
            m_pages->removeTab(0);
        m_pages->addTab(page, QString::fromUtf8(captions[qMin(m_step, 3)]));
    }
    m_backButton->setEnabled(m_step > 0);
    // From the preview on, the Next button reads "完成" (finish), and pressing it goes to step 4,
    // the write.
    m_nextButton->setText(m_step >= 3 ? QStringLiteral("完成") : QStringLiteral("下一步"));
}

void ImportWizard::next()
{
    // There is no upper bound here: from step 3 this enters step 4, which starts the import.
    enterStep(m_step + 1);
}

void ImportWizard::back()
{
    if (m_step > 0)
        enterStep(m_step - 1);
}

void ImportWizard::enterStep(int step)
{
    // The step is set before its work runs, so code called inside it sees the new step; readSheet,
    // for one, warns only on step 1. On failure the step is put back.
    m_step = step;
    switch (step) {
    case 1:
        if (!openSource()) {
            // A failed open stays on the file page, because openSource's refuse has already said
            // why.
            m_step = 0;
            break;
        }
        break;
    case 2:
        // An empty sheet chosen from the list has no columns to map.
        if (m_sheet.headers().isEmpty()) {
            const QString why = m_sheet.errorMessage();
            showMessage(why.isEmpty() ? QStringLiteral("工作表“%1”是空的，请选择其他工作表。").arg(m_sheetCombo->currentText())
                                      : why,
                        MessageKind::Information);
            m_step = 1;
            break;
        }
        fillMapping();
        break;
    case 3:
        buildPreview();
        break;
    case 4:
        // The page and the "完成" label are updated before import() opens its dialogs. import() sets
        // m_step back to 3 itself when it does not finish, hence the early return.
        showStep();
        import();
        return;
    default:
        break;
    }
    showStep();
}

void ImportWizard::whileBusy(const std::function<void()> &work)
{
    // The wait cursor and the bar stay up for the length of the work. processEvents, with user
    // input excluded, paints the bar before the work holds the event loop, without letting clicks
    // reach the wizard midway.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_progress->setValue(0);
    m_progress->show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    work();
    m_progress->hide();
    QApplication::restoreOverrideCursor();
}

bool ImportWizard::progress(double share)
{
    // The share is clamped to 0..1 and scaled to the bar's 1000 steps. The function returns true
    // every time.
    m_progress->setValue(int(qBound(0.0, share, 1.0) * 1000));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
}

bool ImportWizard::openSource()
{
    const QString path = m_sourceEdit->text().trimmed();
    const auto refuse = [this](const QString &why) {
        QString text = QStringLiteral("请选择要导入的excel源文件！");
        if (!why.isEmpty())
            text += QLatin1Char('\n') + why;
        showMessage(text, MessageKind::Information);
        m_sourceEdit->setFocus();
        return false;
    };
    // An empty path or one that is not a file gets only the base prompt, with no reason line.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return refuse({});
    // The workbook stays open while the wizard lives; choosing the same file
    // again after going back reads its sheet again all the same.
    std::unique_ptr<SheetReader> reader = SheetReader::forFile(path);
    // A null reader means forFile found no reader for this file, and the message names it as
    // neither a workbook nor CSV.
    if (!reader)
        return refuse(QStringLiteral("文件“%1”不是Excel工作簿或CSV文件。").arg(QDir::toNativeSeparators(path)));
    auto *text = dynamic_cast<CsvSheetReader *>(reader.get());
    if (text)
        text->setEncoding(m_encodingCombo->currentData().toString());
    if (!reader->open(path))
        return refuse(reader->errorMessage());
    // The encoding row shows only for text files.
    m_encodingRow->setVisible(text != nullptr);
    if (text)
        m_encodingLabel->setText(QStringLiteral("当前：%1").arg(text->encoding()));
    const QStringList sheets = reader->sheetNames();
    if (sheets.isEmpty())
        return refuse(QStringLiteral("文件“%1”中没有工作表。").arg(QDir::toNativeSeparators(path)));
    // The new reader replaces the old one only after it has opened and listed its sheets, so a
    // refused file leaves the previous reader in place.
    m_reader = std::move(reader);
    m_openedSource = path;
    m_sheetCombo->clear();
    m_sheetCombo->addItems(sheets);
    // A workbook often keeps its data on a later sheet, the first ones left
    // empty as the spreadsheet program made them.
    int start = -1;
    QString why;
    // firstSheetWithRows gives -1 when no sheet has rows, and may put a reason into why.
    whileBusy([&] { start = firstSheetWithRows(*m_reader, &why); });
    if (start < 0) {
        // Without a reason from the reader, the message names the single sheet, or else the whole
        // file.
        if (why.isEmpty())
            why = sheets.size() == 1 ? QStringLiteral("工作表“%1”是空的。").arg(sheets.first())
                                     : QStringLiteral("文件“%1”的工作表都是空的。").arg(QDir::toNativeSeparators(path));
        return refuse(why);
    }
    m_sheetCombo->setCurrentIndex(start);
    if (!readSheet(sheets.at(start)))
        return refuse(m_sheet.errorMessage());
    return true;
}

bool ImportWizard::readSheet(const QString &sheet)
{
    // The model lets go of the sheet before reloading it, so the view never reads a half-loaded
    // table.
    m_sheetModel->setSheet(nullptr);
    bool read = false;
    whileBusy([&] {
        // With no reader open, nothing is loaded and read stays false.
        read = m_reader && m_sheet.load(*m_reader, sheet, [this](double share) { return progress(share); });
    });
    m_sheetModel->setSheet(&m_sheet);
    // The warning shows only on the sheet page, and only when the combo offers another sheet to
    // try.
    if (!read && m_reader && m_step == 1 && m_sheetCombo->count() > 1)
        showMessage(m_sheet.errorMessage(), MessageKind::Warning);
    return read;
}

void ImportWizard::fillMapping()
{
    // Coming back to this page reads the stored mapping again: changes
    // made here serve one import and are never stored.
    bool ok = false;
    m_mapping = ImportMapping::read(m_db, m_kind, &ok);
    QStringList headers = m_sheet.headers();
    // A blank first entry lets a field map to nothing, and that entry is index 0.
    headers.prepend(QString());
    m_mappingTable->setRowCount(int(m_mapping.size()));
    for (int r = 0; r < m_mapping.size(); ++r) {
        auto *caption = new QTableWidgetItem(m_mapping.at(r).caption);
        caption->setFlags(Qt::ItemIsEnabled);
        m_mappingTable->setItem(r, 0, caption);
        auto *combo = new QComboBox;
        combo->addItems(headers);
        // A default the sheet does not have shows blank.
        combo->setCurrentIndex(qMax(0, int(headers.indexOf(m_mapping.at(r).header))));
        // The combo was created without a parent, and setCellWidget gives the table ownership of
        // it.
        m_mappingTable->setCellWidget(r, 1, combo);
    }
}

void ImportWizard::buildPreview()
{
    // This copies the stored mapping with each header replaced by the combo's current text. A row
    // without a combo, or with the blank entry chosen, gets an empty header.
    QList<ImportColumn> columns = m_mapping;
    for (int r = 0; r < columns.size(); ++r) {
        auto *combo = qobject_cast<QComboBox *>(m_mappingTable->cellWidget(r, 1));
        columns[r].header = combo ? combo->currentText() : QString();
    }
    whileBusy([&] {
        // The allowed salespersons and the region tree are handed over before build runs, and the
        // duplicate search against the database comes after it.
        m_preview.setAllowedSalespersons(ImportPreview::allowedSalespersons(m_session));
        m_preview.setRegionTree(regionTreePaths());
        // This progress callback ignores the result of progress().
        m_preview.build(m_sheet, columns, [this](double share) { progress(share); });
        m_preview.findExisting(m_db);
    });
    // reset() emits checked(), and that refreshes the summary line.
    m_previewModel->reset();
}

QStringList ImportWizard::regionTreePaths()
{
    QStringList paths;
    // Only houses read the area tree. For any other kind the list stays empty.
    if (m_kind == RecordKind::House) {
        for (const TreeNode &node : TreeCodeService(m_db, TreeCodeService::areaFlag()).readNodes())
            paths << node.path;
    }
    return paths;
}

void ImportWizard::updateSummary()
{
    // For example, 40 rows with 3 bad and 2 duplicates gives the total, then the red count, then
    // the yellow count.
    QString text = QStringLiteral("共%1行。").arg(m_preview.rowCount());
    if (const int bad = m_preview.badRowCount())
        text += QStringLiteral("其中%1行有不能导入的数据（红色，鼠标停在格上可看原因）。").arg(bad);
    if (const int repeated = m_preview.duplicateRowCount())
        text += QStringLiteral("其中%1行的编号、电话、地址或来源链接已在系统中存在（黄色），如不需要请删除。").arg(repeated);
    m_summaryLabel->setText(text);
}

void ImportWizard::import()
{
    QList<int> rows;
    if (m_preview.badRowCount() > 0) {
        // Declining goes back to the preview with nothing written.
        if (!askAboutBadCells(this, m_preview)) {
            m_step = 3;
            showStep();
            return;
        }
        // Only the rows without bad cells are written. When there are none, every row index from 0
        // up is taken.
        rows = m_preview.goodRows();
    } else {
        rows.reserve(m_preview.rowCount());
        for (int r = 0; r < m_preview.rowCount(); ++r)
            rows << r;
    }
    ImportWriter::Result result;
    // The wizard is disabled for the write, and whileBusy keeps user input out of processEvents as
    // well.
    setEnabled(false);
    whileBusy([&] {
        result = ImportWriter(m_db, m_session).write(m_preview, rows, [this](double share) { return progress(share); });
    });
    setEnabled(true);
    if (result.ok) {
        // The message gets the rows written and the rest; for example, 120 preview rows with 115
        // written gives 115 and 5.
        showMessage(ImportWriter::successMessage(result.written, m_preview.rowCount() - result.written),
                    MessageKind::Information);
        accept();
        return;
    }
    // The preview stays as it was, so the user can retry or go back.
    m_step = 3;
    showStep();
    showMessage(result.message, MessageKind::Error);
}

void ImportWizard::openTemplate(const Template &sample)
{
    // A template with a make function builds its file first. If make fails or is absent, an
    // existing file at the path still counts.
    const bool exists = (sample.make && sample.make()) || QFileInfo::exists(sample.path);
    if (!exists) {
        showMessage(QStringLiteral("例子Excel文件不存在，请检查！"), MessageKind::Information);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(sample.path)))
        showMessage(QStringLiteral("无法打开%1，请检查是否安装了电子表格程序。").arg(QDir::toNativeSeparators(sample.path)),
                    MessageKind::Information);
}

void ImportWizard::chooseSource()
{
    QString start = QFileInfo(m_sourceEdit->text().trimmed()).absolutePath();
    // The empty check is needed because QFileInfo of an empty text yields the current folder,
    // which would pass as a directory.
    if (m_sourceEdit->text().trimmed().isEmpty() || !QFileInfo(start).isDir())
        start = FileChooser::documentsFolder();
    const FileChooser::Choice choice =
        FileChooser::open(this, start,
                          {QStringLiteral("Excel文件(*.xls *.xlsx *.csv)"), QStringLiteral("Excel 97-2003 工作簿(*.xls)"),
                           QStringLiteral("Excel 工作簿(*.xlsx)"), QStringLiteral("CSV 文件(*.csv *.txt)")},
                          QStringLiteral("请选择excel源文件"));
    if (!choice.path.isEmpty())
        m_sourceEdit->setText(QDir::toNativeSeparators(choice.path));
}

QList<int> ImportWizard::selectedRows() const
{
    QList<int> rows;
    // QItemSelectionModel::selectedRows lists only rows selected in every column, which is why the
    // note asks for selection via the row header.
    for (const QModelIndex &index : m_previewView->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ImportWizard::fillSelectedColumn()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        showMessage(QStringLiteral("请选中要更新的行，前面的固定行显示为箭头，\n表示选中行！"), MessageKind::Information);
        return;
    }
    const QModelIndex current = m_previewView->currentIndex();
    // The current cell picks the column, with column 0 when there is none.
    const int column = current.isValid() ? current.column() : 0;
    if (column < 0 || column >= m_preview.columnCount())
        return;
    const ImportColumn &target = m_preview.columns().at(column);
    ValueInputDialog dialog(QStringLiteral("请输入要填写的字段值："), this);
    dialog.setWindowTitle(QStringLiteral("批量修改当前列"));
    dialog.setText(target.caption);
    // A length cap is applied only to non-number fields with a positive width, and the caption
    // names the field in the limit.
    if (target.field && target.field->width > 0 && target.field->kind != EditField::Number)
        dialog.setMaxLength(target.field->width, target.caption);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_previewModel->setColumnValue(rows, column, dialog.text());
}

QList<int> ImportWizard::rowsOfSelectedCells() const
{
    // Unlike selectedRows, any selected cell counts here. The set keeps one entry per row, and the
    // current cell is the fallback when nothing is selected.
    QSet<int> rows;
    for (const QModelIndex &index : m_previewView->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    if (rows.isEmpty() && m_previewView->currentIndex().isValid())
        rows.insert(m_previewView->currentIndex().row());
    QList<int> sorted(rows.cbegin(), rows.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

void ImportWizard::pickRegion()
{
    // A preview without a region column has nothing to pick.
    if (m_preview.regionColumn() < 0)
        return;
    const QList<int> rows = rowsOfSelectedCells();
    if (rows.isEmpty()) {
        showMessage(QStringLiteral("请先选中要修改所在地区的单元格或行！"), MessageKind::Information);
        return;
    }
    // The picker opens on the node the cell names, or on the first of the
    // nodes of its name.
    const QString start = m_preview.regionCandidates(rows.constFirst()).value(0);
    bool chosen = false;
    const QString path =
        CodeTreeWindow::selectPath(m_db, CodeTreeWindow::SelectArea, start, m_session.imeName, this, &chosen);
    // chosen stays false when the picker is closed without choosing a node.
    if (!chosen)
        return;
    // Nodes may have been added, renamed or deleted in the picker.
    m_previewModel->setRegion(rows, path, regionTreePaths());
}

void ImportWizard::deleteSelectedRows()
{
    // Fully selected rows are deleted first. Failing those, the current cell's row is deleted,
    // each case after its own confirmation.
    QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        const QModelIndex current = m_previewView->currentIndex();
        if (!current.isValid())
            return;
        if (!confirm(QStringLiteral("真的要删除当前行吗？")))
            return;
        rows << current.row();
    } else if (!confirm(QStringLiteral("真的要删除当前选中的多行数据吗？"))) {
        return;
    }
    m_previewModel->removeRows(rows);
}

} // namespace Quellon

#include "moc_ImportWizard.cpp"
