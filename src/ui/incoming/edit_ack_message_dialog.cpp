#include "ui/incoming/edit_ack_message_dialog.h"

#include "app/program_settings.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/inline_picture_marker.h"
#include "foundation/prompts.h"
#include "foundation/settings/editor_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings_folder.h"
#include "platform/program_state.h"
#include "requests/automated_message_saving.h"
#include "sending/amazon_attachments.h"
#include "sending/sending_profiles.h"
#include "ui/controls/form_placement.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/ribbon.h"
#include "ui/editor/attachments_frame.h"
#include "ui/editor/editor_action_list.h"
#include "ui/editor/editor_frame.h"
#include "ui/editor/html_control.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolBar>
#include <QVBoxLayout>

#include <tuple>

namespace {

constexpr char kLoadingText[] = "HTML Editor is still loading document";

/// The editor's commands on the ribbon, by group; a command that the editor lacks is left out.
struct RibbonGroupOfCommands {
    const char* Title;
    const char* ObjectName;
    const char* Icon;
    QList<const char*> Commands;
    quint8 NeedsFeature = 0;
};

// The commands spread over three pages, as they would not fit on one: a group that does not fit goes compact.
const QList<RibbonGroupOfCommands>& HomeGroups()
{
    static const QList<RibbonGroupOfCommands> groups = {
        {"Clipboard", "grpClipboard", "edit-paste", {"actPaste", "actCut", "actCopy", "actPasteAsPlainText"}},
        {"Font", "grpFont", "format-text-bold", {"actBold", "actItalics", "actUnderline", "actFormatPainter"}},
        {"Proofing", "grpProofing", "tools-check-spelling", {"actCheckSpelling"}},
        {"File", "grpFile", "document-open", {"actOpen", "actSaveToFile", "actPrint"}},
    };
    return groups;
}

const QList<RibbonGroupOfCommands>& FormatGroups()
{
    static const QList<RibbonGroupOfCommands> groups = {
        {"Paragraph",
         "grpParagraph",
         "format-justify-left",
         {"actAlignLeft", "actAlignCenter", "actAlignRight", "actAlignJustify", "actBullets", "actNumbering",
          "actIndent", "actUnindent", "actStripBlankLines"}},
        {"Format",
         "grpFormat",
         "text-html",
         {"actRichText", "actPlainText", "actImportant", "actEncoding", "actEditHTMLSource", "actEditPlainText"}},
    };
    return groups;
}

const QList<RibbonGroupOfCommands>& InsertGroups()
{
    static const QList<RibbonGroupOfCommands> groups = {
        {"Insert",
         "grpInsert",
         "insert-link",
         {"actInsertLink", "actLineInsert", "actStationery", "actAttach", "actShowTableBorder"}},
        {"Personalize",
         "grpPersonalize",
         "user-identity",
         {"actPersonalize", "actConditionalText", "actPersonalizationOptions", "actPersonalizationHelp"},
         EditorFeature::Personalization},
    };
    return groups;
}

const QList<RibbonGroupOfCommands>& PictureGroups()
{
    static const QList<RibbonGroupOfCommands> groups = {
        {"Picture",
         "grpPicture",
         "insert-image",
         {"actPictureFromFile", "actPictureFromWeb", "actCompressPictures", "actEnlargePicture", "actReducePicture"},
         EditorFeature::Pictures},
    };
    return groups;
}

QStringList LinesOf(const QString& text)
{
    if (text.isEmpty())
        return {};
    return text.split(QRegularExpression("\r\n|\n|\r"));
}

}  // namespace

TdlgEditAckMessage::TdlgEditAckMessage(const AckMessageWindowSetup& setup, QWidget* parent)
    : QDialog(parent, Qt::Window), m_helpTopic(setup.HelpTopic)
{
    setObjectName("dlgEditAckMessage");
    setWindowTitle("Quorvane");
    setSizeGripEnabled(true);

    lblHeading = new QLabel(setup.Heading, this);
    lblHeading->setObjectName("lblHeading");
    lblHeading->setWordWrap(true);
    QFont headingFont = lblHeading->font();
    headingFont.setBold(true);
    lblHeading->setFont(headingFont);
    edtSubject = new QLineEdit(this);
    edtSubject->setObjectName("edtSubject");
    auto* lblSubject = new QLabel("&Subject:", this);
    lblSubject->setObjectName("lblSubject");
    lblSubject->setBuddy(edtSubject);

    m_editor = new TfraEditor(this);
    m_editor->setObjectName("fraEditor");
    if (setup.Stranger) {
        // Set before anything loads: a post from outside shows nothing but the files it came with.
        m_editor->HTMLEditor().SetResourcePolicy(HtmlResourcePolicy::OnlyListedFiles);
        m_editor->HTMLEditor().SetAllowedFiles(setup.OwnFiles);
    }
    EditorHost host;
    host.Kind = EditorKind::Automated;
    host.SubjectEdit = edtSubject;
    host.PersonalizationFieldSet = setup.FieldSet;
    host.OnSaveClose = [this](TfraEditor&, EditorSaveChoice choice) {
        if (choice == EditorSaveChoice::SaveAndClose) {
            accept();
        } else {
            m_discard = true;
            reject();
        }
    };
    host.OnGetPersonalizationFields = [fieldSet = setup.FieldSet](TfraEditor&, int& set, QStringList&) {
        set = fieldSet;
    };
    host.OnGetSendingInfo = [](TfraEditor&, EditorSendingInfo& info) {
        info.Profile = Instance<TSendingProfiles>().GetProfile(SendingRole::Automated);
        info.SenderAddress = {};
        info.IsDefaultProfile = true;
    };
    m_editor->Initialize(host);
    m_editor->PersonalizationFieldSet = setup.FieldSet;
    m_editor->SetEditorFeatures(setup.Features);

    // The file dialog does not start in the folder remembered from the messages written to the list.
    m_editor->Attachments().SetDefaultFolder(QStringLiteral("-"));
    // Amazon's service refuses some types of file: the frame keeps them out when the automated messages go there.
    m_editor->Attachments().SetAddCheck([](TfraAttachment&, const QString& entry, bool& accept) {
        if (SendsThroughAmazon(Instance<TSendingProfiles>().GetSendingMethod(SendingRole::Automated)))
            accept = IsSesAttachmentType(CidMarkerFileName(entry), true);
    });

    BuildRibbon(setup);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_ribbon);
    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(8, 8, 8, 8);
    bodyLayout->addWidget(lblHeading);
    auto* subjectRow = new QFormLayout;
    subjectRow->addRow(lblSubject, edtSubject);
    bodyLayout->addLayout(subjectRow);
    bodyLayout->addWidget(m_editor, 1);
    layout->addWidget(body, 1);
    setTabOrder(edtSubject, m_editor);

    auto* placement = new FormPlacement(*this, "EditAckMessage");
    placement->BeforeRestore = [] { return !IsSafeMode(); };
    resize(860, 680);
}

TdlgEditAckMessage::~TdlgEditAckMessage()
{
    m_editor->RestoreFPUControlWord();
}

void TdlgEditAckMessage::BuildRibbon(const AckMessageWindowSetup& setup)
{
    m_ribbon = new Ribbon(this);
    m_ribbon->setObjectName("rbnEditor");
    m_ribbon->FileButton()->hide();
    const EditorActionList& commands = m_editor->Actions();

    RibbonPage* home = m_ribbon->AddPage(setup.Caption, "pgHome");
    RibbonGroup* save = home->AddGroup("Message", QIcon::fromTheme("document-save"), "grpSave");
    auto* actOK = new QAction(QIcon::fromTheme("document-save"), "Save and Close", this);
    actOK->setObjectName("actOK");
    actOK->setShortcut(QKeySequence("Ctrl+S"));
    connect(actOK, &QAction::triggered, this, &TdlgEditAckMessage::accept);
    auto* actCancel = new QAction(QIcon::fromTheme("window-close"), "Close", this);
    actCancel->setObjectName("actCancel");
    connect(actCancel, &QAction::triggered, this, &TdlgEditAckMessage::reject);
    save->AddAction(actOK);
    save->AddAction(actCancel);

    const auto fill = [&](RibbonPage& page, const QList<RibbonGroupOfCommands>& groups) {
        int placed = 0;
        for (const RibbonGroupOfCommands& group : groups) {
            if (group.NeedsFeature && !(setup.Features & group.NeedsFeature))
                continue;
            QList<QAction*> actions;
            for (const char* name : group.Commands)
                if (QAction* action = commands.Find(QString::fromLatin1(name)))
                    actions.append(action);
            if (actions.isEmpty())
                continue;
            RibbonGroup* ribbonGroup =
                page.AddGroup(group.Title, QIcon::fromTheme(group.Icon), QString::fromLatin1(group.ObjectName));
            for (qsizetype i = 0; i < actions.size(); ++i)
                ribbonGroup->AddAction(actions[i], i == 0 ? RibbonButtonSize::Large : RibbonButtonSize::Small);
            ++placed;
        }
        return placed;
    };
    fill(*home, HomeGroups());
    for (const auto& [title, name, groups] :
         {std::tuple{"Format", "pgFormat", &FormatGroups()}, std::tuple{"Insert", "pgInsert", &InsertGroups()}}) {
        RibbonPage* page = m_ribbon->AddPage(title, name);
        if (fill(*page, *groups) == 0)
            m_ribbon->SetPageVisible(page, false);
    }
    // Undo and redo stay at hand on every page.
    for (const char* name : {"actUndo", "actRedo"})
        if (QAction* action = commands.Find(QString::fromLatin1(name)))
            m_ribbon->QuickAccessBar()->addAction(action);
    if (setup.Features & EditorFeature::Pictures) {
        RibbonPage* picture = m_ribbon->AddPage("Picture", "pgPicture");
        if (fill(*picture, PictureGroups()) == 0)
            m_ribbon->SetPageVisible(picture, false);
    }
    connect(m_ribbon->HelpAction(), &QAction::triggered, this, [this] { ShowHelpTopic(this, m_helpTopic); });
    SetupToolbarPager(*m_ribbon, false);
}

void TdlgEditAckMessage::SetNote(const QString& note)
{
    m_editor->SetFooterText(note);
}

bool TdlgEditAckMessage::CheckBeforeSaving()
{
    QString body;
    try {
        if (m_editor->HTMLMode && !m_editor->IsDocumentReady())
            throw EError(kLoadingText);
        body = m_editor->GetMessageBody(true, false);
    } catch (const std::exception& error) {
        if (ErrorText(error).contains(kLoadingText, Qt::CaseInsensitive)) {
            ShowInformation("The HTML editor is loading.  Please wait until the document has loaded before "
                            "continuing.");
            return false;
        }
        ShowError("An error was encountered:\r\n\r\n" + ErrorText(error));
    }
    if ((edtSubject->text().trimmed().isEmpty() || body.trimmed().isEmpty()) &&
        !Confirm("You have not specified a subject or body. Are you sure you want to continue?"))
        return false;
    if (Instance<TMessageEditorSettings>().CheckSpellingBeforeSending && !m_editor->CheckSpelling(edtSubject, false) &&
        !Confirm("You cancelled your spell check. Do you still want to save this message?"))
        return false;
    return true;
}

void TdlgEditAckMessage::accept()
{
    if (!CheckBeforeSaving())
        return;
    if (OnSave && !OnSave())
        return;
    m_closing = true;
    QDialog::accept();
}

bool TdlgEditAckMessage::MayClose()
{
    if (m_closing || m_discard || !m_editor->IsModified())
        return true;
    const Answer answer = MessageDialog({.Text = "Do you want to save your changes?",
                                         .Type = MessageType::Confirmation,
                                         .Buttons = {Answer::Yes, Answer::No, Answer::Cancel}});
    if (answer == Answer::Yes) {
        accept();
        return false;  // accept closed the window, or kept it open after a refusal
    }
    return answer == Answer::No;
}

void TdlgEditAckMessage::reject()
{
    if (!MayClose())
        return;
    m_closing = true;
    QDialog::reject();
}

void TdlgEditAckMessage::closeEvent(QCloseEvent* event)
{
    if (m_closing || MayClose()) {
        m_closing = true;
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
}

bool PromptToEditMessage(const PromptToEditMessageRequest& request)
{
    constexpr char kTag[] = "PromptToEditMessage";
    const AutomatedMessageEdit& edit = request.Edit;
    AddToDebugLog(kTag, "Start: %s", edit.Heading);
    int fieldSet = edit.Acknowledgement ? 11 : 3;
    if (edit.GroupField)
        fieldSet |= 4;
    TdlgEditAckMessage window({.Caption = edit.Caption,
                               .Heading = edit.Heading,
                               .HelpTopic = edit.HelpTopic,
                               .Features = 253,
                               .FieldSet = fieldSet},
                              QApplication::activeWindow());
    TfraEditor& editor = window.Editor();

    QString file;
    if (QFileInfo::exists(edit.MessageFile))
        file = edit.MessageFile;
    else if (!edit.TemplateFile.isEmpty() && QFileInfo::exists(edit.TemplateFile))
        file = edit.TemplateFile;
    if (!file.isEmpty()) {
        if (!editor.OpenMessageFile(file, &window.SubjectEdit(), false))
            ShowError(QString("An error was encountered loading the file, %1.").arg(file));
    } else if (!request.InitialBody.isEmpty()) {
        window.SubjectEdit().setText(request.InitialSubject);
        editor.SetHTMLMode(request.InitialBodyIsHTML);
        if (request.InitialBodyIsHTML)
            editor.SetHTMLBody(request.InitialBody);
        else
            editor.SetTextBody(request.InitialBody);
    }
    if (edit.Acknowledgement && Instance<TAutomatedMessages>().IsLocalized())
        window.SetNote("Note:  Specify %Result% or %ResultInEnglish% to output the processing summary (optional)");

    bool saved = false;
    window.OnSave = [&] {
        QDir().mkpath(QFileInfo(edit.MessageFile).absolutePath());
        const QString subject = window.SubjectEdit().text();
        TProgramSettings& settings = Instance<TProgramSettings>();
        if (!settings.AlwaysReadPersonalizationFieldsFromDB &&
            UsesMemberFieldTokens(subject, editor.GetMessageBody(false, false)))
            settings.AlwaysReadPersonalizationFieldsFromDB = true;
        saved = editor.SaveToFile(edit.MessageFile, true, subject);
        if (saved)
            CopyMessageToTemplate(edit.MessageFile, edit.TemplateFile);
        // A failed save was told by the editor; the result says it, and the window closes as the user asked.
        return true;
    };
    editor.SetModified(false);
    window.exec();
    AddToDebugLog(kTag, "End, saved: %s", saved ? "True" : "False");
    return saved;
}

bool ShowMemberPostForApproval(MemberPostReview& review)
{
    constexpr char kTag[] = "ConfirmForwardMembersMessage";
    AddToDebugLog(kTag, "Start, Subject: %s", review.Subject);
    QStringList ownFiles;
    for (const QString& entry : review.Attachments)
        ownFiles.append(CidMarkerFileName(entry));
    TdlgEditAckMessage window({.Caption = "Confirm Member's Message",
                               .Heading = review.Heading,
                               .HelpTopic = "index23.htm",
                               .Features = 181,
                               .FieldSet = 0,
                               .Stranger = true,
                               .OwnFiles = ownFiles},
                              nullptr);
    TfraEditor& editor = window.Editor();
    window.SubjectEdit().setText(review.Subject);
    editor.SetHTMLMode(review.IsHTML);
    if (review.IsHTML)
        editor.SetHTMLBody(review.HtmlBody.join("\r\n"));
    else
        editor.SetTextBody(review.PlainBody.join("\r\n"));
    editor.Attachments().LoadFromList(review.Attachments, false);
    editor.SetModified(false);
    AddToDebugLog(kTag, "Display confirmation message");
    const bool confirmed = window.exec() == QDialog::Accepted;
    AddToDebugLog(kTag, "Showmodal Result=%s", confirmed ? "True" : "False");
    if (confirmed) {
        review.IsHTML = editor.HTMLMode;
        if (review.IsHTML) {
            try {
                review.HtmlBody = LinesOf(editor.GetMessageBody(false, true));
            } catch (const std::exception& error) {
                AddToDebugLog(kTag, "GetMessageBody ERROR: %s", ErrorText(error));
            }
        } else {
            review.HtmlBody.clear();
        }
        review.PlainBody = LinesOf(editor.GetPlainTextBody());
        review.Subject = window.SubjectEdit().text();
        // The post's own files stay, and what the owner attached; an inline picture that the editor found because
        // the post names a local file is not the post's and does not travel with it.
        QStringList attachments;
        for (const QString& entry : editor.Attachments().GetAttachments())
            if (!HasCidMarker(entry) || review.Attachments.contains(entry) ||
                ownFiles.contains(CidMarkerFileName(entry)))
                attachments.append(entry);
        review.Attachments = attachments;
    }
    AddToDebugLog(kTag, "End.  Result=%s", confirmed ? "True" : "False");
    return confirmed;
}

bool AutomatedMessageWindows::EditAutomatedMessage(const AutomatedMessageEdit& edit)
{
    return PromptToEditMessage({.Edit = edit});
}

bool MemberPostWindows::Confirm(MemberPostReview& review)
{
    // Nobody can look at the post: the plain question, which the prompts log and answer No, holds it back.
    if (RunIsUnattended())
        return MemberPostPlainQuestion::Confirm(review);
    return ShowMemberPostForApproval(review);
}
