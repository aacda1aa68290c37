/*
 * Sets up the deal window as a DetailRecordDialog on the house deals definition. The eight
 * captions go to the definition's fields by position. Any field beyond them falls back to its own
 * caption.
 */
#include "DealDialog.h"

namespace Quellon {

DealDialog::DealDialog(Database &db, const LoginSession &session, QWidget *parent)
    : DetailRecordDialog(db, DetailDefinition::houseDeals(), session,
                         {QStringLiteral("签约日期："), QStringLiteral("成交方式："), QStringLiteral("客户名称："),
                          QStringLiteral("联系电话："), QStringLiteral("证件名称："), QStringLiteral("证件号码："),
                          QStringLiteral("跟进描述："), QStringLiteral("经 办 人：")},
                         parent)
{
    setObjectName(QStringLiteral("DealDialog"));
}

} // namespace Quellon

#include "moc_DealDialog.cpp"
