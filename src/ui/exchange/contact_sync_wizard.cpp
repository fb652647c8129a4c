#include "ui/exchange/contact_sync_wizard.h"

#include "app/contact_sync_runs.h"
#include "app/program_settings.h"
#include "database/database_info.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/shell.h"
#include "mailstore/recent_folder_list.h"
#include "members/group_information.h"
#include "members/request_checks.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "ui/controls/group_picker.h"
#include "ui/controls/group_tree_combo.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/icons.h"
#include "ui/exchange/outlook_folder_combo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

constexpr char kHelpTopic[] = "Synchronizing_Contacts_with_Outlook.htm";

template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* WrappedLabel(const QString& text, const char* name = "")
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    if (*name)
        label->setObjectName(name);
    return label;
}

/// A combo of actions: each item the action's long text and picture, the number as its data.
QComboBox* ActionCombo(const char* name, std::initializer_list<int> actions)
{
    auto* combo = Named(new QComboBox, name);
    for (const int action : actions) {
        int image = -1;
        const QString text = GetSyncActionText(action, true, image);
        combo->addItem(ListIcon(ImageList::Toolbar16, image), text, action);
    }
    return combo;
}

/// Selects the action, or the fallback item when the combo does not offer it.
void SelectAction(QComboBox* combo, int action, int fallbackIndex)
{
    const int index = combo->findData(action);
    combo->setCurrentIndex(index >= 0 ? index : fallbackIndex);
}

int SelectedAction(const QComboBox* combo)
{
    return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

QString RecentContactFolders()
{
    return GetSettingsFilePath(kContactFoldersListFile);
}

}  // namespace

QString GetSyncActionText(int action, bool longForm, int& imageIndex)
{
    const QString name = longForm ? "Quorvane" : "QVN";
    imageIndex = -1;
    switch (action) {
    case SyncActionCode::Skip: imageIndex = 26; return "Skip Contact";
    case SyncActionCode::AddMember: imageIndex = 118; return Format("Add to %s", name);
    case SyncActionCode::AddContact: imageIndex = 153; return "Add to Outlook";
    case SyncActionCode::UpdateMember: imageIndex = 154; return Format("Update %s Member", name);
    case SyncActionCode::UpdateContact: imageIndex = 155; return "Update Outlook Contact";
    case SyncActionCode::DeleteMember: imageIndex = 224; return Format("Delete %s Member", name);
    case SyncActionCode::DeleteContact: imageIndex = 224; return "Delete Outlook Contact";
    default: return "???";
    }
}

struct TdlgOutlookSyncWizard::Controls {
    QStackedWidget* Pages = nullptr;
    QRadioButton* Import = nullptr;
    QRadioButton* Export = nullptr;
    QRadioButton* Synchronize = nullptr;
    QCheckBox* FirstSync = nullptr;
    QLabel* LastSyncDate = nullptr;
    QComboBox* OnlyInContacts = nullptr;
    QComboBox* OnlyInList = nullptr;
    QComboBox* ChangedInBoth = nullptr;
    QLabel* Note = nullptr;
    QLabel* BlockedList = nullptr;
    QComboBox* Folder = nullptr;
    QRadioButton* CategoriesAreGroups = nullptr;
    QRadioButton* AddToGroup = nullptr;
    QLabel* GroupLabel = nullptr;
    TVtjvCheckTreeViewComboBox* Group = nullptr;
    QCheckBox* SubFolders = nullptr;
    QCheckBox* SyncNow = nullptr;
    QCheckBox* SyncNowConfirm = nullptr;
    QCheckBox* SyncAuto = nullptr;
    QLabel* SyncAutoNote = nullptr;
    QCheckBox* NeverDelete = nullptr;
    QCheckBox* Acknowledge = nullptr;
    /// The acknowledgement options; its title is their caption, which is greyed with the box.
    QGroupBox* AckOptions = nullptr;
    QPushButton* Previous = nullptr;
    QPushButton* Next = nullptr;
    QPushButton* Finish = nullptr;
    QString SyncDatabase;
    bool FirstSyncShown = true;
};

TdlgOutlookSyncWizard::TdlgOutlookSyncWizard(QWidget* parent) : QDialog(parent), m_controls(new Controls)
{
    Controls& c = *m_controls;
    setObjectName("dlgOutlookSyncWizard");
    setWindowTitle("Outlook Contacts Synchronization Wizard");
    auto* layout = new QVBoxLayout(this);
    c.Pages = Named(new QStackedWidget, "pgcWiz");
    layout->addWidget(c.Pages, 1);

    const auto page = [&c](const char* name, const QString& heading) {
        auto* widget = Named(new QWidget, name);
        auto* box = new QVBoxLayout(widget);
        auto* title = new QLabel(heading);
        QFont font = title->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.25);
        title->setFont(font);
        box->addWidget(title);
        c.Pages->addWidget(widget);
        return box;
    };

    // What to do.
    QVBoxLayout* first = page("tabStep1", "Contacts Synchronization Wizard");
    first->addWidget(new QLabel("What would you like to do?"));
    const auto kind = [first](QRadioButton* button, const QString& note) {
        first->addWidget(button);
        auto* label = WrappedLabel(note);
        label->setContentsMargins(24, 0, 0, 6);
        first->addWidget(label);
        return button;
    };
    c.Import = kind(Named(new QRadioButton("&Import Outlook Contacts into Quorvane"), "rdbImportFromOutlook"),
                    "All your contacts in Outlook will be added as new members in Quorvane (any contacts that already "
                    "exist will be updated)");
    c.Export = kind(Named(new QRadioButton("&Export Quorvane Members to Outlook"), "rdbExportToOutlook"),
                    "All Quorvane members will be added as new contacts in Outlook (any contacts that already exist "
                    "will be updated)");
    c.Synchronize = kind(Named(new QRadioButton("&Synchronize Quorvane and Outlook Contacts"), "rdbSynchronize"),
                         "Outlook and Quorvane will be given the same set of contacts (based on your processing "
                         "rules)");
    c.FirstSync = Named(new QCheckBox("This is my &first synchronization.  Just add all Outlook contacts to Quorvane"),
                        "chkFirstSync");
    first->addWidget(c.FirstSync);
    first->addStretch(1);
    c.LastSyncDate = Named(new QLabel, "lblLastSyncDate");
    first->addWidget(c.LastSyncDate);

    // The rules of a synchronisation.
    QVBoxLayout* second = page("tabStep2", "Synchronization Rules");
    auto* rules = new QGridLayout;
    const auto rule = [rules](int row, const char* caption, QComboBox* combo) {
        auto* label = new QLabel(caption);
        label->setBuddy(combo);
        rules->addWidget(label, row, 0);
        rules->addWidget(combo, row, 1);
    };
    c.OnlyInContacts = ActionCombo("cmbExistsOnlyInOutlook", {1, 10, 0});
    c.OnlyInList = ActionCombo("cmbExistsOnlyInQVN", {2, 9, 0});
    c.ChangedInBoth = ActionCombo("cmbChangedInQVNAndOutlook", {5, 6, 0});
    rule(0, "If a contact exists only in &Outlook:", c.OnlyInContacts);
    rule(1, "If a contact exists only in &Quorvane:", c.OnlyInList);
    rule(2, "If a contact has &changed in Quorvane and Outlook:", c.ChangedInBoth);
    rules->setColumnStretch(1, 1);
    second->addLayout(rules);
    second->addWidget(WrappedLabel("If a contact has changed only in Outlook it will be updated in Quorvane. Likewise "
                                   "changed members in QVN are updated in Outlook."));
    auto* advice = Named(new QLabel("<a href=\"#\">Help me with these Options!</a>"), "lnkRules");
    second->addWidget(advice);
    second->addStretch(1);
    c.Note = Named(WrappedLabel("Note: You will be able to confirm processing of each contact prior to any changes "
                                "being made"),
                   "lblNote");
    c.BlockedList =
        Named(new QLabel("<a href=\"#\">Note: Outlook contains addresses that are blocked by your rules</a>"),
              "lnkBlockedList");
    second->addWidget(c.Note);
    second->addWidget(c.BlockedList);
    const bool blockedFile = QFileInfo::exists(TdmOutlookSyncData::BlockedContactsFileName());
    c.BlockedList->setVisible(blockedFile);
    c.Note->setVisible(!blockedFile);

    // The contacts folder and the groups.
    QVBoxLayout* third = page("tabStep3", "Outlook Options");
    auto* folderRow = new QHBoxLayout;
    c.Folder = Named(new QComboBox, "cmbOutlookContactsFolder");
    auto* folderLabel = new QLabel("Outlook Contacts &folder:");
    folderLabel->setBuddy(c.Folder);
    auto* select = Named(new QPushButton("S&elect..."), "btnOutlookContactsFolder");
    folderRow->addWidget(c.Folder, 1);
    folderRow->addWidget(select);
    third->addWidget(folderLabel);
    third->addLayout(folderRow);
    auto* categories = Named(new QGroupBox("Outlook Categories vs. Quorvane Groups:"), "grpCategories");
    auto* categoriesBox = new QVBoxLayout(categories);
    c.CategoriesAreGroups = Named(new QRadioButton("&Treat Categories as Groups"), "rdbOutlookCategoriesAreGroups");
    c.AddToGroup = Named(new QRadioButton("I&gnore Outlook Categories"), "rdbAddContactsToGroup");
    categoriesBox->addWidget(c.CategoriesAreGroups);
    categoriesBox->addWidget(c.AddToGroup);
    c.GroupLabel = new QLabel("&Add all contacts to the Group:");
    c.Group = Named(new TVtjvCheckTreeViewComboBox, "cmbAddToGroup");
    c.GroupLabel->setBuddy(c.Group);
    for (QObject* keys : {static_cast<QObject*>(c.Group), static_cast<QObject*>(c.Group->Tree())})
        keys->installEventFilter(this);
    if (c.Group->lineEdit())
        c.Group->lineEdit()->installEventFilter(this);
    // The group's details for the node under the mouse.
    connect(c.Group, &TVtjvCheckTreeViewComboBox::TreeViewMouseMove, this, [group = c.Group](const QPoint& point) {
        TVtjvCheckTreeView& tree = *group->Tree();
        const QTreeWidgetItem* item = tree.itemAt(point);
        tree.setToolTip(item ? GetGroupDisplayText(item->text(0)) : QString());
    });
    categoriesBox->addWidget(c.GroupLabel);
    categoriesBox->addWidget(c.Group);
    third->addWidget(categories);
    c.SubFolders = Named(new QCheckBox("Include Sub-fol&ders"), "chkIncludeContactsSubFolders");
    third->addWidget(c.SubFolders);
    third->addStretch(1);
    InitGroupTreeCombo(*c.Group, false, true);
    FillContactFolderCombo(c.Folder, {}, RecentContactFolders(), true);

    // When.
    QVBoxLayout* fourth = page("tabStep4", "Commence Synchronizing...");
    auto* when = Named(new QGroupBox("When do you want to synchronize?"), "grpWhen");
    auto* whenBox = new QVBoxLayout(when);
    c.SyncNow = Named(new QCheckBox("&Perform synchronization now"), "chkSyncNow");
    c.SyncNowConfirm =
        Named(new QCheckBox("&Display synchronization confirmation before making changes"), "chkSyncNowConfirm");
    c.SyncNowConfirm->setContentsMargins(24, 0, 0, 0);
    c.SyncAuto = Named(new QCheckBox("A&utomatically perform this synchronization daily"), "chkSyncAuto");
    c.SyncAutoNote = Named(new QLabel("Note: Confirmation dialog will not be shown"), "lblSyncAutoNote");
    c.NeverDelete =
        Named(new QCheckBox("&Never delete contacts during an automated synchronization"), "chkSyncAutoNeverDelete");
    whenBox->addWidget(c.SyncNow);
    auto* confirmRow = new QHBoxLayout;
    confirmRow->addSpacing(24);
    confirmRow->addWidget(c.SyncNowConfirm, 1);
    whenBox->addLayout(confirmRow);
    whenBox->addWidget(c.SyncAuto);
    for (QWidget* indented : {static_cast<QWidget*>(c.SyncAutoNote), static_cast<QWidget*>(c.NeverDelete)}) {
        auto* row = new QHBoxLayout;
        row->addSpacing(24);
        row->addWidget(indented, 1);
        whenBox->addLayout(row);
    }
    fourth->addWidget(when);
    c.AckOptions = Named(new QGroupBox("Options"), "grpOptions");
    auto* optionsBox = new QVBoxLayout(c.AckOptions);
    c.Acknowledge = Named(new QCheckBox("Send ac&knowledgement messages to new members"), "chkSendAcknowledgement");
    optionsBox->addWidget(c.Acknowledge);
    fourth->addWidget(c.AckOptions);
    fourth->addStretch(1);

    auto* buttons = new QHBoxLayout;
    c.Previous = Named(new QPushButton("&Previous"), "btnPrevious");
    c.Next = Named(new QPushButton("&Next"), "btnNext");
    c.Finish = Named(new QPushButton("&Finish"), "btnFinish");
    auto* cancel = Named(new QPushButton("Cancel"), "btnCancel");
    auto* help = Named(new QPushButton("&Help"), "btnHelp");
    c.Next->setDefault(true);
    c.Previous->setEnabled(false);
    c.Finish->hide();
    buttons->addStretch(1);
    for (QPushButton* button : {c.Previous, c.Next, c.Finish, cancel, help})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    connect(c.Previous, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(c.Next, &QPushButton::clicked, this, [this] { Move(1); });
    connect(c.Finish, &QPushButton::clicked, this, [this] { Finish(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, kHelpTopic); });
    for (QRadioButton* button : {c.Import, c.Export, c.Synchronize})
        connect(button, &QRadioButton::toggled, this, [this] { KindChanged(); });
    const auto groupsEnabled = [&c] {
        c.Group->setEnabled(c.AddToGroup->isChecked());
        c.GroupLabel->setEnabled(c.AddToGroup->isChecked());
    };
    connect(c.AddToGroup, &QRadioButton::toggled, this, groupsEnabled);
    connect(c.SyncNow, &QCheckBox::toggled, c.SyncNowConfirm, &QWidget::setEnabled);
    connect(c.SyncAuto, &QCheckBox::toggled, this, [&c](bool on) {
        c.SyncAutoNote->setEnabled(on);
        c.NeverDelete->setEnabled(on);
    });
    connect(select, &QPushButton::clicked, this, [this, &c] {
        PromptForContactFolderInCombo(this, "Select your Outlook Contacts folder", c.Folder, RecentContactFolders());
    });
    connect(c.Folder, &QComboBox::activated, this,
            [&c] { ContactFolderComboChange(c.Folder, RecentContactFolders()); });
    connect(c.BlockedList, &QLabel::linkActivated, this,
            [] { OpenDocument(TdmOutlookSyncData::BlockedContactsFileName()); });
    auto* adviceMenu = Named(new QMenu(this), "popAdviseMe");
    adviceMenu->addAction("Select the option that describes you:")->setEnabled(false);
    connect(adviceMenu->addAction("   - I always update my contacts in Outlook.  Quorvane does not manage my contacts"),
            &QAction::triggered, this, [this] { Advise(5, 9, 1); });
    connect(adviceMenu->addAction("   - Quorvane manages my contacts.  I never edit them in Outlook"),
            &QAction::triggered, this, [this] { Advise(6, 2, 10); });
    connect(adviceMenu->addAction("   - My contacts are managed by Quorvane and I also edit them in Outlook"),
            &QAction::triggered, this, [this] { Advise(0, 2, 1); });
    connect(advice, &QLabel::linkActivated, this,
            [advice, adviceMenu] { adviceMenu->popup(advice->mapToGlobal(QPoint(0, advice->height()))); });

    c.Import->setChecked(true);
    groupsEnabled();
}

TdlgOutlookSyncWizard::~TdlgOutlookSyncWizard()
{
    delete m_controls;
}

int TdlgOutlookSyncWizard::Page() const
{
    return m_controls->Pages->currentIndex();
}

void TdlgOutlookSyncWizard::SetSettings(const TOutlookSyncSettings& settings, bool showFirstSync)
{
    Controls& c = *m_controls;
    switch (settings.SyncAction) {
    case 0: c.Import->setChecked(true); break;
    case 1: c.Export->setChecked(true); break;
    case 2: c.Synchronize->setChecked(true); break;
    default: throw EError("Unknown Action");
    }
    c.FirstSync->setChecked(settings.FirstSync);
    c.FirstSyncShown = settings.FirstSync || showFirstSync;
    c.FirstSync->setVisible(c.FirstSyncShown);
    SelectAction(c.OnlyInContacts, settings.OutlookOnlyContactAction, 1);
    SelectAction(c.OnlyInList, settings.QvnOnlyContactAction, 2);
    SelectAction(c.ChangedInBoth, settings.ContactChangedInBothAction, 0);
    FillContactFolderCombo(c.Folder, settings.OutlookContactsFolder, RecentContactFolders(), true);
    c.SyncDatabase = settings.QVNSyncDatabase;
    if (!settings.AddContactsToGroup.isEmpty()) {
        c.AddToGroup->setChecked(true);
        c.Group->SetText(settings.AddContactsToGroup);
    } else {
        c.CategoriesAreGroups->setChecked(true);
        c.Group->SetText(Instance<TDatabaseSettings>().GetDefaultGroup());
    }
    c.SubFolders->setChecked(settings.IncludeSubFolders);
    c.Acknowledge->setChecked(settings.SendAcknowledgements);
    KindChanged();
}

TOutlookSyncSettings TdlgOutlookSyncWizard::Settings() const
{
    const Controls& c = *m_controls;
    TOutlookSyncSettings settings;
    settings.SyncAction = c.Import->isChecked() ? 0 : c.Export->isChecked() ? 1 : 2;
    settings.FirstSync = c.FirstSyncShown && c.FirstSync->isChecked();
    settings.OutlookOnlyContactAction = SelectedAction(c.OnlyInContacts);
    settings.QvnOnlyContactAction = SelectedAction(c.OnlyInList);
    settings.ContactChangedInBothAction = SelectedAction(c.ChangedInBoth);
    settings.OutlookContactsFolder = GetOutlookFolderFromCombo(c.Folder);
    settings.IncludeSubFolders = c.SubFolders->isChecked();
    settings.QVNSyncDatabase = c.SyncDatabase;
    settings.AddContactsToGroup = c.CategoriesAreGroups->isChecked() ? QString() : c.Group->Text();
    settings.SendAcknowledgements = c.Acknowledge->isChecked();
    return settings;
}

void TdlgOutlookSyncWizard::SetSchedule(bool automated, bool allowDeletion, const SyncNowChoices& now)
{
    Controls& c = *m_controls;
    c.SyncAuto->setChecked(automated);
    c.NeverDelete->setChecked(!allowDeletion);
    c.SyncNow->setChecked(now.SyncNow);
    c.SyncNowConfirm->setChecked(now.SyncNowConfirm);
    c.SyncNowConfirm->setEnabled(now.SyncNow);
    c.SyncAutoNote->setEnabled(automated);
    c.NeverDelete->setEnabled(automated);
}

bool TdlgOutlookSyncWizard::Automated() const
{
    return m_controls->SyncAuto->isChecked();
}

bool TdlgOutlookSyncWizard::AutomatedAllowDeletion() const
{
    return !m_controls->NeverDelete->isChecked();
}

SyncNowChoices TdlgOutlookSyncWizard::Now() const
{
    return {.SyncNow = m_controls->SyncNow->isChecked(), .SyncNowConfirm = m_controls->SyncNowConfirm->isChecked()};
}

void TdlgOutlookSyncWizard::ClearFirstSync()
{
    m_controls->FirstSyncShown = false;
    m_controls->FirstSync->hide();
    m_controls->FirstSync->setChecked(false);
}

void TdlgOutlookSyncWizard::SetLastSyncDate(DateTime date)
{
    // Day 30000 is in February 1982: anything before it was never a run.
    m_controls->LastSyncDate->setText(
        date.Days() >= 30000 ? "Last Synchronization: " + QLocale().toString(date.ToQDateTime(), QLocale::ShortFormat)
                             : QString("Last Synchronization: Never"));
}

void TdlgOutlookSyncWizard::KindChanged()
{
    Controls& c = *m_controls;
    c.FirstSync->setEnabled(c.Synchronize->isChecked());
    c.Group->setVisible(!c.Export->isChecked());
    c.GroupLabel->setVisible(!c.Export->isChecked());
}

void TdlgOutlookSyncWizard::Move(int step)
{
    Controls& c = *m_controls;
    const int count = c.Pages->count();
    int page = c.Pages->currentIndex();
    if (step > 0 && page == 2) {
        // The group must be one that a member can join; the check says why not, and may mend the text.
        QString group = c.Group->Text();
        if (c.AddToGroup->isChecked() && !CheckGroupSupported_GroupsCombo(group, false, true, false))
            return;
        c.Group->SetText(group);
    }
    page = std::clamp(page + step, 0, count - 1);
    if (page == 1 && !c.Synchronize->isChecked())
        page = std::clamp(page + step, 0, count - 1);
    c.Pages->setCurrentIndex(page);
    setWindowTitle(Format("Outlook Contacts Synchronization (Step %d of %d)", page + 1, count));
    c.Previous->setEnabled(page > 0);
    c.Next->setVisible(page < count - 1);
    c.Finish->setVisible(page == count - 1);
    (page == count - 1 ? c.Finish : c.Next)->setDefault(true);
    if (page == count - 1) {
        const AckOptionBoxes boxes =
            UpdateAckOptionCheckBoxes(1, c.AddToGroup->isChecked() ? c.Group->Text() : QString());
        c.AckOptions->setEnabled(boxes.LabelEnabled);
        c.Acknowledge->setEnabled(boxes.AcknowledgeEnabled);
    }
}

bool TdlgOutlookSyncWizard::eventFilter(QObject* watched, QEvent* event)
{
    const bool shortcut = event->type() == QEvent::ShortcutOverride;
    if ((shortcut || event->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll)) {
        if (shortcut) {
            event->accept();
        } else {
            m_controls->Group->SelectAll(true);
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TdlgOutlookSyncWizard::Finish()
{
    const Controls& c = *m_controls;
    if (!c.SyncNow->isChecked() && !c.SyncAuto->isChecked()) {
        ShowInformation("Specify whether to perform this synchronization now or at an automated time");
        return;
    }
    accept();
}

void TdlgOutlookSyncWizard::Advise(int changedInBoth, int onlyInList, int onlyInContacts)
{
    Controls& c = *m_controls;
    int image = -1;
    const QString text = "The following settings are recommended: \n\nChanged in QVN and Outlook: " +
                         GetSyncActionText(changedInBoth, true, image) +
                         "\nExists only in QVN: " + GetSyncActionText(onlyInList, true, image) +
                         "\nExists only in Outlook: " + GetSyncActionText(onlyInContacts, true, image) +
                         "\n\nDo you want to use these settings?";
    if (!Confirm(text))
        return;
    c.ChangedInBoth->setCurrentIndex(c.ChangedInBoth->findData(changedInBoth));
    c.OnlyInList->setCurrentIndex(c.OnlyInList->findData(onlyInList));
    c.OnlyInContacts->setCurrentIndex(c.OnlyInContacts->findData(onlyInContacts));
}

bool RunOutlookSyncWizard(QWidget* parent)
{
    TProgramSettings& program = Instance<TProgramSettings>();
    TdlgOutlookSyncWizard wizard(parent);
    TOutlookSyncSettings settings;
    LoadOutlookSyncSettings(settings);
    wizard.SetSettings(settings, gDatabaseProperties().UniqueRecords < 20);
    wizard.SetLastSyncDate(program.LastSyncDate);
    try {
        wizard.SetSchedule(program.AutomatedOutlookSyncEnabled, program.AutomatedOutlookSyncAllowDeletion,
                           LoadSyncNowChoices());
    } catch (const std::exception&) {
        ShowError("Error encountered loading your Synchronization settings");
    }
    if (wizard.exec() != QDialog::Accepted)
        return false;
    if (wizard.Now().SyncNow) {
        TOutlookSyncSettings run = wizard.Settings();
        if (RunOutlookSync(run, wizard.Now().SyncNowConfirm, true))
            wizard.ClearFirstSync();
    }
    SaveOutlookSyncSettings(wizard.Settings());
    try {
        program.AutomatedOutlookSyncEnabled = wizard.Automated();
        program.AutomatedOutlookSyncAllowDeletion = wizard.AutomatedAllowDeletion();
        SaveSyncNowChoices(wizard.Now());
    } catch (const std::exception&) {
        ShowError("Error encountered saving your Synchronization settings");
    }
    return true;
}
