#include "app/main_window_services.h"

#include "app/automated_sending.h"
#include "app/history_operations.h"
#include "app/program_settings.h"
#include "app/program_start.h"
#include "database/data_module.h"
#include "database/database_info.h"
#include "database/member_lookup.h"
#include "database/tables.h"
#include "exchange/import_session.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/file_names.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/person_names.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/text.h"
#include "members/country_guess.h"
#include "members/history_codes.h"
#include "members/member_history.h"
#include "members/member_records.h"
#include "members/request_checks.h"
#include "platform/build_settings.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"

#include <optional>

namespace {

constexpr int kGroupsMode = 4;
constexpr int kFirstUserHistoryCode = HistoryCode::CustomerContactTelephoneSuccess;
constexpr int kCapitalizeNamesAction = 13;
constexpr int kAddHistoryAction = 21;

void NotAvailable(const QString& what)
{
    ShowInformation(what + " is not available in this version.");
}

MainWindowDialogs& Dialogs()
{
    return Instance<MainWindowDialogs>();
}

/// The one checked group of the group tree while the Groups mode shows.
std::optional<QString> SingleCheckedGroup()
{
    if (Instance<MainWindowView>().DisplayMode() != kGroupsMode)
        return std::nullopt;
    const QStringList checked = Dialogs().CheckedGroups();
    if (checked.size() != 1)
        return std::nullopt;
    return checked.first();
}

/// The follow-ups that the member edit dialog may ask for.
bool IsMemberEditFollowUp(int result)
{
    return result == 1000 || result == 1002 || result == 7001 || result == 7002 || result == 7003;
}

}  // namespace

MemberEditResult WindowlessDialogs::ShowMemberEditDialog(int, bool)
{
    NotAvailable("The member edit window");
    return {};
}

void WindowlessDialogs::RunMemberEditFollowUp(int result)
{
    AddToDebugLog("RunMemberEditFollowUp", "Not available: %d", result);
}

AddHistoryChoice WindowlessDialogs::ShowAddHistoryDialog(const QString&, const QString&, int)
{
    NotAvailable("Adding history by hand");
    return {};
}

bool WindowlessDialogs::ShowProcessAddressesDialog(const ProcessAddressesRequest&)
{
    NotAvailable("The add and remove addresses window");
    return false;
}

bool WindowlessDialogs::ConfirmReprocessing(const ReprocessingConfirmation& confirmation)
{
    return MessageDialog({.Text = confirmation.Heading + "\n\nGroup: " + confirmation.GroupText,
                          .Type = MessageType::Confirmation,
                          .Buttons = {Answer::Ok, Answer::Cancel},
                          .Caption = confirmation.Caption}) == Answer::Ok;
}

int WindowlessDialogs::SelectedMemberCount()
{
    return Instance<MainWindowView>().SelectedMemberCount();
}

void WindowlessDialogs::RunMemberBatchAction(int action, const AddHistoryChoice&)
{
    AddToDebugLog("RunMemberBatchAction", "Not available: %d", action);
}

QString GetOpenMessageFileMask()
{
    TOutlookSettings& outlook = Instance<TOutlookSettings>();
    const bool outlookIsTheMailProgram = Instance<TEmailSoftwareSetting>().Kind() == EmailSoftwareKind::Outlook;
    if (outlook.UseExtendedMAPI(outlookIsTheMailProgram))
        return "*.qvn;*.vtmsg;*.msg;*.eml;*.htm;*.html;*.txt;*.doc;*.docx;*.css";
    return "*.qvn;*.vtmsg;*.doc;*.docx;*.css";
}

QString DefaultDatabasePath(const QString& name)
{
    const QString folderName = name == u"DB" ? name : CleanFileName(name, true);
    return UserDataFolder() + folderName + "/";
}

bool ControlHasValidEmailAddress(TSmtpAddress& address, bool checkBlocking, const QString& groupName,
                                 const QString& country, bool showMessages)
{
    if (address.IsEmpty()) {
        if (showMessages)
            ShowInformation("You have not specified an e-mail address.");
        return false;
    }
    int code = kAddressAccepted;
    if (ValidEmailAddressEx(address, checkBlocking, groupName, country, code, false))
        return true;
    if (!showMessages)
        return false;
    const QString text =
        Format("The specified e-mail address, %s, does not appear to be valid:", address.GetDisplayText()) + "\n\n" +
        GetEmailErrorCode(code) + "\n\n" + "Are you sure you want to use it?";
    return MessageDialog({.Text = text, .Type = MessageType::Confirmation}) != Answer::No;
}

bool IsAddressOfExcludedDomain(const QString& address, const QString& domain, const QString& exemptAddress)
{
    if (domain.isEmpty())
        return false;
    const QString upper = address.toUpper();
    if (!upper.contains("@" + domain.toUpper() + "."))
        return false;
    if (upper.startsWith(u"TEST"))
        return false;
    return exemptAddress.isEmpty() || address.compare(exemptAddress, Qt::CaseInsensitive) != 0;
}

bool IsVendorAddress(const QString& address)
{
    if (Instance<TProgramSettings>().AllowVantorelAddresses)
        return false;
    const ExcludedMailDomain& excluded = Instance<ExcludedMailDomain>();
    return IsAddressOfExcludedDomain(address, excluded.Domain, excluded.ExemptAddress);
}

bool IsIgnoredAddress(const TSmtpAddress& address)
{
    // The comma list is written by hand: blanks around its commas are not part of the entries.
    QStringList entries = Instance<TProgramSettings>().IgnoreDomains.split(',');
    for (QString& entry : entries)
        entry = entry.trimmed();
    return AddressInCommaList(address.GetAddress(), entries.join(','));
}

QString NewMessageFileName(const QString& subFolder, const QString& baseName)
{
    const QString folder = AddSlash(GetSettingsFolder() + subFolder);
    MakePrivateFolder(folder);
    return UniqueFileName(folder + baseName + ".qvn", "_");
}

bool ConfirmAutomatedAction(const QString& message)
{
    TProgramSettings& settings = Instance<TProgramSettings>();
    if (!settings.ConfirmAllAutomatedActions)
        return true;
    const Answer answer = MessageDialog({.Text = message + "\n\n" + "Do you want to allow this?",
                                         .Type = MessageType::Confirmation,
                                         .Buttons = {Answer::Yes, Answer::No, Answer::All}});
    switch (answer) {
    case Answer::Yes: return true;
    case Answer::All:
        // The setting itself: the save keeps it off, except in safe mode, which never writes the forced value.
        settings.ConfirmAllAutomatedActions = false;
        return true;
    default: return false;
    }
}

QString GetDefaultGroup()
{
    if (const std::optional<QString> checked = SingleCheckedGroup())
        return *checked;
    if (const QString& last = Instance<MainWindowChoices>().LastAddGroup; !last.isEmpty())
        return last;
    return Instance<TDatabaseSettings>().GetDefaultGroup();
}

QString GetDefaultRemoveGroups()
{
    if (const std::optional<QString> checked = SingleCheckedGroup())
        return *checked;
    if (const QString& last = Instance<MainWindowChoices>().LastRemoveGroups; !last.isEmpty())
        return last;
    return "ALL GROUPS";
}

void GenerateUserRecord(const TSmtpAddress& address, const QString& groupName, QString& text)
{
    if (address.IsEmpty())
        return;
    Table& members = dmQV().tblMain;
    const bool wasFiltered = members.Active() && members.Filtered();
    if (wasFiltered)
        members.SetFiltered(false);
    struct RestoreFilter {
        Table& Members;
        bool Filtered;
        ~RestoreFilter()
        {
            if (Filtered)
                try {
                    Members.SetFiltered(true);
                } catch (const std::exception& error) {
                    AddToDebugLog("GenerateUserRecord", "Error: %s", ErrorText(error));
                }
        }
    } restore{members, wasFiltered};
    if (LocateMemberByAddress(address, AddressMatch::EmailAndNameThenEmail, false))
        text = GetMembershipDetails(groupName, false);
    else
        text = Format("No records were found for the address, %s, in the mailing list.", address.GetDisplayText());
}

void CompleteAddressNames(TSmtpAddress& address, QString& firstName, QString& lastName)
{
    address.Name = CapitalizeName(address.Name);
    CompleteMemberNames(address.Name, firstName, lastName);
}

void CompleteMemberNames(QString& fullName, QString& firstName, QString& lastName)
{
    if (Instance<TDatabaseSettings>().GuessFirstLastName && firstName.isEmpty() && lastName.isEmpty()) {
        firstName = ExtractFirstName(fullName, true);
        lastName = ExtractLastName(fullName);
    }
    if (fullName.trimmed().isEmpty() && (!firstName.isEmpty() || !lastName.isEmpty()))
        fullName = MakeFullName(firstName, lastName).trimmed();
}

void GuessMemberCountry(QString& country, QString& language, const QString& address)
{
    if (!Instance<TDatabaseSettings>().GuessCountry)
        return;
    CountryGuess guess{.GuessTheCountry = country.isEmpty(),
                       .Country = country,
                       .GuessTheLanguage = language.isEmpty(),
                       .Language = language};
    GuessCountry(address, guess);
    country = guess.Country;
    language = guess.Language;
}

bool IsSSLAvailable()
{
    return true;
}

void ShowMemberEditDialog(int mode, bool suspend, bool printAndClose)
{
    if (suspend)
        LifeCycle().NewFormPreparation();
    MemberEditResult result;
    try {
        result = Dialogs().ShowMemberEditDialog(mode, printAndClose);
    } catch (const std::exception& error) {
        AddToDebugLog("ShowMemberEditDialog", "Error: %s", ErrorText(error));
        result = {.Saved = false, .Result = -1};
    }
    if (!suspend)
        return;
    try {
        LifeCycle().AfterDialogDisplay(result.Saved, result.Saved);
        if (IsMemberEditFollowUp(result.Result))
            Dialogs().RunMemberEditFollowUp(result.Result);
    } catch (const std::exception& error) {
        AddToDebugLog("ShowMemberEditDialog", "Error: %s", ErrorText(error));
    }
}

void ShowMemberEditDialogForAddress(const TSmtpAddress& address, int mode, bool suspend, bool printAndClose)
{
    if (!ValidEmailAddress(address, false)) {
        ShowInformation("You have not selected a valid email address");
        return;
    }
    if (LocateMemberByAddress(address))
        ShowMemberEditDialog(mode, suspend, printAndClose);
    else
        ShowInformation("User could not be found in your mailing list: " + address.GetDisplayText());
}

void CapitalizeSelectedNames(bool ask)
{
    if (ask) {
        QString example = Dialogs().SelectedMemberName().trimmed();
        if (example.isEmpty())
            example = "Ann Lee";
        const QString question = Format("Do you want to fix the capitalization for the %s selected entries",
                                        Dialogs().SelectedMemberCount()) +
                                 " (" + example.toUpper() + " = " + CapitalizeName(example.toLower()) + ")?";
        if (MessageDialog({.Text = question, .Type = MessageType::Confirmation}) == Answer::No)
            return;
    }
    Dialogs().RunMemberBatchAction(kCapitalizeNamesAction, {});
}

void AddHistoryToSelection(bool singleOnly, bool userCodeDefault)
{
    const int mode = Instance<MainWindowView>().DisplayMode();
    if (mode < 3 || mode > 6)
        return;
    const int selected = Dialogs().SelectedMemberCount();
    if (!singleOnly && selected < 2)
        singleOnly = true;
    const int defaultCode =
        userCodeDefault ? kFirstUserHistoryCode : Instance<TProgramSettings>().DefaultAddHistoryType;
    const QString heading =
        singleOnly ? QString("Add history to selected member") : Format("Add history to %s selected members", selected);
    struct Refresh {
        ~Refresh() { Dialogs().RefreshMemberProperties(); }
    } refresh;
    const AddHistoryChoice choice = Dialogs().ShowAddHistoryDialog("Add History to Member", heading, defaultCode);
    if (!choice.Accepted)
        return;
    if (singleOnly)
        AddToHistoryForCurrentMember(choice.Code, choice.Comment, 0, choice.Date);
    else
        Dialogs().RunMemberBatchAction(kAddHistoryAction, choice);
}

bool ShowProcessAddressesDialog(const ProcessAddressesRequest& request)
{
    PrepareSendingEngine();
    std::optional<DialogBracket> bracket;
    if (request.Suspend)
        bracket.emplace();
    return Dialogs().ShowProcessAddressesDialog(request);
}

bool ExportMembersToFile(const QString& fileName, const QString& groupNames, bool showMessages)
{
    const DialogBracket bracket;
    return Instance<MemberFileExport>().ExportMembersToFile(fileName, groupNames, showMessages);
}

bool CheckSendingTaskIsSelected(int step, int expectedTaskId)
{
    Table& tasks = dmQV().tblSendTasks;
    const int currentId = tasks.Active() && !tasks.IsEmpty() ? tasks.Get(SendTask::Index) : 0;
    const QString filter = tasks.Filtered() && !tasks.Filter().isEmpty() ? tasks.Filter() : QString("None");
    const QString details = Format("%d: %d/%d/%s", step, expectedTaskId, currentId, filter);
    AddToDebugLog("_CheckSendingTaskIsSelected", details);
    if (currentId == expectedTaskId)
        return true;
    MessageDialog({.Text = Format("Error locating Task #%d", step) + "\n\n" + details + "\n\n" +
                           "Please send the full text of this message to Quorvane support.",
                   .Type = MessageType::Error,
                   .Buttons = {Answer::Ok}});
    return false;
}

void AddToTraceLog(const QString&) {}

QString ColumnPersonalizationField(const QString& columnName)
{
    const QString name = QString(columnName).replace(' ', '_').trimmed();
    if (name.isEmpty())
        return {};
    return "%Column:" + name + "%";
}

bool ImportMailingListFile(bool promptImmediately, const QString& fileName, bool silent)
{
    AddToDebugLog("ImportMailingListFile", "Start, PromptImmediatelyForFile: %s", BoolToText(promptImmediately));
    // A silent import shows nothing, so it needs no bracket: the timers that called it stay as they are.
    std::optional<DialogBracket> bracket;
    if (!silent)
        bracket.emplace();
    return ImportMailingList(Instance<ExchangeHost>(), Instance<ExchangeWindows>(),
                             {.FileName = fileName, .PromptImmediately = promptImmediately, .Silent = silent});
}

void PrepareSendingEngine()
{
    if (Instance<TAutomatedMessages>().AnyAcknowledgementEnabled() || Instance<TDoubleOptInSettings>().IsEnabled())
        CreatedmMailSend();
}

QString WindowlessDialogs::ChooseDatabaseFolder(const QString& caption, const QString&, bool newFolderButton, bool)
{
    return PromptForFolder(
        {.Caption = caption, .InitialFolder = GetDatabasePath(), .NewFolderButton = newFolderButton});
}
