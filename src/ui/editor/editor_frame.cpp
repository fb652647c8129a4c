// The editor frame's making and set-up, what the host tells it and asks of it, and the checks before a send.

#include "ui/editor/editor_frame.h"

#include "app/automated_sending.h"
#include "app/program_settings.h"
#include "compose/personalization.h"
#include "compose/picture_sending.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/prompts.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/editor_settings.h"
#include "foundation/settings/sending_settings.h"
#include "platform/program_state.h"
#include "sending/delivery_settings.h"
#include "sending/mail_send.h"
#include "sending/profile_check.h"
#include "sending/sending_profiles.h"
#include "ui/controls/color_picker_button.h"
#include "ui/controls/url_edit.h"
#include "ui/editor/attachments_frame.h"
#include "ui/editor/editor_action_list.h"
#include "ui/editor/editor_files.h"
#include "ui/editor/editor_frame_private.h"
#include "ui/editor/editor_insertions.h"
#include "ui/editor/editor_spelling.h"
#include "ui/editor/html_control.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cfenv>

namespace {

/// The attachments list keeps the height of its entries; the text above it takes the rest of the splitter.
class AttachmentsPlacer : public QObject {
public:
    // The splitter is the parent and deletes this object, so whoever creates it need not keep the
    // pointer.
    AttachmentsPlacer(QSplitter& splitter, QWidget& list) : QObject(&splitter), m_splitter(splitter), m_list(list)
    {
        list.installEventFilter(this);
    }

    // The list's present height wins and the text gets what is left. In a splitter 600 high with a
    // handle of 5, a list of 120 leaves 475, so the sizes become 475 and 120. A list taller than
    // the splitter gives the text 0, not a negative size.
    void Place()
    {
        if (!m_list.isVisible())
            return;
        const int height = m_list.height();
        const int text = qMax(0, m_splitter.height() - height - m_splitter.handleWidth());
        // Setting the sizes can resize the list, which comes back here through the event filter.
        // The comparison ends that round as soon as the sizes fit.
        if (m_splitter.sizes() != QList<int>{text, height})
            m_splitter.setSizes({text, height});
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Resize)
            QTimer::singleShot(0, this, [this] { Place(); });
        return QObject::eventFilter(watched, event);
    }

private:
    QSplitter& m_splitter;
    QWidget& m_list;
};

/// Every focus change and click of a watched control asks for an update of the frame's commands.
class ActionUpdateTrigger : public QObject {
public:
    ActionUpdateTrigger(QObject* parent, EditorActionList& actions) : QObject(parent), m_actions(actions) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        // The release counts, not the press: by then the key has done its work, and the commands
        // see the new caret and text. The event is passed on in each case, so the control still
        // handles it.
        case QEvent::KeyRelease: m_actions.ScheduleUpdate(); break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    EditorActionList& m_actions;
};

// With the traps off, a division by zero yields an infinity or NaN where it would otherwise raise
// a signal that ends the program. With a C library other than glibc this does nothing.
void MaskFloatingPointExceptions()
{
#if defined(__GLIBC__)
    fedisableexcept(FE_ALL_EXCEPT);
#endif
}

}  // namespace

// Gives a pointer, where the list's own operator gives a reference; ApplyEditorFeatures tests it
// for null before use.
QAction* TfraEditor::Private::Action(const char* name) const
{
    return Actions->Find(QString::fromLatin1(name));
}

// The order matters: first the controls, then the action list that refers to them, then the
// signals, then the parts that are handed the finished frame, and the closing rules at the end.
// The frame has no host yet; Initialize brings one, so code set up here must look the host up when
// it runs.
TfraEditor::TfraEditor(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>(*this))
{
    setObjectName(QStringLiteral("fraEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    d->Splitter = new QSplitter(Qt::Vertical, this);
    d->Splitter->setObjectName(QStringLiteral("splAttach"));
    d->Splitter->setChildrenCollapsible(false);
    layout->addWidget(d->Splitter, 1);

    d->EditorPanel = new QFrame(d->Splitter);
    d->EditorPanel->setObjectName(QStringLiteral("pnlEditor"));
    auto* panelLayout = new QVBoxLayout(d->EditorPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    d->Editors = new QStackedWidget(d->EditorPanel);
    panelLayout->addWidget(d->Editors);

    d->Html = new HtmlControl(d->Editors);
    d->Html->setObjectName(QStringLiteral("HTMLEditor"));
    d->Editors->addWidget(d->Html);

    d->Text = new TVtUrlRichEdit(d->Editors);
    d->Text->setObjectName(QStringLiteral("TextEditor"));
    QFont textFont(QStringLiteral("Courier New"));
    textFont.setStyleHint(QFont::Monospace);
    textFont.setPixelSize(13);
    d->Text->setFont(textFont);
    QPalette textPalette = d->Text->palette();
    textPalette.setColor(QPalette::Text, Qt::black);
    d->Text->setPalette(textPalette);
    d->Text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab types a tab character into the message and does not move on to the next control.
    d->Text->setTabChangesFocus(false);
    d->Text->SetUrlDetect(true);
    d->Editors->addWidget(d->Text);
    d->Splitter->addWidget(d->EditorPanel);

    d->Attach = new TfraAttachment(d->Splitter);
    d->Attach->setObjectName(QStringLiteral("Attachments"));
    d->Splitter->addWidget(d->Attach);
    d->Splitter->setStretchFactor(0, 1);
    d->Splitter->setStretchFactor(1, 0);
    new AttachmentsPlacer(*d->Splitter, *d->Attach);
    // Remembered because SetReadOnly narrows the handle to 0 and needs this width to bring it
    // back.
    d->SplitterHandleWidth = d->Splitter->handleWidth();

    d->FooterText = new QLabel(this);
    d->FooterText->setObjectName(QStringLiteral("pnlFooterText"));
    d->FooterText->setWordWrap(true);
    d->FooterText->setMargin(4);
    d->FooterText->hide();
    layout->addWidget(d->FooterText);

    d->IgnoreModifies = new QTimer(this);
    d->IgnoreModifies->setObjectName(QStringLiteral("tmrIgnoreModifies"));
    d->IgnoreModifies->setSingleShot(true);
    d->IgnoreModifies->setInterval(2700);

    const TPersonalizationSettings& personalization = Instance<TPersonalizationSettings>();
    DateFormat = personalization.PersonalizationCustomDateFormat;
    DateCurrentYearText = personalization.PersonalizationCustomDateCurrentYearText;

    // Must exist before the calls below add to it, and before the trigger, which keeps a reference
    // to it.
    d->Actions = std::make_unique<EditorActionList>(*this);
    d->AddSetupActions();
    d->AddContentActions();
    d->AddEditingActions();
    d->AddPictureActions();
    d->AddPictureCommandActions();
    d->AddStateRules();

    d->Pictures.OnChanged = [this](const QString& source) { d->PictureListChanged(source); };
    d->ConnectHtmlControl();
    connect(d->Text, &QPlainTextEdit::textChanged, this, [this] { d->TextEditorChange(); });
    auto* trigger = new ActionUpdateTrigger(this, *d->Actions);
    d->Text->installEventFilter(trigger);
    d->Html->installEventFilter(trigger);

    d->Files = std::make_unique<EditorFiles>(*this);
    d->Spelling = std::make_unique<EditorSpelling>(*this);
    d->Insertions = std::make_unique<EditorInsertions>(*this);

    // Last, so that the feature bits decide over every part's own rules.
    d->Actions->AddRule([this] { d->ApplyEditorFeatures(); });
    // The host's controls are read on each run, so this rule can be added long before
    // SetHostControls supplies them. Until then the callback is empty and nothing happens.
    d->Actions->AddRule([this] {
        if (d->HostControls.OnUpdate)
            d->HostControls.OnUpdate(*this);
    });
    d->Editors->setCurrentWidget(d->Text);
}

TfraEditor::Private::Private(TfraEditor& frame) : Frame(frame) {}

// Defined here, where the included headers make the types of the parts complete; deleting them
// through their smart pointers needs that.
TfraEditor::Private::~Private() = default;

TfraEditor::~TfraEditor()
{
    // The undo step's older file goes with the frame unless the reset list needs it. The document is not asked: it
    // goes too, and reading it would let events through into a frame half gone.
    d->WorkingPictures.Discard(d->PictureUndo.Clear(), {}, d->PictureReset);
    // The parts go first: they may still look at the controls.
    d->Insertions.reset();
    // The parts go in the reverse order of their creation: insertions, spelling, files.
    d->Spelling.reset();
    d->Files.reset();
}

// Set-up

void TfraEditor::Private::Initialize(const EditorHost& host, bool readOnly)
{
    // Both public ways of setting up end here. It ties the frame to a host, shows the commands
    // that the host can serve, drops what was waiting for an earlier message and starts in
    // plain-text mode.
    TfraEditor& frame = Frame;
    Private& d = *this;
    AddToDebugLog("_Initialize", "Start: %s", readOnly ? "True" : "False");
    if (Instance<TDebugSettings>().LazyResetOfDivisionByZeroFix)
        MaskFloatingPointExceptions();
    // A copy is kept, so the caller's structure may go away after the call, as the local one in
    // InitializeReadOnly does.
    d.Host = host;
    frame.PersonalizationFieldSet = host.PersonalizationFieldSet;
    if (host.SubjectEdit)
        host.SubjectEdit->installEventFilter(new ActionUpdateTrigger(&frame, *d.Actions));

    EditorActionList& actions = *d.Actions;
    // A callback that the host left empty hides its commands, so the user is not offered one that
    // would do nothing.
    const bool canSave = bool(host.OnSaveClose);
    actions["actSaveChanges"].setVisible(canSave);
    actions["actCancelChanges"].setVisible(canSave);
    const bool canSend = bool(host.OnSend);
    for (const char* name : {"actSendHeader", "actSend", "actSendScheduled", "actSendTestBatch"})
        actions[name].setVisible(canSend);
    // Depends on the loop above having run. A host with OnSend shows the batch form of the test
    // command; without it this form appears, unless the frame is read-only. The two are therefore
    // not shown together.
    actions["actSendTestNonBatch"].setVisible(!actions["actSendTestBatch"].isVisible() && !readOnly);
    actions["actPreview"].setVisible(bool(host.OnPreview));

    d.SourceCodePreservation = Instance<TProgramSettings>().HtmlSourceCodePreservation;
    AddToDebugLog("_Initialize", "HTMLEditor.SourceCodePreservation = %s", d.SourceCodePreservation ? "True" : "False");
    d.CharSet = Instance<TDeliverySettings>().OverrideCharSet;
    // A dash stands in for an empty setting, so the pending character set is not empty even
    // without an override.
    d.PendingCharSet = d.CharSet.isEmpty() ? QStringLiteral("-") : d.CharSet;
    // Content that still waits for the document belongs to the message before; left here, it could
    // be put into the new one.
    d.PendingHTML.clear();
    d.PendingInsertHTML.clear();
    d.PendingSignatureHTML.clear();
    d.PendingBasePath.clear();
    d.HasPendingBasePath = false;
    d.PendingCaret = -1;
    d.PendingDefaultFonts = true;
    if (d.Hooks.ConfigureSpelling)
        d.Hooks.ConfigureSpelling();

    d.Attach->Initialize(readOnly, true, {}, [this](TfraAttachment&) { Actions->ScheduleUpdate(); });

    d.Editors->setCurrentWidget(d.Text);
    frame._SetHTMLMode(false, false);
    d.ReadOnly = false;
    d.Initialized = true;
    frame.SetReadOnly(readOnly);
    AddToDebugLog("_Initialize", "End");
}

void TfraEditor::Initialize(const EditorHost& host)
{
    d->Initialize(host, false);
}

// The host made here has no callbacks, so saving, sending and preview are hidden, and the
// read-only flag hides the test command as well.
void TfraEditor::InitializeReadOnly(QLineEdit* subjectEdit)
{
    EditorHost host;
    host.Kind = EditorKind::Viewer;
    host.SubjectEdit = subjectEdit;
    d->Initialize(host, true);
}

void TfraEditor::SetHostControls(const EditorHostControls& controls)
{
    d->HostControls = controls;
    // The signal comes only when the user picks an entry, so code that sets the combo's text to
    // show the font at the caret does not change the message in return.
    if (controls.FontCombo)
        connect(controls.FontCombo, &QComboBox::textActivated, this, [this] { d->HostFontNameChanged(); });
    if (controls.SizeCombo) {
        connect(controls.SizeCombo, &QComboBox::textActivated, this, [this] { d->HostFontSizeChanged(); });
        // Only an editable combo has a line edit; a plain one gives null here. Enter takes over a
        // size that was typed and not picked from the list.
        if (QLineEdit* edit = controls.SizeCombo->lineEdit())
            connect(edit, &QLineEdit::returnPressed, this, [this] { d->HostFontSizeChanged(); });
    }
    if (controls.ColourButton)
        connect(controls.ColourButton, &TColorPickerButton::ColorChanged, this,
                [this](const QColor& colour) { d->HostColourChanged(colour); });
    ShowSaveActions(controls.SaveMode);
    d->Actions->ScheduleUpdate();
}

// Saving and sending exclude each other for these four actions. This overrides what Initialize
// derived from the callbacks, so SetHostControls belongs after Initialize, which would otherwise
// set them anew. The scheduled and test commands are left alone.
void TfraEditor::ShowSaveActions(bool saveMode)
{
    EditorActionList& actions = *d->Actions;
    actions["actSaveChanges"].setVisible(saveMode);
    actions["actCancelChanges"].setVisible(saveMode);
    actions["actSendHeader"].setVisible(!saveMode);
    actions["actSend"].setVisible(!saveMode);
}

void TfraEditor::SetEditorFeatures(quint8 features)
{
    d->Features = features;
    // Applied at once, so that the host sees the change without waiting for the next update; the
    // rule added in the constructor repeats it on later updates.
    d->ApplyEditorFeatures();
}

quint8 TfraEditor::GetEditorFeatures() const
{
    return d->Features;
}

// Sets the visibility of each listed action both ways, so showing or hiding one of them elsewhere
// lasts only until the next update. A lasting change has to go through the feature bits or the
// conditions here.
void TfraEditor::Private::ApplyEditorFeatures()
{
    const auto show = [this](std::initializer_list<const char*> names, bool visible) {
        for (const char* name : names) {
            // A name without an action is skipped, so the lists may name actions that were not
            // added.
            if (QAction* action = Action(name))
                action->setVisible(visible);
        }
    };
    const auto has = [this](quint8 bit) { return (Features & bit) != 0; };
    show({"actPlainText", "actRichText"}, has(EditorFeature::PlainTextSwitch));
    // Depends on the mode as well as on the bit, so the command comes and goes when the user
    // switches between HTML and plain text.
    show({"actEditPlainText"}, has(EditorFeature::CustomPlainTextBody) && Frame.HTMLMode);
    show({"actEncoding"}, has(EditorFeature::Encoding));
    // The bit alone is not enough: a host that set no field set gets none of these commands.
    show({"actPersonalize", "actConditionalText", "actPersonalizationOptions", "actPersonalizationHelp"},
         has(EditorFeature::Personalization) && Frame.PersonalizationFieldSet != 0);
    show({"actAttach"}, has(EditorFeature::Attach));
    show({"actStationery"},
         has(EditorFeature::Stationery) && !Instance<TMessageEditorSettings>().GetStationeryFolder().isEmpty());
    show({"actPictureHeader", "actPictureFromFile", "actPictureFromWeb", "actInsertClipArt"},
         has(EditorFeature::Pictures));
    show({"actInsertLink"}, has(EditorFeature::InsertLink));
}

void TfraEditor::SetReadOnly(bool value)
{
    if (value == d->ReadOnly)
        return;
    d->ReadOnly = value;
    d->Text->setReadOnly(value);
    d->Html->SetReadOnly(value);
    // A read-only control takes the focus by a click, for selecting and copying, but Tab passes it
    // by.
    d->Text->setFocusPolicy(value ? Qt::ClickFocus : Qt::StrongFocus);
    d->Html->setFocusPolicy(value ? Qt::ClickFocus : Qt::StrongFocus);
    // A splitter shows its handle again whenever the list below it appears, so a read-only frame gives it no width.
    d->Splitter->setHandleWidth(value ? 0 : d->SplitterHandleWidth);
    d->Actions->ScheduleUpdate();
}

bool TfraEditor::IsReadOnly() const
{
    return d->ReadOnly;
}

void TfraEditor::SetFooterText(const QString& text)
{
    d->FooterText->setText(text);
    // An empty text hides the label, so that it takes no room below the editor.
    d->FooterText->setVisible(!text.isEmpty());
}

EditorActionList& TfraEditor::Actions() const
{
    return *d->Actions;
}

HtmlControl& TfraEditor::HTMLEditor() const
{
    return *d->Html;
}

TVtUrlRichEdit& TfraEditor::TextEditor() const
{
    return *d->Text;
}

TfraAttachment& TfraEditor::Attachments() const
{
    return *d->Attach;
}

// Null when the host has no subject line; test it before use, as the checks below do.
QLineEdit* TfraEditor::SubjectEdit() const
{
    return d->Host.SubjectEdit;
}

const EditorHost& TfraEditor::Host() const
{
    return d->Host;
}

// This is the frame's own list, not a copy: what a caller changes in it changes what is sent with
// the message.
QStringList& TfraEditor::EmbeddedImages()
{
    return d->Pictures.EmbeddedImages;
}

void TfraEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A message that waits for the document (a start request, HTML or stationery) gets its control now.
    if (HTMLMode || !LoadRequest.isEmpty() || d->PendingStationery)
        d->Html->EnsureCreated();
}

// Actions of the set-up: saving, sending and the message's flag.

void TfraEditor::Private::AddSetupActions()
{
    EditorActionList& list = *Actions;
    // The actions are made in the constructor, before there is a host. The callback is therefore
    // looked up at the moment of the click, and an empty one is passed over.
    const auto saveClose = [this](EditorSaveChoice choice) {
        if (Host.OnSaveClose)
            Host.OnSaveClose(Frame, choice);
    };
    list.Add({.Name = "actSaveChanges",
              .Caption = TfraEditor::tr("Save Changes"),
              .Icon = "document-save",
              .Execute = [saveClose](QAction&) { saveClose(EditorSaveChoice::SaveAndClose); }});
    list.Add({.Name = "actCancelChanges",
              .Caption = TfraEditor::tr("Cancel Changes"),
              .Icon = "dialog-cancel",
              .Execute = [saveClose](QAction&) { saveClose(EditorSaveChoice::Cancel); }});

    // Without OnSend only the test kind still works, through the frame's own SendTestMessage; the
    // other kinds then do nothing.
    const auto send = [this](EditorSendKind kind) {
        if (Host.OnSend)
            Host.OnSend(Frame, kind);
        else if (kind == EditorSendKind::Test)
            Frame.SendTestMessage();
    };
    list.Add({.Name = "actSend",
              .Caption = TfraEditor::tr("Send Message"),
              .Icon = "mail-send",
              .Execute = [send](QAction&) { send(EditorSendKind::Now); }});
    list.Add({.Name = "actSendScheduled",
              .Caption = TfraEditor::tr("Scheduled Sending..."),
              .Icon = "view-calendar",
              .Execute = [send](QAction&) { send(EditorSendKind::Scheduled); }});
    list.Add({.Name = "actSendTestBatch",
              .Caption = TfraEditor::tr("Send to Test Recipient..."),
              .Icon = "mail-send-receive",
              .Execute = [send](QAction&) { send(EditorSendKind::Test); }});
    // Has the caption and the effect of the action above; Initialize decides which of the two is
    // shown.
    list.Add({.Name = "actSendTestNonBatch",
              .Caption = TfraEditor::tr("Send to Test Recipient..."),
              .Icon = "mail-send-receive",
              .Execute = [send](QAction&) { send(EditorSendKind::Test); }});
    // Filled only after the four actions were added, since they are looked up by name. The header
    // action below keeps a reference to this menu, so the menu must live as long as that action.
    QMenu& sendMenu = list.Menu(QStringLiteral("popSendMessage"));
    sendMenu.addAction(&list["actSend"]);
    sendMenu.addAction(&list["actSendScheduled"]);
    sendMenu.addAction(&list["actSendTestBatch"]);
    sendMenu.addAction(&list["actSendTestNonBatch"]);
    QAction& header = list.Add({.Name = "actSendHeader",
                                .Caption = TfraEditor::tr("Send"),
                                .Icon = "mail-send",
                                .Execute = [this, &sendMenu](QAction&) {
                                    // The setting is read at each click, so a change takes effect
                                    // without a new frame. Triggering the action, and not calling
                                    // the host directly, keeps one path for sending.
                                    if (Instance<TMessageEditorSettings>().OneClickSending)
                                        Actions->operator[](QStringLiteral("actSend")).trigger();
                                    else
                                        sendMenu.popup(QCursor::pos());
                                }});
    header.setMenu(&sendMenu);

    list.Add({.Name = "actPreview",
              .Caption = TfraEditor::tr("Preview"),
              .Icon = "document-preview",
              .Execute = [this](QAction&) {
                  if (Host.OnPreview)
                      Host.OnPreview(Frame);
              }});
    list.Add({.Name = "actImportant",
              .Caption = TfraEditor::tr("Important"),
              .Icon = "emblem-important",
              .Checkable = true,
              .Execute = [this](QAction& action) {
                  // The choice goes to the frame and to the shared settings. SendTestMessage reads
                  // the check mark of the action itself, so code that changes the flag must keep
                  // the action in step.
                  Frame.Important = action.isChecked();
                  Instance<TMessageEditorSettings>().Important = Frame.Important;
              }});
}

// Sending information and checks.

EditorSendingInfo TfraEditor::GetSendingInfo()
{
    EditorSendingInfo info;
    // The administrator's profile is only the starting value, marked as the default; the host may
    // then overwrite any part of the information, including that mark.
    info.Profile = Instance<TSendingProfiles>().GetProfile(SendingRole::Administrator);
    info.IsDefaultProfile = true;
    // The host is asked anew on each call, and the small getters below each make one. Code that
    // needs two values that belong together should take them from one result.
    if (d->Host.OnGetSendingInfo)
        d->Host.OnGetSendingInfo(*this, info);
    return info;
}

TSendingProfile TfraEditor::GetSendingProfile()
{
    return GetSendingInfo().Profile;
}

TSmtpAddress TfraEditor::GetSenderAddress()
{
    return GetSendingInfo().SenderAddress;
}

TSmtpAddress TfraEditor::GetEffectiveSender()
{
    // One result serves both the address and the profile, so the fallback comes from the same
    // answer of the host. A sender without an address gives way to the profile's own sender.
    const EditorSendingInfo info = GetSendingInfo();
    return info.SenderAddress.Address.isEmpty() ? info.Profile.Sender : info.SenderAddress;
}

bool TfraEditor::UsesDefaultProfile()
{
    return GetSendingInfo().IsDefaultProfile;
}

// With rescan the fields are searched for again; without it the result of the last search is used.
// True means that sending may go on, which includes a message without any fields.
bool TfraEditor::CheckPersonalization(bool rescan)
{
    if (rescan) {
        QString scan;
        // Subject, body, attachment names and sender are searched as one text. The line breaks
        // keep the end of one part from running into the start of the next. Fields in an
        // attachment's name or in the sender therefore count too.
        if (d->Host.SubjectEdit)
            scan = d->Host.SubjectEdit->text() + '\n';
        scan += GetMessageBody(false, false) + '\n';
        scan += d->Attach->GetAttachments().join('\n') + '\n';
        scan += GetEffectiveSender().GetDisplayText();
        // Emptied first, so that fields of an earlier search do not stay. SendTestMessage later
        // passes both lists on to the engine.
        PersonalizationFields.clear();
        PersonalizationFieldValues.clear();
        GetPersonalizationFieldsUsedInMessage(scan, PersonalizationFields, false, false, &PersonalizationFieldValues);
        UsesPersonalization = !PersonalizationFields.isEmpty();
    }
    if (!UsesPersonalization)
        return true;
    // Fields in the text are refused when the host switched personalization off. A read-only frame
    // is not held to this and goes on to ask the host.
    if ((d->Features & EditorFeature::Personalization) == 0 && !d->ReadOnly) {
        ShowWarning(tr("Personalization fields cannot be inserted."));
        return false;
    }
    // Stays true when the host has no callback, so personalization is then allowed.
    bool allow = true;
    if (d->Host.OnPersonalizationUsed)
        d->Host.OnPersonalizationUsed(*this, allow);
    return allow;
}

// Stops at the first check that fails or question that is declined. The profile comes in by
// reference and is checked first, before the user has to answer anything about the message.
bool TfraEditor::CheckBeforeSend(TSendingProfile& profile)
{
    if (!CheckAndSaveSendingProfile(profile))
        return false;
    if (d->Host.SubjectEdit && d->Host.SubjectEdit->text().isEmpty() &&
        !Confirm(tr("You have not entered a subject for this message. Are you sure you want to commence sending?")))
        return false;
    if (!HasContent() &&
        !Confirm(tr("You have not entered any text for this message. Are you sure you want to commence sending?")))
        return false;
    // Without the setting or the hook there is neither a check nor a question. A check that ran to
    // its end passes silently; only one that was stopped asks whether to send anyway.
    if (Instance<TMessageEditorSettings>().CheckSpellingBeforeSending && d->Hooks.CheckSpellingBeforeSend &&
        !d->Hooks.CheckSpellingBeforeSend() &&
        !Confirm(tr("The spelling check was stopped before it finished. Do you want to send anyway?")))
        return false;
    // Follows the spelling check because corrections may change the text, and always searches
    // again, as an earlier result may not match the message any more.
    if (!CheckPersonalization(true))
        return false;
    if (HTMLMode && !profile.CheckHtmlCapable())
        return false;
    // Searches only when the list is still empty. It has to happen before the message is built,
    // because the list then supplies the pictures to send along.
    if (HTMLMode && EmbeddedImages().isEmpty())
        CheckSourceForEmbeddedImages(true, QString(), false);
    return true;
}

void TfraEditor::SendTestMessage()
{
    // The test goes out with the profile for automated sending, not the one that the host reports
    // through GetSendingInfo.
    TSendingProfile profile = Instance<TSendingProfiles>().GetProfile(SendingRole::Automated);
    // More than a question: this call also fills the personalization fields and the list of
    // embedded pictures used below, so it must come before the message is put together.
    if (!CheckBeforeSend(profile))
        return;
    TdmMailSend& engine = CreatedmMailSend();
    QString body = GetMessageBody(true, true);
    // Only an HTML body has picture sources to rewrite; a plain one is sent as it was read.
    if (HTMLMode)
        body = SetHTMLImageSources(body, true);
    TestMessage test;
    test.Profile = profile;
    test.Message = MakeVtMessage({.Subject = d->Host.SubjectEdit ? d->Host.SubjectEdit->text() : QString(),
                                  .Body = body,
                                  .PlainTextBody = GetPlainTextBody(),
                                  .HTML = HTMLMode,
                                  .CharSet = GetCharSet(),
                                  .Urgent = d->Actions->operator[](QStringLiteral("actImportant")).isChecked()});
    test.Attachments = d->Attach->GetAttachments();
    // The embedded pictures travel as markers behind the ordinary attachments in the same list.
    if (HTMLMode)
        test.Attachments += EmbeddedPictureMarkers(EmbeddedImages());
    test.Personalized = UsesPersonalization;
    test.Tokens = PersonalizationFields;
    test.Defaults = PersonalizationFieldValues;
    test.DateFormat = DateFormat;
    test.DateCurrentYear = DateCurrentYearText;
    engine.SendTestMessage(test);
}

void TfraEditor::RestoreFPUControlWord()
{
    // Brings back the default rounding mode and exception handling, and clears the exception
    // flags, for the calling thread only.
    std::fesetenv(FE_DFL_ENV);
}

void TfraEditor::Private::HTMLEditorMouseDown()
{
    // A click in the document may divide by zero in the engine's own code on some machines; the default state
    // comes back once the click has been handled.
    MaskFloatingPointExceptions();
    // The frame is the context of the timer, so the call is dropped if the click leads to the
    // frame being deleted.
    QTimer::singleShot(0, &Frame, [] { std::fesetenv(FE_DFL_ENV); });
}
