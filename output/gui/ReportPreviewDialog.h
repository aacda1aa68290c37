#pragma once

#include "ReportData.h"

#include <QDialog>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;

namespace Quellon {

class ReportPageView;
class ReportRun;
class ReportTemplate;

// The print preview: the prepared report a page at a time, shown as soon as
// its first page is laid out, with page navigation, zoom, find, printing,
// export to PDF, PNG, CSV, plain text, HTML and RTF, and saving and opening a prepared report.
class ReportPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    // Takes over a run that was started or loaded.
    ReportPreviewDialog(std::unique_ptr<ReportRun> run, const QString &title, QWidget *parent = nullptr);
    ~ReportPreviewDialog() override;

    ReportRun &run() { return *m_run; }
    int currentPage() const;
    // Zoom choices of the combo box, in its order.
    enum Zoom { FitWidth, WholePage, Percent50, Percent75, Percent100, Percent150, Percent200 };
    void setZoom(Zoom zoom);

    // Searches from the page shown onwards (then from the start); false with
    // nothing marked when the text is nowhere.
    bool findNext(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildUi();
    void showPage(int page);
    void pagesAdded(int count);
    void layoutFinished();
    void updateControls();
    void applyZoom();
    void printReport();
    void exportPdf();
    void exportPng();
    void exportText();
    void savePrepared();
    void openPrepared();
    QString askSaveName(const QString &suffix, const QString &filter);

    std::unique_ptr<ReportRun> m_run;
    QString m_title;
    ReportPageView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pagesLabel = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QLineEdit *m_findEdit = nullptr;
    QLabel *m_status = nullptr;
    QAction *m_first = nullptr;
    QAction *m_previous = nullptr;
    QAction *m_next = nullptr;
    QAction *m_last = nullptr;
    QAction *m_print = nullptr;
    QAction *m_pdf = nullptr;
    QAction *m_png = nullptr;
    QAction *m_text = nullptr;
    QAction *m_save = nullptr;
    int m_findPage = -1;
    int m_findIndex = -1;
};

// The program's two report commands. Find the template by its file name
// (the user's own copy before the one shipped beside the program), lay it
// out over the data and show the preview; a missing or unreadable template
// is told in Chinese with its file name, nothing else happens.
void showReport(QWidget *parent, const QString &templateName, ReportData data);
// Lays out a template as it stands (the designer's, before it is saved)
// and shows the preview.
void previewReport(QWidget *parent, const ReportTemplate &report, ReportData data);
// Opens the designer on the template; with no file of that name yet, on a
// new empty report that is saved under the name.
void designReport(QWidget *parent, const QString &templateName, ReportData data);

} // namespace Quellon
