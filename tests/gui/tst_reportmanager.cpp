/*
 * Drives ReportManagerDialog through its list and buttons and checks that preview and design pass
 * the picked template's file name to the callbacks given at construction. Each test builds the
 * dialog from a ReportCatalog and three callbacks: a check that returns a bool, and preview and
 * design callbacks that append file names to local lists. The test then compares those lists with
 * the names it expects. The modal case goes through ReportManagerDialog::manage, with a WhenModal
 * handler that works the dialog while it is shown modally and then closes it.
 */
#include "ReportManagerDialog.h"
#include "TestSupport.h"
#include "WhenModal.h"
#include "TestMain.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace Quellon;
using QuellonTest::MessageRecorder;
using QuellonTest::WhenModal;

// "报表管理器" picks a report and hands it on: what 设计 and 预览 do is not
// its business.
class TestReportManager : public QObject
{
    Q_OBJECT
private slots:
    void buttonsHandOnThePickedTemplate_data();
    void buttonsHandOnThePickedTemplate();
    void emptyListDoesNothing();
    void opensModallyAndCloses();
};

void TestReportManager::buttonsHandOnThePickedTemplate_data()
{
    QTest::addColumn<int>("row"); // -1 picks nothing
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("previewed");
    QTest::addColumn<QStringList>("designed");
    // Each row pairs a list row with a button. A picked row hands exactly one file to the matching
    // callback and none to the other, and the -1 rows expect both lists to stay empty.
    QTest::newRow("preview follow-ups") << 2 << "previewButton" << QStringList{"frFyGenjin.frf"} << QStringList{};
    QTest::newRow("design list") << 1 << "designButton" << QStringList{} << QStringList{"frFyList.frf"};
    QTest::newRow("preview, nothing picked") << -1 << "previewButton" << QStringList{} << QStringList{};
    QTest::newRow("design, nothing picked") << -1 << "designButton" << QStringList{} << QStringList{};
}

void TestReportManager::buttonsHandOnThePickedTemplate()
{
    QFETCH(int, row);
    QFETCH(QString, button);
    QFETCH(QStringList, previewed);
    QFETCH(QStringList, designed);
    MessageRecorder messages;
    QStringList previews;
    QStringList designs;
    // The lambda returning true is the check the dialog consults before handing a file on;
    // emptyListDoesNothing shows that a false answer stops a preview even when a row is picked.
    ReportManagerDialog dialog(
        ReportCatalog::houseManager(), [] { return true; }, [&](const QString &file) { previews << file; },
        [&](const QString &file) { designs << file; });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("报表管理器"));
    QVERIFY(dialog.findChild<QLabel *>()->text() == QStringLiteral("要设计或预览报表，请先在列表框中选中后再操作"));
    QCOMPARE(dialog.list()->count(), 5);
    // Nothing is preselected, which is what gives the -1 rows their meaning: a button pressed with
    // no pick must hand on nothing.
    QVERIFY(dialog.list()->selectedItems().isEmpty());
    if (row >= 0) {
        QListWidget *list = dialog.list();
        // The item's centre is clicked in the viewport, as a user would, rather than setting
        // currentRow, so the user's path is the one exercised.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        QCOMPARE(list->currentRow(), row);
    }
    auto *pressed = dialog.findChild<QPushButton *>(button);
    QVERIFY(pressed);
    QTest::mouseClick(pressed, Qt::LeftButton);
    QCOMPARE(previews, previewed);
    QCOMPARE(designs, designed);
    // It stays open for the next report.
    QVERIFY(dialog.isVisible());
    // MessageRecorder captures the program's message boxes; none may appear, even when a button is
    // pressed with nothing picked.
    QCOMPARE(messages.count(), 0);
}

void TestReportManager::emptyListDoesNothing()
{
    bool listed = false;
    QStringList previews;
    ReportManagerDialog dialog(
        ReportCatalog::clientManager(), [&] { return listed; }, [&](const QString &file) { previews << file; }, {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The row is set while the check still answers false, so the press must be ignored despite the
    // pick; turning listed on afterwards shows that the same row then goes through.
    dialog.list()->setCurrentRow(3);
    QTest::mouseClick(dialog.previewButton(), Qt::LeftButton);
    QVERIFY(previews.isEmpty());
    // A design without a designer handed in does nothing either.
    QTest::mouseClick(dialog.designButton(), Qt::LeftButton);
    listed = true;
    QTest::mouseClick(dialog.previewButton(), Qt::LeftButton);
    QCOMPARE(previews, QStringList{"frKhPiPei.frf"});
}

void TestReportManager::opensModallyAndCloses()
{
    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    owner.activateWindow();
    QStringList previews;
    QRect shownAt;
    // The handler runs once the dialog is up modally, and seen counts how often that happened;
    // closing the dialog from inside lets manage return.
    WhenModal<ReportManagerDialog> answer([&](ReportManagerDialog *dialog) {
        shownAt = dialog->frameGeometry();
        dialog->list()->setCurrentRow(0);
        QTest::mouseClick(dialog->previewButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    });
    ReportManagerDialog::manage(
        ReportCatalog::houseManager(), [] { return true; }, [&](const QString &file) { previews << file; }, {}, &owner);
    QCOMPARE(answer.seen, 1);
    QCOMPARE(previews, QStringList{"frFyXianqing.frf"});
    // The dialog must be centred horizontally over its owner, within 2 pixels.
    QVERIFY(qAbs(shownAt.center().x() - owner.frameGeometry().center().x()) <= 2);
}

QUELLON_TEST_MAIN(TestReportManager)
#include "tst_reportmanager.moc"
