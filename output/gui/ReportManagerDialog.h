#pragma once

#include "ReportCatalog.h"

#include <QDialog>

#include <functional>

class QListWidget;
class QPushButton;

namespace Quellon {

// "报表管理器": the reports of one page, to design or preview. The window
// only picks; what 设计 and 预览 do is handed to it, so that the preview
// and the designer plug in without it knowing them.
class ReportManagerDialog : public QDialog
{
    Q_OBJECT
public:
    using Action = std::function<void(const QString &templateFile)>;
    // Whether the page's list has rows now: with none, 设计 and 预览 do nothing.
    using ListCheck = std::function<bool()>;

    ReportManagerDialog(const QList<ReportEntry> &entries, ListCheck listHasRows, Action preview, Action design,
                        QWidget *parent = nullptr);

    // Modally, centred on the window that opens it.
    static void manage(const QList<ReportEntry> &entries, ListCheck listHasRows, Action preview, Action design,
                       QWidget *parent);

    QListWidget *list() const { return m_list; }
    QPushButton *designButton() const { return m_designButton; }
    QPushButton *previewButton() const { return m_previewButton; }
    QPushButton *closeButton() const { return m_closeButton; }

private:
    void run(const Action &action);

    QList<ReportEntry> m_entries;
    ListCheck m_listHasRows;
    Action m_preview;
    Action m_design;
    QListWidget *m_list;
    QPushButton *m_designButton;
    QPushButton *m_previewButton;
    QPushButton *m_closeButton;
};

} // namespace Quellon
