#pragma once

#include "SqlFragment.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Quellon {

class SqlDialect;

// One field of an advanced house or client query: its caption, the control
// that takes it, the column it searches and how the typed text matches.
struct QueryField
{
    enum Match {
        Contains,   // the text anywhere in the column
        StartsWith, // the column begins with the text
        TreePath,   // a tree path: the node and everything below it
    };
    enum Control {
        TextEdit,
        CodeList,    // drop-down over the t_code list codeKind
        FixedList,   // drop-down over items
        TreePicker,  // edit with a button choosing a node of the tree treeFlag
        Salesperson, // drop-down over the salespersons the operator may pick
    };

    QString caption;  // as the window shows it, colon included
    QString column;   // as the schema spells it; fixed, never typed
    Match match = Contains;
    Control control = TextEdit;
    QString codeKind;
    QStringList items;
    QString treeFlag; // "area" or "clttype"
    bool chinese = true; // typed in Chinese (not codes, numbers, phones)
    // Searched for with its blanks: a code typed as "  12" looks for the
    // blanks too. Only whether anything was typed goes by the trimmed text.
    bool asTyped = false;

    // A field typed into, and one chosen from a code list (free text allowed).
    static QueryField text(const char *caption, const char *column, Match match, bool chinese = true);
    static QueryField codeList(const char *caption, const char *column, Match match, const char *kind);

    // The condition for what was typed into the field; empty when the
    // trimmed text is.
    SqlFragment condition(const QString &typed, const SqlDialect &dialect) const;
    // Every filled field's condition, joined by AND; texts in field order.
    static SqlFragment allOf(const QList<QueryField> &fields, const QStringList &texts, const SqlDialect &dialect);
    static bool anyFilled(const QStringList &texts);
    // For an operator who sees other salespersons' contact data masked, the
    // first filled field that searches one of the masked columns; -1 when
    // none (or he is not masked). Searching them would tell him which
    // records hold a value he cannot see.
    static int maskedFieldSearched(const QList<QueryField> &fields, const QStringList &texts, bool masked,
                                   const QStringList &maskedColumns);
    static QString maskedSearchRefusal(const QString &caption);
};

} // namespace Quellon
