/*
 * Edits the message editor, automated message, image and other sending settings in a modal dialog
 * with one tab or three. The constructor builds the controls, the first showEvent makes FormShow
 * copy the settings into them, and accept copies them back; Cancel skips accept, so the controls'
 * values are dropped. UpdateDependentControls greys what the present entries make useless and runs
 * on change signals as well as after loading. The remembered folder texts link FormShow and
 * accept: a folder is stored only if its text differs from the one shown.
 */
#include "ui/options/other_sending_options_dialog.h"

#include "app/program_settings.h"
#include "database/data_module.h"
#include "database/record_accessors.h"
#include "foundation/files.h"
#include "foundation/prompts.h"
#include "foundation/settings/editor_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/shell.h"
#include "foundation/text.h"
#include "platform/program_state.h"
#include "sending/sending_profiles.h"
#include "ui/controls/help_viewer.h"
#include "ui/editor/stationery_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Stands in the controls for no choice. DefaultStationery compares the edit's text with it, and
// accept spells the same text out in a comparison of its own, so the wording has to be changed in
// both places together.
constexpr char kNoneText[] = "< None >";
constexpr char kOwnXMailer[] = "Quorvane %VERSION%";

template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

QLabel* Buddy(const QString& text, QWidget* control)
{
    auto* label = new QLabel(text);
    label->setBuddy(control);
    return label;
}

// One of the two roles is enough: if the administrator sends by another method and automated
// messages go by SMTP, the loop passes the first, returns true at the second, and the name of the
// sending software can be edited.
bool XMailerEnabled()
{
    auto& profiles = Instance<TSendingProfiles>();
    for (SendingRole role : {SendingRole::Administrator, SendingRole::Automated}) {
        const int method = profiles.GetSendingMethod(role);
        if (method == MethodNumber(SendingMethod::Smtp) || method == MethodNumber(SendingMethod::BuiltInSmtpServer))
            return true;
    }
    return false;
}

// The setting is asked first, so with it on the database is not touched. The test of IsOpen guards
// the group query behind it: with no database open the answer is no. Of the query's results only 2
// counts as yes.
bool RemindersSent()
{
    if (Instance<TAutomatedMessages>().SendReminderForUnassignedGroups)
        return true;
    return dmQV().DBQV.IsOpen() && AnyGroupSendsReminders() == 2;
}

}  // namespace

// With pages 0 all three tabs are shown, with another value only the first. The controls of all
// three are created either way, because FormShow and UpdateDependentControls use them without
// asking which tabs are there.
TdlgOptionsSending::TdlgOptionsSending(QWidget* owner, int pages) : QDialog(owner)
{
    setObjectName("dlgOptionsSending");
    setWindowTitle("Other Sending Options");
    pgcSending = Named(new QTabWidget, "pgcSending");

    // Message Editor
    tabEditor = Named(new QWidget, "tabEditor");
    chkOneClickSending = Named(new QCheckBox("Allow one-click sending"), "chkOneClickSending");
    chkShowPreviewBeforeSending =
        Named(new QCheckBox("Always preview message before sending"), "chkShowPreviewBeforeSending");
    chkCheckSpellingBeforeSending =
        Named(new QCheckBox("Always check spelling before sending"), "chkCheckSpellingBeforeSending");
    edtStationeryFolder = Named(new QLineEdit, "edtStationeryFolder");
    btnStationeryFolder = Named(new QPushButton("Select..."), "btnStationeryFolder");
    edtStationeryFile = Named(new QLineEdit, "edtStationeryFile");
    edtStationeryFile->setReadOnly(true);
    lblStatFile = Named(Buddy("Default &Stationery:", edtStationeryFile), "lblStatFile");
    btnStatFile = Named(new QPushButton("Select..."), "btnStatFile");
    edtClipArtFolder = Named(new QLineEdit, "edtClipArtFolder");
    btnClipArtFolder = Named(new QPushButton("Select..."), "btnClipArtFolder");
    auto* editor = new QGridLayout(tabEditor);
    editor->addWidget(chkOneClickSending, 0, 0, 1, 3);
    editor->addWidget(chkShowPreviewBeforeSending, 1, 0, 1, 3);
    editor->addWidget(chkCheckSpellingBeforeSending, 2, 0, 1, 3);
    editor->addWidget(Buddy("Stationery &Folder:", edtStationeryFolder), 3, 0);
    editor->addWidget(edtStationeryFolder, 3, 1);
    editor->addWidget(btnStationeryFolder, 3, 2);
    editor->addWidget(lblStatFile, 4, 0);
    editor->addWidget(edtStationeryFile, 4, 1);
    editor->addWidget(btnStatFile, 4, 2);
    editor->addWidget(Buddy("&Clip Art Folder:", edtClipArtFolder), 5, 0);
    editor->addWidget(edtClipArtFolder, 5, 1);
    editor->addWidget(btnClipArtFolder, 5, 2);
    editor->setColumnStretch(1, 1);
    editor->setRowStretch(6, 1);

    // Automated Messages
    tabAutomated = Named(new QWidget, "tabAutomated");
    spnMaxSendAttempts = Named(new QSpinBox, "spnMaxSendAttempts");
    // The spin boxes clamp what they are given: a stored 150 would show as 100, and OK would then
    // store 100. Zero is allowed here and means no retry, which greys the delay; the delay itself
    // starts at 1.
    spnMaxSendAttempts->setRange(0, 100);
    spnResendDelay = Named(new QSpinBox, "spnResendDelay");
    spnResendDelay->setRange(1, 100);
    lblResendDelayBefore = Named(Buddy("After a", spnResendDelay), "lblResendDelayBefore");
    lblResendDelayAfter = Named(new QLabel("minute delay"), "lblResendDelayAfter");
    spnReminderFrequency = Named(new QSpinBox, "spnReminderFrequency");
    spnReminderFrequency->setRange(1, 1000);
    lblReminderFrequencyBefore =
        Named(Buddy("Send reminder messages every", spnReminderFrequency), "lblReminderFrequencyBefore");
    lblReminderFrequencyAfter = Named(new QLabel("months"), "lblReminderFrequencyAfter");
    cmbReminderUpdating = Named(new QComboBox, "cmbReminderUpdating");
    // Index 1 stands for UpdateReminderDateOnAnySend being true in FormShow and accept, so the
    // order of the entries carries the meaning.
    cmbReminderUpdating->addItems({"Last Reminder Message", "Any Message"});
    lblReminderUpdating = Named(Buddy("Send reminder on anniversary of:", cmbReminderUpdating), "lblReminderUpdating");
    auto* automated = new QGridLayout(tabAutomated);
    // The line has no parent yet; addLayout on a tab's grid adopts it together with its widgets.
    // The Other tab uses the lambda again for the JPEG quality.
    const auto row = [](std::initializer_list<QWidget*> widgets) {
        auto* line = new QHBoxLayout;
        for (QWidget* widget : widgets)
            line->addWidget(widget);
        line->addStretch();
        return line;
    };
    automated->addLayout(row({Buddy("&Retry", spnMaxSendAttempts), spnMaxSendAttempts,
                              new QLabel("time(s) when delivery of an automated message fails")}),
                         0, 0);
    automated->addLayout(row({lblResendDelayBefore, spnResendDelay, lblResendDelayAfter}), 1, 0);
    automated->addLayout(row({lblReminderFrequencyBefore, spnReminderFrequency, lblReminderFrequencyAfter}), 2, 0);
    automated->addLayout(row({lblReminderUpdating, cmbReminderUpdating}), 3, 0);
    automated->setRowStretch(4, 1);

    // Other
    tabOther = Named(new QWidget, "tabOther");
    chkAlwaysShowSendingErrors = Named(new QCheckBox("Always show sending errors"), "chkAlwaysShowSendingErrors");
    chkAddUserIDToHeader = Named(new QCheckBox("Embed Member ID in header of sent messages"), "chkAddUserIDToHeader");
    chkUseOutlookTextureBackgrounds =
        Named(new QCheckBox("Insert Outlook compatible background textures"), "chkUseOutlookTextureBackgrounds");
    cmbXMailer = Named(new QComboBox, "cmbXMailer");
    cmbXMailer->setEditable(true);
    cmbXMailer->addItems({kOwnXMailer, "Microsoft Office Outlook, Build 11.0.5510", kNoneText});
    cmbSendTasksFIFO = Named(new QComboBox, "cmbSendTasksFIFO");
    // As with the Amazon choice below, the first entry stands for the flag being true. FormShow
    // and accept both rely on index 0 for that, so another order of the entries would need both
    // changed.
    cmbSendTasksFIFO->addItems({"In the order they were created", "In turn"});
    cmbAmazon = Named(new QComboBox, "cmbAmazon");
    cmbAmazon->addItems({"Web API", "SMTP"});
    edtTempImageFolder = Named(new QLineEdit, "edtTempImageFolder");
    btnTempImageFolder = Named(new QPushButton("Select..."), "btnTempImageFolder");
    btnViewImagesFolder = Named(new QPushButton("View..."), "btnViewImagesFolder");
    chkConvertImagesToHTMLFormat =
        Named(new QCheckBox("Convert images to HTML supported formats:"), "chkConvertImagesToHTMLFormat");
    edtHTMLImageFormats = Named(new QLineEdit, "edtHTMLImageFormats");
    btnResetFormats = Named(new QPushButton("Reset"), "btnResetFormats");
    chkResizeLargeImages =
        Named(new QCheckBox("Reduce large images to their displayed size for faster sending"), "chkResizeLargeImages");
    spnJPEGQuality = Named(new QSpinBox, "spnJPEGQuality");
    spnJPEGQuality->setRange(1, 100);
    spnJPEGQuality->setSuffix("%");
    chkCopyAllImages = Named(new QCheckBox("Copy all embedded images to this folder"), "chkCopyAllImages");
    auto* other = new QGridLayout(tabOther);
    other->addWidget(chkAlwaysShowSendingErrors, 0, 0, 1, 4);
    other->addWidget(chkAddUserIDToHeader, 1, 0, 1, 4);
    other->addWidget(chkUseOutlookTextureBackgrounds, 2, 0, 1, 4);
    other->addWidget(Buddy("&Identify sending software as:", cmbXMailer), 3, 0);
    other->addWidget(cmbXMailer, 3, 1, 1, 3);
    other->addWidget(Buddy("Send active &tasks:", cmbSendTasksFIFO), 4, 0);
    other->addWidget(cmbSendTasksFIFO, 4, 1, 1, 3, Qt::AlignLeft);
    other->addWidget(Buddy("Amazon SES Sending &Method:", cmbAmazon), 5, 0);
    other->addWidget(cmbAmazon, 5, 1, 1, 3, Qt::AlignLeft);
    other->addWidget(Buddy("Save &images to:", edtTempImageFolder), 6, 0);
    other->addWidget(edtTempImageFolder, 6, 1);
    other->addWidget(btnTempImageFolder, 6, 2);
    other->addWidget(btnViewImagesFolder, 6, 3);
    other->addWidget(chkCopyAllImages, 7, 1, 1, 3);
    other->addWidget(chkConvertImagesToHTMLFormat, 8, 0);
    other->addWidget(edtHTMLImageFormats, 8, 1);
    other->addWidget(btnResetFormats, 8, 2);
    other->addWidget(chkResizeLargeImages, 9, 0, 1, 4);
    other->addLayout(row({Buddy("&Quality for JPEG saving:", spnJPEGQuality), spnJPEGQuality}), 10, 0, 1, 4);
    other->setColumnStretch(1, 1);
    other->setRowStretch(11, 1);

    pgcSending->addTab(tabEditor, "Message Editor");
    if (pages == 0) {
        pgcSending->addTab(tabAutomated, "Automated Messages");
        pgcSending->addTab(tabOther, " Other Sending Options ");
    } else {
        // The unused tabs are handed to the dialog, which deletes them with itself. The explicit
        // hide is needed because showing a dialog also shows its child widgets unless they were
        // hidden on purpose, and these would lie over the rest.
        tabAutomated->hide();
        tabOther->hide();
        tabAutomated->setParent(this);
        tabOther->setParent(this);
    }
    pgcSending->setCurrentWidget(tabEditor);
    // Room for a whole folder path.
    for (QLineEdit* edit : {edtStationeryFolder, edtStationeryFile, edtClipArtFolder, edtTempImageFolder})
        edit->setMinimumWidth(fontMetrics().averageCharWidth() * 48);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    buttons->button(QDialogButtonBox::Help)->setObjectName("btnHelp");
    // QDialog::accept is virtual, so this connection runs the dialog's own accept, which stores
    // the values before it closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { ShowHelpTopic(this, "other_sending_options.htm"); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcSending);
    layout->addWidget(buttons);

    // These signals also fire while FormShow fills the controls, so UpdateDependentControls may
    // run on half loaded values. It only switches enabled states, and the call at the end of
    // FormShow settles them.
    connect(spnMaxSendAttempts, &QSpinBox::valueChanged, this, &TdlgOptionsSending::UpdateDependentControls);
    connect(edtStationeryFolder, &QLineEdit::textChanged, this, &TdlgOptionsSending::UpdateDependentControls);
    connect(chkConvertImagesToHTMLFormat, &QCheckBox::toggled, this, &TdlgOptionsSending::UpdateDependentControls);
    connect(edtHTMLImageFormats, &QLineEdit::textChanged, this, &TdlgOptionsSending::UpdateDependentControls);
    // Setting the text raises textChanged, and UpdateDependentControls then greys the button,
    // since the list is back at the default.
    connect(btnResetFormats, &QPushButton::clicked, this,
            [this] { edtHTMLImageFormats->setText(TImageSettings::kDefaultImageFormats); });
    connect(btnStatFile, &QPushButton::clicked, this, &TdlgOptionsSending::ChooseStationery);
    connect(btnStationeryFolder, &QPushButton::clicked, this, [this] { ChooseFolder(edtStationeryFolder, true); });
    connect(btnClipArtFolder, &QPushButton::clicked, this, [this] { ChooseFolder(edtClipArtFolder, true); });
    connect(btnTempImageFolder, &QPushButton::clicked, this, [this] { ChooseFolder(edtTempImageFolder, false); });
    connect(btnViewImagesFolder, &QPushButton::clicked, this, [this] { OpenDocument(edtTempImageFolder->text()); });
}

// Fills the controls at the first show only. Qt can send show events again, for instance when a
// minimised window is restored, and a second FormShow would replace what the user had typed by the
// stored values.
void TdlgOptionsSending::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TdlgOptionsSending::FormShow()
{
    const auto& editor = Instance<TMessageEditorSettings>();
    chkOneClickSending->setChecked(editor.OneClickSending);
    chkShowPreviewBeforeSending->setChecked(editor.ShowPreviewBeforeSending);
    chkCheckSpellingBeforeSending->setChecked(editor.CheckSpellingBeforeSending);
    // Kept for accept, which compares it with the edit. If the getter gives a folder while the
    // setting itself is empty, an untouched edit leaves the setting empty instead of fixing that
    // folder in it.
    m_shownStationeryFolder = editor.GetStationeryFolder();
    edtStationeryFolder->setText(m_shownStationeryFolder);
    edtStationeryFile->setText(editor.StationeryFile.isEmpty() ? QString(kNoneText) : editor.StationeryFile);
    m_shownClipArtFolder = Instance<TClipArtSettings>().GetClipArtFolder();
    edtClipArtFolder->setText(m_shownClipArtFolder);

    // Settled once per opening, as no control of this dialog changes whether reminders are sent.
    // The greyed controls are still filled below, because accept writes their values back whether
    // they are enabled or not.
    const bool reminders = RemindersSent();
    for (QWidget* control :
         std::initializer_list<QWidget*>{lblReminderFrequencyBefore, spnReminderFrequency, lblReminderFrequencyAfter,
                                         lblReminderUpdating, cmbReminderUpdating})
        control->setEnabled(reminders);

    const auto& sending = Instance<TSendingSettings>();
    const auto& automated = Instance<TAutomatedMessages>();
    spnMaxSendAttempts->setValue(sending.MaxSendAttempts);
    spnResendDelay->setValue(sending.MinutesDelayBetweenAutomatedResendAttempts);
    spnReminderFrequency->setValue(automated.SendReminderFrequency);
    cmbReminderUpdating->setCurrentIndex(automated.UpdateReminderDateOnAnySend ? 1 : 0);

    auto& images = Instance<TImageSettings>();
    chkAlwaysShowSendingErrors->setChecked(sending.ShowSendingErrors);
    chkAddUserIDToHeader->setChecked(sending.AddUserIDToHeader);
    chkUseOutlookTextureBackgrounds->setChecked(sending.UseOutlookTextureBackgrounds);
    cmbSendTasksFIFO->setCurrentIndex(sending.SendTasksFIFO ? 0 : 1);
    cmbAmazon->setCurrentIndex(sending.UseApiForAmazonSending ? 0 : 1);
    m_shownImagesFolder = images.GetTemporaryImagesFolder();
    edtTempImageFolder->setText(m_shownImagesFolder);
    chkConvertImagesToHTMLFormat->setChecked(images.ConvertUnsupportedImages);
    edtHTMLImageFormats->setText(images.ImageFormatsOfHTML);
    chkResizeLargeImages->setChecked(images.ResizeLargeImages);
    spnJPEGQuality->setValue(images.GetJPEGQuality());
    chkCopyAllImages->setChecked(images.CopyAllImages);

    cmbXMailer->setEnabled(XMailerEnabled());
    if (cmbXMailer->isEnabled()) {
        const QString stored = sending.SMTPXMailerApp;
        cmbXMailer->setEditText(stored == u"-"      ? QString(kNoneText)
                                : !stored.isEmpty() ? stored
                                                    : QString(kOwnXMailer));
    }
    // Needed even though the signals are connected, because a control given the value it already
    // has sends none. With MaxSendAttempts 0 the spin box stays at its initial 0, and without this
    // call the delay controls could stay enabled.
    UpdateDependentControls();
}

void TdlgOptionsSending::UpdateDependentControls()
{
    const bool retries = spnMaxSendAttempts->value() > 0;
    lblResendDelayBefore->setEnabled(retries);
    spnResendDelay->setEnabled(retries);
    lblResendDelayAfter->setEnabled(retries);
    // Without a folder the default stationery is greyed but its text stays. DefaultStationery
    // treats a greyed edit as none, so OK with an empty folder stores no stationery.
    const bool folder = !edtStationeryFolder->text().isEmpty();
    btnStatFile->setEnabled(folder);
    edtStationeryFile->setEnabled(folder);
    lblStatFile->setEnabled(folder);
    edtHTMLImageFormats->setEnabled(chkConvertImagesToHTMLFormat->isChecked());
    // Reads the enabled state set just before, so the two statements have to keep this order.
    // Reset is offered only when the list can be edited and differs from the default.
    btnResetFormats->setEnabled(edtHTMLImageFormats->isEnabled() &&
                                edtHTMLImageFormats->text() != TImageSettings::kDefaultImageFormats);
}

// Gives the file to store, or an empty string for the none text, for a greyed edit and for a file
// that FileExistsQuiet does not find. As accept stores this result, a stationery that was deleted
// since it was chosen is dropped at the next OK.
QString TdlgOptionsSending::DefaultStationery() const
{
    const QString text = edtStationeryFile->text();
    if (text == kNoneText || !edtStationeryFile->isEnabled() || !FileExistsQuiet(text))
        return {};
    return text;
}

void TdlgOptionsSending::ChooseStationery()
{
    QString fileName;
    if (!PromptToSelectStationery(this, false, fileName) || fileName.isEmpty())
        return;
    edtStationeryFile->setText(fileName);
    // A default stationery makes new messages HTML.
    if (!DefaultStationery().isEmpty())
        Instance<TProgramSettings>().MessageFormatHTML = true;
}

// An empty answer leaves the edit alone. A chosen folder goes only into the edit, and accept
// stores it. With startAtEdit the prompt is given the folder shown to start from, otherwise an
// empty one.
void TdlgOptionsSending::ChooseFolder(QLineEdit* edit, bool startAtEdit)
{
    const QString folder =
        PromptForFolder({.Caption = "Select Folder", .InitialFolder = startAtEdit ? edit->text() : QString()});
    if (!folder.isEmpty())
        edit->setText(folder);
}

void TdlgOptionsSending::accept()
{
    auto& editor = Instance<TMessageEditorSettings>();
    editor.OneClickSending = chkOneClickSending->isChecked();
    editor.ShowPreviewBeforeSending = chkShowPreviewBeforeSending->isChecked();
    editor.CheckSpellingBeforeSending = chkCheckSpellingBeforeSending->isChecked();
    // A folder shown by its getter and left alone keeps the setting as it was.
    if (edtStationeryFolder->text() != m_shownStationeryFolder)
        editor.StationeryFolder = edtStationeryFolder->text();
    editor.StationeryFile = DefaultStationery();
    auto& clipArt = Instance<TClipArtSettings>();
    if (edtClipArtFolder->text() != m_shownClipArtFolder)
        clipArt.ClipArtFolder = edtClipArtFolder->text();

    // The other pages are there only when the dialog shows them.
    if (pgcSending->indexOf(tabAutomated) >= 0) {
        auto& sending = Instance<TSendingSettings>();
        auto& automated = Instance<TAutomatedMessages>();
        sending.MaxSendAttempts = spnMaxSendAttempts->value();
        // Stored even when the retries are 0 and the box is greyed, so the last delay is still
        // there when retries are turned on again.
        sending.MinutesDelayBetweenAutomatedResendAttempts = spnResendDelay->value();
        automated.SendReminderFrequency = spnReminderFrequency->value();
        automated.UpdateReminderDateOnAnySend = cmbReminderUpdating->currentIndex() == 1;

        auto& images = Instance<TImageSettings>();
        sending.ShowSendingErrors = chkAlwaysShowSendingErrors->isChecked();
        sending.AddUserIDToHeader = chkAddUserIDToHeader->isChecked();
        sending.UseOutlookTextureBackgrounds = chkUseOutlookTextureBackgrounds->isChecked();
        sending.SendTasksFIFO = cmbSendTasksFIFO->currentIndex() == 0;
        sending.UseApiForAmazonSending = cmbAmazon->currentIndex() == 0;
        if (edtTempImageFolder->text() != m_shownImagesFolder)
            images.TemporaryImagesFolder = edtTempImageFolder->text();
        images.ConvertUnsupportedImages = chkConvertImagesToHTMLFormat->isChecked();
        images.ImageFormatsOfHTML = edtHTMLImageFormats->text();
        images.ResizeLargeImages = chkResizeLargeImages->isChecked();
        images.JPEGQuality = spnJPEGQuality->value();
        images.CopyAllImages = chkCopyAllImages->isChecked();
        // FormShow fills the combo only when it is enabled. A disabled one still holds its first
        // entry from the constructor, and storing that would replace the setting with a value
        // nobody chose.
        if (cmbXMailer->isEnabled()) {
            const QString text = cmbXMailer->currentText();
            sending.SMTPXMailerApp = text.isEmpty() || SameText(text, u"< None >") ? QString(kNoneText) : text;
        }
    }
    QDialog::accept();
}

// Returns once the dialog is closed. The result of exec is not needed, because accept has already
// stored what OK takes over.
void ShowOtherSendingOptions(QWidget* owner, int pages)
{
    TdlgOptionsSending dialog(owner, pages);
    dialog.exec();
}
