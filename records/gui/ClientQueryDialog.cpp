/*
 * Connects the client search dialog to ClientQuery. The base dialog gets the query's fields and
 * the client masked columns. setQuery shows a query's texts and entered range. query() reads them
 * back into a new ClientQuery built for the dialog's dialect.
 */
#include "ClientQueryDialog.h"

#include "RecordDefinition.h"

namespace Quellon {

ClientQueryDialog::ClientQueryDialog(Database &db, const LoginSession &session, QWidget *parent)
    : RecordQueryDialog(db, session, QStringLiteral("客户查询对话框"), ClientQuery::fields(),
                        RecordDefinition::clients().maskedColumns, false, parent)
{
}

void ClientQueryDialog::setQuery(const ClientQuery &query)
{
    showQuery(query.texts(), query.values().entered);
}

ClientQuery ClientQueryDialog::query() const
{
    ClientQuery query(dialect());
    query.setTexts(texts());
    query.values().entered = range();
    return query;
}

} // namespace Quellon

#include "moc_ClientQueryDialog.cpp"
