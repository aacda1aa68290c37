/*
 * Configures DetailRecordDialog for follow-ups: it takes the house or client definition from the
 * owner kind and supplies five captions in the definition's field order.
 */
#include "FollowUpDialog.h"

namespace Quellon {

FollowUpDialog::FollowUpDialog(Database &db, RecordKind owner, const LoginSession &session, QWidget *parent)
    : DetailRecordDialog(db, owner == RecordKind::House ? DetailDefinition::houseFollowUps() : DetailDefinition::clientFollowUps(), session,
                         {QStringLiteral("跟进日期："), QStringLiteral("跟进主题："), QStringLiteral("跟 进 人："),
                          QStringLiteral("跟进方式："), QStringLiteral("跟进描述：")},
                         parent)
{
    setObjectName(QStringLiteral("FollowUpDialog"));
}

} // namespace Quellon

#include "moc_FollowUpDialog.cpp"
