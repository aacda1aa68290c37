#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QComboBox;

namespace Quellon {

class Database;

// Drop-downs fed by a code list read it again whenever the user comes to
// them, because another window may have changed the list meanwhile. Only a
// focus from outside counts: when the pop-up list closes, the focus comes
// back to the drop-down before the pick is committed, and refilling then
// would throw the pick away. A refill keeps the text the field holds.
class RefillOnFocus : public QObject
{
public:
    using Names = std::function<QStringList()>;

    // The filter lives as long as the drop-down.
    static void install(QComboBox *combo, Names names);
    // The names of a t_code list.
    static void install(Database &db, QComboBox *combo, const QString &kind);

    // Puts names into the list, keeping the field's text (and, where the
    // text is one of them, its entry as the current one). A list that is
    // already the same is left alone.
    static void refill(QComboBox *combo, const QStringList &names);
    static QStringList codeListNames(Database &db, const QString &kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    RefillOnFocus(QComboBox *combo, Names names);
    QComboBox *m_combo;
    Names m_names;
};

} // namespace Quellon
