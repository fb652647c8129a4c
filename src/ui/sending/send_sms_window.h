#pragma once

#include "compose/spell_checker.h"
#include "compose/spell_rules.h"
#include "platform/date_time.h"

#include <QDialog>
#include <QHash>
#include <QStringList>

#include <memory>

class QAction;
class QMenu;
class QPlainTextEdit;
class TdlgSendRecipients;
class TRecipientChooser;

// The SMS composer, TdlgSendSMS; its sending, test and preview are in send_sms_sending.cpp, its spelling and files
// in send_sms_text.cpp. Its rules that need no window (the subject, the texts of the counts, the check of the text,
// storing and loading the task) are sending/sms_message.h; its recipients are a TRecipientChooser of SMS type in the
// recipients window of the new-message window; the gateway and the start of the task come from the "SMS Sending
// Options" dialog.
//
// Nothing the user wrote is dropped silently: the text counts as saved, and closing stops asking about it, only once
// its task has been stored. A cancelled schedule or a failed save leaves the window open with the text still unsaved.

/// The window in which the user writes an SMS, chooses its recipients and sends it now or later, or edits the text of
/// an SMS task that waits in the Outbox.
class TdlgSendSMS : public QDialog {
public:
    explicit TdlgSendSMS(QWidget* owner = nullptr);
    ~TdlgSendSMS() override;

    /// Edit mode: the text of the current task, whose recipients stay; the send actions give way to "Save Changes".
    void SetMode(bool edit);
    bool IsEditMode() const;
    /// A new task was stored; the caller keeps the recipient table only then.
    bool TaskCreated() const { return m_taskCreated; }

    TdlgSendRecipients& Recipients() const { return *m_recipients; }
    TRecipientChooser& Chooser() const;
    QPlainTextEdit& TextEditor() const;
    QAction& Action(const QString& name) const;

    QString Text() const;
    void SetText(const QString& text);
    bool IsModified() const;
    int RecipientCount() const { return m_recipientCount; }
    /// 0 not chosen, 19 held in the Outbox, 123 at once, else the moment.
    DateTime StartTime() const { return m_startTime; }

    // The commands, as the ribbon runs them.
    /// Sends now, or asks for the start first; a refused check or a cancelled question keeps the window as it is.
    void SendOrSchedule(bool scheduled);
    /// Edit mode: checks the text and stores it into the task, then closes with OK. False keeps the window open.
    bool SaveChanges();
    /// The preview for the recipients; false when it was not shown.
    bool PreviewSMS();
    void SendTestSMS();
    /// A recipient list becomes the recipients; any other file is loaded as the text.
    void OpenFile(const QString& fileName);
    /// Writes the text to its ".txt" file, asking for one when it has none or when asked to; false when not saved.
    bool SaveToFile(bool askName);
    void OpenRecentMessage(qint64 sendLogRecord);
    bool LoadFromTask();

    /// The status bar's panels and the caption, at once.
    void UpdateCountStatus();
    void UpdateTextStatus();
    QString RecipientStatusText() const;
    QString CharacterStatusText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Ui;
    class TaskChooser;

    QAction* AddAction(const char* name, const QString& caption, const char* icon, void (TdlgSendSMS::*run)());
    void BuildActions();
    void BuildRibbon();
    void BuildApplicationMenu();
    void FillRecentMenus();
    void UpdateClipboardActions();
    void RecipientCountChanged();
    void ChooseRecipients();
    void SendingOptions();
    void FillPersonalizeMenu();
    /// The field set of the personalization dialogs and the fields it offers.
    int PersonalizationFieldSet(QStringList& fields) const;
    void InsertPersonalization(const QString& token);
    void PickField();
    void InsertConditionalText();
    void PersonalizationOptions();
    void CollectFields();
    int MaxLength() const;
    bool CheckText();
    bool CheckSpelling(bool showEndMessage);
    void ShowSpellingOptions();
    void RedrawSpellingMarks();
    void CorrectTypedWord();
    void OpenClicked();
    bool CreateTask();
    bool CloseQuery();
    void TaskStored();

    std::unique_ptr<Ui> ui;
    TdlgSendRecipients* m_recipients;
    QHash<QString, QAction*> m_actions;

    /// Declared before the checker, which points at it.
    TSpellCheckIgnorePersonalizationField m_tokens;
    SpellChecker m_checker;
    bool m_spellingConfigured = false;
    bool m_spellingStopped = false;

    bool m_personalized = false;
    QStringList m_fields;
    QStringList m_customFields;
    QStringList m_taskFields;
    QString m_dateFormat;
    QString m_currentYearDateFormat;
    DateTime m_startTime;
    int m_recipientCount = 0;
    bool m_estimated = false;
    QString m_taskRecipientsText;
    bool m_sending = false;
    bool m_taskCreated = false;
    bool m_personalizeMenuFilled = false;
    QString m_fileName;
};

/// A new SMS, to the numbers when given and with the text; true when a task was created.
bool PromptToSendSMSMessage(const QStringList* recipients = nullptr, const QString& text = {});
/// The text of the current SMS task; true when it was saved.
bool PromptToEditSMSMessage(QWidget* owner);
