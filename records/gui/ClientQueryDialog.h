#pragma once

#include "ClientQuery.h"
#include "RecordQueryDialog.h"

namespace Quellon {

// "客户查询对话框": the advanced search of the client list page. After exec() ==
// Accepted, query().condition() is the page's filter (without the scope).
class ClientQueryDialog : public RecordQueryDialog
{
    Q_OBJECT
public:
    ClientQueryDialog(Database &db, const LoginSession &session, QWidget *parent = nullptr);

    // Shows a query, such as the page's last one; Cancel returns to it.
    void setQuery(const ClientQuery &query);
    ClientQuery query() const;
};

} // namespace Quellon
