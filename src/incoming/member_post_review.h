#pragma once

#include <QString>
#include <QStringList>

// The list owner's look at a member's post before it is forwarded. The program shows the post in the message
// editor, where the owner may change subject and bodies; without that window the owner is asked a plain question.

struct MemberPostReview {
    QString Heading;  ///< The question about the sender.
    QString Subject;
    QStringList PlainBody;
    QStringList HtmlBody;
    bool IsHTML = false;
    QStringList Attachments;
};

class MemberPostPlainQuestion;

/// The program's look is MemberPostWindows (ui/incoming/edit_ack_message_dialog.h), which ConnectWindows provides;
/// until then, and in a program without windows, MemberPostPlainQuestion asks.
class MemberPostReviewer {
public:
    using Standby = MemberPostPlainQuestion;

    virtual ~MemberPostReviewer() = default;

    /// True when the owner chose to forward the post, with the review holding the edited message.
    virtual bool Confirm(MemberPostReview& review) = 0;
};

/// The heading and the subject as a Yes/No question.
class MemberPostPlainQuestion : public MemberPostReviewer {
public:
    bool Confirm(MemberPostReview& review) override;
};

/// Through Instance<MemberPostReviewer>().
bool ConfirmForwardMembersMessage(MemberPostReview& review);
