#pragma once
// The window in which the user writes the messages that the list sends by itself (acknowledgements, welcome and
// reminder messages, confirmation requests, greetings, auto-responder replies), saved as message files; and, with
// fewer commands, the window that shows a member's post to the list owner before it is forwarded. A member's post comes
// from outside: its document loads nothing but the files that came with it.

#include "incoming/member_post_review.h"
#include "requests/automated_messages.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class Ribbon;
class TfraEditor;

/// What the window is for.
struct AckMessageWindowSetup {
    QString Caption;
    QString Heading;
    QString HelpTopic;
    quint8 Features = 0;
    int FieldSet = 0;  ///< the personalization fields offered
    /// A post from outside: the document loads only these files, and no other file that it names is attached.
    bool Stranger = false;
    QStringList OwnFiles;
};

class TdlgEditAckMessage : public QDialog {
public:
    explicit TdlgEditAckMessage(const AckMessageWindowSetup& setup, QWidget* parent = nullptr);
    ~TdlgEditAckMessage() override;

    TfraEditor& Editor() const { return *m_editor; }
    QLineEdit& SubjectEdit() const { return *edtSubject; }
    /// The note under the editor; hidden when empty.
    void SetNote(const QString& note);

    /// The checks of OK: an empty subject or body, a document still loading, and the spelling. True when saving may
    /// go on.
    bool CheckBeforeSaving();
    /// Runs on OK after the checks; false keeps the window open.
    std::function<bool()> OnSave;

    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildRibbon(const AckMessageWindowSetup& setup);
    /// The closing question; true when the window may close.
    bool MayClose();

    TfraEditor* m_editor = nullptr;
    Ribbon* m_ribbon = nullptr;
    QLabel* lblHeading = nullptr;
    QLineEdit* edtSubject = nullptr;
    QString m_helpTopic;
    bool m_discard = false;
    bool m_closing = false;
};

/// Edits one automated message in its file; true when the user saved it. The content comes from the message file
/// when it exists, else from the template file, else from the initial subject and body.
struct PromptToEditMessageRequest {
    AutomatedMessageEdit Edit;
    QString InitialSubject;
    QString InitialBody;
    bool InitialBodyIsHTML = false;
};
bool PromptToEditMessage(const PromptToEditMessageRequest& request);

/// Shows a member's post for approval; true when the owner chose to send it, with the review holding the edited
/// message.
bool ShowMemberPostForApproval(MemberPostReview& review);

/// The program's automated-message editor: the window above.
class AutomatedMessageWindows : public AutomatedMessageEditor {
public:
    bool EditAutomatedMessage(const AutomatedMessageEdit& edit) override;
    /// The task list of ui/incoming/task_list_dialog.h.
    bool EditTaskList(const TaskListEdit& edit) override;
};

/// The program's look at members' posts: the window above, or the plain question while nobody can look.
class MemberPostWindows : public MemberPostPlainQuestion {
public:
    bool Confirm(MemberPostReview& review) override;
};
