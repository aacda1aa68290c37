/*
 * Reads and writes a grid's column layout in cfg_Grid rows, keyed by layout name and field name.
 * load() turns each row that has a field name, in stored order, into a GridColumn, clamping
 * alignment and footer kind to known values; a failed read is shown to the user and yields an
 * empty list. save() updates those rows inside one WriteTransaction, storing each column's list
 * position as its order, and returns a failure text instead of showing it. withNumberFormats()
 * works on a copy and needs no database.
 */
#include "GridLayoutStore.h"

#include "Messages.h"
#include "Database.h"
#include "WriteTransaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Quellon {

namespace {
const QString OperationFailed = QStringLiteral("操作失败，请检查数据连接... ");
}

GridColumns GridLayoutStore::load(const QString &layout)
{
    GridColumns columns;
    QSqlQuery q(m_dm.database());
    q.setForwardOnly(true);
    // Rows whose field name is empty (or NULL, which fails the comparison) never become columns.
    if (!q.prepare(QStringLiteral("Select * from cfg_Grid Where (F_name = ? and F_fieldname <> '') order by F_Order"))) {
        showMessage(OperationFailed, MessageKind::Error);
        return columns;
    }
    q.addBindValue(layout);
    if (!q.exec()) {
        // The engine's explanation follows the fixed text on a line of its own.
        showMessage(OperationFailed + QLatin1Char('\n') + Database::explainError(q.lastError()), MessageKind::Error);
        return columns;
    }
    while (q.next()) {
        GridColumn c;
        c.field = q.value(QStringLiteral("F_fieldname")).toString();
        c.caption = q.value(QStringLiteral("F_caption")).toString();
        c.width = q.value(QStringLiteral("F_width")).toInt();
        c.visible = q.value(QStringLiteral("F_visible")).toBool();
        c.readOnly = q.value(QStringLiteral("F_readonly")).toBool();
        const int alignment = q.value(QStringLiteral("F_alignMent")).toInt();
        // Any stored alignment outside AlignLeft..AlignRight becomes AlignLeft rather than
        // reaching the view.
        c.alignment = alignment >= GridColumn::AlignLeft && alignment <= GridColumn::AlignRight ? alignment : GridColumn::AlignLeft;
        c.displayFormat = q.value(QStringLiteral("F_displayFormat")).toString();
        c.footerText = q.value(QStringLiteral("F_footerValue")).toString();
        const int footer = q.value(QStringLiteral("F_footerType")).toInt();
        // Any footer type other than text or sum becomes FooterNone.
        c.footer = footer == GridColumn::FooterText || footer == GridColumn::FooterSum ? footer : GridColumn::FooterNone;
        columns << c;
    }
    return columns;
}

Outcome GridLayoutStore::save(const QString &layout, const GridColumns &columns)
{
    // One layout is one picture of the grid: a failure half-way would leave
    // positions from two arrangements, so it is written whole or not at all.
    WriteTransaction write(m_dm);
    for (int position = 0; position < columns.size(); ++position) {
        const GridColumn &c = columns.at(position);
        // position is the vector index, so columns saved as A, B, C get orders 0, 1, 2, and load()
        // returns them in that order.
        write.exec(SqlFragment(
            QStringLiteral("update cfg_grid set F_caption = ?,F_width = ?,F_readonly = ?,F_visible = ?,F_order = ?,"
                           "F_alignMent = ?,F_displayFormat = ?,F_footerValue = ?,F_footerType = ? "
                           "where (F_name = ? and F_fieldname = ?) "),
            {c.caption, c.width, c.readOnly, c.visible, position, c.alignment, c.displayFormat,
             c.footerText, c.footer, layout.toLower(), c.field}));
    }
    if (write.commit())
        return Outcome::success();
    return Outcome::failure(OperationFailed + QLatin1Char('\n') + write.explanation());
}

GridColumns GridLayoutStore::withNumberFormats(GridColumns columns, const QString &amountFormat,
                                              const QString &priceFormat, const QString &valueFormat)
{
    for (GridColumn &c : columns) {
        const QString field = c.field.toLower();
        // The tests run in order, so a field named "unitpricevalue" gets priceFormat; one matching
        // none keeps its format.
        if (field.contains(QLatin1String("price")))
            c.displayFormat = priceFormat;
        else if (field.contains(QLatin1String("value")))
            c.displayFormat = valueFormat;
        else if (field.contains(QLatin1String("amount")))
            c.displayFormat = amountFormat;
    }
    return columns;
}

} // namespace Quellon
