#pragma once

#include "DataGrid.h"
#include "GridModel.h"

#include <QStringList>

namespace QuellonTest {

// The codes (F_code) a grid lists, in its order.
inline QStringList listedCodes(const Quellon::DataGrid *grid)
{
    const Quellon::GridModel *model = grid->model();
    const int column = model->columnOfField(QStringLiteral("F_code"));
    QStringList codes;
    for (int row = 0; row < model->rowCount(); ++row)
        codes << model->value(row, column).toString();
    return codes;
}

} // namespace QuellonTest
