#pragma once

#include "CompanyInfo.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Quellon {

class Database;

// "公司信息": the agency's name, address and contacts on two pages, with
// "重填", "修改" (read again), "保存" and "关闭". The home page and e-mail
// open with the desktop's programs on a double click.
class CompanyInfoDialog : public QDialog
{
    Q_OBJECT
public:
    CompanyInfoDialog(Database &db, const QString &imeName, QWidget *parent = nullptr);

    CompanyInfo shown() const;
    void showInfo(const CompanyInfo &info);
    QLineEdit *field(const QString &objectName) const;
    QPushButton *saveButton() const { return m_save; }

    bool reload();
    bool save();
    static void manage(Database &db, const QString &imeName, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *addLine(QWidget *page, const char *caption, const char *name, bool chinese);

    Database &m_db;
    QList<QLineEdit *> m_lines; // in CompanyInfo's order, the profile apart
    QPlainTextEdit *m_profile = nullptr;
    QLineEdit *m_homePage = nullptr;
    QLineEdit *m_email = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace Quellon
