#pragma once

#include "foundation/smtp_address.h"
#include "sending/new_message.h"
#include "sending/sending_profile.h"
#include "ui/editor/editor_frame.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

struct MessageTaskContent;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QWidget;
class Ribbon;
class TdlgPreview;
class TdlgSendRecipients;
class TRecipientChooser;
struct RecipientChooserWindow;

// The new-message window, TdlgSendMessage; its sending and its preview are in send_message_sending.cpp. It is the main
// window's MessageWindows (ProvideMessageWindows); the sending layer's host (ui/sending/program_sending_host.h) opens
// a stored task's message through it. Its rules that need no window are sending/new_message.h and
// sending/task_schedule.h; its recipients are a TRecipientChooser (sending/recipient_chooser.h). Its group choice goes
// to the main window (MessageWindowLinks), which asks through PromptToSelectGroups
// (ui/members/group_select_multiple_dialog.h, also the task window's group choice) and then shows the chosen groups.

class NoMessageWindowLinks;

/// What the message windows read of the main window, which provides it while it lives (ui/main/main_window_views.h).
/// Until then, and after it, NoMessageWindowLinks stands for a program without one.
class MessageWindowLinks {
public:
    using Standby = NoMessageWindowLinks;

    virtual ~MessageWindowLinks() = default;
    /// Lets the chooser read the main window's display, grid and group tree.
    virtual void ConnectChooser(RecipientChooserWindow& window) = 0;
    /// The main window offers its group choice.
    virtual bool ChoosesGroups() const = 0;
    /// The main window's group choice; true when the user chose groups, which it then shows.
    virtual bool SelectGroups(const QString& prompt) = 0;
};

/// No main window: the chooser reads nothing of it, and no groups are chosen there.
class NoMessageWindowLinks : public MessageWindowLinks {
public:
    void ConnectChooser(RecipientChooserWindow&) override {}
    bool ChoosesGroups() const override { return false; }
    bool SelectGroups(const QString&) override { return false; }
};

/// Connects a message window's recipients to the main window through MessageWindowLinks.
void ConnectToMainWindow(TdlgSendRecipients& recipients);

/// The window in which the user writes a mailing and sends it: the message editor with the subject, the To, Cc and
/// Bcc lines, the sending profile and the recipients, which the recipient chooser holds. Sending now or on a schedule
/// stores the message as a sending task; a test message goes out at once; a stored task's message is saved back.
/// Nothing of what the user wrote is lost by a cancelled or failed send or save: the window stays open with it.
class TdlgSendMessage : public QDialog {
public:
    explicit TdlgSendMessage(QWidget* owner = nullptr);
    ~TdlgSendMessage() override;

    /// The message of the current task is edited: the recipients stay, and "Save and Close" stores the message.
    void SetEditMode(bool edit);
    bool EditMode() const { return m_editMode; }
    /// "T~A~S~K" the current task, "L~O~G" the current sent-mail row, or a message file.
    /// Call before the window is shown: the editor loads it once its HTML control exists.
    void SetStartArgument(const QString& argument);
    /// A task was stored; the caller keeps the recipient table only then.
    bool TaskStored() const { return m_taskStored; }

    TfraEditor& Editor() const { return *m_editor; }
    TdlgSendRecipients& Recipients() const { return *m_recipients; }
    TRecipientChooser& Chooser() const;

    // The ways out, as the editor's commands run them.
    /// Now, on a schedule, or a test message; a refused check or a cancelled question keeps the window as it is.
    void btnSendClick(EditorSendKind mode);
    /// The preview of the message for its recipients; with the send button it is the confirmation, and the result
    /// is whether it closed with OK.
    bool PreviewMessage(bool withSendButton);
    bool SaveTaskChanges();

    // The effective values.
    int GetRecipientsPerMessage() const;
    RecipientField GetRecipientField() const;
    bool RecipientsHidden() const { return GetRecipientField() != RecipientField::To; }
    TSmtpAddress GetEffectiveSender() const;
    TSmtpAddress GetSenderOverride() const { return m_senderOverride; }
    void SetSenderOverride(const TSmtpAddress& address);
    TSendingProfile SelectedProfile() const;
    void SelectProfile(int id);
    int RecipientTotal() const { return m_recipientTotal; }
    /// The short recipients text of the window.
    QString GetMessageRecipientsText() const;
    const QStringList& AttachmentList() const { return m_attachmentList; }

    /// The recipient summary in the status bar; a count given is the total, else it is counted again.
    void UpdateRecipientStatus(std::optional<int> count = std::nullopt);
    void UpdateHeading();
    QString Heading() const { return m_heading; }
    /// Rebuilds the attachment list for the body, or the editor's current one.
    void GetTrueAttachmentsList(const QString* body = nullptr);
    /// The single-recipient rule of the built-in server; asks to make it permanent with the prompt.
    void CheckRecipientsPerMessageForProfile(bool prompt);
    void OpenDroppedFile(const QString& fileName);
    /// The preview window while it is open, for tests and the confirmation; null otherwise.
    TdlgPreview* OpenPreview() const { return m_preview; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Ui;
    class TaskChooser;

    /// Alt+P previews, Alt+S sends (or schedules without one-click sending); other keys go to the editor. True
    /// when the key was used.
    bool HandleKeyUp(QKeyEvent& event);
    void BuildRibbon();
    void BuildHeader();
    void InitializeEditor();
    void ResetSendingDefaults();
    void ResetAfterOptions();
    void RefreshAddressLines();
    void FillAddressCombo(QComboBox& combo, const QString& historyFile, bool editable, const QString& current,
                          bool recipients);
    void ShowCcLine();
    void RecipientOptionsClicked();
    void RecipientsChanged();
    void ProfileChanged();
    void EditProfile();
    void FillProfileCombo();
    void UpdateSizeStatus();
    void UpdateSubjectButton();
    void PlaySubjectClip();
    void ChangeHTMLMode(bool contentCarried);
    void OnEditorControlsUpdate();
    void ConfirmPersonalizedSending(bool& allow);
    void GetPersonalizationFieldSource(int& fieldSet, QStringList& list);
    void GetSendingContext(EditorSendingInfo& info);
    void ApplyMessageFileProfile(int profileId, const TSmtpAddress& sender);
    void SaveAndClose(int choice);
    void LoadStartArgument();
    void LoadRequested(const QString& request);
    void LoadTaskMessage();
    void LoadMessageFromSendLog();
    void ShowStoredMessage(const TVtMessage& message, const QString& attachments, bool customizedPlain,
                           const QString& htmlBasePath);
    bool CheckBeforeSending();
    bool AskDisplayedToAddress();
    void DoSendTestMessage();
    bool SaveAsScheduledTask();
    bool SaveNewTask(int mode, bool buildLater, const QString& groups);
    TVtMessage BuildMessage(bool rewritePictures, bool contentIds);
    /// The message as a task stores it, with its pictures prepared only once the save goes ahead.
    MessageTaskContent TaskContent();
    QStringList ExtraAddressList(const TSmtpAddress& address, bool onlyWhenHidden) const;
    void FillMessageStatistics(TdlgPreview& preview);
    bool CloseQuery();
    void TaskSaved();

    std::unique_ptr<Ui> ui;
    TfraEditor* m_editor;
    TdlgSendRecipients* m_recipients;
    TdlgPreview* m_preview = nullptr;

    bool m_editMode = false;
    int m_recipientTotal = 0;
    bool m_estimated = false;
    int m_recipientsPerMessage = 0;
    TSmtpAddress m_senderOverride;
    TSmtpAddress m_groupReply;
    TSmtpAddress m_displayedTo;
    TSmtpAddress m_cc;
    TSmtpAddress m_bcc;
    QStringList m_attachmentList;
    QString m_attachmentStatus;
    qint64 m_attachmentBytes = 0;
    QString m_startArgument;
    QString m_taskRecipientsText;
    QStringList m_taskFields;
    bool m_taskStored = false;
    bool m_noQuestion = false;
    bool m_refilling = false;
    bool m_closing = false;
    QString m_heading;
};

/// Provides the main window's message window: PromptToSendMessage opens it.
void ProvideMessageWindows();
