#pragma once

#include "DetailStore.h"
#include "LoginSession.h"
#include "RecordEditDialog.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QHash>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace Quellon {

class Database;
class EditButtonBar;

// What the follow-up and deal windows share: the owner's summary on the
// left, the record's fields, the reminder with its days of notice, continuous
// add, the navigator over the detail list, and the save through DetailStore.
class DetailRecordDialog : public QDialog
{
    Q_OBJECT
public:
    using Step = RecordEditDialog::Step;
    // Moves the detail list; answers the F_ID of its new current row.
    using Navigator = std::function<qint64(Step)>;

    // labels: the caption of each field of the definition, in its order.
    DetailRecordDialog(Database &db, const DetailDefinition &definition, const LoginSession &session,
                       const QStringList &labels, QWidget *parent = nullptr);

    void setNavigator(Navigator navigator) { m_navigator = std::move(navigator); }
    // The house's or client's summary shown on the left.
    void setSummary(const QString &text);
    // New (under the owner's link number) or edit of the record with this F_ID.
    bool start(bool edit, qint64 id, qint64 linkNumber);

    bool isEditing() const { return m_edit; }
    DetailStore::Values formValues() const;
    bool save();

    QWidget *fieldWidget(const QString &column) const { return m_widgets.value(column.toLower()); }
    QPlainTextEdit *summaryBox() const { return m_summary; }
    QCheckBox *reminderBox() const { return m_reminderBox; }
    QDateEdit *reminderDate() const { return m_reminderDate; }
    QSpinBox *daysAhead() const { return m_daysAhead; }
    QCheckBox *continuousAddBox() const { return m_continuousBox; }
    QWidget *navigatorBar() const { return m_navigatorBar; }
    QToolButton *navigatorButton(Step step) const;
    QPushButton *okButton() const { return m_okButton; }
    // Whether the record shown hides its contact data from the operator.
    bool isMasking() const { return m_masking; }

signals:
    void saved(qint64 id, bool edited);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showValues(const DetailStore::Values &values);
    void applyMasking(const DetailStore::Values &values);
    void updateReminderControls();
    void updateModeDisplay();
    void navigate(Step step);

    Database &m_db;
    DetailStore m_store;
    LoginSession m_session;
    Navigator m_navigator;
    bool m_edit = false;
    qint64 m_id = 0;
    qint64 m_linkNumber = 0;
    // What the record shown held when it was read, for the save's comparison.
    QByteArray m_storedState;
    bool m_saving = false;
    bool m_masking = false;
    QElapsedTimer m_clearedAt; // since continuous add emptied the window
    QHash<QString, QWidget *> m_widgets;     // by lower-case column
    QPlainTextEdit *m_summary;
    QCheckBox *m_reminderBox;
    QDateEdit *m_reminderDate;
    QSpinBox *m_daysAhead;
    QCheckBox *m_continuousBox;
    QWidget *m_navigatorBar;
    EditButtonBar *m_buttonBar;
    QPushButton *m_okButton;
};

} // namespace Quellon
