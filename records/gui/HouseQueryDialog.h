#pragma once

#include "HouseQuery.h"
#include "RecordQueryDialog.h"

namespace Quellon {

// "房源查询对话框": the advanced search of the house list page. After exec() ==
// Accepted, query().condition() is the page's filter (without the scope).
class HouseQueryDialog : public RecordQueryDialog
{
    Q_OBJECT
public:
    HouseQueryDialog(Database &db, const LoginSession &session, QWidget *parent = nullptr);

    // Shows a query, such as the page's last one; Cancel returns to it.
    void setQuery(const HouseQuery &query);
    HouseQuery query() const;
};

} // namespace Quellon
