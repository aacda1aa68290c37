#pragma once

#include "LoginSession.h"
#include "RecordKind.h"

#include <QDialog>
#include <QList>


class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace Quellon {

class AppConfig;
class Database;

// "自定义设置": the captions of the house's custom fields, the decimal places
// of money, the default Chinese input method, and renumbering every house's
// or client's code. "确定" writes the settings and hands them to the login.
class CustomSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    CustomSettingsDialog(Database &db, LoginSession &session, AppConfig *config, QWidget *parent = nullptr);

    QList<QLineEdit *> captionEdits() const { return m_captions; }
    QSpinBox *moneyPlaces() const { return m_money; }
    QComboBox *inputMethod() const { return m_inputMethod; }
    QTabWidget *pages() const { return m_pages; }
    QPushButton *okButton() const { return m_ok; }

    bool store();
    void renumber(RecordKind kind);

private:
    Database &m_db;
    LoginSession &m_session;
    AppConfig *m_config;
    QTabWidget *m_pages = nullptr;
    QList<QLineEdit *> m_captions;
    QSpinBox *m_money = nullptr;
    QComboBox *m_inputMethod = nullptr;
    QPushButton *m_ok = nullptr;
};

} // namespace Quellon
