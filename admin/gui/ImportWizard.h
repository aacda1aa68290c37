#pragma once

#include "ImportMapping.h"
#include "ImportPreview.h"
#include "RecordKind.h"
#include "SheetTable.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTableWidget;
class QTabWidget;

namespace Quellon {

class Database;
class ImportPreviewModel;
class SheetReader;
class SheetTableModel;
struct LoginSession;

// The spreadsheet import, step by step: the source file, its sheet, which
// sheet column fills which column, the preview to correct, and the import.
// Nothing reaches the database before "完成", and then all rows or none.
class ImportWizard : public QDialog
{
    Q_OBJECT
public:
    // The template the first page points to, and how to make it (it is
    // written from the stored mapping); make answers whether it wrote it.
    // A template written before still serves when it cannot be written now.
    struct Template
    {
        QString path;
        std::function<bool()> make;
    };

    ImportWizard(Database &db, const LoginSession &session, RecordKind kind, const Template &sample,
                 QWidget *parent = nullptr);
    ~ImportWizard() override;

    // Writes the template afresh where it can and opens it with the
    // desktop's spreadsheet program, saying so when either fails.
    static void openTemplate(const Template &sample);

    int step() const { return m_step; }
    // The most bad cells the list before an import shows.
    static constexpr int ListedBadCells = 500;

private:
    void next();
    void back();
    void enterStep(int step);
    void showStep();
    bool openSource();
    bool readSheet(const QString &sheet);
    void fillMapping();
    void buildPreview();
    void import();
    void updateSummary();
    void chooseSource();
    void fillSelectedColumn();
    void pickRegion();
    void deleteSelectedRows();
    QList<int> selectedRows() const;
    // The rows of the selected cells, or the current row when none is.
    QList<int> rowsOfSelectedCells() const;
    QStringList regionTreePaths();
    // Runs long work under a wait cursor with the progress bar shown.
    void whileBusy(const std::function<void()> &work);
    // Reports progress from long work and keeps the window painted.
    bool progress(double share);

    Database &m_db;
    const LoginSession &m_session;
    RecordKind m_kind;
    Template m_template;
    int m_step = 0;

    std::unique_ptr<SheetReader> m_reader;
    QString m_openedSource;
    SheetTable m_sheet;
    QList<ImportColumn> m_mapping;
    ImportPreview m_preview;

    QTabWidget *m_pages;
    QWidget *m_pageWidgets[4];
    QLineEdit *m_templateEdit;
    QLineEdit *m_sourceEdit;
    QComboBox *m_sheetCombo;
    QWidget *m_encodingRow;
    QComboBox *m_encodingCombo;
    QLabel *m_encodingLabel;
    QTableView *m_sheetView;
    SheetTableModel *m_sheetModel;
    QTableWidget *m_mappingTable;
    QTableView *m_previewView;
    ImportPreviewModel *m_previewModel;
    QLabel *m_summaryLabel;
    QProgressBar *m_progress;
    QPushButton *m_backButton;
    QPushButton *m_nextButton;
    QPushButton *m_cancelButton;
};

} // namespace Quellon
