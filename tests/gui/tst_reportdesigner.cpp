/*
 * Opens the report designer on an empty template with a three-row in-memory dataset and works it
 * as a user would: adding a field and a chart, dragging, arrow keys, undo, a rubber band,
 * aligning, saving, closing and previewing. Each test calls open, acts on the canvas and on the
 * actions, combo boxes and edits that find locates by name, then checks the design, the saved
 * template read back through ReportTemplateStore, or the preview's finished run. Modal previews
 * are handled by WhenModal callbacks, and questions are answered through m_messages, which cleanup
 * requires to have used every queued answer. cleanup also empties the user template folder so no
 * test sees another's saved file.
 */
#include "MemoryReportDataset.h"
#include "ReportDesignCanvas.h"
#include "ReportDesignerDialog.h"
#include "ReportPage.h"
#include "ReportPreviewDialog.h"
#include "ReportRun.h"
#include "ReportTemplateStore.h"
#include "TestSupport.h"
#include "TypeText.h"
#include "WhenModal.h"
#include "TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace Quellon;
using QuellonTest::MemoryReportDataset;
using QuellonTest::WhenModal;

class TestReportDesigner : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void addMoveUndoSaveAndPreview();
    void closingAsksAboutChanges_data();
    void closingAsksAboutChanges();
    void rubberBandAndAlign();
    void chartOfAGrouping();

private:
    // User and shipped template folders given to every ReportTemplateStore here; saving goes to
    // m_user.
    QTemporaryDir m_user;
    QTemporaryDir m_shipped;
    std::unique_ptr<ReportDesignerDialog> m_dialog;
    // Made fresh in init so each test counts only its own messages and answers.
    std::unique_ptr<QuellonTest::MessageRecorder> m_messages;

    // Returns null when the dialog never becomes active, so QVERIFY(open()) stops the test before
    // any widget is touched.
    ReportDesignerDialog *open()
    {
        ReportData data;
        // DDSmain has two rows in 城东区 priced 85.5 and 120 and one in 城西区 at 60, which the chart
        // test sums by area.
        data.add(MemoryReportDataset::fromMaps(
            QStringLiteral("DDSmain"), {QStringLiteral("F_code"), QStringLiteral("F_name"), QStringLiteral("F_area"), QStringLiteral("F_price")},
            {{{"F_code", "F0001"}, {"F_name", "幸福小区"}, {"F_area", "城东区"}, {"F_price", 85.5}},
             {{"F_code", "F0002"}, {"F_name", "阳光花园"}, {"F_area", "城东区"}, {"F_price", 120}},
             {{"F_code", "F0003"}, {"F_name", "金色家园"}, {"F_area", "城西区"}, {"F_price", 60}}}));
        data.setMainDataset(QStringLiteral("DDSmain"));
        m_dialog = std::make_unique<ReportDesignerDialog>(ReportDesign::emptyReport(QStringLiteral("frTest.frf")),
                                                          QStringLiteral("frTest.frf"), data,
                                                          ReportTemplateStore(m_user.path(), m_shipped.path()));
        m_dialog->show();
        if (!QTest::qWaitForWindowActive(m_dialog.get()))
            return nullptr;
        return m_dialog.get();
    }
    // Looks a child up by object name; null when none has that name and type.
    template<typename T>
    T *find(const char *name) const
    {
        return m_dialog->findChild<T *>(QString::fromLatin1(name));
    }
    ReportDesignCanvas *canvas() const { return m_dialog->canvas(); }
    // The master band of the empty report is the second.
    static constexpr int Master = 1;
    // Adds "[F_code]" to the master band the way a user does: the field in
    // the picker, the button, a click in the band.
    ReportDesign::ItemRef addCodeField(QPoint at)
    {
        auto *picker = find<QComboBox>("fieldPicker");
        picker->setCurrentIndex(picker->findData(QStringLiteral("F_code")));
        find<QAction>("addFieldAction")->trigger();
        // toWidget maps the point in the master band's units to canvas pixels, so the new item's
        // top left lands on the given point.
        QTest::mouseClick(canvas(), Qt::LeftButton, {}, canvas()->toWidget(Master, at));
        const QList<ReportDesign::ItemRef> selection = m_dialog->design().selection();
        // An invalid ref when the click did not leave exactly one item selected; callers check it
        // with isValid.
        return selection.size() == 1 ? selection.constFirst() : ReportDesign::ItemRef{};
    }
    QRect rectOf(ReportDesign::ItemRef ref) const { return m_dialog->design().item(ref)->rect; }
};

void TestReportDesigner::init()
{
    m_messages = std::make_unique<QuellonTest::MessageRecorder>();
}

void TestReportDesigner::cleanup()
{
    // Closes any modal dialog left open by a failed check before the designer is destroyed.
    WhenModal<QDialog>::closeModalDialogs();
    m_dialog.reset();
    if (m_messages)
        QCOMPARE(m_messages->unusedAnswers(), 0);
    m_messages.reset();
    // Removed and recreated empty so the next test starts with no saved template.
    QDir(m_user.path()).removeRecursively();
    QDir().mkpath(m_user.path());
}

void TestReportDesigner::addMoveUndoSaveAndPreview()
{
    QVERIFY(open());
    const ReportDesign::ItemRef code = addCodeField(QPoint(100, 10));
    QVERIFY(code.isValid());
    QCOMPARE(m_dialog->design().item(code)->text, QStringLiteral("[F_code]"));
    QCOMPARE(rectOf(code).topLeft(), QPoint(100, 10));

    // Dragged 20 mm to the right with the mouse.
    const QPoint from = canvas()->itemArea(code).center();
    // 200 design units turned into canvas pixels; by the comment above, 200 units are 20 mm, so an
    // item at 100 lands at 300.
    const QPoint to = from + QPoint(qRound(200 * canvas()->scale()), 0);
    QTest::mousePress(canvas(), Qt::LeftButton, {}, from);
    // Moved in two steps, a short one and then to the target, as a hand would.
    QTest::mouseMove(canvas(), from + QPoint(10, 0));
    QTest::mouseMove(canvas(), to);
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, to);
    QCOMPARE(rectOf(code).left(), 300);
    // An arrow key: one millimetre more; undo takes it back.
    QTest::keyClick(canvas(), Qt::Key_Right);
    // One arrow step adds 10 units, one millimetre, giving 310; Ctrl+Z takes back just that step.
    QCOMPARE(rectOf(code).left(), 310);
    QTest::keyClick(canvas(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(rectOf(code).left(), 300);

    // The property form changes the text.
    auto *text = find<QLineEdit>("itemText");
    text->selectAll();
    QuellonTest::typeText(text, QStringLiteral("编号：[F_code]"));
    // Return commits the edit to the selected item.
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(m_dialog->design().item(code)->text, QStringLiteral("编号：[F_code]"));

    // Saved into the user's folder, and read back with the field in place.
    canvas()->setFocus();
    QTest::keyClick(canvas(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!m_dialog->design().isModified());
    // The user is told where it went.
    QCOMPARE(m_messages->count(), 1);
    QVERIFY2(m_messages->lastText().contains(QDir::toNativeSeparators(m_user.path())), qPrintable(m_messages->lastText()));
    // Cleared so the final count covers only the preview.
    m_messages->clear();
    const ReportTemplateStore store(m_user.path(), m_shipped.path());
    // Looked up in upper case yet found in the user folder, so the store's lookup ignores letter
    // case.
    QCOMPARE(QFileInfo(store.find(QStringLiteral("FRTEST.FRF"))).dir().path(), m_user.path());
    QString error;
    const std::optional<ReportTemplate> saved = store.load(QStringLiteral("frTest.frf"), &error);
    QVERIFY2(saved, qPrintable(error));
    QCOMPARE(saved->bands.at(Master).items.size(), 1);
    QCOMPARE(saved->bands.at(Master).items.at(0).rect.left(), 300);

    // The preview from the designer prints the field for every row.
    QStringList found;
    WhenModal<ReportPreviewDialog> preview([&](ReportPreviewDialog *dialog) {
        // If the run never finishes, the callback returns early with found short, and the count
        // check below fails.
        if (!QTest::qWaitFor([&] { return dialog->run().isFinished(); }))
            return;
        // Only the first two codes are searched on page 0; finding both shows the field printed
        // once per row.
        for (const QString &t : {QStringLiteral("编号：F0001"), QStringLiteral("编号：F0002")}) {
            if (!dialog->run().find(0, t).isEmpty())
                found << t;
        }
        dialog->reject();
    });
    find<QAction>("previewAction")->trigger();
    QCOMPARE(preview.seen, 1);
    QCOMPARE(found.size(), 2);
    QCOMPARE(m_messages->count(), 0);
}

void TestReportDesigner::closingAsksAboutChanges_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saved");
    // Yes saves before closing; No closes without saving.
    QTest::newRow("save") << int(AnswerYes) << true;
    QTest::newRow("discard") << int(AnswerNo) << false;
}

void TestReportDesigner::closingAsksAboutChanges()
{
    QFETCH(int, answer);
    QFETCH(bool, saved);
    QVERIFY(open());
    QVERIFY(addCodeField(QPoint(0, 0)).isValid());
    m_messages->answerNext(answer);
    find<QAction>("closeAction")->trigger();
    // The question, and where a saved template went.
    QCOMPARE(m_messages->count(), saved ? 2 : 1);
    QVERIFY(m_messages->messages.first().second.contains(QStringLiteral("frTest.frf")));
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(QFileInfo::exists(QDir(m_user.path()).filePath(QStringLiteral("frTest.frf"))), saved);
}

void TestReportDesigner::rubberBandAndAlign()
{
    QVERIFY(open());
    const ReportDesign::ItemRef a = addCodeField(QPoint(100, 0));
    const ReportDesign::ItemRef b = addCodeField(QPoint(600, 10));
    QVERIFY(a.isValid() && b.isValid());
    // A rubber band from the band's empty corner over both items.
    const QRect band = canvas()->bandArea(Master);
    // Two pixels inside the band's top-left corner, clear of both items at x 100 and 600, so the
    // press starts a band rather than a drag.
    const QPoint start = band.topLeft() + QPoint(2, 2);
    // Three pixels past b's bottom-right corner so the band covers both items whole.
    const QPoint end = canvas()->itemArea(b).bottomRight() + QPoint(3, 3);
    QTest::mousePress(canvas(), Qt::LeftButton, {}, start);
    QTest::mouseMove(canvas(), end);
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, end);
    QCOMPARE(m_dialog->design().selection().size(), 2);
    find<QAction>("alignTopAction")->trigger();
    // The tops were 0 and 10; aligning gives them one top, and undo brings the difference back.
    QCOMPARE(rectOf(a).top(), rectOf(b).top());
    find<QAction>("undoAction")->trigger();
    QVERIFY(rectOf(a).top() != rectOf(b).top());
    // Nothing was saved: closing asks, and the answer leaves it unsaved.
    m_messages->answerNext(AnswerNo);
    find<QAction>("closeAction")->trigger();
    QVERIFY(!m_dialog->isVisible());
    // Answering No wrote nothing, so the user folder stays empty.
    QVERIFY(QDir(m_user.path()).isEmpty());
}

// A chart put in the report's title and bound to a grouping in the property
// form: the preview draws the grouped rows, the saved template keeps it.
void TestReportDesigner::chartOfAGrouping()
{
    QVERIFY(open());
    // The title is the first band; the chart goes there, not into the master band.
    constexpr int Title = 0;
    find<QAction>("addChartAction")->trigger();
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, canvas()->toWidget(Title, QPoint(100, 10)));
    QCOMPARE(m_dialog->design().selection().size(), 1);
    const ReportDesign::ItemRef chart = m_dialog->design().selection().constFirst();
    QCOMPARE(m_dialog->design().item(chart)->kind, ReportItem::Kind::Chart);
    // The band grew to hold it.
    QVERIFY(m_dialog->design().report().bands.at(Title).height >= rectOf(chart).bottom());

    auto *category = find<QComboBox>("chartCategory");
    auto *value = find<QComboBox>("chartValue");
    auto *type = find<QComboBox>("chartType");
    auto *shaded = find<QCheckBox>("chartShaded");
    QVERIFY(category->isVisible() && value->isVisible() && type->isVisible() && shaded->isVisible());
    // The form shows only the chart's controls.
    QVERIFY(!find<QCheckBox>("canGrow")->isVisible()); // a text's, not a chart's
    // The field by its name, as the user types it into the closed list.
    category->setFocus();
    // Typed into the closed combo box, keyboard search selects the entry; its data is the field
    // qualified with the dataset name.
    QuellonTest::typeText(category, QStringLiteral("F_area"));
    QCOMPARE(category->currentData().toString(), QStringLiteral("DDSmain.F_area"));
    QCOMPARE(m_dialog->design().item(chart)->field, QStringLiteral("DDSmain.F_area"));
    // The value list now offers the fields of that dataset to add up.
    value->setFocus();
    // The value entries carry a label before the field name and keep the bare field as data;
    // typing the start of the entry picks F_price.
    QuellonTest::typeText(value, QStringLiteral("合计：F_p"));
    QCOMPARE(value->currentData().toString(), QStringLiteral("F_price"));
    // Clicked five pixels in, on the check box's indicator.
    QTest::mouseClick(shaded, Qt::LeftButton, {}, QPoint(5, shaded->height() / 2));
    auto *title = find<QLineEdit>("itemText");
    title->selectAll();
    QuellonTest::typeText(title, QStringLiteral("城区售价"));
    QTest::keyClick(title, Qt::Key_Return);
    const ReportItem made = *m_dialog->design().item(chart);
    QCOMPARE(made.chartSum, QStringLiteral("F_price"));
    // No type was picked, so Bar is a new chart's starting type.
    QCOMPARE(made.chartType, ChartType::Bar);
    QVERIFY(made.chartShaded);
    QCOMPARE(made.text, QStringLiteral("城区售价"));

    QList<ReportChart> drawn;
    WhenModal<ReportPreviewDialog> preview([&](ReportPreviewDialog *dialog) {
        if (!QTest::qWaitFor([&] { return dialog->run().isFinished(); }))
            return;
        for (const PageElement &e : dialog->run().page(0).elements) {
            if (e.kind == PageElement::Kind::Chart)
                drawn << e.chart;
        }
        dialog->reject();
    });
    find<QAction>("previewAction")->trigger();
    QCOMPARE(preview.seen, 1);
    QCOMPARE(drawn.size(), 1);
    QCOMPARE(drawn.first().title, QStringLiteral("城区售价"));
    // Rows grouped by area with prices added: 城东区 gives 85.5 + 120 = 205.5 and 城西区 gives 60.
    QCOMPARE(drawn.first().points, (QList<ChartPoint>{{QStringLiteral("城东区"), 205.5}, {QStringLiteral("城西区"), 60}}));

    // A pie from the same form; saved, it reads back as made.
    type->setFocus();
    // Down moves the type list from Bar to the next entry, Pie.
    QTest::keyClick(type, Qt::Key_Down);
    QCOMPARE(m_dialog->design().item(chart)->chartType, ChartType::Pie);
    QVERIFY(!shaded->isEnabled()); // a pie has no depth
    find<QAction>("saveAction")->trigger();
    // The one message tells where the template was saved.
    QCOMPARE(m_messages->count(), 1);
    m_messages->clear();
    QString error;
    const std::optional<ReportTemplate> saved =
        ReportTemplateStore(m_user.path(), m_shipped.path()).load(QStringLiteral("frTest.frf"), &error);
    QVERIFY2(saved, qPrintable(error));
    // The chart was the title band's last item added, so it is read from the end of the band's
    // items.
    const ReportItem back = saved->bands.at(Title).items.last();
    QCOMPARE(back.kind, ReportItem::Kind::Chart);
    QCOMPARE(back.field, QStringLiteral("DDSmain.F_area"));
    QCOMPARE(back.chartSum, QStringLiteral("F_price"));
    QCOMPARE(back.chartType, ChartType::Pie);
}

QUELLON_TEST_MAIN(TestReportDesigner)
#include "tst_reportdesigner.moc"
