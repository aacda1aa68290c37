#pragma once

#include "DetailStatistics.h"
#include "ListNavigation.h"
#include "LoginSession.h"
#include "QueryFieldControls.h"
#include "ReportData.h"

#include <QDialog>

class QAction;
class QLabel;
class QToolBar;

namespace Quellon {

class DataGrid;
class Database;
class OptionalDateEdit;

// One statistics window of follow-ups, deals or matches: the condition
// panel, the read-only list it finds, navigation, the printout, its
// design, and the export. It only reads the database.
class DetailStatisticsDialog : public QDialog
{
    Q_OBJECT
public:
    DetailStatisticsDialog(Database &db, const LoginSession &session, DetailStatistics::Kind kind, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QLabel *countLabel() const { return m_count; }
    QAction *action(const QString &objectName) const;
    OptionalDateEdit *fromDate() const { return m_from; }
    OptionalDateEdit *toDate() const { return m_to; }
    const QueryFieldControls &fieldControls() const { return m_fields; }

    // What the panel holds now.
    DetailStatistics::Conditions conditions() const;

    void runQuery();
    void print();
    void design();
    void exportList();
    void navigate(ListNavigation::Move button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPanel(QWidget *panel);
    void buildToolBar();
    void listRead();
    void updateNavigation();
    void rowChosen();
    ReportData reportData() const;

    Database &m_db;
    LoginSession m_session;
    const DetailStatistics::Config &m_config;
    QueryFieldControls m_fields;
    OptionalDateEdit *m_from = nullptr;
    OptionalDateEdit *m_to = nullptr;
    QToolBar *m_toolBar = nullptr;
    QAction *m_first = nullptr;
    QAction *m_prior = nullptr;
    QAction *m_next = nullptr;
    QAction *m_last = nullptr;
    QAction *m_query = nullptr;
    DataGrid *m_grid = nullptr;
    QLabel *m_count = nullptr;
    ListNavigation m_navigation;
    int m_row = -1; // the current row as the navigation last knew it
    bool m_moving = false;
};

// Opens the window of a statistics command, modally.
void showDetailStatistics(QWidget *parent, Database &db, const LoginSession &session, DetailStatistics::Kind kind);

} // namespace Quellon
