/*
 * A dialog that chooses where the database lives: a folder holding the database file, or a server
 * with host, port, database, user and password. setForm and form() move a DatabaseChoice::Form
 * into and out of the fields. DatabaseChoice::check validates the form, and DatabaseChoice::apply
 * writes it to the configuration before the dialog is accepted. Given the database that is open
 * now, OK and the connection test may first offer to copy it into a new file or onto a server,
 * applying the choice only once the copy is done. choose() serves the running program and
 * chooseAtStart() the start-up sequence.
 */
#include "DatabaseChoiceDialog.h"

#include "AppConfig.h"
#include "Database.h"
#include "EnterMovesFocus.h"
#include "Messages.h"
#include "PgPassFile.h"
#include "StartupController.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace Quellon {

namespace {
QLineEdit *newField(QWidget *parent, const QString &objectName)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    return edit;
}

QPushButton *newButton(QWidget *parent, const QString &caption, const QString &objectName)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    // Enter is handled by the focus chain, so no button may take it as the default.
    button->setAutoDefault(false);
    return button;
}
} // namespace

// current is the database in use, or null when none is open. Only with one does the dialog offer
// copies, and copyThenApply reads from it.
DatabaseChoiceDialog::DatabaseChoiceDialog(AppConfig &config, const Database *current, QWidget *parent)
    : QDialog(parent)
    , m_config(config)
    , m_current(current)
{
    setObjectName(QStringLiteral("DatabaseChoiceDialog"));
    setWindowTitle(QStringLiteral("连接网络数据库"));

    m_reasonLabel = new QLabel(this);
    m_reasonLabel->setObjectName(QStringLiteral("reasonLabel"));
    m_reasonLabel->setWordWrap(true);
    // Hidden until setReason gives text, so a dialog opened without a reason has no empty red row.
    m_reasonLabel->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_reasonLabel->hide();

    m_fileChoice = new QRadioButton(QStringLiteral("数据库文件"), this);
    m_fileChoice->setObjectName(QStringLiteral("fileChoice"));
    m_serverChoice = new QRadioButton(QStringLiteral("数据库服务器"), this);
    m_serverChoice->setObjectName(QStringLiteral("serverChoice"));

    m_fileBox = new QWidget(this);
    m_folderEdit = newField(m_fileBox, QStringLiteral("folderEdit"));
    m_folderEdit->setPlaceholderText(QStringLiteral("留空：程序自带的 data 文件夹"));
    m_browseButton = newButton(m_fileBox, QStringLiteral("浏览..."), QStringLiteral("browseButton"));
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folderEdit, 1);
    folderRow->addWidget(m_browseButton);
    auto *fileForm = new QFormLayout(m_fileBox);
    // The left margin indents each kind's fields beneath its radio button.
    fileForm->setContentsMargins(24, 0, 0, 0);
    fileForm->addRow(QStringLiteral("所在文件夹："), folderRow);

    m_serverBox = new QWidget(this);
    m_hostEdit = newField(m_serverBox, QStringLiteral("hostEdit"));
    m_portEdit = newField(m_serverBox, QStringLiteral("portEdit"));
    m_portEdit->setMaxLength(5);
    m_portEdit->setMaximumWidth(80);
    m_databaseEdit = newField(m_serverBox, QStringLiteral("databaseEdit"));
    m_userEdit = newField(m_serverBox, QStringLiteral("userEdit"));
    m_passwordEdit = newField(m_serverBox, QStringLiteral("passwordEdit"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setPlaceholderText(QStringLiteral("留空：使用已记住的密码"));
    m_rememberCheck = new QCheckBox(QStringLiteral("记住密码"), m_serverBox);
    m_rememberCheck->setObjectName(QStringLiteral("rememberCheck"));
    m_testButton = newButton(m_serverBox, QStringLiteral("测试连接"), QStringLiteral("testButton"));
    auto *passwordRow = new QHBoxLayout;
    passwordRow->addWidget(m_rememberCheck);
    passwordRow->addStretch();
    passwordRow->addWidget(m_testButton);
    auto *serverForm = new QFormLayout(m_serverBox);
    serverForm->setContentsMargins(24, 0, 0, 0);
    serverForm->addRow(QStringLiteral("服务器地址："), m_hostEdit);
    serverForm->addRow(QStringLiteral("端口："), m_portEdit);
    serverForm->addRow(QStringLiteral("数据库名："), m_databaseEdit);
    serverForm->addRow(QStringLiteral("用户名："), m_userEdit);
    serverForm->addRow(QStringLiteral("密码："), m_passwordEdit);
    serverForm->addRow(QString(), passwordRow);

    m_okButton = newButton(this, QStringLiteral("确定"), QStringLiteral("okButton"));
    m_cancelButton = newButton(this, QStringLiteral("取消"), QStringLiteral("cancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_reasonLabel);
    layout->addWidget(m_fileChoice);
    layout->addWidget(m_fileBox);
    layout->addSpacing(6);
    layout->addWidget(m_serverChoice);
    layout->addWidget(m_serverBox);
    layout->addSpacing(10);
    layout->addStretch();
    layout->addLayout(buttons);
    setMinimumWidth(500);

    // One connection serves both buttons: they share a parent and are auto-exclusive, so checking
    // either one toggles the file button.
    connect(m_fileChoice, &QRadioButton::toggled, this, &DatabaseChoiceDialog::updateEnabled);
    connect(m_browseButton, &QPushButton::clicked, this, &DatabaseChoiceDialog::browse);
    connect(m_testButton, &QPushButton::clicked, this, &DatabaseChoiceDialog::testConnection);
    connect(m_okButton, &QPushButton::clicked, this, &DatabaseChoiceDialog::onOk);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Enter walks the focus through these widgets in this order.
    EnterMovesFocus::install(this, {m_fileChoice, m_folderEdit, m_serverChoice, m_hostEdit, m_portEdit, m_databaseEdit,
                                    m_userEdit, m_passwordEdit, m_rememberCheck, m_testButton, m_okButton,
                                    m_cancelButton});

    // The fields start from what the configuration holds now.
    setForm(DatabaseChoice::fromConfig(m_config));
    adjustSize();
}

void DatabaseChoiceDialog::setReason(const QString &reason)
{
    m_reasonLabel->setText(reason);
    m_reasonLabel->setVisible(!reason.isEmpty());
    adjustSize();
}

void DatabaseChoiceDialog::setForm(const DatabaseChoice::Form &form)
{
    const bool server = form.kind == DatabaseChoice::Kind::Server;
    (server ? m_serverChoice : m_fileChoice)->setChecked(true);
    // The folder is shown with native separators. form() returns the text as it stands, without
    // turning them back.
    m_folderEdit->setText(QDir::toNativeSeparators(form.folder));
    m_hostEdit->setText(form.host);
    m_portEdit->setText(form.port);
    m_databaseEdit->setText(form.database);
    m_userEdit->setText(form.user);
    m_passwordEdit->setText(form.password);
    m_rememberCheck->setChecked(form.rememberPassword);
    // Called directly as well, since setChecked emits toggled only on a change. Without this call,
    // the boxes would keep their old enabled state when the right button was already checked.
    updateEnabled();
    (server ? m_hostEdit : m_folderEdit)->setFocus();
}

DatabaseChoice::Form DatabaseChoiceDialog::form() const
{
    DatabaseChoice::Form form;
    // Every field is read whichever kind is checked, so a file choice still carries the server
    // fields, and the other way round.
    form.kind = m_serverChoice->isChecked() ? DatabaseChoice::Kind::Server : DatabaseChoice::Kind::File;
    form.folder = m_folderEdit->text();
    form.host = m_hostEdit->text();
    form.port = m_portEdit->text();
    form.database = m_databaseEdit->text();
    form.user = m_userEdit->text();
    form.password = m_passwordEdit->text();
    form.rememberPassword = m_rememberCheck->isChecked();
    return form;
}

void DatabaseChoiceDialog::updateEnabled()
{
    m_fileBox->setEnabled(m_fileChoice->isChecked());
    m_serverBox->setEnabled(m_serverChoice->isChecked());
}

// Maps the field a Problem names to its widget. Field::None gives null, which callers take as
// nothing to focus.
QWidget *DatabaseChoiceDialog::fieldOf(DatabaseChoice::Field field) const
{
    switch (field) {
    case DatabaseChoice::Field::Folder:
        return m_folderEdit;
    case DatabaseChoice::Field::Host:
        return m_hostEdit;
    case DatabaseChoice::Field::Port:
        return m_portEdit;
    case DatabaseChoice::Field::Database:
        return m_databaseEdit;
    case DatabaseChoice::Field::User:
        return m_userEdit;
    case DatabaseChoice::Field::None:
        break;
    }
    return nullptr;
}

void DatabaseChoiceDialog::browse()
{
    // The file dialog opens in the folder the field names, and only the chosen file's folder is
    // kept.
    const QString folder = DatabaseChoice::folderOf(m_folderEdit->text());
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("选择数据库文件"), folder,
                                                      StartupController::recoveryFilter());
    if (!file.isEmpty())
        m_folderEdit->setText(QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
}

void DatabaseChoiceDialog::testConnection()
{
    // Validation treats the form as a server choice whichever button is checked, since only a
    // server is tested.
    const DatabaseChoice::Problem problem = DatabaseChoice::check([this] {
        DatabaseChoice::Form f = form();
        f.kind = DatabaseChoice::Kind::Server;
        return f;
    }());
    if (!problem.ok()) {
        showMessage(problem.message, MessageKind::Information);
        if (QWidget *field = fieldOf(problem.field))
            field->setFocus();
        return;
    }
    // An unreachable server keeps the program waiting for some seconds.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DatabaseChoice::TestResult result = DatabaseChoice::testConnection(form());
    QApplication::restoreOverrideCursor();
    // The question says what the trial found.
    if (offerCopyToServer(form(), result))
        return;
    showMessage(result.message, result.works ? MessageKind::Information : MessageKind::Warning);
}

bool DatabaseChoiceDialog::offerCopyToServer(const DatabaseChoice::Form &chosen, const DatabaseChoice::TestResult &trial)
{
    // Returns false, having offered nothing, when no database is open or DatabaseChoice sees no
    // case for a copy. It also returns false when the user declines. It returns true once a copy
    // was tried, whatever its outcome, because copyThenApply reports that outcome itself.
    if (!m_current || !DatabaseChoice::offersCopyToServer(DatabaseChoice::Current::of(*m_current), chosen, trial))
        return false;
    if (!confirm(DatabaseChoice::copyToServerQuestion(DatabaseChoice::addressOf(chosen))))
        return false;
    copyThenApply(chosen, DatabaseCopyJob::Target::onServer(DatabaseChoice::addressOf(chosen), chosen.password));
    return true;
}

void DatabaseChoiceDialog::copyThenApply(const DatabaseChoice::Form &chosen, const DatabaseCopyJob::Target &target)
{
    // The copy reads from the open database. Both callers reach here only with m_current set.
    DatabaseCopyJob job(*m_current, target);
    const DatabaseCopier::Result result = runCopy(job);
    // A failed or cancelled copy leaves the configuration as it was and the dialog open. A cancel
    // is reported as information, a failure as a warning.
    if (result != DatabaseCopier::Result::Done) {
        showMessage(DatabaseChoice::copyOutcomeMessage(result, job.errorText(), 0, 0),
                    result == DatabaseCopier::Result::Cancelled ? MessageKind::Information : MessageKind::Warning);
        return;
    }
    // A config.ini that cannot be saved has been told of.
    PgPassFile passwords;
    // The choice is written only after a copy that finished.
    if (!DatabaseChoice::apply(chosen, m_config, passwords))
        return;
    showMessage(DatabaseChoice::copyOutcomeMessage(result, QString(), job.tablesCopied(), job.rowsCopied()),
                MessageKind::Information);
    // Tells choose() that the copy's own message has been shown, so its takes-effect note is
    // skipped.
    m_copied = true;
    accept();
}

DatabaseCopier::Result DatabaseChoiceDialog::runCopy(DatabaseCopyJob &job)
{
    // Per mille: a row count may not fit the bar's range.
    constexpr int Scale = 1000;
    QProgressDialog progress(QStringLiteral("正在复制…"), QStringLiteral("取消"), 0, Scale, this);
    progress.setObjectName(QStringLiteral("copyProgress"));
    progress.setWindowTitle(QStringLiteral("复制数据库"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // With auto-close and auto-reset off, reaching the maximum neither hides nor resets the
    // progress dialog. It stays until hide() below, after the job has finished.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumWidth(400);
    // Updates stop after a cancel, so the label saying the copy is being cancelled is not
    // overwritten. For example, 500,000 of 2,000,000 rows gives 500, computed in qint64. A table
    // with no rows fills the bar.
    connect(&job, &DatabaseCopyJob::progress, &progress, [&progress](const QString &table, qint64 done, qint64 total) {
        if (progress.wasCanceled())
            return;
        progress.setLabelText(DatabaseChoice::copyProgressText(table, done, total));
        progress.setValue(total > 0 ? int(done * Scale / total) : Scale);
    });
    // Cancelling only asks the job to stop. The wait below lasts until the job reports finished,
    // and job.result() then tells how it ended.
    connect(&progress, &QProgressDialog::canceled, &job, [&job, &progress] {
        job.cancel();
        progress.setLabelText(QStringLiteral("正在取消复制…"));
    });
    // A local event loop keeps the window-modal progress dialog painting and its cancel button
    // working while the copy runs. It returns when the job finishes.
    QEventLoop wait;
    connect(&job, &DatabaseCopyJob::finished, &wait, &QEventLoop::quit);
    job.start();
    progress.show();
    wait.exec();
    progress.hide();
    return job.result();
}

void DatabaseChoiceDialog::onOk()
{
    const DatabaseChoice::Form chosen = form();
    // Copy offers come before validation. Declining one, or a server that does not answer the
    // trial, falls through to the plain check and apply below.
    if (m_current) {
        const DatabaseChoice::Current current = DatabaseChoice::Current::of(*m_current);
        if (DatabaseChoice::offersCopyToFile(current, chosen)) {
            const QString file = DatabaseChoice::fileOf(chosen);
            if (confirm(DatabaseChoice::copyToFileQuestion(file))) {
                copyThenApply(chosen, DatabaseCopyJob::Target::newFile(file));
                return;
            }
        } else if (DatabaseChoice::mayOfferCopyToServer(current, chosen)) {
            // Only a server that answers can be found empty; one that does
            // not is chosen as before, to be set up when it is reachable.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const DatabaseChoice::TestResult trial = DatabaseChoice::testConnection(chosen);
            QApplication::restoreOverrideCursor();
            if (offerCopyToServer(chosen, trial))
                return;
        }
    }
    // On a problem the dialog stays open, and focus goes to the field at fault when there is one.
    const DatabaseChoice::Problem problem = DatabaseChoice::check(chosen);
    if (!problem.ok()) {
        showMessage(problem.message, MessageKind::Information);
        if (QWidget *field = fieldOf(problem.field))
            field->setFocus();
        return;
    }
    PgPassFile passwords;
    // If the configuration cannot be written, the dialog stays open.
    if (!DatabaseChoice::apply(chosen, m_config, passwords))
        return;
    accept();
}

// Used from the running program, where the open database makes copy offers possible. The note that
// the change takes effect is shown only when no copy has already reported.
void DatabaseChoiceDialog::choose(AppConfig &config, const Database *current, QWidget *parent)
{
    DatabaseChoiceDialog dialog(config, current, parent);
    placeWindow(&dialog, Placement::OverActiveWindow);
    if (dialog.exec() == QDialog::Accepted && !dialog.m_copied)
        showMessage(DatabaseChoice::takesEffectMessage(), MessageKind::Information);
}

// At start no database is open, so no copy is offered. Returns nothing on cancel, the typed
// password (possibly empty) for a server, and empty text for a file, as StartupController's
// chooseDatabase hook expects.
std::optional<QString> DatabaseChoiceDialog::chooseAtStart(AppConfig &config, const QString &reason)
{
    DatabaseChoiceDialog dialog(config);
    dialog.setReason(reason);
    placeWindow(&dialog, Placement::CentredOnScreen);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const DatabaseChoice::Form chosen = dialog.form();
    return chosen.kind == DatabaseChoice::Kind::Server ? chosen.password : QString();
}

} // namespace Quellon

#include "moc_DatabaseChoiceDialog.cpp"
