#pragma once

#include <QDialog>

namespace Quellon {

// "关于我们": the product, its version, where to get help, and the rights.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget *parent = nullptr);
};

} // namespace Quellon
