#pragma once

#include "RecordEditDialog.h"

class QGroupBox;
class QTabWidget;

namespace Quellon {

// The window in which a house for sale or rent is added, copied or changed.
class HouseEditDialog : public RecordEditDialog
{
    Q_OBJECT
public:
    HouseEditDialog(Database &db, const LoginSession &session, QWidget *parent = nullptr);

    QTabWidget *pages() const { return m_pages; }
    // The caption of a custom item as shown (for tests).
    QString customCaption(int item) const;

protected:
    void recordShown() override;
    void sessionApplied() override;

private:
    QWidget *buildUpperArea();
    QWidget *buildPricePanels();
    QWidget *buildNotesPage();
    QWidget *buildCustomPage();
    void updatePricePanels();

    QTabWidget *m_pages = nullptr;
    QGroupBox *m_rentPanel = nullptr;
    QGroupBox *m_salePanel = nullptr;
    QList<QLabel *> m_customLabels; // text items 1-5, number items 1-3, date items 1-3
};

} // namespace Quellon
