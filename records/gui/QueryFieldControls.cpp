/*
 * Builds one control per query field on the form, in the order add is called, and keeps each
 * text-bearing control in m_controls. Because of this, texts() and setTexts() line up with the
 * field order. For a tree path, the form places a box holding the edit and a picker button, but
 * the list keeps only the edit. The salesperson drop-down is remembered so that a salesperson
 * fixed by the login scope can be filled, skipped when texts are set, and left out of the texts.
 */
#include "QueryFieldControls.h"

#include "CodeTreeWindow.h"
#include "ImeRule.h"
#include "RefillOnFocus.h"
#include "SalespersonChoices.h"
#include "SalespersonCombo.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace Quellon {

QueryFieldControls::QueryFieldControls(QWidget *form, Database &db, const LoginSession &session,
                                       bool refillSalespersonsOnFocus)
    : m_form(form), m_db(db), m_session(session), m_refillSalespersonsOnFocus(refillSalespersonsOnFocus)
{
}

QWidget *QueryFieldControls::add(const QueryField &f, const QString &objectName)
{
    // The field's column names the control when no object name is given.
    const QString name = objectName.isEmpty() ? f.column : objectName;
    // Text and tree-path fields both use a line edit; only the tree path adds the box and button.
    if (f.control == QueryField::TextEdit || f.control == QueryField::TreePicker) {
        auto *edit = new QLineEdit(m_form);
        edit->setObjectName(name);
        if (f.chinese)
            ImeRule::markChinese(edit);
        // The edit itself, not the box, is recorded, so texts are read from and written to the
        // edit.
        m_controls << edit;
        if (f.control == QueryField::TextEdit)
            return edit;
        // A path longer than even the wide field still reads whole here.
        QObject::connect(edit, &QLineEdit::textChanged, edit, &QWidget::setToolTip);
        auto *box = new QWidget(m_form);
        auto *layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(1);
        auto *button = new QToolButton(box);
        button->setText(QStringLiteral("…"));
        button->setObjectName(name + QStringLiteral("Picker"));
        // The button takes no focus, so Tab goes from the edit straight to the next field.
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(edit, 1);
        layout->addWidget(button);
        // A tree flag of "clttype" opens the client-type tree, and any other flag opens the area
        // tree.
        const auto mode = f.treeFlag == QLatin1String("clttype") ? CodeTreeWindow::SelectClientType : CodeTreeWindow::SelectArea;
        // The click handler captures the database pointer, the IME name and the form, not this.
        // Its connection, tied to the edit, ends when the edit is destroyed.
        Database *db = &m_db;
        const QString ime = m_session.imeName;
        QWidget *form = m_form;
        QObject::connect(button, &QToolButton::clicked, edit, [db, edit, mode, ime, form] {
            // The trimmed current text is passed in as the starting path, and whatever selectPath
            // returns replaces the edit's text.
            edit->setText(CodeTreeWindow::selectPath(*db, mode, edit->text().trimmed(), ime, form));
            edit->setFocus();
        });
        return box;
    }
    auto *combo = new QComboBox(m_form);
    combo->setObjectName(name);
    combo->setEditable(true);
    // Text typed into the drop-down is never added to its items.
    combo->setInsertPolicy(QComboBox::NoInsert);
    if (f.chinese)
        ImeRule::markChinese(combo);
    m_controls << combo;
    if (f.control == QueryField::FixedList) {
        combo->addItems(f.items);
    } else if (f.control == QueryField::CodeList) {
        // The code-list names are refilled each time the control takes focus, and are also filled
        // once now.
        RefillOnFocus::install(m_db, combo, f.codeKind);
        RefillOnFocus::refill(combo, RefillOnFocus::codeListNames(m_db, f.codeKind));
    } else if (f.control == QueryField::Salesperson) {
        m_salesperson = combo;
        // Without refill on focus, the salesperson list is filled only when fillSalespersons is
        // called.
        if (m_refillSalespersonsOnFocus) {
            Database *db = &m_db;
            // A copy of the session is captured, so the handler does not depend on this object.
            const LoginSession session = m_session;
            RefillOnFocus::install(combo, [db, session] { return SalespersonChoices::names(*db, session); });
        }
    }
    // Each drop-down starts with empty text rather than its first item.
    combo->setEditText(QString());
    return combo;
}

void QueryFieldControls::fillSalespersons()
{
    // Does nothing when the form has no salesperson field.
    if (m_salesperson)
        SalespersonCombo::fill(m_salesperson, m_db, m_session);
}

bool QueryFieldControls::salespersonFixed() const
{
    return m_salesperson && SalespersonChoices::isFixed(m_session);
}

QStringList QueryFieldControls::texts(bool withFixedSalesperson) const
{
    QStringList list;
    for (QWidget *control : m_controls) {
        // A fixed salesperson gives an empty text unless asked for, but it keeps its position. For
        // example, with the salesperson as the second of three fields, the result is {a, "", c}.
        if (control == m_salesperson && salespersonFixed() && !withFixedSalesperson)
            list << QString();
        else if (auto *edit = qobject_cast<QLineEdit *>(control))
            list << edit->text();
        else if (auto *combo = qobject_cast<QComboBox *>(control))
            list << combo->currentText();
    }
    return list;
}

void QueryFieldControls::setTexts(const QStringList &texts)
{
    for (int i = 0; i < m_controls.size(); ++i) {
        QWidget *control = m_controls.at(i);
        if (control == m_salesperson && salespersonFixed())
            continue;
        // value() gives an empty text past the end of the list, so clear(), which passes an empty
        // list, empties every field except a fixed salesperson.
        const QString text = texts.value(i);
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->setText(text);
        else if (auto *combo = qobject_cast<QComboBox *>(control))
            combo->setEditText(text);
    }
}

} // namespace Quellon
