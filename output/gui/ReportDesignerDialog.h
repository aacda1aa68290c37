#pragma once

#include "ReportData.h"
#include "ReportDesign.h"
#include "ReportTemplateStore.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLineEdit;
class QSpinBox;
class QStackedWidget;

namespace Quellon {

class ReportDesignCanvas;

// The report designer for office staff: the template's bands as strips with
// their items, a fixed form of the selected item's or band's settings, a
// field picker with the columns' Chinese titles, undo and redo, a preview
// over the program's data and saving into the user's own template folder.
class ReportDesignerDialog : public QDialog
{
    Q_OBJECT
public:
    // templateName is the file the design is saved as (its base name).
    ReportDesignerDialog(const ReportTemplate &report, const QString &templateName, ReportData data,
                         const ReportTemplateStore &store, QWidget *parent = nullptr);
    ~ReportDesignerDialog() override;

    ReportDesign &design() { return m_design; }
    ReportDesignCanvas *canvas() const { return m_canvas; }
    bool save();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void buildUi();
    QWidget *buildItemForm();
    QWidget *buildBandForm();
    void fillFieldPicker();
    void fillChartFields(const ReportItem &item);
    void showItemRows(ReportItem::Kind kind);
    void showSelection();
    void applyItemForm();
    void applyBandForm();
    void preview();
    bool mayClose();
    void updateActions();

    ReportDesign m_design;
    QString m_templateName;
    ReportData m_data;
    ReportTemplateStore m_store;
    bool m_filling = false;

    ReportDesignCanvas *m_canvas = nullptr;
    QComboBox *m_fieldPicker = nullptr;
    QStackedWidget *m_forms = nullptr;
    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
    // Item form.
    QFormLayout *m_itemLayout = nullptr;
    QLineEdit *m_itemName = nullptr;
    QLineEdit *m_itemText = nullptr;
    QComboBox *m_fontFamily = nullptr;
    QDoubleSpinBox *m_fontSize = nullptr;
    QCheckBox *m_bold = nullptr;
    QComboBox *m_alignment = nullptr;
    QCheckBox *m_frame[4] = {};
    QSpinBox *m_decimals = nullptr;
    QCheckBox *m_thousands = nullptr;
    QLineEdit *m_dateFormat = nullptr;
    QCheckBox *m_wordWrap = nullptr;
    QCheckBox *m_canGrow = nullptr;
    QComboBox *m_chartCategory = nullptr;
    QComboBox *m_chartValue = nullptr;
    QComboBox *m_chartType = nullptr;
    QCheckBox *m_chartShaded = nullptr;
    // Band form.
    QComboBox *m_dataset = nullptr;
    QComboBox *m_rows = nullptr;
    QDoubleSpinBox *m_bandHeight = nullptr;
    QCheckBox *m_keepTogether = nullptr;
    QCheckBox *m_newPage = nullptr;
    QCheckBox *m_printIfEmpty = nullptr;
    QLineEdit *m_groupField = nullptr;
};

} // namespace Quellon
