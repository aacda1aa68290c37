/*
 * Qt Test cases for the backup settings, restore and data-cleanup windows and for the empty-row
 * maintenance commands. Each case runs on its own FixtureDatabase, with a MessageRecorder that
 * captures messages and supplies queued answers. init fixes Clock so backup file names can be
 * predicted, and cleanup releases it. File-open choices are answered by swapping FileChooser's
 * chooser (ChosenFile), while real Qt modal dialogs are worked by WhenModal callbacks. Most cases
 * check the messages shown, the rows left in House, Client and t_imageREC, and how often the
 * database announced that its data were replaced.
 */
#include "AppConfig.h"
#include "BackupDialogs.h"
#include "Clock.h"
#include "DatabaseBackup.h"
#include "FileChooser.h"
#include "LoginSession.h"
#include "StoredNames.h"
#include "ClickButton.h"
#include "TestSupport.h"
#include "WhenModal.h"
#include "TestMain.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace Quellon;
using QuellonTest::click;
using QuellonTest::FixtureDatabase;
using QuellonTest::MessageRecorder;
using QuellonTest::WhenModal;

namespace {
// Counts the database's announcements that its data as a whole was
// replaced, on which every list reads again.
struct ReplacedCount
{
    // The connection's context is the member QObject, so destroying this struct also drops the
    // connection before the captured this could dangle.
    explicit ReplacedCount(Database &db)
    {
        QObject::connect(&db, &Database::dataChanged, &context, [this](const DataChange &change) {
            // Only Replaced counts; changes that name a single table are ignored.
            if (change.what == DataChange::Replaced)
                ++count;
        });
    }
    QObject context;
    int count = 0;
};


// Only the operator name is set. Together with cleanupNeedsAnAdministrator, this shows that the
// name admin alone is enough to enable clearing.
LoginSession adminSession()
{
    LoginSession session;
    session.operatorName = QStringLiteral("admin");
    return session;
}

QPushButton *buttonOf(QWidget *window, const char *name)
{
    return window->findChild<QPushButton *>(QString::fromLatin1(name));
}

// Replaces whatever the field held using real key events, so the field's own input handling sees
// each character as a user's typing would.
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

bool addHouse(Database &db, int link, const QString &name)
{
    // link is used both as F_mainID and as the code; for example, link 2 stores code "2".
    return QuellonTest::insertRow(db, Table::House, {{"F_mainID", link}, {"F_code", QString::number(link)}, {"F_name", name}});
}

// Chooses the file for the next file-open dialog and remembers where it started.
struct ChosenFile
{
    explicit ChosenFile(const QString &path)
    {
        // setChooser hands back the chooser it replaces, and the destructor puts it back. The
        // lambda records the folder and filters it was offered and returns the fixed path with the
        // first filter, or an empty filter if none were offered.
        previous = FileChooser::setChooser([this, path](QWidget *, bool, const QString &suggested, const QStringList &filters) {
            startedIn = suggested;
            offered = filters;
            return FileChooser::Choice{path, filters.value(0)};
        });
    }
    ~ChosenFile() { FileChooser::setChooser(previous); }
    FileChooser::Chooser previous;
    QString startedIn;
    QStringList offered;
};

// Today's backup holding the house "备份中", and "备份后" added after it.
void backUpBetweenTwoHouses(FixtureDatabase &db, QString *file)
{
    // A failed QVERIFY here returns only from this helper, which is why callers go through
    // STEP_BACKUP.
    QVERIFY(addHouse(db.dm(), 1, "备份中"));
    // Writes a real backup into the fixture's folder, stamped with the fixed day; at that moment
    // the database holds only the first house.
    const DatabaseBackup::Outcome written = DatabaseBackup(db.dm()).backupNow(db.folder(), Clock::today(), false);
    QVERIFY2(written.ok(), qPrintable(written.message));
    QVERIFY(addHouse(db.dm(), 2, "备份后"));
    *file = written.file;
}

// Stops the calling test as soon as the helper has recorded a failure, so the test does not go on
// with an empty or stale file path.
#define STEP_BACKUP(db, file)                                                                                          \
    do {                                                                                                               \
        backUpBetweenTwoHouses(db, &file);                                                                             \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

} // namespace

class TestBackupWindows : public QObject
{
    Q_OBJECT
private slots:
    // Every case runs on the same fixed moment, so the backup file named for today is the same in
    // each case.
    void init() { Clock::setFixed(QDateTime(QDate(2008, 5, 1), QTime(9, 0))); }
    void cleanup() { Clock::setFixed({}); }
    void settingsAreStored();
    void folderChooserFillsTheField();
    void backupTwiceOnADayAsks();
    void restore_data();
    void restore();
    void restoreWhileAnotherProgramHasTheFile();
    void cleanupTicksAndClears();
    void cleanupBacksUpFirst_data();
    void cleanupBacksUpFirst();
    void cleanupNeedsAnAdministrator();
    void emptyRowCommands();
};

void TestBackupWindows::settingsAreStored()
{
    FixtureDatabase db;
    MessageRecorder messages;
    QTemporaryDir configDir;
    AppConfig config(QDir(configDir.path()).filePath("config.ini"));
    // A non-default stored choice proves that the dialog reads config.ini when it opens.
    config.setAutoBackupChoice(2);
    BackupDialog dialog(db.dm(), config);
    QVERIFY(dialog.findChild<QRadioButton *>("autoBackup2")->isChecked());

    const QString folder = QDir(db.folder()).filePath("backup/daily");
    typeInto(dialog.folderEdit(), "  " + folder + " ");
    dialog.findChild<QRadioButton *>("autoBackup3")->click();
    // The folder does not exist yet; this answer agrees to the question about creating it.
    messages.answerNext(AnswerYes);
    click(&dialog, "okButton");
    QCOMPARE(messages.messages.value(0).second, QStringLiteral("当前目录") + folder + QStringLiteral(" 不存在，是否创建！"));
    QCOMPARE(messages.lastText(), QStringLiteral("当前软件设置更改成功！"));
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(db.dm().queryText("select F_BakPath from SysInfo"), folder);
    // A fresh AppConfig on the same path proves that the choice was written to the file.
    QCOMPARE(AppConfig(config.path()).autoBackupChoice(), 3);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    // The next opening shows what was stored.
    BackupDialog again(db.dm(), config);
    QVERIFY(again.findChild<QRadioButton *>("autoBackup3")->isChecked());
    QCOMPARE(again.folderEdit()->text(), folder);
}

void TestBackupWindows::folderChooserFillsTheField()
{
    FixtureDatabase db;
    MessageRecorder messages;
    QTemporaryDir configDir;
    AppConfig config(QDir(configDir.path()).filePath("config.ini"));
    const QString chosen = QDir(db.folder()).filePath("chosen");
    QVERIFY(QDir().mkpath(chosen));
    BackupDialog dialog(db.dm(), config);
    typeInto(dialog.folderEdit(), db.folder());
    WhenModal<QFileDialog> choose([&](QFileDialog *chooser) {
        QCOMPARE(chooser->windowTitle(), QStringLiteral("选择文件路径"));
        QCOMPARE(QDir(chooser->directory()).absolutePath(), QDir(db.folder()).absolutePath());
        // Opened in the folder, as a double click in the list does; the list
        // fills itself later, so nothing is picked from it.
        chooser->setDirectory(chosen);
        // The chooser updates its selection after setDirectory returns, so the comparison is
        // retried until it holds.
        QTRY_COMPARE(QDir(chooser->selectedFiles().value(0)).absolutePath(), QDir(chosen).absolutePath());
        QPushButton *ok = chooser->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Open);
        QCOMPARE(ok->text(), QStringLiteral("确定"));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    QTest::mouseClick(dialog.findChild<QWidget *>("browseButton"), Qt::LeftButton);
    // The callback ran exactly once, so the browse button opened one chooser.
    QCOMPARE(choose.seen, 1);
    QCOMPARE(QDir(dialog.folderEdit()->text()).absolutePath(), QDir(chosen).absolutePath());

    // Cancel keeps the field.
    WhenModal<QFileDialog> cancel([](QFileDialog *chooser) { chooser->reject(); });
    QTest::mouseClick(dialog.findChild<QWidget *>("browseButton"), Qt::LeftButton);
    QCOMPARE(cancel.seen, 1);
    QCOMPARE(QDir(dialog.folderEdit()->text()).absolutePath(), QDir(chosen).absolutePath());
    // Neither browsing nor cancelling shows a message.
    QCOMPARE(messages.count(), 0);
}

void TestBackupWindows::backupTwiceOnADayAsks()
{
    FixtureDatabase db;
    MessageRecorder messages;
    QTemporaryDir configDir;
    AppConfig config(QDir(configDir.path()).filePath("config.ini"));
    QVERIFY(addHouse(db.dm(), 1, "第一"));
    BackupDialog dialog(db.dm(), config);
    typeInto(dialog.folderEdit(), db.folder());
    // The first backup asks only whether to compact, and this answer declines.
    messages.answerNext(AnswerNo); // no compacting
    click(&dialog, "backupButton");
    QCOMPARE(messages.lastText(), QStringLiteral("数据备份成功！"));
    // The file name comes from the folder and the day, which the fixed clock makes predictable.
    const QString file = DatabaseBackup::backupFile(db.folder(), QDate(2008, 5, 1));
    QVERIFY(QFile::exists(file));

    // Declining the replacement keeps the first copy.
    QVERIFY(addHouse(db.dm(), 2, "第二"));
    messages.clear();
    messages.answerNext(AnswerNo);
    click(&dialog, "backupButton");
    // Refusing to replace stops at that one question, so the compacting question is never asked.
    QCOMPARE(messages.count(), 1);
    QVERIFY(messages.lastText().startsWith(QStringLiteral("备份文件 \"")));
    QVERIFY(messages.lastText().endsWith(QStringLiteral(" 已经存在，\r真的要复盖当前备份吗？")));

    // Agreeing replaces it, and compacting on the way keeps the rows.
    messages.clear();
    // Two answers are queued: one agrees to replace the file and one agrees to compact.
    messages.answerNext(AnswerYes);
    messages.answerNext(AnswerYes);
    click(&dialog, "backupButton");
    QCOMPARE(messages.lastText(), QStringLiteral("数据备份成功！"));
    QVERIFY(db.dm().isConnected());
    QCOMPARE(db.dm().queryInt("select count(*) from House"), 2);
    // The first copy held one house. Seeing two after restoring proves that the second backup
    // really replaced it.
    QVERIFY(DatabaseBackup(db.dm()).restore(file, db.folder()).ok());
    QCOMPARE(db.dm().queryInt("select count(*) from House"), 2);
    // Every queued answer was used, so both questions were asked.
    QCOMPARE(messages.unusedAnswers(), 0);
}

void TestBackupWindows::restore_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("isBackup");    // the file chosen
    QTest::addColumn<QList<int>>("answers"); // to the questions asked
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("message");  // the last one shown
    QTest::addColumn<bool>("restart");
    // Both successful rows end on this question, and the second answer decides whether a restart
    // is requested.
    const QString restartQuestion = QStringLiteral("数据恢复成功,重新启动当前程序吗？");
    QTest::newRow("right code, started again") << "628493" << true << QList<int>{AnswerYes, AnswerYes} << "备份中"
                                               << restartQuestion << true;
    QTest::newRow("right code, going on") << "628493" << true << QList<int>{AnswerYes, AnswerNo} << "备份中"
                                          << restartQuestion << false;
    // A wrong code ends the restore before any question, so no answer is queued and both houses
    // remain.
    QTest::newRow("wrong code") << "628494" << true << QList<int>{} << "备份中,备份后"
                                << "对不起,恢复密码错误，你没有恢复数据的权限！" << false;
    // Declining the data-loss question also keeps the house added after the backup.
    QTest::newRow("declined") << "628493" << true << QList<int>{AnswerNo} << "备份中,备份后"
                              << "此操作将使上次备份以来的所有数据丢失，是否继续？" << false;
    // Nothing is asked about losing data for a file that is no backup.
    QTest::newRow("not a backup") << "628493" << false << QList<int>{} << "备份中,备份后"
                                  << "不是本系统的备份文件" << false;
}

void TestBackupWindows::restore()
{
    QFETCH(QString, code);
    QFETCH(bool, isBackup);
    QFETCH(QList<int>, answers);
    QFETCH(QString, names);
    QFETCH(QString, message);
    QFETCH(bool, restart);
    FixtureDatabase db;
    MessageRecorder messages;
    QTemporaryDir configDir;
    AppConfig config(QDir(configDir.path()).filePath("config.ini"));
    QString backup;
    // The backup holds only the first house, and the database afterwards holds both, so the house
    // names left show whether a restore happened.
    STEP_BACKUP(db, backup);
    QVERIFY(db.dm().execute(SqlFragment("update SysInfo set F_BakPath = ?", {db.folder()})));
    if (!isBackup) {
        backup = QDir(db.folder()).filePath("房源.back");
        // A small text file written where a backup would be, used as the file that is not a
        // backup.
        QVERIFY(QuellonTest::writeFile(backup, "编号,名称\n1,2\n"));
    }

    // Counting starts before the dialog exists, so any replacement the restore causes is seen.
    ReplacedCount reread(db.dm());
    BackupDialog dialog(db.dm(), config);
    QSignalSpy restarts(&dialog, &BackupDialog::restartRequested);
    ChosenFile chosen(backup);
    WhenModal<QInputDialog> typeCode([&](QInputDialog *input) {
        QCOMPARE(input->windowTitle(), QStringLiteral("密码提示"));
        QCOMPARE(input->labelText(), QStringLiteral("请输入恢复密码"));
        auto *edit = input->findChild<QLineEdit *>();
        // The code is asked for with a masked field.
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QTest::keyClicks(edit, code);
        QTest::mouseClick(input->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    // Answers are consumed in order: first the data-loss question, then the restart question.
    for (const int answer : answers)
        messages.answerNext(answer);
    click(&dialog, "restoreButton");
    // The code is asked exactly once in every row, including the row whose file is not a backup.
    QCOMPARE(typeCode.seen, 1);
    QVERIFY2(messages.lastText().contains(message), qPrintable(messages.lastText()));
    QCOMPARE(messages.unusedAnswers(), 0);
    QCOMPARE(QuellonTest::joinedRows(db.dm(), "select F_name from House order by F_mainID"), names);
    QCOMPARE(restarts.count(), restart ? 1 : 0);
    // Whatever the user answers, the database says its data was replaced.
    QCOMPARE(reread.count, names == "备份中" ? 1 : 0);
    // The starting folder is checked only for the code these rows treat as right.
    if (code == DatabaseBackup::restoreCode())
        QCOMPARE(QDir(chosen.startedIn).absolutePath(), QDir(db.folder()).absolutePath());
    // The restore button is enabled again after every outcome.
    QVERIFY(buttonOf(&dialog, "restoreButton")->isEnabled());
    // The dialog's title depends on whether the right code was entered.
    QCOMPARE(dialog.windowTitle(), code == DatabaseBackup::restoreCode() ? QStringLiteral("数据备份及恢复")
                                                                        : QStringLiteral("系统备份及恢复"));
}

void TestBackupWindows::restoreWhileAnotherProgramHasTheFile()
{
    // Skipped where the platform cannot hold the file open from a second program.
    QUELLON_SKIP_ON_SERVER("a file that another program has open");
    FixtureDatabase db;
    MessageRecorder messages;
    QTemporaryDir configDir;
    AppConfig config(QDir(configDir.path()).filePath("config.ini"));
    QString backup;
    STEP_BACKUP(db, backup);
    Database other;
    // A second connection keeps the database file open while the restore runs.
    QVERIFY(db.openAnother(other));
    QCOMPARE(other.queryInt("select count(*) from House"), 2);

    ReplacedCount reread(db.dm());
    BackupDialog dialog(db.dm(), config);
    ChosenFile chosen(backup);
    WhenModal<QInputDialog> typeCode([](QInputDialog *input) {
        QTest::keyClicks(input->findChild<QLineEdit *>(), QStringLiteral("628493"));
        QTest::keyClick(input->findChild<QLineEdit *>(), Qt::Key_Return);
    });
    // Only the data-loss question is answered. After that come the warning about the file being in
    // use and the error, making three messages.
    messages.answerNext(AnswerYes);
    click(&dialog, "restoreButton");
    QCOMPARE(messages.count(), 3);
    QCOMPARE(messages.messages.at(1), qMakePair(int(MessageKind::Warning),
                                                QStringLiteral("数据库正在被使用！请确定已关闭其它使用该数据库程序！")));
    QCOMPARE(messages.messages.at(2), qMakePair(int(MessageKind::Error), QStringLiteral("恢复失败！")));
    // A failed restore announces nothing, keeps the connection, and leaves both houses in place.
    QCOMPARE(reread.count, 0);
    QVERIFY(db.dm().isConnected());
    QCOMPARE(QuellonTest::joinedRows(db.dm(), "select F_name from House order by F_mainID"), QStringLiteral("备份中,备份后"));
    QVERIFY(buttonOf(&dialog, "restoreButton")->isEnabled());
}

void TestBackupWindows::cleanupTicksAndClears()
{
    FixtureDatabase db;
    MessageRecorder messages;
    Database &dm = db.dm();
    QVERIFY(addHouse(dm, 1, "房源"));
    // A picture and a client are linked by F_mainID 1, so the test can see which dependent rows go
    // with the houses.
    QVERIFY(QuellonTest::insertRow(dm, Table::Picture, {{"F_mainID", 1}}));
    QVERIFY(QuellonTest::insertRow(dm, Table::Client, {{"F_mainID", 1}, {"F_code", "1"}}));
    ReplacedCount reread(dm);
    DataCleanupDialog dialog(dm, adminSession());
    // The dialog opens with no group ticked.
    for (int g = 0; g < DataCleanup::GroupCount; ++g)
        QVERIFY(!dialog.box(g)->isChecked());
    // Ticking Clients also ticks the groups that depend on it, but not client types or houses.
    QTest::mouseClick(dialog.box(DataCleanup::Clients), Qt::LeftButton);
    QVERIFY(dialog.box(DataCleanup::ClientFollowUps)->isChecked());
    QVERIFY(dialog.box(DataCleanup::Areas)->isChecked());
    QVERIFY(!dialog.box(DataCleanup::ClientTypes)->isChecked());
    QVERIFY(!dialog.box(DataCleanup::Houses)->isChecked());
    // Unticking leaves the others.
    QTest::mouseClick(dialog.box(DataCleanup::Clients), Qt::LeftButton);
    QVERIFY(dialog.box(DataCleanup::Areas)->isChecked());

    click(&dialog, "noneButton");
    // Ticking Houses also ticks house follow-ups and house deals.
    QTest::mouseClick(dialog.box(DataCleanup::Houses), Qt::LeftButton);
    QVERIFY(dialog.box(DataCleanup::HouseFollowUps)->isChecked());
    QVERIFY(dialog.box(DataCleanup::HouseDeals)->isChecked());

    // The first OK is declined, so nothing is deleted.
    messages.answerNext(AnswerNo);
    click(&dialog, "okButton");
    QCOMPARE(dm.queryInt("select count(*) from House"), 1);
    messages.answerNext(AnswerYes);
    // The clearing is agreed to, and the offer of a backup first is declined.
    messages.answerNext(AnswerNo); // no backup first
    click(&dialog, "okButton");
    QCOMPARE(messages.lastText(), QStringLiteral("数据清理成功！"));
    QCOMPARE(dm.queryInt("select count(*) from House"), 0);
    // The picture goes along with the houses, and the client stays because Clients was not ticked.
    QCOMPARE(dm.queryInt("select count(*) from t_imageREC"), 0);
    QCOMPARE(dm.queryInt("select count(*) from Client"), 1);
    // A successful clearing announces one data replacement.
    QCOMPARE(reread.count, 1);
    QVERIFY(dialog.isVisible() || !dialog.result());

    // A failure rolls back and says so.
    click(&dialog, "allButton");
    // With all groups ticked, the refusal of deletes on t_code makes the clearing fail part-way.
    QVERIFY(QuellonTest::refuseWrites(dm, "keep_codes", "delete", "t_code"));
    messages.answerNext(AnswerYes);
    messages.answerNext(AnswerNo);
    click(&dialog, "okButton");
    QCOMPARE(messages.lastText(), QStringLiteral("操作失败，请检查连接..."));
    QCOMPARE(messages.lastKind(), int(MessageKind::Error));
    // The client that the failed clearing would have removed is still there, so the deletions were
    // rolled back.
    QCOMPARE(dm.queryInt("select count(*) from Client"), 1);
}

// Before clearing, the user may have today's backup made: the data as they
// were go into the backup folder, and without a usable folder nothing is
// cleared.
void TestBackupWindows::cleanupBacksUpFirst_data()
{
    QTest::addColumn<bool>("wanted");
    QTest::addColumn<bool>("folderSet");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("backed up, then cleared") << true << true << true;
    QTest::newRow("no backup wanted") << false << true << true;
    QTest::newRow("no backup folder") << true << false << false;
}

void TestBackupWindows::cleanupBacksUpFirst()
{
    QFETCH(bool, wanted);
    QFETCH(bool, folderSet);
    QFETCH(bool, cleared);
    FixtureDatabase db;
    MessageRecorder messages;
    Database &dm = db.dm();
    QVERIFY(addHouse(dm, 1, "清理前"));
    // Either a folder created below, or a name that never exists on disk.
    const QString folder = QDir(db.folder()).filePath(folderSet ? "备份" : "没有的文件夹");
    if (folderSet)
        QVERIFY(QDir().mkpath(folder));
    QVERIFY(dm.execute(SqlFragment("update SysInfo set F_BakPath = ?", {folder})));
    DataCleanupDialog dialog(dm, adminSession());
    QTest::mouseClick(dialog.box(DataCleanup::Houses), Qt::LeftButton);
    // The first answer agrees to clear and the second decides about the backup.
    messages.answerNext(AnswerYes);
    messages.answerNext(wanted ? AnswerYes : AnswerNo);
    click(&dialog, "okButton");
    // Both answers are used even without a folder, so the backup question comes before the folder
    // is found unusable.
    QCOMPARE(messages.unusedAnswers(), 0);
    QCOMPARE(dm.queryInt("select count(*) from House"), cleared ? 0 : 1);
    const QString backup = DatabaseBackup::backupFile(folder, Clock::today());
    // Today's backup file exists only when a backup was wanted and the folder exists.
    QCOMPARE(QFile::exists(backup), wanted && folderSet);
    if (!folderSet)
        QVERIFY2(messages.lastText().contains(QStringLiteral("数据没有清理")), qPrintable(messages.lastText()));
    if (wanted && folderSet) {
        // The backup holds the house the clearing took away.
        QVERIFY(DatabaseBackup(dm).restore(backup, folder).ok());
        QCOMPARE(QuellonTest::joinedRows(dm, "select F_name from House"), QStringLiteral("清理前"));
    }
}

// Clearing deletes whole tables of the office: only an administrator may.
void TestBackupWindows::cleanupNeedsAnAdministrator()
{
    FixtureDatabase db;
    MessageRecorder messages;
    QVERIFY(addHouse(db.dm(), 1, "房源"));
    LoginSession salesperson;
    salesperson.operatorName = QStringLiteral("张三");
    DataCleanupDialog dialog(db.dm(), salesperson);
    QTest::mouseClick(dialog.box(DataCleanup::Houses), Qt::LeftButton);
    QPushButton *ok = buttonOf(&dialog, "okButton");
    // A non-admin operator sees the OK button disabled, with the administrator-only hint as its
    // tool tip.
    QVERIFY(!ok->isEnabled());
    QCOMPARE(ok->toolTip(), LoginSession::administratorOnlyHint());
    // Calling clear directly is refused as well, silently and without deleting anything.
    QVERIFY(!dialog.clear());
    QCOMPARE(messages.count(), 0);
    QCOMPARE(db.dm().queryInt("select count(*) from House"), 1);
}

void TestBackupWindows::emptyRowCommands()
{
    FixtureDatabase db;
    MessageRecorder messages;
    Database &dm = db.dm();
    // A house whose code and name are both empty, with a picture attached and an empty client, all
    // linked by F_mainID 1.
    QVERIFY(QuellonTest::insertRow(dm, Table::House, {{"F_mainID", 1}, {"F_code", ""}, {"F_name", ""}}));
    QVERIFY(QuellonTest::insertRow(dm, Table::Picture, {{"F_mainID", 1}}));
    QVERIFY(QuellonTest::insertRow(dm, Table::Client, {{"F_mainID", 1}, {"F_code", ""}, {"F_cltName", ""}}));
    QVERIFY(Maintenance::removeEmptyHouses(nullptr, dm));
    // The message counts one house and one attached row, which is the picture.
    QCOMPARE(messages.lastText(), QStringLiteral("已清除 1 条编号和名称都为空的房源记录，及其 1 条附属记录（图片、跟进、成交和配对）。"));
    QVERIFY(Maintenance::removeEmptyClients(nullptr, dm));
    QCOMPARE(messages.lastText(), QStringLiteral("已清除 1 条编号和名称都为空的客户记录。"));
    // The sum is zero only if the house, its picture and the client were all removed.
    QCOMPARE(dm.queryInt("select count(*) from House") + dm.queryInt("select count(*) from t_imageREC")
                 + dm.queryInt("select count(*) from Client"),
             0);
    QVERIFY(Maintenance::compact(nullptr, dm));
    QCOMPARE(messages.lastText(), QStringLiteral("压缩数据库成功！"));
}

QUELLON_TEST_MAIN(TestBackupWindows)
#include "tst_backupwindows.moc"
