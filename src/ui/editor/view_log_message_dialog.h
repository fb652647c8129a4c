#pragma once
// The message viewer: one sent message of the log of sent messages with its task's sending log, or one message that
// a POP server delivered and nothing could process. The message shows read-only in the message editor, a letter in
// a plain preview; with a grid the user steps through the grid's records.

#include "compose/viewed_messages.h"

#include <QDialog>

#include <functional>
#include <optional>

class DataGrid;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class Ribbon;
class SendLogLineView;
class Table;
class TfraEditor;
class TfraViewMessageHeader;

class NoMessageViewerLinks;

/// What the viewer asks of the main window, which provides it while it lives (ui/main/main_window_views.h). Until
/// then, and after it, NoMessageViewerLinks stands in, and the commands that need the window are hidden.
class MessageViewerLinks {
public:
    using Standby = NoMessageViewerLinks;

    virtual ~MessageViewerLinks() = default;
    /// The main window is there to answer.
    virtual bool Provided() const = 0;
    /// Runs the member search of the field caption for the value; true when it found members.
    virtual bool SearchMembers(const QString& fieldCaption, const QString& value) = 0;
    /// A new message in the mail program with the file attached.
    virtual void ForwardSendingLog(const QString& logFile, const QString& subject) = 0;
    /// A support request with the file attached.
    virtual void SendSupportRequest(const QString& logFile) = 0;
};

/// No main window: nothing is found, and nothing is sent.
class NoMessageViewerLinks : public MessageViewerLinks {
public:
    bool Provided() const override { return false; }
    bool SearchMembers(const QString&, const QString&) override { return false; }
    void ForwardSendingLog(const QString&, const QString&) override {}
    void SendSupportRequest(const QString&) override {}
};

/// The viewer's answers to its caller.
enum ViewerResult {
    kViewerClosed = 0,
    kViewerResend = 1000,
    kViewerFindRecipients = 1001,
    kViewerFindResponses = 1002
};

class TdlgViewLogMessage : public QDialog {
public:
    /// With a grid the viewer steps through its records, on its cursor; without one it shows the current row of the
    /// data module's cursor of the source.
    TdlgViewLogMessage(ViewedMessageSource source, DataGrid* grid, QWidget* parent = nullptr);
    ~TdlgViewLogMessage() override;

    /// Shows the cursor's current row; false when it cannot be shown.
    bool ShowCurrentMessage();

    TfraEditor& Editor() const { return *m_editor; }
    SendLogLineView& Log() const { return *memLog; }
    TfraViewMessageHeader& Header() const { return *m_header; }
    bool LogPageShown() const;
    void ShowLogPage(bool log);
    /// The ID of the row shown; 0 before one is.
    int MessageIndex() const { return m_message ? m_message->Index : 0; }
    /// The page's title: "View Message", "View SMS" and so on.
    QString Title() const;

private:
    void BuildActions();
    void BuildRibbon();
    void BuildPages();
    void UpdateActions();
    void LoadLog();
    void Step(bool forward);
    void DeleteMessage();
    void FindInLog();
    void PrintCurrent();
    void SaveCurrent();
    void CopyCurrent();
    void ForwardLog();
    void SendLogToSupport();
    void SaveLog();
    void PrintLog();
    bool AtEnd(bool forward) const;
    QString DateText() const;
    Table& Cursor() const;
    QAction* Add(const char* name, const QString& caption, const QString& icon, std::function<void()> run);

    ViewedMessageSource m_source;
    DataGrid* m_grid;
    std::optional<ViewedMessage> m_message;
    bool m_logLoaded = false;
    bool m_findTextChanged = true;

    Ribbon* m_ribbon = nullptr;
    TfraViewMessageHeader* m_header = nullptr;
    QStackedWidget* pgcPages = nullptr;
    QStackedWidget* m_messageViews = nullptr;
    TfraEditor* m_editor = nullptr;
    QTextEdit* m_letter = nullptr;
    QLabel* lblLog = nullptr;
    QLineEdit* edtFind = nullptr;
    QPushButton* btnFind = nullptr;
    SendLogLineView* memLog = nullptr;

    QAction* actResend = nullptr;
    QAction* actFindRecipients = nullptr;
    QAction* actFindResponses = nullptr;
    QAction* actDelete = nullptr;
    QAction* actPrior = nullptr;
    QAction* actNext = nullptr;
    QAction* actShowMessage = nullptr;
    QAction* actShowLog = nullptr;
    QAction* actPrint = nullptr;
    QAction* actSave = nullptr;
    QAction* actCopy = nullptr;
    QAction* actSaveLog = nullptr;
    QAction* actPrintLog = nullptr;
    QAction* actForwardLog = nullptr;
    QAction* actSupport = nullptr;
    QAction* actClose = nullptr;
};

/// Shows the viewer on the current row of the source's cursor, or of the grid's. kViewerResend when the user wants
/// the message sent again; kViewerFindResponses when a member search for the message's recipients or responders
/// ran and found members; else kViewerClosed.
int ShowLogMessageViewer(ViewedMessageSource source, DataGrid* grid = nullptr);
/// Shows the sent message of that ID alone.
void ViewSendLogMessage(int index);
