/*
 * Builds and runs the window in which a message is written, addressed and checked before it is
 * sent or stored. The constructor puts the controls together and hands the editor a set of
 * callbacks; from then on the editor, the recipient chooser and the address and profile controls
 * report changes to methods here. Changes of recipients or profile end in UpdateRecipientStatus,
 * which settles the total first, because the number of recipients per message and the header line
 * that carries them are worked out from it, and then refills the address lines. The lines are a
 * view of m_displayedTo, m_cc and m_bcc, guarded by m_refilling while they are rewritten. The
 * provider at the end opens the window for the rest of the program and sets the recipients, edit
 * mode and start argument before exec, since the first showEvent reads them.
 */
#include "ui/sending/send_message_window.h"

#include "app/automated_sending.h"
#include "app/program_settings.h"
#include "app/program_start.h"
#include "app/sending_timer.h"
#include "compose/personalization_tokens.h"
#include "database/data_module.h"
#include "database/record_accessors.h"
#include "database/tables.h"
#include "foundation/address_history.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/file_masks.h"
#include "foundation/files.h"
#include "foundation/inline_picture_marker.h"
#include "foundation/prompts.h"
#include "foundation/scoped_value.h"
#include "foundation/settings/editor_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/shell.h"
#include "foundation/string_lists.h"
#include "foundation/text.h"
#include "members/group_switches.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "sending/all_sending_profiles.h"
#include "sending/amazon_attachments.h"
#include "sending/delivery_settings.h"
#include "sending/mail_send.h"
#include "sending/message_task_save.h"
#include "sending/recipient_table.h"
#include "sending/send_tasks.h"
#include "sending/sending_limits.h"
#include "sending/sending_profiles.h"
#include "ui/controls/ask_email_dialog.h"
#include "ui/controls/color_picker_button.h"
#include "ui/controls/font_combo_box.h"
#include "ui/controls/form_placement.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/ribbon.h"
#include "ui/controls/ribbon_application_menu.h"
#include "ui/controls/url_edit.h"
#include "ui/editor/attachments_frame.h"
#include "ui/editor/editor_action_list.h"
#include "ui/editor/html_control.h"
#include "ui/letters/letter_editor.h"
#include "ui/options/other_sending_options_dialog.h"
#include "ui/sending/preview_dialog.h"
#include "ui/sending/schedule_dialog.h"
#include "ui/sending/send_recipients_dialog.h"
#include "ui/sending/send_sms_window.h"

#include <QAbstractItemView>
#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {

// Stands for the recipients while FillAddressCombo looks for duplicates in the history; the text
// the user sees in that entry comes from GetMessageRecipientsText.
constexpr char kPlaceholder[] = "Message Recipients";
// Item data that marks the entry describing the mailing's recipients, so that the To line's
// handler can tell that description from an address the user typed.
constexpr int kPlaceholderRole = Qt::UserRole + 1;
// Milliseconds of quiet in the editor before the message size is counted again.
constexpr int kStatusInterval = 1750;
/// The personalization field sets of the field picker: the list's fields, a stored task's, a file's columns.
constexpr int kListFields = 3;
constexpr int kTaskFields = 17;
constexpr int kFileFields = 33;
/// The options dialog's pages that the application menu opens.
constexpr int kEditorOptionsOnly = 1;  ///< The other sending options with only their editor page.
constexpr int kSendingOptionsPage = 4;

const char* const kRecipientListMasks = "*.csv;*.xls;*.xlsx;*.xlsm;*.xltx;*.xltm;*.mdb;*.odt;*.vtscript";
// The empty part after the last semicolon is skipped by MatchesMasks. A dropped picture of another
// kind, such as a .png, is attached without the question that these kinds raise.
const char* const kDroppedPictureMasks = "*.GIF;*.JPEG;*.JPG;";

/// The ribbon's groups: each names the editor's commands it shows; a command that no part of the editor adds is
/// left out.
struct GroupSpec {
    const char* Name;
    const char* Title;
    // Object names of editor actions, shown as large buttons, which can carry a drop-down menu;
    // the small ones are added without one. An initializer_list only points to its elements: they
    // live as long as kPages because it is initialized in place at namespace scope, so a GroupSpec
    // assembled inside a function must not outlive that function's lists.
    std::initializer_list<const char*> Large;
    std::initializer_list<const char*> Small;
};
// One ribbon tab. The ampersand in the title marks the access key, as in "&Home".
struct PageSpec {
    const char* Name;
    const char* Title;
    std::initializer_list<GroupSpec> Groups;
};

// Pages, groups and buttons appear in the order given here. A command may stand in more than one
// group, as actPictureFromFile and actNewTable do; each place gets its own button for the same
// QAction.
const PageSpec kPages[] = {
    {"tabHome",
     "&Home",
     {{"grpSend", "Send", {"actSendHeader", "actPreview", "actSaveChanges", "actCancelChanges"}, {}},
      {"grpClipboard", "Clipboard", {"actPaste"}, {"actCut", "actCopy", "actPasteAsPlainText"}},
      {"grpInclude", "Include", {"actAttach", "actPictureFromFile"}, {"actInsertLink", "actLineInsert", "actNewTable"}},
      {"grpPersonalize", "Personalize", {"actPersonalize"}, {"actConditionalText", "actPersonalizationOptions"}},
      {"grpProofing",
       "Proofing",
       {"actCheckSpelling"},
       {"actLiveSpellCheck", "actAutoCorrectText", "actSpellingOptions"}},
      {"grpOptions", "Options", {"actImportant"}, {"actEncoding", "actRichText", "actPlainText"}}}},
    {"tabFormat",
     "&Format",
     {{"grpFont", "Font", {}, {"actBold", "actItalics", "actUnderline", "actStripBlankLines", "actFormatPainter"}},
      {"grpParagraph",
       "Paragraph",
       {},
       {"actAlignLeft", "actAlignCenter", "actAlignRight", "actAlignJustify", "actBullets", "actNumbering", "actIndent",
        "actUnindent"}},
      {"grpStyles", "Styles", {"actStationery", "actBackgroundHeader"}, {}},
      {"grpSource", "Source", {"actEditHTMLSource", "actEditPlainText"}, {}}}},
    {"tabPicture",
     "&Picture",
     {{"grpInsertPicture", "Insert", {"actPictureFromFile"}, {"actPictureFromWeb", "actInsertClipArt"}},
      {"grpPictureCrop", "Crop", {"actPictureCrop"}, {}},
      {"grpPictureRotate", "Rotate", {"actRotateHeader"}, {}},
      {"grpPictureColors", "Colors", {"actPictureColorHeader"}, {}},
      {"grpPictureEffects", "Effects", {"actPictureEffectsHeader"}, {}},
      {"grpPictureFit", "Fit", {}, {"actFixAspect", "actResetPictureSize"}},
      {"grpPictureSize",
       "Size",
       {"actPictureProperties"},
       {"actEnlargePicture", "actReducePicture", "actCompressPictures"}},
      {"grpPictureAlign", "Align", {"actPictureAlignHeader"}, {}},
      {"grpPictureBorder", "Border", {"actPictureBorderHeader"}, {}},
      {"grpPictureReset", "Reset", {}, {"actPictureUndoLast", "actPictureReset"}}}},
    {"tabTable",
     "&Table",
     {{"grpTable", "Table", {"actNewTable", "actTableProperties"}, {"actShowTableBorder"}},
      {"grpRows", "Rows and Columns", {}, {"actRowInsert", "actRowDelete", "actColumnInsert", "actColumnDelete"}},
      {"grpCells", "Cells", {}, {"actCellInsert", "actCellDelete", "actCellsMerge", "actCellSplit"}}}},
};

// Compares the file's last suffix with each mask as plain text, ignoring case: "list.CSV" becomes
// "*.CSV" and matches "*.csv". Masks must therefore have the form "*.ext"; other wildcards are not
// interpreted. A file without a suffix becomes "*." and matches none of the lists above.
bool MatchesMasks(const QString& fileName, const QString& masks)
{
    const QString suffix = "*." + QFileInfo(fileName).suffix();
    for (const QString& mask : masks.split(';', Qt::SkipEmptyParts))
        if (mask.compare(suffix, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

// Pointers to the window's controls. Qt's parent widgets own them, so nothing here is deleted by
// hand; the null defaults let SelectedProfile be called before the profile combo exists.
struct TdlgSendMessage::Ui {
    Ribbon* ribbon = nullptr;
    QMenu* recentMenu = nullptr;
    QWidget* pnlTop = nullptr;
    QLabel* lblSubject = nullptr;
    QLineEdit* edtSubject = nullptr;
    QPushButton* btnSubjectFun = nullptr;
    QPushButton* btnTo = nullptr;
    QPushButton* btnCC = nullptr;
    QPushButton* btnBCC = nullptr;
    QComboBox* edtTo = nullptr;
    QComboBox* edtCC = nullptr;
    QComboBox* edtBCC = nullptr;
    QWidget* pnlFrom = nullptr;
    QComboBox* cmbSendProfile = nullptr;
    QPushButton* btnProfile = nullptr;
    QStatusBar* status = nullptr;
    QLabel* pnlRecipientStatus = nullptr;
    QLabel* pnlSizeStatus = nullptr;
    QLabel* pnlFormatStatus = nullptr;
    QTimer* tmrUpdateStatus = nullptr;
    QComboBox* cmbFontSize = nullptr;
    QComboBox* cmbFontName = nullptr;
    TColorPickerButton* btnFontColor = nullptr;
};

// Gives the recipients dialog its ties to the main window. SelectGroups stays unset when the links
// offer no choice of groups; otherwise the lambda looks the links up again at each call instead of
// holding the reference.
void ConnectToMainWindow(TdlgSendRecipients& recipients)
{
    MessageWindowLinks& links = Instance<MessageWindowLinks>();
    links.ConnectChooser(recipients.Chooser().Window);
    if (links.ChoosesGroups())
        recipients.SelectGroups = [](const QString& prompt) {
            return Instance<MessageWindowLinks>().SelectGroups(prompt);
        };
}

// The order of the steps counts. The header and status controls must exist before
// InitializeEditor, whose callbacks use them; the editor's actions and the font controls made
// there must exist before BuildRibbon places them; and the recipients' callback comes at the end
// because it touches nearly all of these.
TdlgSendMessage::TdlgSendMessage(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui>()), m_editor(new TfraEditor(this)),
      m_recipients(new TdlgSendRecipients(this))
{
    setObjectName("dlgSendMessage");
    setWindowTitle("Quorvane");
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    setAcceptDrops(true);
    new FormPlacement(*this, "Sending");

    ConnectToMainWindow(*m_recipients);

    BuildHeader();

    ui->pnlFrom = new QWidget(this);
    ui->pnlFrom->setObjectName("pnlFrom");
    ui->cmbSendProfile = new QComboBox(ui->pnlFrom);
    ui->cmbSendProfile->setObjectName("cmbSendProfile");
    ui->cmbSendProfile->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ui->cmbSendProfile->setMinimumContentsLength(40);
    ui->btnProfile = new QPushButton("P&rofile...", ui->pnlFrom);
    ui->btnProfile->setObjectName("btnProfile");
    auto* fromLabel = new QLabel("F&rom:", ui->pnlFrom);
    fromLabel->setBuddy(ui->cmbSendProfile);
    auto* from = new QHBoxLayout(ui->pnlFrom);
    from->setContentsMargins(4, 0, 4, 0);
    from->addWidget(fromLabel);
    from->addWidget(ui->cmbSendProfile, 1);
    from->addWidget(ui->btnProfile);
    // activated is sent for a choice by the user and not for setCurrentIndex, so SelectProfile can
    // move the selection without running ProfileChanged again.
    connect(ui->cmbSendProfile, &QComboBox::activated, this, &TdlgSendMessage::ProfileChanged);
    connect(ui->btnProfile, &QPushButton::clicked, this, &TdlgSendMessage::EditProfile);

    ui->status = new QStatusBar(this);
    ui->status->setObjectName("stbStatus");
    // The dialog already shows a size grip of its own, switched on above.
    ui->status->setSizeGripEnabled(false);
    ui->pnlRecipientStatus = new QLabel(ui->status);
    ui->pnlRecipientStatus->setObjectName("pnlRecipientStatus");
    ui->pnlSizeStatus = new QLabel(ui->status);
    ui->pnlSizeStatus->setObjectName("pnlSizeStatus");
    ui->pnlFormatStatus = new QLabel(ui->status);
    ui->pnlFormatStatus->setObjectName("pnlFormatStatus");
    ui->status->addWidget(ui->pnlRecipientStatus);
    ui->status->addWidget(ui->pnlSizeStatus, 1);
    ui->status->addPermanentWidget(ui->pnlFormatStatus);

    ui->tmrUpdateStatus = new QTimer(this);
    ui->tmrUpdateStatus->setObjectName("tmrUpdateStatus");
    // Single shot: each change in the editor starts the wait again, and one count follows the last
    // change.
    ui->tmrUpdateStatus->setSingleShot(true);
    ui->tmrUpdateStatus->setInterval(kStatusInterval);
    connect(ui->tmrUpdateStatus, &QTimer::timeout, this, &TdlgSendMessage::UpdateSizeStatus);

    // The editor calls back into the controls above while it is set up.
    InitializeEditor();
    BuildRibbon();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(ui->ribbon);
    layout->addWidget(ui->pnlTop);
    layout->addWidget(m_editor, 1);
    layout->addWidget(ui->pnlFrom);
    layout->addWidget(ui->status);
    resize(1120, 760);

    // The editor's own controls hand their released keys to the window too.
    m_editor->TextEditor().installEventFilter(this);
    // Found, not asked for: asking would make its engine before the start message is handed over.
    if (auto* html = m_editor->findChild<HtmlControl*>())
        html->installEventFilter(this);

    ShowCcLine();
    // Last: a change of the recipients refreshes the controls above.
    m_recipients->SetRecipientType(RecipientType::Email, [this](TRecipientChooser&) { RecipientsChanged(); });
}

// Defaulted here because the unique_ptr must see the complete Ui type to delete it.
TdlgSendMessage::~TdlgSendMessage() = default;

TRecipientChooser& TdlgSendMessage::Chooser() const
{
    return m_recipients->Chooser();
}

// Building the window

void TdlgSendMessage::BuildHeader()
{
    ui->pnlTop = new QWidget(this);
    ui->pnlTop->setObjectName("pnlTop");
    // The three address buttons open the same options dialog, so they share one slot.
    const auto addressButton = [this](const char* name, const QString& caption) {
        auto* button = new QPushButton(caption, ui->pnlTop);
        button->setObjectName(name);
        connect(button, &QPushButton::clicked, this, &TdlgSendMessage::RecipientOptionsClicked);
        return button;
    };
    const auto addressCombo = [this](const char* name) {
        auto* combo = new QComboBox(ui->pnlTop);
        combo->setObjectName(name);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(30);
        // Keeps Enter from adding typed text to the list. The typed address reaches the window
        // through editTextChanged instead.
        combo->setInsertPolicy(QComboBox::NoInsert);
        return combo;
    };
    ui->btnTo = addressButton("btnTo", "&To...");
    ui->btnCC = addressButton("btnCC", "&Cc...");
    ui->btnBCC = addressButton("btnBCC", "&Bcc...");
    ui->edtTo = addressCombo("edtTo");
    ui->edtCC = addressCombo("edtCC");
    ui->edtBCC = addressCombo("edtBCC");
    ui->lblSubject = new QLabel("S&ubject:", ui->pnlTop);
    ui->lblSubject->setObjectName("lblSubject");
    ui->edtSubject = new QLineEdit(ui->pnlTop);
    ui->edtSubject->setObjectName("edtSubject");
    ui->lblSubject->setBuddy(ui->edtSubject);
    ui->btnSubjectFun = new QPushButton(ui->pnlTop);
    ui->btnSubjectFun->setObjectName("btnSubjectFun");
    // Hidden until UpdateSubjectButton finds one of its words in the subject.
    ui->btnSubjectFun->setVisible(false);

    auto* grid = new QGridLayout(ui->pnlTop);
    grid->setContentsMargins(4, 4, 4, 0);
    grid->addWidget(ui->btnTo, 0, 0);
    // Spans two columns so that the line ends where the subject's extra button does.
    grid->addWidget(ui->edtTo, 0, 1, 1, 2);
    grid->addWidget(ui->btnCC, 1, 0);
    grid->addWidget(ui->edtCC, 1, 1, 1, 2);
    grid->addWidget(ui->btnBCC, 2, 0);
    grid->addWidget(ui->edtBCC, 2, 1, 1, 2);
    grid->addWidget(ui->lblSubject, 3, 0, Qt::AlignRight);
    grid->addWidget(ui->edtSubject, 3, 1);
    grid->addWidget(ui->btnSubjectFun, 3, 2);
    grid->setColumnStretch(1, 1);

    // Keeps m_displayedTo in step with what the user types, keystroke by keystroke. Text written
    // by RefreshAddressLines must not come back as an address, hence the m_refilling test; and a
    // line that is not editable shows the recipients, not a displayed address.
    connect(ui->edtTo, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (m_refilling || !ui->edtTo->isEditable())
            return;
        const int index = ui->edtTo->currentIndex();
        // The marked entry describes the mailing. While its text stands unchanged it is no address
        // and must not be parsed as one; as soon as the user edits it, the texts differ and the
        // new text is taken.
        if (index >= 0 && ui->edtTo->itemData(index, kPlaceholderRole).toBool() && ui->edtTo->itemText(index) == text)
            return;
        m_displayedTo = TextToSmtpAddress(text);
    });
    // As above, a refill is ignored, because the text it writes was made from m_cc in the first
    // place.
    connect(ui->edtCC, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!m_refilling)
            m_cc = TextToSmtpAddress(text);
    });
    // The window title contains the subject, so it follows each keystroke.
    connect(ui->edtSubject, &QLineEdit::textChanged, this, [this] {
        UpdateHeading();
        UpdateSubjectButton();
    });
    connect(ui->btnSubjectFun, &QPushButton::clicked, this, &TdlgSendMessage::PlaySubjectClip);
}

void TdlgSendMessage::InitializeEditor()
{
    m_editor->setObjectName("fraEditor");
    // All callbacks are filled in before Initialize, since the editor may call them while it is
    // being set up. They capture this, which holds because the editor is a child of the window and
    // does not outlive it.
    EditorHost host;
    host.Kind = EditorKind::NewMessage;
    host.SubjectEdit = ui->edtSubject;
    host.PersonalizationFieldSet = kListFields;
    host.OnPreview = [this](TfraEditor&) { PreviewMessage(false); };
    host.OnSend = [this](TfraEditor&, EditorSendKind kind) { btnSendClick(kind); };
    // The choice crosses this boundary as its enum number, so the numbers of EditorSaveChoice must
    // agree with what SaveAndClose expects.
    host.OnSaveClose = [this](TfraEditor&, EditorSaveChoice choice) { SaveAndClose(static_cast<int>(choice)); };
    host.OnPersonalizationUsed = [this](TfraEditor&, bool& allow) { ConfirmPersonalizedSending(allow); };
    host.OnGetPersonalizationFields = [this](TfraEditor&, int& fieldSet, QStringList& list) {
        GetPersonalizationFieldSource(fieldSet, list);
    };
    host.OnUpdateHeading = [this](TfraEditor&) { UpdateHeading(); };
    host.OnOpenFile = [this](TfraEditor&, const QString& fileName) { OpenDroppedFile(fileName); };
    // start on a running timer begins the wait anew: changes at 0, 1000 and 2000 ms lead to one
    // count at 3750 ms, not one for each keystroke.
    host.OnChange = [this](TfraEditor&) { ui->tmrUpdateStatus->start(); };
    host.OnModeChanged = [this](TfraEditor&, bool carried) { ChangeHTMLMode(carried); };
    host.OnMessageLoaded = [this](TfraEditor&, int profileId, const TSmtpAddress& sender) {
        ApplyMessageFileProfile(profileId, sender);
    };
    host.OnGetSendingInfo = [this](TfraEditor&, EditorSendingInfo& info) { GetSendingContext(info); };
    host.OnLoadRequest = [this](TfraEditor&, const QString& request) { LoadRequested(request); };
    host.OnOpenSentMessage = [this](TfraEditor&, qint64 sentLogRecord) {
        // The recent menu numbers the rows in the log's own order, without a filter.
        Table& log = dmQV().tblSendLog;
        if (!log.Active()) {
            Beep();
            return;
        }
        log.SetFiltered(false);
        log.SetIndexName({});
        // Record numbers run from 1 to RecordCount: with five rows, 1 to 5 are taken, while 0 and
        // 6 beep. The check must follow the removal of the filter, as a filtered table could
        // report another count.
        if (sentLogRecord < 1 || sentLogRecord > log.RecordCount()) {
            Beep();
            return;
        }
        // LoadMessageFromSendLog reads the log's current row, so the row has to be set first. The
        // table is shared, and its filter, index and position are not put back afterwards.
        log.SetRecNo(sentLogRecord);
        LoadMessageFromSendLog();
    };
    m_editor->Initialize(host);

    // The first callback can refuse a file for the selected profile's method and leaves accept as
    // it came for the others. The second rebuilds the window's own list and byte count from the
    // frame.
    m_editor->Attachments().Initialize(
        false, true,
        [this](TfraAttachment&, const QString& entry, bool& accept) {
            // Amazon takes only some kinds of files; its check tells the user why one is refused.
            if (SendsThroughAmazon(SelectedProfile().GetSendingMethod()))
                accept = IsSesAttachmentType(entry, true);
        },
        [this](TfraAttachment&) { GetTrueAttachmentsList(); });

    // These controls are made here because the editor drives them through SetHostControls;
    // BuildRibbon later moves the font controls into the Font group.
    ui->recentMenu = new QMenu(this);
    ui->recentMenu->setObjectName("mnuRecent");
    auto* fontNames = new TExFontComboBox(this);
    fontNames->setObjectName("cmbFontName");
    fontNames->SetDropDownWidth(250);
    ui->cmbFontName = fontNames;
    ui->cmbFontSize = new QComboBox(this);
    ui->cmbFontSize->setObjectName("cmbFontSize");
    // Editable, so that a size missing from the list can be typed.
    ui->cmbFontSize->setEditable(true);
    ui->cmbFontSize->addItems(
        {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"});
    // Wide enough to read a font's name; its list opens wider still.
    ui->cmbFontName->setFixedWidth(fontMetrics().averageCharWidth() * 22);
    ui->cmbFontSize->setFixedWidth(fontMetrics().averageCharWidth() * 8);
    ui->btnFontColor = new TColorPickerButton(this);
    ui->btnFontColor->setObjectName("btnFontColor");
    ui->btnFontColor->setToolTip("Font Color");
    m_editor->SetHostControls({.RecentMenu = ui->recentMenu,
                               .FromSentLog = true,
                               .OnUpdate = [this](TfraEditor&) { OnEditorControlsUpdate(); },
                               .SaveMode = false,
                               .ColourButton = ui->btnFontColor,
                               .SizeCombo = ui->cmbFontSize,
                               .FontCombo = ui->cmbFontName});
}

// Turns kPages into ribbon pages, then fills the quick access bar and the application menu. Every
// command is looked up by name and left out when the editor does not have it, so a name misspelt
// in the table shows up as a missing button and not as an error.
void TdlgSendMessage::BuildRibbon()
{
    ui->ribbon = new Ribbon(this);
    ui->ribbon->setObjectName("ribbon");
    EditorActionList& actions = m_editor->Actions();
    for (const PageSpec& pageSpec : kPages) {
        RibbonPage* page = ui->ribbon->AddPage(pageSpec.Title, pageSpec.Name);
        for (const GroupSpec& groupSpec : pageSpec.Groups) {
            QList<QAction*> large;
            QList<QAction*> small;
            for (const char* name : groupSpec.Large)
                if (QAction* action = actions.Find(name))
                    large << action;
            for (const char* name : groupSpec.Small)
                if (QAction* action = actions.Find(name))
                    small << action;
            // The Font group is kept even if none of its commands exist, because it also holds the
            // name, size and color controls. Other groups without a command are dropped.
            const bool fontGroup = QString(groupSpec.Name) == "grpFont";
            if (large.isEmpty() && small.isEmpty() && !fontGroup)
                continue;
            RibbonGroup* group = page->AddGroup(groupSpec.Title, {}, groupSpec.Name);
            if (fontGroup) {
                // The font's name, size and colour share the first row.
                auto* fontRow = new QWidget(group);
                fontRow->setObjectName("pnlFontRow");
                auto* row = new QHBoxLayout(fontRow);
                row->setContentsMargins(0, 0, 0, 0);
                row->setSpacing(2);
                row->addWidget(ui->cmbFontName);
                row->addWidget(ui->cmbFontSize);
                row->addWidget(ui->btnFontColor);
                group->AddWidget(fontRow);
                // Moved into the group, it is hidden until shown again.
                fontRow->show();
            }
            for (QAction* action : large) {
                // The menu's name is derived from the action's: "actPersonalize" gives
                // "popPersonalize". replace changes each "act" in the name, not just the first, so
                // a name containing it twice would need care. Where no such menu exists, the
                // action's own menu is used, and that may be null.
                QMenu* menu = actions.FindMenu(QString(action->objectName()).replace("act", "pop"));
                if (!menu)
                    menu = action->menu();
                group->AddAction(action, RibbonButtonSize::Large, menu);
                ui->ribbon->RegisterAction(action);
            }
            for (QAction* action : small) {
                group->AddAction(action, RibbonButtonSize::Small);
                ui->ribbon->RegisterAction(action);
            }
        }
    }
    for (const char* name : {"actOpen", "actUndo", "actRedo", "actCheckSpelling"})
        if (QAction* action = actions.Find(name))
            ui->ribbon->QuickAccessBar()->addAction(action);

    RibbonApplicationMenu* menu = ui->ribbon->FileMenu();
    if (QAction* open = actions.Find("actOpen"))
        menu->AddAction(open, 'O');
    if (QAction* save = actions.Find("actSaveToFile"))
        menu->AddAction(save, 'S');
    if (QAction* saveAs = actions.Find("actSaveAs")) {
        menu->AddAction(saveAs, 'A');
        // Hangs below Save As, so it is looked up only when that command exists.
        if (QAction* stationery = actions.Find("actSaveAsStationery"))
            menu->AddSubAction(saveAs, stationery);
    }
    if (QAction* print = actions.Find("actPrint"))
        menu->AddAction(print, 'P');
    auto* editorOptions = new QAction("Editor Options...", this);
    editorOptions->setObjectName("actEditorOptions");
    // The dialog may have changed defaults that the window copied when it was shown, so they are
    // read again afterwards. The same holds for the sending options below.
    connect(editorOptions, &QAction::triggered, this, [this] {
        ShowOtherSendingOptions(this, kEditorOptionsOnly);
        ResetAfterOptions();
    });
    auto* sendingOptions = new QAction("Sending Options...", this);
    sendingOptions->setObjectName("actSendingOptions");
    connect(sendingOptions, &QAction::triggered, this, [this] {
        LifeCycle().DisplayOptions(false, kSendingOptionsPage, false);
        ResetAfterOptions();
    });
    auto* exit = new QAction("Exit", this);
    exit->setObjectName("actExit");
    connect(exit, &QAction::triggered, this, &QDialog::close);
    menu->AddAction(editorOptions, 'E', true);
    menu->AddAction(sendingOptions, 'N');
    menu->AddAction(exit, 'X', true);
    connect(ui->ribbon->HelpAction(), &QAction::triggered, this, [this] { ShowHelpTopic(this, "index9.htm"); });
    SetupToolbarPager(*ui->ribbon, false);
}

// Showing

void TdlgSendMessage::SetEditMode(bool edit)
{
    // Call this before the window is shown: showEvent reads the flag to decide whether the main
    // window's groups become the recipients and whether a new message gets a signature. In edit
    // mode the recipients belong to the stored task, so their controls are locked.
    m_editMode = edit;
    for (QWidget* control :
         std::initializer_list<QWidget*>{ui->edtTo, ui->edtCC, ui->edtBCC, ui->btnTo, ui->btnCC, ui->btnBCC})
        control->setEnabled(!edit);
    m_editor->ShowSaveActions(edit);
    if (QAction* preview = m_editor->Actions().Find("actPreview"))
        preview->setVisible(!edit);
}

// Puts this window's working values back to the stored defaults, which also empties Cc and Bcc.
// The sender override is left alone; showEvent clears it separately.
void TdlgSendMessage::ResetSendingDefaults()
{
    // A copy for this window. It can drop to 1 for personalized messages or for the built-in
    // server without changing the setting.
    m_recipientsPerMessage = Instance<TSendingSettings>().MessageRecipientCount;
    // Must come before SelectProfile, which searches the combo's entries.
    FillProfileCombo();
    SelectProfile(Instance<TSendingProfiles>().GetRoleProfileID(SendingRole::Administrator));
    m_displayedTo = Instance<TProgramSettings>().DefaultToAddress;
    m_cc.Clear();
    m_bcc.Clear();
}

void TdlgSendMessage::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window gets further show events, for example after being minimized. Without this mark they
    // would reset the addresses and the profile the user has chosen. A property that was never set
    // reads as false.
    if (property("shown").toBool())
        return;
    setProperty("shown", true);
    m_noQuestion = false;
    m_senderOverride.Clear();
    ResetSendingDefaults();
    if (m_editMode)
        if (QAction* preview = m_editor->Actions().Find("actPreview"))
            preview->setVisible(false);

    // Recipients already given win, in this order: a custom list, then a loaded file. Only without
    // either are the main window's selected groups considered.
    TRecipientChooser& chooser = Chooser();
    if (!chooser.CustomList.isEmpty()) {
        chooser.SetRecipientMode(RecipientChoice::CustomList);
    } else if (chooser.File && chooser.File->FileLoaded()) {
        chooser.SetRecipientMode(RecipientChoice::File);
    } else {
        // Displayed and GridBound are optional callbacks. Unset, they give 0 and false, and the
        // groups are not taken over.
        const int mode = chooser.Window.Displayed ? chooser.Window.Displayed().DisplayMode : 0;
        const bool bound = chooser.Window.GridBound && chooser.Window.GridBound();
        if (!m_editMode && mode >= 4 && mode <= 6 && bound) {
            chooser.SetRecipientMode(RecipientChoice::SelectedGroups);
            if (chooser.IsGroupSelection())
                for (const QString& group : chooser.GetSelectedGroupNames()) {
                    // The first group with a reply address decides: if the first of three selected
                    // groups has none and the second has one, the second's is used and the third
                    // is not asked. GetEffectiveSender uses it while groups are selected.
                    m_groupReply = GetGroupReplyAddress(group);
                    if (m_groupReply.HasAddress())
                        break;
                }
        } else if (dmQV().tblMain.Active()) {
            // Drops a filter that is still set on the main table before the recipients are
            // counted.
            dmQV().tblMain.SetFiltered(false);
        }
    }
    // Comes before the profile check, because the effective number of recipients per message
    // depends on the total counted here.
    UpdateRecipientStatus();
    CheckRecipientsPerMessageForProfile(true);

    // Only a new message without a start argument takes the stored format and the signature.
    // Content is tested again after the format is set, so that the signature goes into an empty
    // message.
    if (!m_editMode && !m_editor->HasContent() && m_startArgument.isEmpty()) {
        m_editor->SetHTMLMode(Instance<TProgramSettings>().MessageFormatHTML);
        if (!m_editor->HasContent())
            m_editor->InsertSignature(SelectedProfile().Signature);
    }
    ChangeHTMLMode(false);
    // What the window itself put in is no change by the user; without this, closing an untouched
    // message would ask whether to save it. It is repeated below because LoadStartArgument may
    // bring in stationery.
    m_editor->SetModified(false);
    LoadStartArgument();
    m_editor->SetModified(false);
    ui->edtSubject->setFocus();
}

void TdlgSendMessage::LoadStartArgument()
{
    // A message with a start argument is loaded through LoadRequested, so stationery is used only
    // when there is none, and only while the message is still empty.
    if (m_startArgument.isEmpty()) {
        if (!m_editor->HasContent())
            m_editor->LoadStationeryFile();
        return;
    }
}

void TdlgSendMessage::SetStartArgument(const QString& argument)
{
    // Kept even when loading is left to the editor: showEvent tests it to keep the signature and
    // stationery out of a message that is about to be loaded.
    m_startArgument = argument;
    // The editor loads it once its HTML control exists, through OnLoadRequest; one that exists already loads it now.
    if (m_editor->IsDocumentCreated() && !argument.isEmpty())
        LoadRequested(argument);
    else
        m_editor->LoadRequest = argument;
}

// Two fixed markers choose the current row of the task table or of the sent log; any other text is
// taken as a file name. The task marker is the same one that ShowMessageWindow tests to switch on
// edit mode.
void TdlgSendMessage::LoadRequested(const QString& request)
{
    if (request == u"T~A~S~K")
        LoadTaskMessage();
    else if (request == u"L~O~G")
        LoadMessageFromSendLog();
    else
        OpenDroppedFile(request);
    m_editor->SetModified(false);
}

void TdlgSendMessage::FillProfileCombo()
{
    // Remembered before clear empties the combo, so that the same profile can be selected again at
    // the end.
    const int current = SelectedProfile().ID;
    const QSignalBlocker blocker(ui->cmbSendProfile);
    ui->cmbSendProfile->clear();
    // The caption is for reading; the raw item goes into the entry's data, where SelectProfile and
    // SelectedProfile find the profile's ID.
    for (const QString& item : SendingProfileItems(MethodNumber(SendingMethod::Sms), true))
        ui->cmbSendProfile->addItem(SendingProfileItemCaption(item), item);
    if (current > 0)
        SelectProfile(current);
}

void TdlgSendMessage::SelectProfile(int id)
{
    QStringList items;
    for (int i = 0; i < ui->cmbSendProfile->count(); ++i)
        items << ui->cmbSendProfile->itemData(i).toString();
    // The current index is handed in as a fallback. A negative result leaves the selection as it
    // is.
    const int index = FindSendingProfileItem(items, id, ui->cmbSendProfile->currentIndex());
    if (index >= 0)
        ui->cmbSendProfile->setCurrentIndex(index);
    // The edit field also shows who the mail comes from.
    const QString item = ui->cmbSendProfile->currentData().toString();
    // Done after the selection has moved, since GetEffectiveSender reads the selected profile.
    // Selecting the profile that is already current is therefore a way to refresh the caption
    // after a change of sender, and other methods here use it so.
    if (!item.isEmpty() && index >= 0)
        ui->cmbSendProfile->setItemText(index, SendingProfileItemCaption(item, GetEffectiveSender().GetDisplayText()));
}

// Looks the profile up afresh on each call, so an edited profile is seen without storing a copy.
// Without a combo or a positive ID the result is a default-constructed profile, which callers must
// be able to handle.
TSendingProfile TdlgSendMessage::SelectedProfile() const
{
    TSendingProfile profile;
    if (!ui->cmbSendProfile)
        return profile;
    const int id = SendingProfileItemID(ui->cmbSendProfile->currentData().toString());
    if (id > 0)
        Instance<TSendingProfiles>().ProfileByID(id, kAdminRoleProfileID, profile);
    return profile;
}

// The effective values

int TdlgSendMessage::GetRecipientsPerMessage() const
{
    // m_recipientsPerMessage is only the wish; the sending method and the total also have a say.
    // Use this method rather than the member wherever the real number matters.
    return EffectiveRecipientsPerMessage(m_recipientsPerMessage, SelectedProfile().GetSendingMethod(),
                                         m_recipientTotal);
}

RecipientField TdlgSendMessage::GetRecipientField() const
{
    // Follows from the effective number per message, so the header line carrying the recipients
    // can change with the profile or the total.
    return EffectiveRecipientField(GetRecipientsPerMessage(), SelectedProfile().GetSendingMethod());
}

// The first address found wins: the sender set for this message, the selected groups' reply
// address, the profile's sender, and at the end the general default. The group address counts only
// while groups are selected, so switching to a file leaves it stored but unused.
TSmtpAddress TdlgSendMessage::GetEffectiveSender() const
{
    if (m_senderOverride.HasAddress())
        return m_senderOverride;
    if (Chooser().IsGroupSelection() && m_groupReply.HasAddress())
        return m_groupReply;
    TSendingProfile profile = SelectedProfile();
    return profile.Sender.HasAddress() ? profile.Sender : Instance<TSendingProfiles>().GetDefaultEmailAddress();
}

void TdlgSendMessage::SetSenderOverride(const TSmtpAddress& address)
{
    m_senderOverride = address;
    // A sender set by hand replaces the group's reply address. With groups selected an empty
    // address clears it too, so emptying the sender leads back to the profile's and not to the
    // group's.
    if (address.HasAddress() || Chooser().IsGroupSelection())
        m_groupReply.Clear();
}

QString TdlgSendMessage::GetMessageRecipientsText() const
{
    // The chooser knows nothing of a stored task's recipients; the text saved with the task is
    // shown instead.
    if (m_editMode)
        return m_taskRecipientsText;
    TRecipientChooser& chooser = Chooser();
    // A single message to a single recipient is shown by that recipient's name or address. In
    // other cases, or when the details cannot be had, the general description at the end is used.
    if (GetRecipientsPerMessage() == 1 && m_recipientTotal == 1) {
        switch (chooser.GetRecipientMode()) {
        case RecipientChoice::CustomList: {
            const QStringList lines = chooser.CustomLines();
            if (!lines.isEmpty())
                return lines.first();
            break;
        }
        default: {
            RecipientDetails details;
            // GetCurrentRecipientDetails reports on the chooser's current position, so that must
            // be moved to the first recipient beforehand.
            chooser.FirstRecipient();
            if (!chooser.GetCurrentRecipientDetails(details))
                break;
            // A search that found one member makes a mailing of one: the line says that the main window's view
            // chose that member, so that nobody takes it for the mailing list.
            if (chooser.IsSearchSelection())
                return chooser.GetRecipientsDescription(true) + ": " + details.DisplayText;
            return details.DisplayText;
        }
        }
    }
    return chooser.GetRecipientsDescription(false);
}

// The summary and the address lines

void TdlgSendMessage::UpdateRecipientStatus(std::optional<int> count)
{
    // With no more than two entries the profile row is hidden, unless an override or a group's
    // reply address applies: the caption then shows a sender the user needs to see.
    const bool fewProfiles = ui->cmbSendProfile->count() <= 2;
    ui->pnlFrom->setVisible(!fewProfiles || m_senderOverride.HasAddress() || m_groupReply.HasAddress());
    // A caller that knows the number passes it, as LoadTaskMessage does with the stored total; it
    // counts as exact. Otherwise the chooser is asked, and its answer may be an estimate, which
    // the summary text is told.
    if (count) {
        m_recipientTotal = *count;
        m_estimated = false;
    } else if (m_editMode) {
        // The stored total stays.
    } else {
        const RecipientCount counted = Chooser().GetRecipientCountEstimate();
        m_recipientTotal = counted.Count;
        m_estimated = counted.Estimated;
    }
    // m_recipientTotal has to be up to date here, because GetRecipientsPerMessage reads it. The
    // address lines come last for the same reason.
    const QString text = RecipientSummaryText(m_recipientTotal, m_estimated, GetRecipientsPerMessage());
    ui->pnlRecipientStatus->setText(text);
    AddToDebugLog("UpdateRecipientStatus", "%s", text);
    AddToDebugLog("UpdateRecipientStatus", "Recipients: %s", Chooser().GetRecipientsDescription(true));
    RefreshAddressLines();
}

// Refills one address line. The current text goes on top and is taken out of the history first, so
// it is listed once: history a, b, c with b current gives b, a, c. With recipients set, the top
// entry describes the mailing and current is ignored. An empty historyFile or a fixed line gets no
// history.
void TdlgSendMessage::FillAddressCombo(QComboBox& combo, const QString& historyFile, bool editable,
                                       const QString& current, bool recipients)
{
    combo.clear();
    combo.setEditable(editable);
    QStringList items;
    if (editable && !historyFile.isEmpty())
        ReadAddressHistory(historyFile, items);
    const QString text = recipients ? QString(kPlaceholder) : current;
    items.removeAll(text);
    combo.addItems(items);
    if (recipients) {
        QString shown = GetMessageRecipientsText();
        // If the mailing itself goes out in Bcc, the additional Bcc address shares the line, after
        // a comma.
        if (&combo == ui->edtBCC && m_bcc.HasAddress())
            shown += ", " + m_bcc.GetDisplayText();
        combo.insertItem(0, shown);
        combo.setItemData(0, true, kPlaceholderRole);
    } else {
        combo.insertItem(0, text);
    }
    // Inserting at 0 pushes an already current history entry down to index 1, so the top entry has
    // to be selected again.
    combo.setCurrentIndex(0);
    if (editable)
        combo.setEditText(combo.itemText(0));
}

void TdlgSendMessage::RefreshAddressLines()
{
    // Filling the combos sends editTextChanged. With this set, the handlers do not write the shown
    // text back into m_displayedTo and m_cc. ScopedValue restores the flag on leaving the method.
    const ScopedValue<bool> refilling(m_refilling, true);
    const RecipientField field = GetRecipientField();
    // When the recipients travel in Cc or Bcc, the To line is free: it becomes editable and shows
    // m_displayedTo. Otherwise it holds the fixed description of the mailing.
    const bool hidden = field != RecipientField::To;
    FillAddressCombo(*ui->edtTo, AddressHistoryPath(AddressHistory::To), hidden,
                     hidden ? m_displayedTo.GetDisplayText() : QString(), field == RecipientField::To);
    FillAddressCombo(*ui->edtCC, AddressHistoryPath(AddressHistory::Cc), true, m_cc.GetDisplayText(),
                     field == RecipientField::Cc);
    FillAddressCombo(*ui->edtBCC, {}, false, m_bcc.GetDisplayText(), field == RecipientField::Bcc);
    // Runs on each refresh and so must repeat the edit mode test, or it would unlock the button
    // that SetEditMode has disabled.
    ui->btnBCC->setEnabled(!m_editMode && field == RecipientField::Bcc);
    ShowCcLine();
}

void TdlgSendMessage::ShowCcLine()
{
    // An existing Cc address shows the line whatever the setting says, so that nobody gets a copy
    // unnoticed by the user.
    const bool shown = Instance<TDeliverySettings>().SendField == 1 || m_cc.HasAddress();
    ui->edtCC->setVisible(shown);
    ui->btnCC->setVisible(shown);
}

void TdlgSendMessage::RecipientOptionsClicked()
{
    const TSendingProfile profile = SelectedProfile();
    // The values go into the dialog and come back in the same structure. Enabled tells which of
    // them apply to this mailing and profile.
    RecipientOptions options{.DisplayedTo = {.Enabled = RecipientsHidden(), .Address = m_displayedTo},
                             .Sender = {.Enabled = profile.SupportsCustomSender(true), .Address = m_senderOverride},
                             .Bcc = {.Enabled = true, .Address = m_bcc},
                             .Cc = {.Enabled = true, .Address = m_cc}};
    m_recipients->ShowRecipientOptions(options);
    // A value that does not apply is not copied back, so an address kept from another profile or
    // mailing is not overwritten.
    if (options.DisplayedTo.Enabled)
        m_displayedTo = options.DisplayedTo.Address;
    if (options.Sender.Enabled)
        SetSenderOverride(options.Sender.Address);
    m_cc = options.Cc.Address;
    m_bcc = options.Bcc.Address;
    if (Chooser().GetRecipientMode() == RecipientChoice::File && Chooser().File)
        m_editor->AddToRecentFiles(Chooser().File->FileName());
    // Selects the profile that was current before the dialog opened, which also puts the possibly
    // changed sender into its caption.
    SelectProfile(profile.ID);
    UpdateRecipientStatus();
}

void TdlgSendMessage::RecipientsChanged()
{
    // The personalization menu may list fields of the earlier source, such as the columns of a
    // file that is no longer used, so its entries are dropped.
    if (QMenu* fields = m_editor->Actions().FindMenu("popPersonalize"))
        fields->clear();
    UpdateRecipientStatus();
}

// The profile

void TdlgSendMessage::ProfileChanged()
{
    // The entry for a new profile is a command, not a profile. If creation is cancelled, the
    // administrator's profile is selected, so the selection does not rest on that entry.
    if (ui->cmbSendProfile->currentData().toString() == kNewProfileItem ||
        ui->cmbSendProfile->currentText() == kNewProfileItem) {
        TSendingProfile created;
        if (Instance<TSendingProfiles>().PromptToCreateProfile(&created)) {
            FillProfileCombo();
            SelectProfile(created.ID);
        } else {
            SelectProfile(Instance<TSendingProfiles>().GetRoleProfileID(SendingRole::Administrator));
        }
    }
    const TSendingProfile profile = SelectedProfile();
    // Under a profile that cannot send for another address both substitutes are dropped for good;
    // switching back to the earlier profile does not restore them.
    if (!profile.SupportsCustomSender(true)) {
        m_senderOverride.Clear();
        m_groupReply.Clear();
    }
    const QString signature = m_editor->HTMLMode ? profile.Signature.HTMLSignature : profile.Signature.PlainSignature;
    // The signature follows the profile only while the message is untouched, so that text already
    // written is not disturbed. A profile with no signature for the current format leaves the
    // message alone.
    if (m_editor->Untouched && !signature.isEmpty())
        m_editor->InsertSignature(profile.Signature);
    // May lower the recipients per message to 1, and the status and address lines below depend on
    // that number.
    CheckRecipientsPerMessageForProfile(false);
    UpdateRecipientStatus();
    UpdateHeading();
}

void TdlgSendMessage::EditProfile()
{
    const int id = SelectedProfile().ID;
    if (!Instance<TSendingProfiles>().PromptToEditProfile(id))
        return;
    // The combo is rebuilt from the profile store, so the cached profiles must go first or the old
    // values would be shown.
    Instance<TSendingProfiles>().ResetCache();
    FillProfileCombo();
    SelectProfile(id);
    CheckRecipientsPerMessageForProfile(false);
    UpdateRecipientStatus();
    UpdateHeading();
}

// The built-in server sends one message for each recipient, so this window's number is forced to 1
// whatever the user answers. The stored setting changes only after Yes, and without prompt the
// question is not asked.
void TdlgSendMessage::CheckRecipientsPerMessageForProfile(bool prompt)
{
    if (SelectedProfile().GetSendingMethod() == MethodNumber(SendingMethod::BuiltInSmtpServer) &&
        GetRecipientsPerMessage() != 1) {
        if (prompt &&
            MessageDialog({.Text = "Using the QVN SMTP Server requires the server to send out messages individually "
                                   "(i.e. one e-mail per recipient). Do you want to permanently change your send "
                                   "option to single recipients?",
                           .Type = MessageType::Information}) == Answer::Yes)
            Instance<TSendingSettings>().MessageRecipientCount = 1;
        m_recipientsPerMessage = 1;
    }
    // Done for every profile, not just the built-in server, since this method also runs after each
    // change of profile.
    m_editor->UpdateEditorButtons();
}

// Rereads the defaults first, then checks them against the profile, and only then refreshes the
// display, since each step uses the result of the one before.
void TdlgSendMessage::ResetAfterOptions()
{
    ResetSendingDefaults();
    CheckRecipientsPerMessageForProfile(true);
    UpdateRecipientStatus();
    UpdateHeading();
}

// Heading, size and format

void TdlgSendMessage::UpdateHeading()
{
    const TSendingProfile profile = SelectedProfile();
    const int method = profile.GetSendingMethod();
    // Tests a range of method numbers, so a method added between these two would count as one with
    // a character set. For methods outside it the heading gets an empty one.
    const bool charSets =
        method >= MethodNumber(SendingMethod::Smtp) && method <= MethodNumber(SendingMethod::AmazonSmtp);
    m_heading = MessageHeading({.Subject = ui->edtSubject->text(),
                                .CharSet = charSets ? m_editor->GetCharSet() : QString(),
                                .LoadedHtml = m_editor->HTMLMode && m_editor->IsSourceCacheActive(),
                                .SourcePreservation = Instance<TProgramSettings>().HtmlSourceCodePreservation});
    setWindowTitle(m_heading);
}

void TdlgSendMessage::UpdateSizeStatus()
{
    // The method is also called directly; a count still waiting would then only repeat this one.
    ui->tmrUpdateStatus->stop();
    // The attachments' bytes come from the last GetTrueAttachmentsList, so the files are not read
    // for each count: an estimate of 20,000 bytes with 300,000 bytes attached gives 320,000.
    ui->pnlSizeStatus->setText(
        MessageSizeText(m_editor->GetEstimatedMessageSize() + m_attachmentBytes, m_attachmentStatus));
}

// Brings the title, buttons and format label in line with the editor's mode. The size is counted
// only if the content was carried over into the new format.
void TdlgSendMessage::ChangeHTMLMode(bool contentCarried)
{
    UpdateHeading();
    m_editor->UpdateEditorButtons();
    ui->pnlFormatStatus->setText(m_editor->HTMLMode ? "  Format: HTML" : "  Format: Plain Text");
    if (contentCarried)
        UpdateSizeStatus();
}

void TdlgSendMessage::OnEditorControlsUpdate()
{
    // The format and Important commands are checkable: their buttons show the pressed state themselves.
    for (const char* name : {"actRichText", "actPlainText", "actImportant"})
        if (QAction* action = m_editor->Actions().Find(name))
            action->setCheckable(true);
}

void TdlgSendMessage::PlaySubjectClip()
{
    // The clip plays from a copy, so that the player may keep it open while the program goes on.
    const QString word = ui->btnSubjectFun->text().toLower();
    const QString clip = SharedDataFolder() + "Sounds/" + word + ".wav";
    const QString copy = TempFolder() + word + ".wav";
    // QFile::copy does not overwrite, so the copy from an earlier click has to go first. If a
    // player still holds it and it cannot be removed, the copy fails and the window beeps.
    QFile::remove(copy);
    if (!QFile::copy(clip, copy) || !ShellOpen(copy))
        Beep();
}

void TdlgSendMessage::UpdateSubjectButton()
{
    // The whole subject must be the word, apart from outer spaces and case: " SING " shows a
    // button "Sing", while "Sing along" shows none.
    const QString subject = ui->edtSubject->text().trimmed().toLower();
    const bool shown = subject == u"laugh" || subject == u"sing";
    ui->btnSubjectFun->setVisible(shown);
    if (shown)
        ui->btnSubjectFun->setText(subject.left(1).toUpper() + subject.mid(1));
}

// Attachments and the message record

void TdlgSendMessage::GetTrueAttachmentsList(const QString* body)
{
    constexpr char kTag[] = "GetTrueAttachmentsList";
    // Rebuilt from nothing on each call, so the list, the bytes and the status text match. The
    // attached files come before the body's pictures: one that is both is listed once, as an
    // attachment.
    m_attachmentList.clear();
    m_attachmentBytes = 0;
    int attachments = 0;
    int pictures = 0;
    const auto listed = [this](const QString& file) {
        if (m_attachmentList.contains(file, Qt::CaseInsensitive))
            return true;
        // Pictures are stored as markers and not as bare paths, so the file name inside each
        // marker has to be compared too. as_const keeps the loop from detaching the shared list.
        for (const QString& entry : std::as_const(m_attachmentList)) {
            const CidMarker marker = ParseCidMarker(entry);
            if (marker.IsMarker && marker.FileName.compare(file, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    for (const QString& file : m_editor->Attachments().GetAttachments()) {
        if (listed(file))
            continue;
        m_attachmentList << file;
        ++attachments;
        // A file that does not exist has size 0 here, so a missing attachment stays listed without
        // adding to the total.
        m_attachmentBytes += QFileInfo(file).size();
        AddToDebugLog(kTag, "True Attachment: %s", file);
    }
    if (m_editor->HTMLMode) {
        // ShowStoredMessage passes the stored body; other callers leave the pointer null, and the
        // editor gets an empty string.
        for (const QString& picture : m_editor->GetTrueAttachmentsList(body ? *body : QString())) {
            if (listed(picture))
                continue;
            // The marker ties the file to a content ID made from its name, the means by which an
            // HTML body refers to a picture sent along with it.
            m_attachmentList << MakeCidMarker(picture, true, TfraEditor::ImageFileNameToContentID(picture));
            ++pictures;
            m_attachmentBytes += QFileInfo(picture).size();
        }
    }
    m_attachmentStatus = AttachmentStatusText(attachments, pictures);
    if (m_attachmentList.isEmpty()) {
        m_attachmentBytes = 0;
        AddToDebugLog(kTag, "Status=No Attachments");
    }
    UpdateSizeStatus();
    AddToDebugLog(kTag, "End, attachment count=%d", static_cast<int>(m_attachmentList.size()));
}

// Collects the editor's present state into one message. rewritePictures affects HTML only, and
// contentIds has no effect without it. The plain text is taken in both formats.
TVtMessage TdlgSendMessage::BuildMessage(bool rewritePictures, bool contentIds)
{
    QString body = m_editor->GetMessageBody(true, true);
    if (m_editor->HTMLMode && rewritePictures)
        body = m_editor->SetHTMLImageSources(body, contentIds);
    const QString plain = m_editor->GetPlainTextBody();
    AddToDebugLog("BuildMessage", "Plain text: %s", plain);
    // The command's checked state decides the urgency; the editor's own flag is used only if the
    // command does not exist.
    QAction* important = m_editor->Actions().Find("actImportant");
    return MakeVtMessage({.Subject = ui->edtSubject->text(),
                          .Body = body,
                          .PlainTextBody = plain,
                          .HTML = m_editor->HTMLMode,
                          .CharSet = m_editor->GetCharSet(),
                          .Urgent = important ? important->isChecked() : m_editor->Important});
}

// Gives a list of one address or an empty list. With onlyWhenHidden, the address is left out while
// the recipients themselves are visible.
QStringList TdlgSendMessage::ExtraAddressList(const TSmtpAddress& address, bool onlyWhenHidden) const
{
    if (address.IsEmpty() || (onlyWhenHidden && !RecipientsHidden()))
        return {};
    return {address.GetDisplayText()};
}

// Editor callbacks

void TdlgSendMessage::ConfirmPersonalizedSending(bool& allow)
{
    allow = true;
    // Messages already go out one by one, so a personalization field changes nothing and needs no
    // question.
    if (GetRecipientsPerMessage() == 1)
        return;
    // A reference to the setting itself: ticking the box in the dialog is remembered without a
    // further step here.
    bool& dontWarn = Instance<TProgramSettings>().DontWarnWhenSwitchingToPersonalized;
    const Answer answer = MessageDlgWithCheckBox(
        {.Text = "As you have inserted personalization fields into your message Quorvane will send separate emails "
                 "to each recipient.",
         .Type = MessageType::Confirmation,
         .Buttons = {Answer::Ok, Answer::Cancel},
         .Default = Answer::Ok,
         .Caption = "Send Personal Messages?",
         .CheckCaption = "Don't show this message again"},
        dontWarn);
    // Refusing keeps the number of recipients per message and tells the editor not to use the
    // field.
    if (answer != Answer::Ok) {
        allow = false;
        return;
    }
    // A message with fields differs from one recipient to the next, so they can no longer share
    // one. This holds for this window; the stored setting stays.
    m_recipientsPerMessage = 1;
    UpdateRecipientStatus();
}

void TdlgSendMessage::GetPersonalizationFieldSource(int& fieldSet, QStringList& list)
{
    // A stored task comes first, because its fields were saved with it, whatever the chooser now
    // holds. A file's columns count only while it is loaded; otherwise the list's own fields
    // apply, and the empty list says that no names are supplied.
    if (m_editMode) {
        fieldSet = kTaskFields;
        list = m_taskFields;
    } else if (Chooser().GetRecipientMode() == RecipientChoice::File && Chooser().File &&
               Chooser().File->FileLoaded()) {
        fieldSet = kFileFields;
        list = Chooser().File->ColumnNames();
    } else {
        fieldSet = kListFields;
        list.clear();
    }
}

void TdlgSendMessage::GetSendingContext(EditorSendingInfo& info)
{
    info.Profile = SelectedProfile();
    info.IsDefaultProfile =
        info.Profile.ID == Instance<TSendingProfiles>().GetRoleProfileID(SendingRole::Administrator);
    // Only the sender set for this message, not the effective one; the profile's own sender goes
    // along in info.Profile.
    info.SenderAddress = GetSenderOverride();
}

void TdlgSendMessage::ApplyMessageFileProfile(int profileId, const TSmtpAddress& sender)
{
    // An ID of 0 or less, or a sender without an address, leaves the window's present choice in
    // place.
    if (profileId > 0)
        SelectProfile(profileId);
    if (sender.HasAddress())
        SetSenderOverride(sender);
    // Selecting the same profile again puts the new sender into its caption, which was written
    // before the override was set.
    SelectProfile(SelectedProfile().ID);
}

// The suffix decides: recipient lists go to the chooser, style sheets to the message, and anything
// else is opened as a message. An .odt therefore counts as a recipient list here, not as a letter.
void TdlgSendMessage::OpenDroppedFile(const QString& fileName)
{
    if (MatchesMasks(fileName, kRecipientListMasks)) {
        if (m_editMode) {
            ShowError("Recipients of an active message cannot be modified.");
            return;
        }
        if (Chooser().File) {
            Chooser().File->OpenFile(fileName);
            m_recipients->ShowRecipientsFileDialog(false);
            // Tested after the dialog, since the file may have failed to open. Without a loaded
            // file the earlier choice of recipients stays.
            if (Chooser().File->FileLoaded())
                Chooser().SetRecipientMode(RecipientChoice::File);
        }
        UpdateRecipientStatus();
    } else if (QFileInfo(fileName).suffix().compare("css", Qt::CaseInsensitive) == 0) {
        m_editor->ApplyCssFile(fileName, false);
    } else {
        m_editor->OpenMessageFile(fileName, ui->edtSubject, true);
    }
}

void TdlgSendMessage::dragEnterEvent(QDragEnterEvent* event)
{
    // Any dragged URL is let in; dropEvent sorts out those that are not local files.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TdlgSendMessage::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    AddToDebugLog("WMDropFiles", "FileCount: %d", static_cast<int>(urls.size()));
    // The questions below run their own event loop, in which another drop could start this method
    // again in the middle of the list. The guard allows drops again however the method is left.
    setAcceptDrops(false);
    const Finally again([this] { setAcceptDrops(true); });
    for (const QUrl& url : urls) {
        const QString file = url.toLocalFile();
        // A web address has no local file name and is passed over.
        if (file.isEmpty())
            continue;
        // Files dropped here become pictures or attachments; unlike in OpenDroppedFile, a .csv is
        // attached and not read as a recipient list. Answering No attaches the picture.
        if (MatchesMasks(file, kDroppedPictureMasks) &&
            MessageDialog({.Text = QString("You have dropped an image (%1) onto the window. Do you want to insert the "
                                           "image into your message?\n\nYES: Insert the image into the message\nNO: "
                                           "Add the file as an attachment")
                                       .arg(QFileInfo(file).fileName()),
                           .Type = MessageType::Confirmation}) == Answer::Yes)
            m_editor->InsertPicture(file);
        else
            m_editor->Attachments().AddAttachment(file);
    }
    event->acceptProposedAction();
}

// Loading stored messages

void TdlgSendMessage::LoadTaskMessage()
{
    // Reads the task table's current row, which the caller must have set.
    const Table& task = dmQV().tblSendTasks;
    m_editor->EmbeddedImages().clear();
    m_recipientsPerMessage = task.Get(SendTask::SendRecipPerMessage);
    // Set before SelectProfile, which writes the effective sender into the profile's caption. A
    // group's reply address has no place in a stored task and is cleared.
    m_senderOverride = TextToSmtpAddress(task.Get(SendTask::MessageSender));
    m_groupReply.Clear();
    SelectProfile(task.Get(SendTask::SendMethod));
    m_recipientTotal = task.Get(SendTask::RecipientTotal);
    m_taskRecipientsText = task.Get(SendTask::DisplayRecipients);
    m_taskFields = TextToLines(task.Get(SendTask::PersonalizedFields));
    // The stored date settings go to the editor ahead of the message whose fields may use them.
    m_editor->DateFormat = task.Get(SendTask::PersonalizedDateFormat);
    m_editor->DateCurrentYearText = task.Get(SendTask::PersonalizedDateCurrentYear);
    ShowStoredMessage({.Subject = task.Get(SendTask::Subject),
                       .Body = task.Get(SendTask::Body),
                       .PlainTextBody = task.Get(SendTask::PlainTextBody),
                       .HTML = task.Get(SendTask::HTMLFormat),
                       .CharSet = task.Get(SendTask::CharSet),
                       .Urgent = task.Get(SendTask::Urgent)},
                      task.Get(SendTask::Attachments), task.Get(SendTask::CustomizedPlainTextBody),
                      task.Get(SendTask::HTMLBasePath));
    const auto stored = [&](const auto& column) { return TextToSmtpAddress(task.Get(column).trimmed()); };
    m_displayedTo = stored(SendTask::SendCustomToRecip);
    m_cc = stored(SendTask::SendCustomCCRecip);
    m_bcc = stored(SendTask::SendCustomBCCRecip);
    // Runs after all addresses are set, because it refills the lines from them. Passing the stored
    // total marks it as exact.
    UpdateRecipientStatus(m_recipientTotal);
}

void TdlgSendMessage::LoadMessageFromSendLog()
{
    const Table& log = dmQV().tblSendLog;
    // The tests run from left to right, so no field is read from a closed or empty table. A row
    // lacking both subject and body has nothing to show.
    if (!log.Active() || log.RecordCount() == 0 ||
        (log.Get(SendLog::Subject).isEmpty() && log.Get(SendLog::Body).isEmpty())) {
        Beep();
        return;
    }
    // Only the content is taken over. Recipients, profile and sender stay as they are in the
    // window, so an old message can go to a new mailing.
    ShowStoredMessage(GetCurrentSentMessage(), log.Get(SendLog::Attachments), log.Get(SendLog::CustomizedPlainTextBody),
                      log.Get(SendLog::HTMLBasePath));
}

void TdlgSendMessage::ShowStoredMessage(const TVtMessage& message, const QString& attachments, bool customizedPlain,
                                        const QString& htmlBasePath)
{
    // An error is shown and ends the loading here; the parts already set before it remain in the
    // window.
    try {
        m_editor->EmbeddedImages().clear();
        ui->edtSubject->setText(message.Subject);
        m_editor->Attachments().LoadFromField(attachments, true);
        if (message.HTML)
            m_editor->SetHTMLBody(message.Body);
        else
            m_editor->SetTextBody(message.Body);
        m_editor->SetHTMLBasePath(htmlBasePath);
        if (customizedPlain) {
            m_editor->SetCustomPlainTextBody(message.PlainTextBody);
            m_editor->SetCustomPlainTextBodyActive(true);
        } else {
            // Cleared expressly, so that a plain text version from a message loaded earlier does
            // not stay with this one.
            m_editor->SetCustomPlainTextBody({});
            m_editor->SetCustomPlainTextBodyActive(false);
        }
        m_editor->SetCharSet(message.CharSet);
        m_editor->Important = message.Urgent;
        if (message.HTML)
            m_editor->CheckSourceForEmbeddedImages(false, message.Body, false);
        // Uses the stored body itself rather than what the editor would give back at this moment.
        GetTrueAttachmentsList(&message.Body);
        for (const QString& file : m_editor->Attachments().GetAttachments()) {
            // A file name with a personalization field differs for each recipient, so its
            // existence cannot be tested here.
            if (HasPersonalizationField(file) || QFileInfo::exists(file))
                continue;
            // The frame's list is what gets stored: a file the user lets go leaves it.
            if (MessageDialog({.Text = QString("The attached file, %1, cannot be located. Do you still want to attach "
                                               "the file?")
                                           .arg(file),
                               .Type = MessageType::Warning}) == Answer::No) {
                QStringList kept = m_editor->Attachments().GetAttachments();
                kept.removeAll(file);
                m_editor->Attachments().LoadFromList(kept, false);
            }
        }
    } catch (const std::exception& error) {
        ShowError("An error was displaying your message: \n" + ErrorText(error));
    }
}

// Closing

bool TdlgSendMessage::CloseQuery()
{
    // True means that the window may close. An unchanged message, or m_noQuestion, skips the
    // question.
    if (!m_editor->IsModified() || m_noQuestion)
        return true;
    const Answer answer = MessageDialog({.Text = "Do you want to save changes?",
                                         .Type = MessageType::Confirmation,
                                         .Buttons = {Answer::Yes, Answer::No, Answer::Cancel}});
    if (answer == Answer::Cancel)
        return false;
    if (answer == Answer::No)
        return true;
    // A stored task goes back to its record, and a failure there keeps the window open. A new
    // message is saved through the editor.
    if (m_editMode)
        return SaveTaskChanges();
    // A save that was cancelled or failed leaves the message unsaved: the window stays with it.
    m_editor->Save(true);
    return !m_editor->IsModified();
}

// QDialog calls this for Escape and would hide the window at once. Going through close sends
// closeEvent, and with it the question about unsaved changes.
void TdlgSendMessage::reject()
{
    close();
}

void TdlgSendMessage::closeEvent(QCloseEvent* event)
{
    // After an accepted result the message has been dealt with, so nothing is asked. The result is
    // tested first, which keeps CloseQuery from running in that case.
    if (result() != QDialog::Accepted && !CloseQuery()) {
        event->ignore();
        return;
    }
    setAcceptDrops(false);
    // In edit mode the chooser was not used to pick members, so there is no filter to release.
    if (!m_editMode)
        m_recipients->ReleaseChangedMemberFilter();
    // Remembered as the format for the next new message, which showEvent reads.
    Instance<TProgramSettings>().MessageFormatHTML = m_editor->HTMLMode;
    event->accept();
    // Calls the base class directly: this class's reject would call close and come back here.
    if (result() != QDialog::Accepted)
        QDialog::reject();
}

// Called from the window's own key events and from the event filter, and returns true when the key
// is used up. The modifiers must equal Alt exactly, so Alt+Shift+S is not taken for sending.
bool TdlgSendMessage::HandleKeyUp(QKeyEvent& event)
{
    if (event.modifiers() == Qt::AltModifier && event.key() == Qt::Key_P) {
        PreviewMessage(false);
        return true;
    }
    if (event.modifiers() == Qt::AltModifier && event.key() == Qt::Key_S) {
        // The one-click setting decides whether the shortcut sends now or leads to scheduling.
        btnSendClick(Instance<TMessageEditorSettings>().OneClickSending ? EditorSendKind::Now
                                                                        : EditorSendKind::Scheduled);
        return true;
    }
    m_editor->HandleShortCut(event);
    return event.isAccepted();
}

void TdlgSendMessage::keyReleaseEvent(QKeyEvent* event)
{
    if (!HandleKeyUp(*event))
        QDialog::keyReleaseEvent(event);
}

bool TdlgSendMessage::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested before the cast, which is valid only for key events. Returning true stops
    // the key from reaching the watched control, so a shortcut is not handled twice.
    if (event->type() == QEvent::KeyRelease && HandleKeyUp(*static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

// The main window's message window

namespace {

// Lets other code open these windows through the MessageWindows interface without knowing their
// classes.
class MessageWindowProvider : public MessageWindows {
public:
    bool ProvidesMessageWindow() const override { return true; }

    bool ShowMessageWindow(const QString& source, bool recipientsFirst, const QStringList* recipients) override
    {
        // Lives on the stack for one message; exec blocks until it closes, and TaskStored must be
        // read before the window is destroyed at the return.
        TdlgSendMessage window;
        // Cancelling the choice of recipients ends the call with false before the message window
        // has been shown.
        if (recipientsFirst && !window.Recipients().ShowRecipientsFileDialog(true))
            return false;
        // Must be set before exec, as the first showEvent looks at the custom list ahead of every
        // other source.
        if (recipients)
            window.Chooser().SetCustomList(*recipients);
        // Comes before SetStartArgument, which can load the task at once; the address lines then
        // need the flag to show the task's stored recipients.
        if (source == u"T~A~S~K")
            window.SetEditMode(true);
        window.SetStartArgument(source);
        window.exec();
        return window.TaskStored();
    }

    void ShowSmsWindow(const QString& body) override { PromptToSendSMSMessage(nullptr, body); }

    void ShowLetterEditor(const QString& body) override
    {
        // Stays in force until the letter editor returns. The leading :: on the call picks the
        // free function; without it the name would refer to this method.
        DialogBracket bracket;
        ::ShowLetterEditor(false, body);
    }
};

}  // namespace

// Registers the provider as the program's MessageWindows; call it before anything asks for a
// message window.
void ProvideMessageWindows()
{
    Provide<MessageWindows, MessageWindowProvider>();
}
