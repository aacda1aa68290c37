#pragma once

#include <QDialog>


class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace Quellon {

struct LoginSession;

class AppConfig;
class Database;

// "系统备份及恢复": the backup folder and the automatic backup choice
// ("确定" stores both), a backup now and a restore behind the restore code.
class BackupDialog : public QDialog
{
    Q_OBJECT
public:
    // After a restore the database announces that its data was replaced:
    // the lists read it again.
    BackupDialog(Database &db, AppConfig &config, QWidget *parent = nullptr);

    QLineEdit *folderEdit() const { return m_folder; }

    void browse();
    bool store();
    bool backup();
    bool restore();

signals:
    // The user wants the program started again after a restore.
    void restartRequested();

private:
    // The folder field, trimmed, created when missing and the user agrees;
    // empty when there is no folder to use.
    QString usableFolder(bool blankBeforeFailure);

    Database &m_db;
    AppConfig &m_config;
    QLineEdit *m_folder = nullptr;
    QButtonGroup *m_choices = nullptr;
    QPushButton *m_restore = nullptr;
};

// "数据清理": deletes whole groups of data in one transaction.
class DataCleanupDialog : public QDialog
{
    Q_OBJECT
public:
    // Only an operator who may administer the office can clear (the button
    // is disabled with a hint for others).
    DataCleanupDialog(Database &db, const LoginSession &session, QWidget *parent = nullptr);

    QCheckBox *box(int group) const { return m_boxes.value(group); }
    bool clear();

private:
    // The backup the user asked for before clearing; false (told) when it
    // could not be made, and nothing is cleared then.
    bool backUpFirst();

    Database &m_db;
    bool m_mayClear;
    QList<QCheckBox *> m_boxes;
};

// The data menu's commands that open no window of their own; each reports
// its outcome in a message and answers whether it did its work.
namespace Maintenance {
bool compact(QWidget *parent, Database &db);
bool removeEmptyHouses(QWidget *parent, Database &db);
bool removeEmptyClients(QWidget *parent, Database &db);
} // namespace Maintenance

} // namespace Quellon
