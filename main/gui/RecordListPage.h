#pragma once

#include "DetailTab.h"
#include "LoginSession.h"
#include "RecordStore.h"
#include "RecordPageConfig.h"

#include <QHash>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace Quellon {

class DataGrid;
struct DataChange;
class Database;
class PictureStrip;

// The house page and the client page of the main window: a tree on the left,
// a search bar on top, the list in the middle and the current record's
// details below. What differs between the two comes from its configuration;
// which rows are listed comes from the list query classes, the page only
// wires controls to them.
class RecordListPage : public QWidget, public DetailOwner
{
    Q_OBJECT
public:
    RecordListPage(Database &db, RecordPageConfig config, QWidget *parent = nullptr);

    const RecordPageConfig &config() const { return m_config; }
    DataGrid *grid() const { return m_grid; }
    QList<DataGrid *> detailGrids() const;
    // The grid of a kind of detail; null when the page has none.
    DataGrid *detailGrid(DetailActions::Tab kind) const;
    // The detail grid shown, or null when a tab of fields or pictures is.
    DataGrid *currentDetailGrid() const;
    int detailEntry() const { return m_detailEntry; }
    // The house's pictures, on the picture tab; null on the client page.
    PictureStrip *pictureStrip() const { return m_pictureStrip; }
    // The detail tab shown with its new, edit and delete; null on a tab of
    // fields.
    DetailTab *currentDetailTab() const { return m_detailTabs.value(m_detailEntry); }
    // The tool bar above a detail entry's grid or pictures, for the window
    // to put its detail commands on; null on a tab of fields.
    QToolBar *detailToolBar(int entry) const { return m_detailToolBars.value(entry); }
    // The tabs of the current record's fields.
    QList<QWidget *> fieldTabs() const { return m_fieldTabs; }

    // A new login: rebuilds the tree, the search fields and their value
    // lists, applies masking, and runs the list under the new login.
    void applySession(const LoginSession &session);
    // Applies the saved layouts of the main grid and the detail grids.
    void loadLayouts();
    // Runs the list query from the search bar, the tree and the radio group.
    void runQuery();
    // Runs the list again with its present statement, keeping the current row.
    void refresh();

    // Whether the list shows an advanced query's result (the toggle is pressed).
    bool isAdvancedShown() const;
    QPushButton *advancedButton() const { return m_advancedButton; }

    bool isTreeShown() const;
    void setTreeShown(bool shown);

    // The current record's stored values (unmasked), empty when none.
    QVariantMap currentRecord() const override { return m_current; }
    bool hasCurrentRecord() const override { return rowCount() > 0 && currentKey() >= 1; }
    const LoginSession &session() const override { return m_session; }
    void focusList() override;
    qint64 currentKey() const;
    int rowCount() const;

    // "新增", "修改" or "复制" of a house or client in its edit window; a
    // save shows the record in the list.
    void editRecord(RecordStore::Mode mode);

    // Moves the current record to the recycle bin after the ownership check
    // and the question.
    void deleteCurrent();

    // Why the current record cannot be copied (shown to the user), or empty.
    QString copyRefusal() const;
    // After a save, whose announcement has run the list again: makes the
    // saved record current, or the last row when the list's filter leaves
    // it out.
    void showSaved(qint64 key);
    // The current record as this operator may see it (masked contact data),
    // as the follow-up and deal windows summarise it.
    QString currentSummary() const override;

    // For tests: the controls of the search bar and the tree.
    QComboBox *fieldCombo() const { return m_fieldCombo; }
    QLineEdit *textEdit() const { return m_textEdit; }
    QComboBox *valueCombo() const { return m_valueCombo; }
    QTreeWidget *tree() const { return m_tree; }
    QListWidget *detailList() const { return m_detailList; }
    QLabel *countLabel() const { return m_countLabel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The tree button was clicked: the window switches the tree of the house page.
    void treeToggleRequested();
    void detailEntryChanged(int entry);
    // A row was double-clicked or Enter pressed on it.
    void editRequested();
    void rowCountChanged(int rows);
    // The edit window saved a record, now shown in the list.
    void recordSaved();
    // A match entry leads to the matched record on the other page.
    void matchedRecordRequested(qint64 linkNumber);
    // An advanced query ran on the list.
    void advancedQueryRun(int rows);
    // The advanced-search button was released: the ordinary list is back.
    void advancedQueryReleased();

private:
    // Reads the page's tree again, keeping the chosen node, and lists it.
    void reloadTree();
    QWidget *buildSearchBar();
    QWidget *buildDetailArea();
    QWidget *buildFieldTab(const RecordPageConfig::DetailTab &tab);
    QWidget *withToolBar(int entry, QWidget *content);
    void fieldChanged();
    void advancedClicked(bool pressed);
    void showAdvancedState(bool shown);
    void searchChanged();
    void treeActivated(QTreeWidgetItem *item);
    void currentChanged(qint64 key);
    void showDetailEntry(int entry);
    void refreshDetail();
    void showChangedRecords(const DataChange &change);
    void loadCurrentRecord(qint64 key);
    QString shownValue(const QString &column) const;
    ListSearch searchState() const;

    Database &m_db;
    RecordPageConfig m_config;
    LoginSession m_session;
    QList<int> m_offered;

    QComboBox *m_fieldCombo;
    QStackedWidget *m_valueStack;
    QLineEdit *m_textEdit;
    QComboBox *m_valueCombo;
    QButtonGroup *m_transactionGroup;
    QToolButton *m_treeButton;
    QPushButton *m_advancedButton;
    QTreeWidget *m_tree;
    QSplitter *m_treeSplitter;
    DataGrid *m_grid;
    QLabel *m_countLabel;
    QListWidget *m_detailList;
    QStackedWidget *m_detailStack;
    QHash<int, DataGrid *> m_detailGrids;            // by detail entry
    QHash<int, QToolBar *> m_detailToolBars;         // by detail entry
    QHash<int, DetailTab *> m_detailTabs;            // by detail entry
    QList<QWidget *> m_fieldTabs;
    QHash<QString, QWidget *> m_fieldEditors;        // by column, lower case
    QTimer m_searchPause;
    QVariantMap m_current;
    int m_detailEntry = 0;
    PictureStrip *m_pictureStrip = nullptr;
    int m_pictureEntry = -1;
    bool m_filling = false;
};

} // namespace Quellon
