#pragma once

#include "SummaryStatistics.h"

#include <QDialog>

#include <array>

class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableView;

namespace Quellon {

class Database;
class ReportChartView;
class SummaryReader;
class SummaryTableModel;
struct LoginSession;

// "统计分析": live houses or clients within the operator's scope counted by
// one attribute, shown as a chart and as a list of the same result. The
// counting runs off the window's thread; the window stays usable meanwhile.
class SummaryStatisticsDialog : public QDialog
{
    Q_OBJECT
public:
    SummaryStatisticsDialog(Database &db, const LoginSession &session, QWidget *parent = nullptr);
    ~SummaryStatisticsDialog() override;

    QLabel *headerLabel() const { return m_header; }
    QTabWidget *pages() const { return m_pages; }
    QListWidget *groupingList(SummarySubject subject) const { return page(subject).groupings; }
    QTabWidget *views(SummarySubject subject) const { return page(subject).views; }
    ReportChartView *chart(SummarySubject subject) const { return page(subject).chart; }
    QString chartTitle(SummarySubject subject) const { return page(subject).title; }
    QTableView *table(SummarySubject subject) const { return page(subject).table; }
    QPushButton *printButton(SummarySubject subject) const { return page(subject).print; }
    // 0 to 3, left to right.
    QLabel *statusPanel(int index) const { return m_panels.at(index); }
    // Whether any reading is still under way.
    bool isReading() const;

signals:
    // A page has shown the result of a reading (tests wait for it).
    void pageUpdated(Quellon::SummarySubject subject);
    void houseCountShown();

private:
    struct Page
    {
        SummarySubject subject = SummarySubject::Houses;
        QListWidget *groupings = nullptr;
        QTabWidget *views = nullptr;
        ReportChartView *chart = nullptr;
        QTableView *table = nullptr;
        SummaryTableModel *model = nullptr;
        QPushButton *print = nullptr;
        SummaryReader *reader = nullptr;
        QString title;
        QString chosenItem; // the item whose reading is under way
        SummaryResult result;
    };

    QWidget *buildPage(Page &page);
    const Page &page(SummarySubject subject) const { return m_pageData.at(int(subject)); }
    Page &page(SummarySubject subject) { return m_pageData.at(int(subject)); }
    void choose(Page &page, int row);
    void showResult(Page &page, const SummaryResult &result);
    void pageChanged(int index);
    void refreshHouseCount();
    void showHouseCount(const SummaryResult &result);
    void printPage(Page &page);

    Database &m_db;
    const LoginSession &m_session;
    QLabel *m_header = nullptr;
    QTabWidget *m_pages = nullptr;
    std::array<QLabel *, 4> m_panels {};
    std::array<Page, 2> m_pageData;
    SummaryReader *m_countReader = nullptr;
};

// Opens the window modally over parent.
void showSummaryStatistics(QWidget *parent, Database &db, const LoginSession &session);

} // namespace Quellon
