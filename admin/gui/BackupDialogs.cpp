/*
 * Dialogs and commands for looking after the database. BackupDialog sets the automatic-backup
 * choice and the backup folder, backs up at once, and restores from a file. DataCleanupDialog
 * empties chosen groups of tables, optionally after a backup. The Maintenance functions compact
 * the database and remove empty houses or clients. Each long call to DatabaseBackup or DataCleanup
 * runs inside a scope that holds the wait cursor (and, for backups, a progress window) only for
 * that call, and its outcome is shown afterwards with showMessage.
 */
#include "BackupDialogs.h"

#include "AppConfig.h"
#include "BackupService.h"
#include "BrandPicture.h"
#include "Clock.h"
#include "Database.h"
#include "DatabaseBackup.h"
#include "FileChooser.h"
#include "LoginSession.h"
#include "Messages.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Quellon {

namespace {

// Every button here is built with autoDefault off, so pressing Enter in the folder field triggers
// no button by itself.
QPushButton *button(QWidget *parent, const char *caption, const char *name)
{
    auto *b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Shows the wait cursor and, when the work takes a while, a progress window
// fed by the backup's percentages.
class BusyProgress
{
public:
    // The range 0 to 100 matches the percentages the backup reports through setProgress. With no
    // cancel button the work cannot be interrupted, and with autoClose off the window stays at 100
    // until the destructor resets it.
    BusyProgress(QWidget *parent, const QString &text, DatabaseBackup &backup)
        : m_progress(text, QString(), 0, 100, parent)
    {
        m_progress.setWindowTitle(QStringLiteral("请稍候"));
        m_progress.setCancelButton(nullptr);
        m_progress.setWindowModality(Qt::WindowModal);
        // QProgressDialog appears only once the work is estimated to take longer than 800 ms, so a
        // quick backup shows just the wait cursor.
        m_progress.setMinimumDuration(800);
        m_progress.setAutoClose(false);
        m_progress.setValue(0);
        backup.setProgress([this](int percent) { m_progress.setValue(percent); });
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Ending the scope restores the cursor and hides the window. This is why callers put each
    // BusyProgress in its own block before they show a message.
    ~BusyProgress()
    {
        QApplication::restoreOverrideCursor();
        m_progress.reset();
    }

private:
    QProgressDialog m_progress;
};

} // namespace

// ---------------------------------------------------------------- backup

BackupDialog::BackupDialog(Database &db, AppConfig &config, QWidget *parent)
    : QDialog(parent), m_db(db), m_config(config)
{
    setWindowTitle(QStringLiteral("系统备份及恢复"));
    setObjectName(QStringLiteral("backupDialog"));

    auto *automatic = new QGroupBox(QStringLiteral("自动备份"), this);
    auto *automaticLayout = new QVBoxLayout(automatic);
    m_choices = new QButtonGroup(this);
    const QStringList choices = {QStringLiteral("不备份"), QStringLiteral("每次系统启动备份"), QStringLiteral("每周星期一备份"),
                                 QStringLiteral("每月一号备份")};
    for (int i = 0; i < choices.size(); ++i) {
        auto *radio = new QRadioButton(choices.at(i), automatic);
        radio->setObjectName(QStringLiteral("autoBackup%1").arg(i));
        m_choices->addButton(radio, i);
        automaticLayout->addWidget(radio);
    }
    // The saved choice is a button id from 0 to 3. A value with no button, for example 7, falls
    // back to button 0, the option that makes no backup.
    const int choice = m_config.autoBackupChoice();
    (m_choices->button(choice) ? m_choices->button(choice) : m_choices->button(0))->setChecked(true);

    auto *path = new QGroupBox(QStringLiteral("备份路径"), this);
    auto *pathLayout = new QGridLayout(path);
    m_folder = new QLineEdit(path);
    m_folder->setObjectName(QStringLiteral("folderEdit"));
    // The folder field starts from the folder stored through BackupService, not from AppConfig.
    m_folder->setText(BackupService(m_db).storedFolder());
    auto *browse = new QToolButton(path);
    browse->setObjectName(QStringLiteral("browseButton"));
    browse->setText(QStringLiteral("..."));
    auto *note = new QLabel(QStringLiteral("注意：路径指的是数据库所在机器上的目录"), path);
    pathLayout->addWidget(m_folder, 0, 0);
    pathLayout->addWidget(browse, 0, 1);
    pathLayout->addWidget(note, 1, 0, 1, 2);

    QPushButton *backupNow = button(this, "备份", "backupButton");
    m_restore = button(this, "恢复", "restoreButton");
    QPushButton *ok = button(this, "确定", "okButton");
    QPushButton *close = button(this, "关闭", "closeButton");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(backupNow);
    buttons->addWidget(m_restore);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(close);

    auto *controls = new QVBoxLayout;
    controls->addWidget(automatic);
    controls->addWidget(path);
    controls->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(new SidePicture(SidePicture::Emblem::Backup, QSize(120, 240), this), 0, Qt::AlignTop);
    layout->addLayout(controls, 1);

    connect(browse, &QToolButton::clicked, this, &BackupDialog::browse);
    connect(ok, &QPushButton::clicked, this, &BackupDialog::store);
    connect(backupNow, &QPushButton::clicked, this, &BackupDialog::backup);
    connect(m_restore, &QPushButton::clicked, this, &BackupDialog::restore);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    placeWindow(this, Placement::OverActiveWindow);
}

void BackupDialog::browse()
{
    // The chooser opens in the folder typed so far. The chosen path is written back with native
    // separators, and only when it differs from that folder, so a cancelled or unchanged choice
    // leaves the field as it is.
    const QString given = m_folder->text().trimmed();
    // The program's own dialog, in Chinese, rather than the desktop's.
    QFileDialog dialog(this, QStringLiteral("选择文件路径"), given);
    dialog.setObjectName(QStringLiteral("folderChooser"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("驱动器:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("路径名："));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("类型："));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("确定"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = QDir::toNativeSeparators(dialog.selectedFiles().constFirst()).trimmed();
    if (chosen != given)
        m_folder->setText(chosen);
}

// Returns the trimmed folder when it is an existing directory. Otherwise it asks whether to create
// it, and returns an empty string when the user declines (focus goes back to the field) or when
// creating it fails. An empty field still gets the question and then always ends in the failure
// message. blankBeforeFailure only puts a space between the folder and the failure text.
QString BackupDialog::usableFolder(bool blankBeforeFailure)
{
    const QString folder = m_folder->text().trimmed();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    if (!confirm(QStringLiteral("当前目录") + folder + QStringLiteral(" 不存在，是否创建！"))) {
        m_folder->setFocus();
        return {};
    }
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        showMessage(QStringLiteral("目录") + folder + (blankBeforeFailure ? QStringLiteral(" ") : QString())
                        + QStringLiteral("创建失败,请检测路径是否合法!"),
                    MessageKind::Error);
        return {};
    }
    return folder;
}

// The automatic-backup choice is saved to the config before the folder is stored, so it stays
// saved even when storeFolder fails. The dialog closes only after both have succeeded.
bool BackupDialog::store()
{
    const QString folder = usableFolder(false);
    if (folder.isEmpty())
        return false;
    m_config.setAutoBackupChoice(m_choices->checkedId());
    m_config.save();
    if (!BackupService(m_db).storeFolder(folder))
        return false;
    showMessage(QStringLiteral("当前软件设置更改成功！"), MessageKind::Information);
    accept();
    return true;
}

// The first attempt passes false to backupNow. On Exists, the outcome's message is asked as a
// question, and if the user confirms, the backup is repeated with true to replace today's file.
// Compacting is offered only after a successful backup, and its outcome is not checked.
bool BackupDialog::backup()
{
    const QString folder = usableFolder(true);
    if (folder.isEmpty())
        return false;
    DatabaseBackup backup(m_db);
    DatabaseBackup::Outcome done;
    {
        BusyProgress busy(this, QStringLiteral("正在备份数据..."), backup);
        done = backup.backupNow(folder, Clock::today(), false);
    }
    if (done.result == DatabaseBackup::Outcome::Exists) {
        if (!confirm(done.message))
            return false;
        BusyProgress busy(this, QStringLiteral("正在备份数据..."), backup);
        done = backup.backupNow(folder, Clock::today(), true);
    }
    if (!done.ok()) {
        showMessage(done.message, MessageKind::Error);
        return false;
    }
    if (confirm(QStringLiteral("是否需要压缩当前数据库！"))) {
        BusyProgress busy(this, QStringLiteral("正在压缩数据库..."), backup);
        backup.compact();
    }
    showMessage(QStringLiteral("数据备份成功！"), MessageKind::Information);
    return true;
}

bool BackupDialog::restore()
{
    QInputDialog code(this);
    code.setObjectName(QStringLiteral("restoreCode"));
    code.setWindowTitle(QStringLiteral("密码提示"));
    code.setLabelText(QStringLiteral("请输入恢复密码"));
    code.setTextEchoMode(QLineEdit::Password);
    code.setOkButtonText(QStringLiteral("确定"));
    code.setCancelButtonText(QStringLiteral("取消"));
    if (code.exec() != QDialog::Accepted)
        return false;
    if (!DatabaseBackup::isRestoreCode(code.textValue())) {
        showMessage(QStringLiteral("对不起,恢复密码错误，你没有恢复数据的权限！"), MessageKind::Error);
        return false;
    }
    // Both the disabled restore button and the changed title are reset at the end, on every path
    // after the password check.
    m_restore->setEnabled(false);
    setWindowTitle(QStringLiteral("正在恢复数据...."));
    bool restored = false;
    const FileChooser::Choice chosen = FileChooser::open(
        this, m_folder->text().trimmed(), {QStringLiteral("备份文件 (*.back)"), QStringLiteral("所有文件 (*)")});
    // The question about losing data is asked only of a file that can be
    // restored.
    DatabaseBackup::Outcome checked;
    // An empty path means the file chooser was cancelled. Otherwise the file is checked under the
    // wait cursor before the question about losing data is asked.
    if (!chosen.path.isEmpty()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        checked = DatabaseBackup::checkBackup(chosen.path);
        QApplication::restoreOverrideCursor();
        if (!checked.ok())
            showMessage(checked.message, MessageKind::Warning);
    }
    if (checked.ok() && confirm(QStringLiteral("此操作将使上次备份以来的所有数据丢失，是否继续？"))) {
        DatabaseBackup backup(m_db);
        DatabaseBackup::Outcome done;
        {
            BusyProgress busy(this, QStringLiteral("正在恢复数据..."), backup);
            done = backup.restore(chosen.path, m_folder->text().trimmed());
        }
        // InUse shows its message and then a separate failure notice, Refused shows only a
        // warning, and any other failure shows an error. Only Done returns true, and it emits
        // restartRequested when the user agrees.
        switch (done.result) {
        case DatabaseBackup::Outcome::Done:
            restored = true;
            if (confirm(QStringLiteral("数据恢复成功,重新启动当前程序吗？")))
                emit restartRequested();
            break;
        case DatabaseBackup::Outcome::InUse:
            showMessage(done.message, MessageKind::Warning);
            showMessage(QStringLiteral("恢复失败！"), MessageKind::Error);
            break;
        case DatabaseBackup::Outcome::Refused:
            showMessage(done.message, MessageKind::Warning);
            break;
        default:
            showMessage(done.message, MessageKind::Error);
            break;
        }
    }
    m_restore->setEnabled(true);
    setWindowTitle(QStringLiteral("数据备份及恢复"));
    return restored;
}

// ---------------------------------------------------------------- clean-up

DataCleanupDialog::DataCleanupDialog(Database &db, const LoginSession &session, QWidget *parent)
    : QDialog(parent), m_db(db), m_mayClear(session.mayAdminister())
{
    setWindowTitle(QStringLiteral("数据清理"));
    setObjectName(QStringLiteral("dataCleanupDialog"));
    auto *header = new QLabel(QStringLiteral("数据清理"), this);
    header->setStyleSheet(QStringLiteral("QLabel { color: blue; font-weight: bold; font-size: 14pt; }"));

    auto *grid = new QGridLayout;
    // The boxes go four to a row, so group 5 lands in row 1, column 1. m_boxes is filled in group
    // order, so a group's value is also its box's index, which the handlers below rely on.
    for (int g = 0; g < DataCleanup::GroupCount; ++g) {
        auto *box = new QCheckBox(DataCleanup::caption(DataCleanup::Group(g)), this);
        box->setObjectName(QStringLiteral("group%1").arg(g));
        grid->addWidget(box, g / 4, g % 4);
        m_boxes << box;
    }
    // Ticking a group ticks those that make no sense without it; unticking
    // leaves the others as they are.
    for (int g = 0; g < DataCleanup::GroupCount; ++g) {
        // Ticking an implied box fires that box's own handler in turn, so implications chain. A
        // box that is already ticked emits nothing, which ends the chain.
        connect(m_boxes.at(g), &QCheckBox::toggled, this, [this, g](bool on) {
            if (!on)
                return;
            for (DataCleanup::Group implied : DataCleanup::impliedBy(DataCleanup::Group(g)))
                m_boxes.at(implied)->setChecked(true);
        });
    }
    QPushButton *all = button(this, "全选", "allButton");
    QPushButton *none = button(this, "不选", "noneButton");
    connect(all, &QPushButton::clicked, this, [this] {
        for (QCheckBox *box : std::as_const(m_boxes))
            box->setChecked(true);
    });
    connect(none, &QPushButton::clicked, this, [this] {
        for (QCheckBox *box : std::as_const(m_boxes))
            box->setChecked(false);
    });
    auto *note = new QLabel(QStringLiteral("    清理掉不需要的数据，及测试数据，数据被清理将不能恢复，请做好备份"), this);
    note->setWordWrap(true);
    QPushButton *ok = button(this, "确定", "okButton");
    // Clearing deletes whole tables of the office.
    ok->setEnabled(m_mayClear);
    if (!m_mayClear)
        ok->setToolTip(LoginSession::administratorOnlyHint());
    QPushButton *close = button(this, "关闭", "closeButton");
    connect(ok, &QPushButton::clicked, this, &DataCleanupDialog::clear);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *choose = new QHBoxLayout;
    choose->addWidget(all);
    choose->addWidget(none);
    choose->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addLayout(grid);
    layout->addLayout(choose);
    layout->addWidget(note);
    layout->addLayout(buttons);
    placeWindow(this, Placement::OverActiveWindow);
}

bool DataCleanupDialog::clear()
{
    // Returns without acting when the session may not administer, even though the button is
    // already disabled in that case.
    if (!m_mayClear)
        return false;
    if (!confirm(QStringLiteral("数据清理，将删除所有列表框所选中的所有数据表的数据，") + QLatin1Char('\r')
                 + QStringLiteral("建议您在清理之前，备份当前数据，真的要清除当前数据吗？")))
        return false;
    QList<DataCleanup::Group> groups;
    for (int g = 0; g < m_boxes.size(); ++g) {
        if (m_boxes.at(g)->isChecked())
            groups << DataCleanup::Group(g);
    }
    // The backup question is asked only when some group is ticked. Declining it goes on to clear
    // without a backup, while a failed backup stops the clearing. With no group ticked,
    // DataCleanup::clear is still called, with an empty list.
    if (!groups.isEmpty() && confirm(QStringLiteral("先备份当前数据吗？")) && !backUpFirst())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = DataCleanup::clear(m_db, groups);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        showMessage(QStringLiteral("操作失败，请检查连接..."), MessageKind::Error);
        return false;
    }
    showMessage(QStringLiteral("数据清理成功！"), MessageKind::Information);
    return true;
}

bool DataCleanupDialog::backUpFirst()
{
    // Today's backup in the office's backup folder, replaced by the data as
    // they are now: nothing of the morning's is lost by it.
    const QString folder = BackupService(m_db).storedFolder();
    // An empty or missing folder stops the clearing here; unlike the backup dialog, no offer is
    // made to create the folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        showMessage(QStringLiteral("备份文件夹“%1”不存在，数据没有清理。\n请先在“数据备份及恢复”窗口中选择备份文件夹。")
                        .arg(QDir::toNativeSeparators(folder)),
                    MessageKind::Warning);
        return false;
    }
    DatabaseBackup backup(m_db);
    DatabaseBackup::Outcome done;
    {
        BusyProgress busy(this, QStringLiteral("正在备份数据..."), backup);
        // Passing true replaces a backup already made today without asking.
        done = backup.backupNow(folder, Clock::today(), true);
    }
    if (!done.ok()) {
        showMessage(done.message + QLatin1Char('\n') + QStringLiteral("数据没有清理。"), MessageKind::Error);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- commands

namespace Maintenance {

// Compacts the database with progress shown while it runs, then reports either the outcome's error
// message or success.
bool compact(QWidget *parent, Database &db)
{
    DatabaseBackup backup(db);
    DatabaseBackup::Outcome done;
    {
        BusyProgress busy(parent, QStringLiteral("正在压缩数据库..."), backup);
        done = backup.compact();
    }
    if (!done.ok()) {
        showMessage(done.message, MessageKind::Error);
        return false;
    }
    showMessage(QStringLiteral("压缩数据库成功！"), MessageKind::Information);
    return true;
}

namespace {
// Shared by both removal commands: it runs the given DataCleanup function under the wait cursor
// with a null second argument, then shows either the message the result builds from kind or a
// connection error.
bool removeEmpty(DataCleanup::Removed (*remove)(Database &, QString *), Database &db, const QString &kind)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DataCleanup::Removed removed = remove(db, nullptr);
    QApplication::restoreOverrideCursor();
    if (!removed.ok()) {
        showMessage(QStringLiteral("操作失败，请检查连接..."), MessageKind::Error);
        return false;
    }
    showMessage(removed.message(kind), MessageKind::Information);
    return true;
}
} // namespace

bool removeEmptyHouses(QWidget *, Database &db)
{
    return removeEmpty(&DataCleanup::removeEmptyHouses, db, QStringLiteral("房源"));
}

bool removeEmptyClients(QWidget *, Database &db)
{
    return removeEmpty(&DataCleanup::removeEmptyClients, db, QStringLiteral("客户"));
}

} // namespace Maintenance

} // namespace Quellon

#include "moc_BackupDialogs.cpp"
