#include "ui/options/database_page.h"

#include "app/program_settings.h"
#include "app/retrieval_timer.h"
#include "database/data_module.h"
#include "database/database_copy.h"
#include "foundation/debug_log.h"
#include "foundation/files.h"
#include "foundation/product_registry.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/text.h"
#include "platform/program_state.h"
#include "ui/controls/ask_email_list_dialog.h"
#include "ui/options/database_advanced_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

TDatabaseSettings& Db()
{
    return Instance<TDatabaseSettings>();
}

}  // namespace

DatabasePage::DatabasePage(OptionsDialogContext& context) : OptionsPage(context, OptionsPageIndex::Database)
{
    grpDatabase = Named(new QGroupBox("Database", this), "grpDatabase");
    cmbDBUsageProfile = Named(new QComboBox(grpDatabase), "cmbDBUsageProfile");
    cmbDBUsageProfile->addItems({"Automatic", "Small Mailing List (up to 20,000)",
                                 "Large Mailing List (more than 20,000)", "Network Shared Mailing List"});
    chkAutoSearch =
        Named(new QCheckBox("Automatically start &searching when selecting groups or changing mode", grpDatabase),
              "chkAutoSearch");
    chkEachDBHasOwnSettings =
        Named(new QCheckBox("Use different settings for &each mailing list database", grpDatabase),
              "chkEachDBHasOwnSettings");
    chkOptimizeAuto = Named(new QCheckBox("Automatically &optimize database every", grpDatabase), "chkOptimizeAuto");
    spnOptimizeFrequency = Named(new QSpinBox(grpDatabase), "spnOptimizeFrequency");
    spnOptimizeFrequency->setRange(1, 9999);
    btnOptimizeSettings = Named(new QPushButton("Se&ttings...", grpDatabase), "btnOptimizeSettings");
    btnOptimizeNow = Named(new QPushButton("Optimize &Now...", grpDatabase), "btnOptimizeNow");
    auto* usageLabel = new QLabel("&Usage Profile:", grpDatabase);
    usageLabel->setBuddy(cmbDBUsageProfile);
    auto* usage = new QHBoxLayout;
    usage->addWidget(usageLabel);
    usage->addWidget(cmbDBUsageProfile);
    usage->addStretch(1);
    usage->addWidget(btnOptimizeNow);
    auto* optimise = new QHBoxLayout;
    optimise->addWidget(chkOptimizeAuto);
    optimise->addWidget(spnOptimizeFrequency);
    optimise->addWidget(new QLabel("days", grpDatabase));
    optimise->addWidget(btnOptimizeSettings);
    optimise->addStretch(1);
    auto* database = new QVBoxLayout(grpDatabase);
    database->addLayout(usage);
    database->addWidget(chkAutoSearch);
    database->addWidget(chkEachDBHasOwnSettings);
    database->addLayout(optimise);

    grpMembers = Named(new QGroupBox("Members", this), "grpMembers");
    chkFixEmailErrors =
        Named(new QCheckBox("Automatically &correct mistyped email addresses", grpMembers), "chkFixEmailErrors");
    chkGuessCountryAndLanguage =
        Named(new QCheckBox("If country is not specified &guess from email address", grpMembers),
              "chkGuessCountryAndLanguage");
    chkAllowEntriesWithoutEmail =
        Named(new QCheckBox("Allow members &without an email address", grpMembers), "chkAllowEntriesWithoutEmail");
    chkAllowDuplicateEmailAddresses = Named(new QCheckBox("Allow members with &duplicate email addresses", grpMembers),
                                            "chkAllowDuplicateEmailAddresses");
    chkDontSendToDuplicateEmailAddresses = Named(new QCheckBox("Only send once to duplicate add&resses", grpMembers),
                                                 "chkDontSendToDuplicateEmailAddresses");
    auto* members = new QGridLayout(grpMembers);
    members->addWidget(chkFixEmailErrors, 0, 0);
    members->addWidget(chkGuessCountryAndLanguage, 1, 0);
    members->addWidget(chkAllowEntriesWithoutEmail, 2, 0);
    members->addWidget(chkAllowDuplicateEmailAddresses, 0, 1);
    members->addWidget(chkDontSendToDuplicateEmailAddresses, 1, 1);
    // The second box belongs to the first: it is indented under it.
    members->setColumnStretch(0, 1);
    members->setColumnStretch(1, 1);

    grpBackUp = Named(new QGroupBox("Back Up", this), "grpBackUp");
    cmbAutoBackUp_ = Named(new QComboBox(grpBackUp), "cmbAutoBackUp_");
    cmbAutoBackUp_->addItems({"None", "Back up on closure", "Back up once a day and/or on closure"});
    chkBackUpToFolder_ = Named(new QCheckBox("Back up to &folder:", grpBackUp), "chkBackUpToFolder_");
    edtBackUpFolder_ = Named(new QLineEdit(grpBackUp), "edtBackUpFolder_");
    edtBackUpFolder_->setToolTip("%DB-FOLDER% stands for the folder of the mailing list database");
    btnFileBackUp = Named(new QPushButton("&Browse...", grpBackUp), "btnFileBackUp");
    chkBackUpToEmail_ = Named(new QCheckBox("Back up via e&mail:", grpBackUp), "chkBackUpToEmail_");
    edtEmailBackUp_ = Named(new QLineEdit(grpBackUp), "edtEmailBackUp_");
    btnSpecifyBackUpEmail = Named(new QPushButton("S&pecify...", grpBackUp), "btnSpecifyBackUpEmail");
    auto* backUpLabel = new QLabel("&Automatic back up:", grpBackUp);
    backUpLabel->setBuddy(cmbAutoBackUp_);
    auto* backUp = new QGridLayout(grpBackUp);
    backUp->addWidget(backUpLabel, 0, 0);
    backUp->addWidget(cmbAutoBackUp_, 0, 1, Qt::AlignLeft);
    backUp->addWidget(chkBackUpToFolder_, 1, 0);
    backUp->addWidget(edtBackUpFolder_, 1, 1);
    backUp->addWidget(btnFileBackUp, 1, 2);
    // The placeholder of the list's folder is what the setting keeps; the user sees where the files go.
    auto* shownFolder = Named(new QLabel(grpBackUp), "lblBackUpFolderShown");
    shownFolder->setTextFormat(Qt::PlainText);
    shownFolder->setWordWrap(true);
    shownFolder->setForegroundRole(QPalette::PlaceholderText);
    const auto showFolder = [this, shownFolder] {
        const QString text = edtBackUpFolder_->text();
        const bool listFolder = text.contains("DB-FOLDER", Qt::CaseInsensitive) || text.trimmed().isEmpty();
        shownFolder->setVisible(listFolder);
        shownFolder->setText(dmQV().DatabaseOpen ? "The mailing list's folder: " + BackupFolderFor(text)
                                                 : QString("The folder of the mailing list that is open"));
    };
    connect(edtBackUpFolder_, &QLineEdit::textChanged, this, showFolder);
    showFolder();
    backUp->addWidget(shownFolder, 2, 1, 1, 2);
    backUp->addWidget(chkBackUpToEmail_, 3, 0);
    backUp->addWidget(edtEmailBackUp_, 3, 1);
    backUp->addWidget(btnSpecifyBackUpEmail, 3, 2);
    backUp->setColumnStretch(1, 1);

    btnDBAdvanced = Named(new QPushButton("Advanced Database &Options...", this), "btnDBAdvanced");
    auto* advanced = new QHBoxLayout;
    advanced->addStretch(1);
    advanced->addWidget(btnDBAdvanced);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpDatabase);
    layout->addWidget(grpMembers);
    layout->addWidget(grpBackUp);
    layout->addStretch(1);
    layout->addLayout(advanced);

    TDatabaseUsageSettings& usageSettings = Instance<TDatabaseUsageSettings>();
    m_usage.BindIndex(
        cmbDBUsageProfile, [&usageSettings] { return int(usageSettings.DBUsageProfile); },
        [&usageSettings](int index) {
            if (index == usageSettings.DBUsageProfile)
                return;
            ShowInformation("Changes to your database settings will not take effect until you restart Quorvane");
            usageSettings.DBUsageProfile = quint8(index);
            if (index == TDatabaseUsageSettings::SharedList)
                usageSettings.OptimisticRecordLocking = true;
        });

    TProgramSettings& program = Instance<TProgramSettings>();
    // The main window's group panel follows the setting.
    m_search.Bind(chkAutoSearch, program.AutomaticSearching);
    m_search.BindFlag(
        chkEachDBHasOwnSettings, [] { return EachDBHasOwnSettings(); },
        [this](bool own) {
            if (own != EachDBHasOwnSettings())
                SwitchOwnSettings(own);
        });

    m_optimisation.Bind(chkOptimizeAuto, program.AutomatedDBOptimizeEnabled);
    m_optimisation.Bind(spnOptimizeFrequency, program.AutomatedDBOptimizeFrequency);
    m_optimisation.BindInverted(chkAllowEntriesWithoutEmail, Db().OnlyInsertEmailEntries);
    m_optimisation.Bind(chkAllowDuplicateEmailAddresses, Db().AllowDuplicateEmailAddresses);
    m_optimisation.BindFlag(
        chkDontSendToDuplicateEmailAddresses, [] { return !Db().SendToDuplicateEmailAddresses; },
        [this](bool) { Db().SendToDuplicateEmailAddresses = SendToDuplicates(); });
    m_optimisation.Bind(chkGuessCountryAndLanguage, Db().GuessCountry);
    m_optimisation.Bind(chkFixEmailErrors, Db().FixCommonEmailErrors);

    TDatabaseBackup& backUpSettings = Instance<TDatabaseBackup>();
    m_backUp.BindIndex(
        cmbAutoBackUp_,
        [&backUpSettings] {
            return backUpSettings.AutomaticBackUp <= TDatabaseBackup::DailyOrOnClosing
                       ? int(backUpSettings.AutomaticBackUp)
                       : 0;
        },
        [&backUpSettings](int index) { backUpSettings.AutomaticBackUp = quint8(index); });
    m_backUp.Bind(chkBackUpToFolder_, backUpSettings.BackUpToFile);
    m_backUp.Bind(edtBackUpFolder_, backUpSettings.BackUpFolder);
    m_backUp.Bind(chkBackUpToEmail_, backUpSettings.BackUpToEmail);
    m_backUp.BindText(
        edtEmailBackUp_, [&backUpSettings] { return backUpSettings.BackUpEmail; },
        [&backUpSettings](const QString& text) {
            backUpSettings.BackUpEmail = text.contains(u'@') ? text : QString();
        });

    for (QCheckBox* box : {chkOptimizeAuto, chkAllowDuplicateEmailAddresses, chkBackUpToFolder_, chkBackUpToEmail_})
        connect(box, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    DatabaseOptimisationDialogs& optimisation = Instance<DatabaseOptimisationDialogs>();
    btnOptimizeNow->setVisible(optimisation.Provided());
    btnOptimizeSettings->setVisible(optimisation.Provided());
    connect(btnOptimizeNow, &QPushButton::clicked, this,
            [] { Instance<DatabaseOptimisationDialogs>().PromptToOptimizeDatabase(); });
    connect(btnOptimizeSettings, &QPushButton::clicked, this,
            [] { Instance<DatabaseOptimisationDialogs>().PromptToEditOptimizeSettings(); });
    connect(btnDBAdvanced, &QPushButton::clicked, this, [this] { ShowDatabaseAdvancedOptions(Context().Window()); });
    connect(btnFileBackUp, &QPushButton::clicked, this, [this] {
        const QString current = edtBackUpFolder_->text();
        const QString start = dmQV().DatabaseOpen ? BackupFolderFor(current) : current;
        const QString chosen =
            PromptForFolder({.Caption = "Specify your Backup Folder", .InitialFolder = start}, current);
        // The list's own folder stays the placeholder, so that it follows the list.
        if (chosen != current && !(dmQV().DatabaseOpen && QDir(chosen) == QDir(BackupFolderFor(current))))
            edtBackUpFolder_->setText(chosen);
    });
    connect(btnSpecifyBackUpEmail, &QPushButton::clicked, this, [this] {
        QString addresses;
        if (AskEmailAddressCommaList(Context().Window(), edtEmailBackUp_->text(),
                                     {.Prompt = "Specify the email addresses to send your backed up database:"},
                                     addresses))
            edtEmailBackUp_->setText(addresses);
    });
}

void DatabasePage::Load()
{
    m_usage.Load();
    m_search.Load();
    m_optimisation.Load();
    m_backUp.Load();
    UpdateEnabling();
}

CheckResult DatabasePage::Check(OptionsCheck check)
{
    switch (check) {
    case OptionsCheck::BackupAddress:
        if (chkBackUpToEmail_->isChecked() && !edtEmailBackUp_->text().contains(u'@')) {
            ShowError("You have not specified a valid destination e-mail address for delivery of your back up files");
            return CheckResult::StopAtPage;
        }
        return CheckResult::Pass;
    case OptionsCheck::MemberRules: StoreMemberRules(); return CheckResult::Pass;
    default: return CheckResult::Pass;
    }
}

void DatabasePage::WriteBack(OptionsWriteBack piece)
{
    switch (piece) {
    case OptionsWriteBack::DatabaseUsage: m_usage.Save(); break;
    case OptionsWriteBack::AutomaticSearching: m_search.Save(); break;
    case OptionsWriteBack::OptimisationAndMembers: m_optimisation.Save(); break;
    case OptionsWriteBack::BackUp: m_backUp.Save(); break;
    default: break;
    }
}

QList<QWidget*> DatabasePage::WidthFollowers() const
{
    return {grpDatabase, grpMembers, grpBackUp, btnDBAdvanced};
}

void DatabasePage::UpdateEnabling()
{
    const bool optimise = chkOptimizeAuto->isChecked();
    spnOptimizeFrequency->setEnabled(optimise);
    btnOptimizeSettings->setEnabled(optimise);
    btnOptimizeNow->setEnabled(dmQV().DatabaseOpen);
    chkDontSendToDuplicateEmailAddresses->setEnabled(chkAllowDuplicateEmailAddresses->isChecked());
    edtBackUpFolder_->setEnabled(chkBackUpToFolder_->isChecked());
    btnFileBackUp->setEnabled(chkBackUpToFolder_->isChecked());
    edtEmailBackUp_->setEnabled(chkBackUpToEmail_->isChecked());
    btnSpecifyBackUpEmail->setEnabled(chkBackUpToEmail_->isChecked());
}

bool DatabasePage::SendToDuplicates() const
{
    return chkDontSendToDuplicateEmailAddresses->isEnabled() && !chkDontSendToDuplicateEmailAddresses->isChecked();
}

void DatabasePage::StoreMemberRules()
{
    TDatabaseSettings& db = Db();
    if (const bool allowed = chkAllowEntriesWithoutEmail->isChecked(); allowed == db.OnlyInsertEmailEntries) {
        db.OnlyInsertEmailEntries = !allowed;
        if (!allowed)
            ShowInformation(
                "You have disabled the option that permits members without an email address.\r\n\r\nNote: This "
                "change will NOT affect existing mailing list members.  You may want to perform a search for members "
                "without an email address and remove them.");
    }
    if (const bool allowed = chkAllowDuplicateEmailAddresses->isChecked(); allowed != db.AllowDuplicateEmailAddresses) {
        db.AllowDuplicateEmailAddresses = allowed;
        if (!allowed)
            ShowInformation(
                "You have disabled the option that permits members with duplicate email addresses.\r\n\r\nNote: This "
                "change will NOT affect existing mailing list members.  You may want to expunge the duplicates by "
                "exporting your mailing list to a file and then importing it into a new database.");
    }
    if (const bool send = SendToDuplicates(); send != db.SendToDuplicateEmailAddresses) {
        db.SendToDuplicateEmailAddresses = send;
        if (!send)
            ShowInformation("You will need to restart Quorvane for your changes to duplicate sending to take effect!");
    }
}

void DatabasePage::SwitchOwnSettings(bool own)
{
    const QString oldFolder = GetSettingsFolder();
    SetEachDBHasOwnSettings(own);
    ProductRegWrite(ProductRegistry::kEachDBHasOwnSettings, BoolToText(own));
    ClearSettingsFolderCache();
    const QString newFolder = GetSettingsFolder();
    AddToDebugLog("OptionsOK", "EachDBHasOwnSettings: %s, from %s to %s", BoolToText(own), oldFolder, newFolder);
    if (newFolder == oldFolder)
        return;
    ForceFolder(newFolder);
    // The settings in use go along, so that the new folder starts from them; the save after OK then writes the
    // changes there.
    CopySettingsToFolder({.Source = oldFolder, .Target = newFolder});
}

std::unique_ptr<OptionsPage> MakeDatabasePage(OptionsDialogContext& context)
{
    return std::make_unique<DatabasePage>(context);
}
