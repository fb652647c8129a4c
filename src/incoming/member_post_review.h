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

class MemberPostReviewer {
public:
    virtual ~MemberPostReviewer() = default;

    /// True when the owner chose to forward the post, with the review holding the edited message. The default asks
    /// the heading and the subject as a Yes/No question.
    virtual bool Confirm(MemberPostReview& review);
};

/// Through Instance<MemberPostReviewer>().
bool ConfirmForwardMembersMessage(MemberPostReview& review);
