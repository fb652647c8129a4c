/*
 * Shows the sending profiles as a list whose row number doubles as the index into m_profiles. The
 * handlers take the current row from Selected, and those that add, remove or move a profile change
 * both the list and m_profiles, so that the two stay in step. UpdateButtons then decides which
 * actions the current row allows. SaveProfiles is the one place that writes the file, and
 * PromptToEditSendingProfiles runs the dialog and turns exceptions into a message.
 */
#include "ui/options/sending_profiles_dialog.h"

#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "platform/program_state.h"
#include "sending/profile_check.h"
#include "sending/sending_profiles.h"
#include "ui/controls/help_viewer.h"
#include "ui/options/sending_profile_editor.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TdlgSendingProfiles::TdlgSendingProfiles(QWidget* owner) : QDialog(owner)
{
    setObjectName("dlgSendingProfiles");
    setWindowTitle("Sending Profiles");
    setSizeGripEnabled(true);

    auto* heading = new QLabel("Add or edit your Sending Profiles", this);
    heading->setObjectName("lblHeading");
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    lbxSendingProfiles = new QListWidget(this);
    lbxSendingProfiles->setObjectName("lbxSendingProfiles");
    lbxSendingProfiles->setIconSize(QSize(24, 24));
    lbxSendingProfiles->installEventFilter(this);
    heading->setBuddy(lbxSendingProfiles);

    const auto button = [this](const QString& caption, const char* name) {
        auto* made = new QPushButton(caption, this);
        made->setObjectName(name);
        // Push buttons in a QDialog are auto-default unless told otherwise, so Enter could press
        // one of these. Switching it off leaves Enter to OK.
        made->setAutoDefault(false);
        return made;
    };
    btnAddProfile = button("&Add...", "btnAddProfile");
    btnEditSendingProfile = button("&Edit...", "btnEditSendingProfile");
    btnRemoveProfile = button("&Remove", "btnRemoveProfile");
    btnSendTest = button("Send &Test Email...", "btnSendTest");
    const auto arrow = [this](const char* name, const char* icon, Qt::ArrowType type, const QString& hint) {
        auto* made = new QToolButton(this);
        made->setObjectName(name);
        made->setIcon(QIcon::fromTheme(icon));
        if (made->icon().isNull())
            made->setArrowType(type);
        made->setToolTip(hint);
        made->setAccessibleName(hint);
        return made;
    };
    btnPromoteProfile = arrow("btnPromoteProfile", "go-up", Qt::UpArrow, "Move up");
    btnDemoteProfile = arrow("btnDemoteProfile", "go-down", Qt::DownArrow, "Move down");

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    buttons->button(QDialogButtonBox::Help)->setObjectName("btnHelp");
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlgSendingProfiles::Ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, "index22.htm"); });

    auto* side = new QVBoxLayout;
    side->addWidget(btnAddProfile);
    side->addWidget(btnEditSendingProfile);
    side->addWidget(btnRemoveProfile);
    auto* moves = new QHBoxLayout;
    moves->addWidget(btnPromoteProfile);
    moves->addWidget(btnDemoteProfile);
    moves->addStretch(1);
    side->addLayout(moves);
    side->addStretch(1);
    side->addWidget(btnSendTest);

    auto* grid = new QGridLayout;
    grid->addWidget(lbxSendingProfiles, 0, 0);
    grid->addLayout(side, 0, 1);
    grid->setColumnStretch(0, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(grid, 1);
    layout->addWidget(buttons);

    connect(btnAddProfile, &QPushButton::clicked, this, &TdlgSendingProfiles::AddProfile);
    connect(btnEditSendingProfile, &QPushButton::clicked, this, &TdlgSendingProfiles::EditProfile);
    connect(lbxSendingProfiles, &QListWidget::itemDoubleClicked, this, &TdlgSendingProfiles::EditProfile);
    connect(btnRemoveProfile, &QPushButton::clicked, this, &TdlgSendingProfiles::RemoveProfile);
    connect(btnPromoteProfile, &QToolButton::clicked, this, [this] { MoveProfile(true); });
    connect(btnDemoteProfile, &QToolButton::clicked, this, [this] { MoveProfile(false); });
    connect(btnSendTest, &QPushButton::clicked, this, &TdlgSendingProfiles::SendTest);
    // Select can emit this signal too, so UpdateButtons may be entered again from its own
    // Select(0). The inner call finds row 0 selected and does not select again.
    connect(lbxSendingProfiles, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    setTabOrder(lbxSendingProfiles, btnAddProfile);
    resize(560, 380);
}

void TdlgSendingProfiles::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A second load would throw away removals and moves that are not saved yet. std::exchange sets
    // the flag and returns its earlier value, so only the first show gets past this line.
    if (std::exchange(m_loaded, true))
        return;
    m_fileName = Instance<TSendingProfiles>().GetProfilesIniFilename();
    m_profiles.LoadFromIni(m_fileName);
    RefreshList();
}

bool TdlgSendingProfiles::eventFilter(QObject* watched, QEvent* event)
{
    // The key goes straight to RemoveProfile, past the enabled state of the Remove button, so
    // RemoveProfile has to check count and selection itself. Returning true keeps the key from the
    // list widget.
    if (watched == lbxSendingProfiles && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        RemoveProfile();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

int TdlgSendingProfiles::Selected() const
{
    return lbxSendingProfiles->currentRow();
}

void TdlgSendingProfiles::Select(int index)
{
    lbxSendingProfiles->setCurrentRow(index);
}

// Rebuilds the rows from m_profiles and keeps the selected position, not the selected profile. The
// row is read first because clear() resets it to -1. It is then brought into range: position 4
// with three rows becomes 2, and an empty list gives -1, which selects nothing.
void TdlgSendingProfiles::RefreshList()
{
    int index = Selected();
    QStringList items;
    m_profiles.AssignTo(items);
    lbxSendingProfiles->clear();
    for (const QString& item : std::as_const(items)) {
        auto* row =
            new QListWidgetItem(SendingMethodIcon(SendingProfileItemMethod(item)), SendingProfileItemName(item));
        row->setData(Qt::UserRole, item);
        lbxSendingProfiles->addItem(row);
    }
    if (index < 0)
        index = 0;
    if (index >= lbxSendingProfiles->count())
        index = lbxSendingProfiles->count() - 1;
    Select(index);
    UpdateButtons();
}

void TdlgSendingProfiles::UpdateButtons()
{
    const int count = lbxSendingProfiles->count();
    if (Selected() < 0 && count > 0)
        Select(0);
    const int index = Selected();
    btnEditSendingProfile->setEnabled(index >= 0);
    btnRemoveProfile->setEnabled(index >= 0);
    btnPromoteProfile->setEnabled(index > 0);
    // With three rows, row 0 can only move down, row 2 only up and row 1 both ways. A single row
    // can do neither, as 0 > 0 and 0 < 0 are both false.
    btnDemoteProfile->setEnabled(index >= 0 && index < count - 1);
    btnSendTest->setEnabled(index >= 0);
}

// Writes the whole of m_profiles, so a save made for an added or edited profile also stores
// earlier removals and moves, and Cancel does not take those back. The shared cache is reset even
// when the save fails. Only Ok looks at the result.
bool TdlgSendingProfiles::SaveProfiles()
{
    const bool saved = m_profiles.SaveToIni(m_fileName);
    Instance<TSendingProfiles>().ResetCache();
    return saved;
}

void TdlgSendingProfiles::AddProfile()
{
    // The editor's own lists of profiles read the file: it must hold what this list shows.
    SaveProfiles();
    TSendingProfile profile;
    if (!CreateSendingProfile(profile))
        return;
    Select(m_profiles.Add(profile));
    // A profile made is kept, whatever the list's own OK or Cancel.
    SaveProfiles();
    RefreshList();
}

void TdlgSendingProfiles::EditProfile()
{
    SaveProfiles();
    const int index = Selected();
    if (index < 0) {
        Beep();
        return;
    }
    // The editor works on a copy, so cancelling it leaves the entry in m_profiles as it was.
    TSendingProfile profile = m_profiles.GetProfileByIndex(index);
    if (!EditSendingProfile(profile))
        return;
    m_profiles.SetProfileByIndex(index, profile);
    SaveProfiles();
    RefreshList();
}

void TdlgSendingProfiles::RemoveProfile()
{
    // One profile has to remain. An empty list passes this test and ends at the beep below,
    // because nothing can be selected.
    if (m_profiles.Count() == 1) {
        MessageDialog({.Text = "You cannot delete the default sending profile.  Create a new profile before deleting "
                               "this one.",
                       .Type = MessageType::Information,
                       .Buttons = {Answer::Ok}});
        return;
    }
    const int index = Selected();
    if (index < 0) {
        Beep();
        return;
    }
    try {
        const TSendingProfile profile = m_profiles.GetProfileByIndex(index);
        if (!Confirm(Format("Are you sure you want to delete the profile, \"%s\"?", profile.GetProfileName())))
            return;
        Instance<TSendingProfiles>().ResetCache();
        // Only the list in memory changes here; the removal reaches the file with the next
        // SaveProfiles.
        m_profiles.Delete(index);
        // takeItem hands the item over to the caller, so it must be deleted here. Removing row 1
        // of four then selects row 1 again, while removing row 3 selects min(3, 2) = 2.
        delete lbxSendingProfiles->takeItem(index);
        Select(std::min(index, lbxSendingProfiles->count() - 1));
        UpdateButtons();
    } catch (const std::exception& error) {
        ShowError("An error was encountered removing your profile: " + QString::fromUtf8(error.what()));
    }
}

void TdlgSendingProfiles::MoveProfile(bool up)
{
    const int index = Selected();
    if (index < 0) {
        Beep();
        return;
    }
    // The widget follows only if m_profiles has made the move; otherwise rows and indexes would no
    // longer match.
    if (!(up ? m_profiles.MoveUp(index) : m_profiles.MoveDown(index)))
        return;
    const int target = up ? index - 1 : index + 1;
    QListWidgetItem* item = lbxSendingProfiles->takeItem(index);
    // The target counts rows after the item was taken out. Moving row 1 down gives target 2: the
    // old row 2 has slipped to 1, and the item lands right behind it. Taking the item also
    // disturbs the current row, hence the Select below.
    lbxSendingProfiles->insertItem(target, item);
    Select(target);
    UpdateButtons();
}

void TdlgSendingProfiles::SendTest()
{
    const int index = Selected();
    if (index < 0) {
        Beep();
        return;
    }
    SendProfileTestMessage(m_profiles.GetProfileByIndex(index));
}

void TdlgSendingProfiles::Ok()
{
    // A failed save leaves the dialog open, with the changes still in the list.
    if (SaveProfiles())
        accept();
}

// Profiles added or edited before a Cancel are kept although the result is false, so a caller
// cannot take false to mean that nothing changed.
bool PromptToEditSendingProfiles()
{
    try {
        TdlgSendingProfiles dialog(QApplication::activeWindow());
        return dialog.exec() == QDialog::Accepted;
    } catch (const std::exception& error) {
        const QString message = QString::fromUtf8(error.what());
        AddToDebugLog("PromptToEditSendingProfiles", "Error: %s", message);
        MessageDialog({.Text = "An error was encountered editing your sending profiles:\r\n" + message,
                       .Type = MessageType::Error,
                       .Buttons = {Answer::Ok}});
        return false;
    }
}
