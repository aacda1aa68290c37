/*
 * Bridges a HouseQuery and the shared query form: setQuery pushes the query's texts and entered
 * range into the form's fields, and query() reads them back into a new HouseQuery built for the
 * form's dialect.
 */
#include "HouseQueryDialog.h"

#include "RecordDefinition.h"

namespace Quellon {

HouseQueryDialog::HouseQueryDialog(Database &db, const LoginSession &session, QWidget *parent)
    : RecordQueryDialog(db, session, QStringLiteral("房源查询对话框"), HouseQuery::fields(),
                        RecordDefinition::houses().maskedColumns, true, parent)
{
}

void HouseQueryDialog::setQuery(const HouseQuery &query)
{
    showQuery(query.texts(), query.values().entered);
}

HouseQuery HouseQueryDialog::query() const
{
    HouseQuery query(dialect());
    query.setTexts(texts());
    query.values().entered = range();
    return query;
}

} // namespace Quellon

#include "moc_HouseQueryDialog.cpp"
