#pragma once

#include "DataGrid.h"
#include "EditRecord.h"
#include "LoginSession.h"
#include "RecordKind.h"
#include "RecordStore.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace Quellon {

class Database;
class EditButtonBar;
class NumberEdit;
class OptionalDateEdit;

// What the house and client edit windows share: the three modes, loading and
// clearing, continuous add, the navigator over the main list, masking of
// contact fields, the salesperson choice by data scope, drop-downs that
// refill from their code lists, and the save through RecordStore. Each
// window lays out its own fields with the helpers below.
class RecordEditDialog : public QDialog
{
    Q_OBJECT
public:
    using Mode = RecordStore::Mode;
    using Step = DataGrid::Step;
    // Moves the main list and answers the F_ID of its new current row (or
    // a value below 1 when the list is empty).
    using Navigator = std::function<qint64(Step)>;

    RecordEditDialog(Database &db, const RecordDefinition &definition, const LoginSession &session,
                     QWidget *parent = nullptr);
    // The house or the client window.
    static std::unique_ptr<RecordEditDialog> create(RecordKind kind, Database &db, const LoginSession &session,
                                                    QWidget *parent);

    void setNavigator(Navigator navigator) { m_navigator = std::move(navigator); }
    // Prepares the window for a mode; edit and copy read the record with
    // this F_ID. False (reported) when it cannot be read.
    bool start(Mode mode, qint64 currentId = 0);

    Mode mode() const { return m_mode; }
    const EditRecord &record() const { return m_record; }
    // The record as the fields hold it now.
    EditRecord formRecord() const;

    // The control of a column; for tests and for the focus after a refusal.
    QWidget *fieldWidget(const QString &column) const { return m_widgets.value(column.toLower()); }
    QCheckBox *continuousAddBox() const { return m_continuousBox; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QWidget *navigatorBar() const { return m_navigatorBar; }
    QToolButton *navigatorButton(Step step) const;
    QComboBox *salespersonCombo() const { return m_salespersonCombo; }
    bool isMasking() const { return m_masking; }

    // Presses "确定": checks, saves, and closes or clears for the next record.
    bool save();

signals:
    // A record was saved: the list shows it (edited: it stays where it was).
    void saved(qint64 id, bool edited);

protected:
    void showEvent(QShowEvent *event) override;

    // Field builders: each control is bound to its column.
    QLineEdit *addLineEdit(const QString &column, bool chinese = true);
    QComboBox *addComboBox(const QString &column, bool chinese = true);
    QComboBox *addFixedComboBox(const QString &column, const QStringList &items);
    QPlainTextEdit *addMemo(const QString &column);
    NumberEdit *addNumberEdit(const QString &column);
    QCheckBox *addCheckBox(const QString &column, const QString &caption);
    QDateEdit *addDateEdit(const QString &column);
    OptionalDateEdit *addOptionalDate(const QString &column);
    // A line edit with a button that opens the region or category tree.
    QWidget *addTreePicker(const QString &column, int treeMode);
    // A line edit with a button that opens the multi-select picker of its code list.
    QWidget *addListPicker(const QString &column, const QString &caption);

    // A line edit with a button beside it that asks pick for the new text.
    QWidget *addPickerField(const QString &column, std::function<QString(const QString &)> pick);
    // "label" and the field on one row of a two-pair grid.
    static void addPair(QGridLayout *grid, int row, int pair, const QString &label, QWidget *field, int span = 1);
    // The bottom bar; the window puts it below its fields.
    QWidget *buildButtonBar();
    // Called once the fields exist: keys, input method marks, initial state.
    void finishFields();

    // Hooks for what one window has and the other has not.
    virtual void recordShown() {}
    virtual void sessionApplied() {}
    virtual QString nameColumnForFocus() const { return definition().nameColumn; }

    const RecordDefinition &definition() const { return m_store.definition(); }
    const LoginSession &session() const { return m_session; }
    Database &database() const { return m_db; }

private:
    void showRecord(const EditRecord &record);
    void clearForNew(int codeDigits);
    void applyMasking();
    void fillSalespersons();
    void navigate(Step step);
    void updateModeDisplay();
    void bind(const QString &column, QWidget *widget);

    Database &m_db;
    RecordStore m_store;
    LoginSession m_session;
    EditRecord m_record;
    Mode m_mode = Mode::New;
    Navigator m_navigator;
    QHash<QString, QWidget *> m_widgets;           // by lower-case column
    QList<QWidget *> m_enterMoves;                 // Enter moves on from these
    QComboBox *m_salespersonCombo = nullptr;
    QCheckBox *m_continuousBox = nullptr;
    QWidget *m_navigatorBar = nullptr;
    EditButtonBar *m_buttonBar = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    bool m_masking = false;
    bool m_saving = false;
    QElapsedTimer m_clearedAt; // since continuous add emptied the window
};

} // namespace Quellon
