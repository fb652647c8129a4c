#include "incoming/member_post_review.h"

#include "foundation/debug_log.h"
#include "foundation/prompts.h"
#include "platform/program_state.h"

bool MemberPostPlainQuestion::Confirm(MemberPostReview& review)
{
    return MessageDialog({.Text = review.Heading + "\n\nSubject: " + review.Subject,
                          .Type = MessageType::Confirmation,
                          .Buttons = {Answer::Yes, Answer::No},
                          .Caption = QStringLiteral("Confirm Member's Message")}) == Answer::Yes;
}

bool ConfirmForwardMembersMessage(MemberPostReview& review)
{
    AddToDebugLog(u"ConfirmForwardMembersMessage", u"Start, Subject: %s", review.Subject);
    return Instance<MemberPostReviewer>().Confirm(review);
}
