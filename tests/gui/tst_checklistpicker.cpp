/*
 * Checks the check-list picker: the rule that turns a comma-separated text into one checked flag
 * per listed name, and the modal dialog that shows the t_code names of one type as check boxes and
 * returns the checked ones. The dialog tests store rows with storeList, then call select. While
 * select waits in its modal loop, a WhenModal callback records what the dialog shows and clicks
 * it. The last case checks that a list with nothing to show opens no window, shows one message and
 * returns the given text.
 */
#include "CheckListRule.h"
#include "CheckListPickerDialog.h"
#include "TestSupport.h"
#include "WhenModal.h"
#include "TestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QtTest>
#include <functional>

using namespace Quellon;
using QuellonTest::FixtureDatabase;
using QuellonTest::MessageRecorder;
using QuellonTest::WhenModal;

namespace {
// Inserts each name as a t_code row of type chaoshi, in the given order. The name is bound as a
// parameter, so quotes and blanks reach the table unchanged. A failed QVERIFY only returns from
// this helper, so the calling test goes on after the failure is recorded.
void storeList(Database &dm, const QStringList &names)
{
    for (const QString &name : names)
        QVERIFY(dm.execute(SqlFragment(QStringLiteral("insert into t_code(F_type,F_Name) values('chaoshi', ?)"), {name})));
}
} // namespace

class TestSelectCheckStr : public QObject
{
    Q_OBJECT
private slots:
    void preChecksWholeEntries_data();
    void preChecksWholeEntries();
    void returnsTheCheckedEntries_data();
    void returnsTheCheckedEntries();
    void emptyListOpensNoWindow();
};

void TestSelectCheckStr::preChecksWholeEntries_data()
{
    QTest::addColumn<QString>("text");
    // One flag per item of the fixed four-item list, in list order.
    QTest::addColumn<QList<bool>>("checked");
    // Items: 超市, 超市A, 超市B, 超市C
    QTest::newRow("full-width comma, whole items only") << "超市A，超市B" << QList<bool>{false, true, true, false};
    // Both comma kinds split the text, and the order in the text does not matter: C, A and 超市 set
    // flags 1, 2 and 4, which gives true, true, false, true.
    QTest::newRow("mixed commas") << "超市C,超市A，超市" << QList<bool>{true, true, false, true};
    QTest::newRow("single entry") << "超市" << QList<bool>{true, false, false, false};
    QTest::newRow("empty text") << "" << QList<bool>{false, false, false, false};
    // The blank after the ASCII comma stays in the second piece, so " 超市B" matches no item and
    // only 超市A is checked.
    QTest::newRow("entry with blanks is another entry") << "超市A, 超市B" << QList<bool>{false, true, false, false};
}

void TestSelectCheckStr::preChecksWholeEntries()
{
    QFETCH(QString, text);
    QFETCH(QList<bool>, checked);
    QCOMPARE(CheckListRule::preChecked({"超市", "超市A", "超市B", "超市C"}, text), checked);
}

void TestSelectCheckStr::returnsTheCheckedEntries_data()
{
    QTest::addColumn<QStringList>("toggle");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("result");
    // The dialog opens with 超市B and 超市A checked from the given text. Toggling 超市 makes all three
    // checked, and the result follows list order joined by ASCII commas, with no comma at the end.
    QTest::newRow("list order, no trailing comma") << QStringList{"超市"} << true << "超市,超市A,超市B";
    // Toggling the two pre-checked entries leaves none checked, and the result is an empty string
    // rather than the old text.
    QTest::newRow("nothing checked") << QStringList{"超市A", "超市B"} << true << "";
    // Cancel returns the given text unchanged, full-width comma included, even though a box was
    // toggled.
    QTest::newRow("取消 keeps the text") << QStringList{"超市"} << false << "超市B，超市A";
}

void TestSelectCheckStr::returnsTheCheckedEntries()
{
    QFETCH(QStringList, toggle);
    QFETCH(bool, confirm);
    QFETCH(QString, result);

    FixtureDatabase db;
    // Blank and repeated names would show as empty or doubled boxes.
    storeList(db.dm(), {"超市", "超市A", "", "超市B", "超市A", " "});
    QString caption;
    QStringList shown;
    QList<bool> preChecked;
    // Runs while select holds its modal loop. For each box it records the title, the box text and
    // the starting state. It clicks a box to be toggled at x 4, on its mark, and ends with the OK
    // or cancel button found by object name.
    WhenModal<CheckListPickerDialog> pick([&](CheckListPickerDialog *dialog) {
        caption = dialog->windowTitle();
        for (QCheckBox *box : dialog->checkBoxes()) {
            shown << box->text();
            preChecked << box->isChecked();
            if (toggle.contains(box->text()))
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        }
        QTest::mouseClick(dialog->findChild<QPushButton *>(confirm ? "okButton" : "cancelButton"), Qt::LeftButton);
    });
    const QString text = CheckListPickerDialog::select(db.dm(), "超市项目列表", "chaoshi", "超市B，超市A");
    QCOMPARE(pick.seen, 1);
    QCOMPARE(caption, QStringLiteral("超市项目列表"));
    // Of the six stored names, the empty one, the blank one and the second 超市A are not shown,
    // leaving three boxes in stored order.
    QCOMPARE(shown, (QStringList{"超市", "超市A", "超市B"}));
    QCOMPARE(preChecked, (QList<bool>{false, true, true}));
    QCOMPARE(text, result);
}

void TestSelectCheckStr::emptyListOpensNoWindow()
{
    FixtureDatabase db;
    // Only an empty name and a blank name are stored, so the picker has nothing to show.
    storeList(db.dm(), {"", "  "});
    MessageRecorder messages;
    // If a dialog did open, the callback rejects it so the test cannot hang; seen stays 0 when
    // none opens.
    WhenModal<CheckListPickerDialog> pick([](CheckListPickerDialog *dialog) { dialog->reject(); });
    QCOMPARE(CheckListPickerDialog::select(db.dm(), "超市项目列表", "chaoshi", "原有"), QStringLiteral("原有"));
    QCOMPARE(pick.seen, 0);
    QCOMPARE(messages.lastText(), QStringLiteral("没有项目选择！"));
    // The message is information, not an error.
    QCOMPARE(messages.lastKind(), int(MessageKind::Information));
}

QUELLON_TEST_MAIN(TestSelectCheckStr)
#include "tst_checklistpicker.moc"
