/*
 * Tests ReportDesign, the editing layer over a ReportTemplate, in units that snap to whole tenths
 * (whole millimetres). Items are named by ItemRef {band, index}. Each edit that changes something
 * becomes one undo step and emits changed, while an edit that leaves everything in place makes no
 * step. A save point in that history drives isModified. Every test starts from twoTexts: a title
 * band 0 of height 100 and a master band 1 of height 200. Text1 {1,0} sits at (100,20,300x50) and
 * Text2 {1,1} at (600,80,200x60).
 */
#include "ReportDesign.h"
#include "TestMain.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Quellon;
using Ref = ReportDesign::ItemRef;

namespace {

// A title band and a master band, two texts in the master band.
ReportTemplate twoTexts()
{
    ReportTemplate report;
    ReportBand title;
    title.kind = ReportBand::Kind::ReportTitle;
    title.height = 100;
    ReportBand master;
    master.kind = ReportBand::Kind::MasterData;
    master.height = 200;
    ReportItem a;
    a.name = QStringLiteral("Text1");
    a.rect = QRect(100, 20, 300, 50);
    ReportItem b;
    b.name = QStringLiteral("Text2");
    b.rect = QRect(600, 80, 200, 60);
    master.items << a << b;
    report.bands << title << master;
    return report;
}

// A ref whose item was undone or deleted gives an empty QRect instead of dereferencing null.
QRect rectOf(const ReportDesign &design, Ref ref)
{
    return design.item(ref) ? design.item(ref)->rect : QRect();
}

} // namespace

class TestReportDesign : public QObject
{
    Q_OBJECT
private slots:
    void snapsToWholeMillimetres_data();
    void snapsToWholeMillimetres();
    void newItemsAreSnappedNamedAndSelected();
    void movesStayOnThePage_data();
    void movesStayOnThePage();
    void undoAndRedoWalkTheEdits();
    void modifiedFollowsTheSavePoint();
    void alignAndSameSizeFollowTheFirstSelected_data();
    void alignAndSameSizeFollowTheFirstSelected();
    void shiftClickAndRubberBandSelect();
    void deletingSeveralKeepsTheOthers();
    void bandHeightKeepsItsItems();
    void newBandsGoWhereTheyPrint_data();
    void newBandsGoWhereTheyPrint();
    void resizeKeepsAMillimetreExceptForLines();
};

void TestReportDesign::snapsToWholeMillimetres_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("snapped");
    // Rounds to the nearest multiple of 10, halves away from zero: 5 to 10, -5 to -10, -4 to 0,
    // 2096 to 2100.
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("below half") << 4 << 0;
    QTest::newRow("half") << 5 << 10;
    QTest::newRow("just under next") << 14 << 10;
    QTest::newRow("negative half") << -5 << -10;
    QTest::newRow("negative below half") << -4 << 0;
    QTest::newRow("large") << 2096 << 2100;
}

void TestReportDesign::snapsToWholeMillimetres()
{
    QFETCH(int, value);
    QFETCH(int, snapped);
    QCOMPARE(ReportDesign::snap(value), snapped);
}

void TestReportDesign::newItemsAreSnappedNamedAndSelected()
{
    ReportDesign design(twoTexts());
    // (123,37) snaps to (120,40); a field item shows its field name in brackets and becomes the
    // only selection.
    const Ref first = design.addField(1, QStringLiteral("F_code"), QPoint(123, 37));
    QCOMPARE(rectOf(design, first).topLeft(), QPoint(120, 40));
    QCOMPARE(design.item(first)->text, QStringLiteral("[F_code]"));
    QCOMPARE(design.selection(), QList<Ref>{first});
    // Names stay unique: "MemoDate" and the like find an item by its name.
    const Ref second = design.addItem(1, ReportItem::Kind::Text, QPoint(0, 0));
    QVERIFY(design.item(first)->name != design.item(second)->name);
    QVERIFY(design.item(second)->name != QStringLiteral("Text1"));
    QVERIFY(design.item(second)->name != QStringLiteral("Text2"));
    // A picture taller than the title band makes the band grow to hold it.
    const Ref picture = design.addItem(0, ReportItem::Kind::Picture, QPoint(0, 0));
    QVERIFY(design.report().bands.at(0).height >= rectOf(design, picture).height());
}

void TestReportDesign::movesStayOnThePage_data()
{
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<bool>("stepMade");
    // Text1 starts at (100,20), 300x50, in a band 200 high. (47,33) lands at (147,53) and snaps to
    // (150,50). -500 stops at x 0. +900 stops at y 150, where the bottom meets the band's 200.
    // (3,-2) snaps back to (100,20) and records no step.
    QTest::newRow("arrow right") << QPoint(10, 0) << QPoint(110, 20) << true;
    QTest::newRow("arrow up") << QPoint(0, -10) << QPoint(100, 10) << true;
    QTest::newRow("mouse, snapped") << QPoint(47, 33) << QPoint(150, 50) << true;
    QTest::newRow("past the left margin") << QPoint(-500, 0) << QPoint(0, 20) << true;
    QTest::newRow("below the band") << QPoint(0, 900) << QPoint(100, 150) << true;
    QTest::newRow("less than half a millimetre") << QPoint(3, -2) << QPoint(100, 20) << false;
}

void TestReportDesign::movesStayOnThePage()
{
    QFETCH(QPoint, delta);
    QFETCH(QPoint, topLeft);
    QFETCH(bool, stepMade);
    ReportDesign design(twoTexts());
    design.select({1, 0}, false);
    design.moveSelection(delta);
    QCOMPARE(rectOf(design, {1, 0}).topLeft(), topLeft);
    QCOMPARE(rectOf(design, {1, 0}).size(), QSize(300, 50));
    QCOMPARE(design.canUndo(), stepMade);
    // Already at the edge: a further push makes no step.
    if (delta.x() < -200) {
        design.moveSelection(QPoint(-10, 0));
        design.undo();
        QCOMPARE(design.canUndo(), false);
    }
}

void TestReportDesign::undoAndRedoWalkTheEdits()
{
    ReportDesign design(twoTexts());
    QSignalSpy changes(&design, &ReportDesign::changed);
    const Ref added = design.addField(1, QStringLiteral("F_name"), QPoint(0, 100));
    design.moveSelection(QPoint(200, 0));
    QCOMPARE(rectOf(design, added).left(), 200);
    // Two edits give two signals, one for the add and one for the move.
    QCOMPARE(changes.count(), 2);

    design.undo();
    QCOMPARE(rectOf(design, added).left(), 0);
    design.undo();
    QCOMPARE(design.report().bands.at(1).items.size(), 2);
    // Undoing the add also removes the gone item from the selection.
    QVERIFY(design.selection().isEmpty()); // the item it named is gone
    QVERIFY(!design.canUndo());
    design.redo();
    design.redo();
    QCOMPARE(rectOf(design, added).left(), 200);
    QVERIFY(!design.canRedo());

    // A new edit after an undo drops what could have been redone.
    design.undo();
    design.select({1, 0}, false);
    // The band now holds Text1, Text2 and the added field; deleting Text1 leaves two, with Text2
    // first.
    design.deleteSelection();
    QVERIFY(!design.canRedo());
    QCOMPARE(design.report().bands.at(1).items.size(), 2);
    QCOMPARE(design.report().bands.at(1).items.at(0).name, QStringLiteral("Text2"));
}

void TestReportDesign::modifiedFollowsTheSavePoint()
{
    ReportDesign design(twoTexts());
    QVERIFY(!design.isModified());
    design.select({1, 1}, false);
    design.moveSelection(QPoint(10, 0));
    QVERIFY(design.isModified());
    // The save point marks a place in the undo history, so undoing away from it counts as modified
    // and redoing back does not.
    design.markSaved();
    QVERIFY(!design.isModified());
    design.undo();
    QVERIFY(design.isModified());
    design.redo();
    QVERIFY(!design.isModified());
    // Undone past the save and edited anew: the saved state is out of reach.
    design.undo();
    // A new edit after an undo drops the redo branch that led to the saved state. Undoing back to
    // the same depth is then still modified.
    design.moveSelection(QPoint(0, 10));
    QVERIFY(design.isModified());
    design.undo();
    QVERIFY(design.isModified());
}

void TestReportDesign::alignAndSameSizeFollowTheFirstSelected_data()
{
    QTest::addColumn<int>("operation"); // 0..3 an edge, 4 same width, 5 same height
    QTest::addColumn<QRect>("second");
    // The first selected is Text1 (100,20,300x50). Right puts Text2 at 400-200 = 200. Bottom puts
    // Text2 at 70-60 = 10. The same-size rows copy 300 wide or 50 high.
    QTest::newRow("left") << 0 << QRect(100, 80, 200, 60);
    QTest::newRow("right") << 1 << QRect(200, 80, 200, 60);
    QTest::newRow("top") << 2 << QRect(600, 20, 200, 60);
    QTest::newRow("bottom") << 3 << QRect(600, 10, 200, 60);
    QTest::newRow("same width") << 4 << QRect(600, 80, 300, 60);
    QTest::newRow("same height") << 5 << QRect(600, 80, 200, 50);
}

void TestReportDesign::alignAndSameSizeFollowTheFirstSelected()
{
    QFETCH(int, operation);
    QFETCH(QRect, second);
    ReportDesign design(twoTexts());
    design.select({1, 0}, false);
    design.select({1, 1}, true);
    if (operation < 4)
        design.alignSelection(ReportDesign::Edge(operation));
    else
        design.sameSize(operation == 4, operation == 5);
    // The first selected is the reference and never moves.
    QCOMPARE(rectOf(design, {1, 0}), QRect(100, 20, 300, 50));
    QCOMPARE(rectOf(design, {1, 1}), second);
    // One undo restores the whole operation.
    design.undo();
    QCOMPARE(rectOf(design, {1, 1}), QRect(600, 80, 200, 60));
}

void TestReportDesign::shiftClickAndRubberBandSelect()
{
    ReportDesign design(twoTexts());
    design.select({1, 0}, false);
    design.select({1, 1}, true);
    QCOMPARE(design.selection().size(), 2);
    // Shift toggles an item, while a plain select replaces the selection.
    design.select({1, 0}, true); // a second Shift-click takes it out
    QCOMPARE(design.selection(), (QList<Ref>{Ref{1, 1}}));
    design.select({1, 0}, false);
    QCOMPARE(design.selection(), (QList<Ref>{Ref{1, 0}}));

    // Corners given bottom-right first; the area still covers both items.
    design.selectInArea(1, QRect(QPoint(700, 190), QPoint(50, 0)), false); // dragged up and left
    QCOMPARE(design.selection().size(), 2);
    // (550,0) to (590,40) touches neither item, since Text2 starts at x 600, so the selection
    // empties while band 1 stays current.
    design.selectInArea(1, QRect(550, 0, 40, 40), false);
    QVERIFY(design.selection().isEmpty());
    QCOMPARE(design.currentBand(), 1);
}

void TestReportDesign::deletingSeveralKeepsTheOthers()
{
    ReportDesign design(twoTexts());
    design.addItem(1, ReportItem::Kind::Line, QPoint(0, 150));
    design.select({1, 0}, false);
    design.select({1, 2}, true);
    // Indexes 0 and 2 go in one step; the line must go too, not Text2, even though removing index
    // 0 moves the others down.
    design.deleteSelection();
    QCOMPARE(design.report().bands.at(1).items.size(), 1);
    QCOMPARE(design.report().bands.at(1).items.at(0).name, QStringLiteral("Text2"));
}

void TestReportDesign::bandHeightKeepsItsItems()
{
    ReportDesign design(twoTexts());
    // A band cannot shrink above its lowest item: Text2 ends at 80+60 = 140.
    design.setBandHeight(1, 30); // Text2 reaches down to 140
    QCOMPARE(design.report().bands.at(1).height, 140);
    design.setBandHeight(1, 333);
    // 333 snaps to 330.
    QCOMPARE(design.report().bands.at(1).height, 330);
    // The title band has no items, and 0 is raised to 10.
    design.setBandHeight(0, 0); // an empty band keeps a millimetre
    QCOMPARE(design.report().bands.at(0).height, 10);
}

void TestReportDesign::newBandsGoWhereTheyPrint_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("position");
    // Bands start as title 0 and master 1. A page footer goes to the end (2), a column header
    // before the master (1), a detail after the master (2), and a second title after the first
    // (1).
    QTest::newRow("page footer at the end") << int(ReportBand::Kind::PageFooter) << 2;
    QTest::newRow("column header before the master") << int(ReportBand::Kind::ColumnHeader) << 1;
    QTest::newRow("detail after the master") << int(ReportBand::Kind::DetailData) << 2;
    QTest::newRow("a second title after the first") << int(ReportBand::Kind::ReportTitle) << 1;
}

void TestReportDesign::newBandsGoWhereTheyPrint()
{
    QFETCH(int, kind);
    QFETCH(int, position);
    ReportDesign design(twoTexts());
    QCOMPARE(design.addBand(ReportBand::Kind(kind)), position);
    QCOMPARE(int(design.report().bands.at(position).kind), kind);
    // The new band becomes the current one.
    QCOMPARE(design.currentBand(), position);
    QCOMPARE(design.report().bands.size(), 3);
}

void TestReportDesign::resizeKeepsAMillimetreExceptForLines()
{
    ReportDesign design(twoTexts());
    // The corner snaps to (100,20) and a size below a millimetre grows to 10x10.
    design.setItemRect({1, 0}, QRect(104, 18, 2, 3));
    QCOMPARE(rectOf(design, {1, 0}), QRect(100, 20, 10, 10));
    const Ref line = design.addItem(1, ReportItem::Kind::Line, QPoint(0, 100));
    // A line keeps its zero height, and its width of 505 snaps to 510.
    design.setItemRect(line, QRect(0, 100, 505, 0));
    QCOMPARE(rectOf(design, line), QRect(0, 100, 510, 0));
    // Wider than the page's printable width: cut to it.
    design.setItemRect({1, 1}, QRect(600, 80, 9000, 60));
    // QRect::right() is left+width-1, so right()+1 is the far edge, cut to the printable width.
    QCOMPARE(rectOf(design, {1, 1}).right() + 1, design.report().contentWidth());
}

QUELLON_TEST_MAIN(TestReportDesign)
#include "tst_reportdesign.moc"
