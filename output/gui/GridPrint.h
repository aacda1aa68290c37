#pragma once

#include "ListDataset.h"

#include <QList>
#include <QString>

#include <memory>

class QWidget;

namespace Quellon {

// Prints the rows of a grid under a title, laid out as the grid shows them
// (its columns' titles and widths, in pixels), with a page header and footer
// text each (empty: none).
void printGrid(QWidget *parent, const QString &title, std::shared_ptr<TableDataset> rows, const QList<int> &widths,
               const QString &pageHeader = {}, const QString &pageFooter = {});

} // namespace Quellon
