/*
 * Loads and saves the options for incoming mail and answers questions that depend on them, such as
 * whether a subject looks like a failure report. Single values go through ReadKeys and WriteKeys
 * to the settings file, word lists through LoadLists and SaveLists to files of their own, and
 * neither pair needs the other to run first. ReadKeys takes its fallbacks from a freshly made
 * object, so the defaults of the keys are set by the member initialisers alone. Key and file names
 * are spelled out in both the reading and the writing method and have to match.
 */
#include "foundation/mail_processing_options.h"

#include "foundation/ini_values.h"
#include "foundation/settings_lists.h"
#include "platform/folders.h"

namespace {

bool AnyEntryOccursIn(const WordList& list, QStringView text)
{
    // An empty entry is skipped because contains() finds an empty text in everything, so one blank
    // line in a list file would match every subject or address.
    for (const QString& entry : list)
        if (!entry.isEmpty() && text.contains(entry, Qt::CaseInsensitive))
            return true;
    return false;
}

/// A list with built-in entries keeps them when its file is missing or unreadable.
void LoadWordList(WordList& list, const QString& fileName, const WordList& builtIn)
{
    QStringList entries = list.Entries();
    // An existing but empty file gives true and so an empty list, which lets the user switch all
    // built-in entries off.
    if (LoadListFromSettingsFile(entries, fileName))
        list.SetEntries(entries);
    else
        list = builtIn;
}

/// A list whose default is a shipped file.
void LoadWordList(WordList& list, const QString& fileName, const QString& shippedFile)
{
    QStringList entries = list.Entries();
    // The result is ignored, since false also stands for a successful load of the shipped file.
    // When the chosen file cannot be read, entries still holds what the list had before. An
    // unreadable file in the settings folder does not lead to the shipped one.
    LoadListFromSettingsFile(entries, fileName, SharedDataFolder() + shippedFile);
    list.SetEntries(entries);
}

// Enum is deduced from the fallback, so the type of the default member decides what the stored
// number becomes.
template <class Enum>
Enum ReadEnum(const IniFile& settings, const QString& section, const QString& ident, Enum fallback)
{
    return static_cast<Enum>(IniReadInt(settings, section, ident, static_cast<int>(fallback)));
}

template <class Enum>
void WriteEnum(IniFile& settings, const QString& section, const QString& ident, Enum value)
{
    IniWriteInt(settings, section, ident, static_cast<int>(value));
}

}  // namespace

// Blocking

BlockedAcknowledgement TBlockingOptions::GetAcknowledgementsForBlockedAddresses() const
{
    // The member itself keeps its value, so IfDueToUnsubscribe takes effect again once
    // UnsubscriberBlocking leaves MayRejoin.
    if (AcknowledgementsForBlockedAddresses == BlockedAcknowledgement::IfDueToUnsubscribe &&
        UnsubscriberBlocking == UnsubscriberBlockingMode::MayRejoin)
        return BlockedAcknowledgement::Never;
    return AcknowledgementsForBlockedAddresses;
}

bool TBlockingOptions::MatchesExceptionList(QStringView text) const
{
    return AnyEntryOccursIn(ExceptionList, text);
}

bool TBlockingOptions::IsBlockedCountry(QStringView country) const
{
    // Empty text is never blocked, even if the list holds a blank entry.
    return !country.isEmpty() && BlockedCountries.Contains(country);
}

void TBlockingOptions::ReadKeys(const IniFile& settings)
{
    const TBlockingOptions defaults;
    AcknowledgementsForBlockedAddresses = ReadEnum(settings, "AutoProcessing", "AcknowledgementsForBlockedAddresses",
                                                   defaults.AcknowledgementsForBlockedAddresses);
    BlockUndeliverables = IniReadBool(settings, "Settings", "BlockUndeliverables", defaults.BlockUndeliverables);
    UnsubscriberBlocking = ReadEnum(settings, "Settings", "UnsubscriberBlocking", defaults.UnsubscriberBlocking);
    BlockInvalidTlds = IniReadBool(settings, "Database", "BlockInvalidTlds", defaults.BlockInvalidTlds);
    BlockAdminDeletionsFromResubscribing = IniReadBool(settings, "Database", "BlockAdminDeletionsFromResubscribing",
                                                       defaults.BlockAdminDeletionsFromResubscribing);
}

void TBlockingOptions::WriteKeys(IniFile& settings) const
{
    // The effective value is stored, not the member: IfDueToUnsubscribe with MayRejoin is written
    // as 0, and the next ReadKeys gives Never.
    WriteEnum(settings, "AutoProcessing", "AcknowledgementsForBlockedAddresses",
              GetAcknowledgementsForBlockedAddresses());
    IniWriteBool(settings, "Settings", "BlockUndeliverables", BlockUndeliverables);
    WriteEnum(settings, "Settings", "UnsubscriberBlocking", UnsubscriberBlocking);
    IniWriteBool(settings, "Database", "BlockInvalidTlds", BlockInvalidTlds);
    IniWriteBool(settings, "Database", "BlockAdminDeletionsFromResubscribing", BlockAdminDeletionsFromResubscribing);
}

void TBlockingOptions::LoadLists()
{
    const TBlockingOptions defaults;
    LoadWordList(ExceptionList, "Except.txt", defaults.ExceptionList);
    LoadWordList(BlockedCountries, "BlockedCountries.txt", defaults.BlockedCountries);
}

void TBlockingOptions::SaveLists() const
{
    // A list that cannot be written raises EError and ends the method, so a failure on Except.txt
    // leaves BlockedCountries.txt untouched.
    SaveListToSettingsFile(ExceptionList.Entries(), "Except.txt");
    SaveListToSettingsFile(BlockedCountries.Entries(), "BlockedCountries.txt");
}

// Commands

void TMailingListCommandOptions::ReadKeys(const IniFile& settings)
{
    const TMailingListCommandOptions defaults;
    AddAddress = settings.ReadString("Settings", "AddAddress", defaults.AddAddress);
    RemoveAddress = settings.ReadString("Settings", "RemoveAddress", defaults.RemoveAddress);
    AllowSubInfo = IniReadBool(settings, "Settings", "AllowSubInfo", defaults.AllowSubInfo);
    AllowGroupInfo = IniReadBool(settings, "Settings", "AllowGroupInfo", defaults.AllowGroupInfo);
    OnlySearchSubjectForCommands =
        IniReadBool(settings, "MessageChecking", "OnlySearchSubjectForCommands", defaults.OnlySearchSubjectForCommands);
}

void TMailingListCommandOptions::WriteKeys(IniFile& settings) const
{
    settings.WriteString("Settings", "AddAddress", AddAddress);
    settings.WriteString("Settings", "RemoveAddress", RemoveAddress);
    IniWriteBool(settings, "Settings", "AllowSubInfo", AllowSubInfo);
    IniWriteBool(settings, "Settings", "AllowGroupInfo", AllowGroupInfo);
    IniWriteBool(settings, "MessageChecking", "OnlySearchSubjectForCommands", OnlySearchSubjectForCommands);
}

void TMailingListCommandOptions::LoadLists()
{
    // Each list falls back on its own: a settings folder with only Addstr.txt gives the user's
    // subscribe words and the built-in words for the other three.
    const TMailingListCommandOptions defaults;
    LoadWordList(UnsubscribeWords, "Remstr.txt", defaults.UnsubscribeWords);
    LoadWordList(ModifyWords, "Modifystr.txt", defaults.ModifyWords);
    LoadWordList(IgnoreWords, "IgnoreWords.txt", defaults.IgnoreWords);
    LoadWordList(SubscribeWords, "Addstr.txt", defaults.SubscribeWords);
}

void TMailingListCommandOptions::SaveLists() const
{
    // The files are written one after the other without undo: if IgnoreWords.txt fails, Remstr.txt
    // is already new while Modifystr.txt and Addstr.txt keep their old content.
    SaveListToSettingsFile(UnsubscribeWords.Entries(), "Remstr.txt");
    SaveListToSettingsFile(IgnoreWords.Entries(), "IgnoreWords.txt");
    SaveListToSettingsFile(ModifyWords.Entries(), "Modifystr.txt");
    SaveListToSettingsFile(SubscribeWords.Entries(), "Addstr.txt");
}

// Bounces

bool TBounceOptions::IsFailureSubject(QStringView subject) const
{
    // Both word lists of this class start empty, so until LoadLists has run no subject is
    // recognised.
    return AnyEntryOccursIn(FailureWords, subject);
}

bool TBounceOptions::IsOutOfOfficeSubject(QStringView subject) const
{
    return AnyEntryOccursIn(OutOfOfficeWords, subject);
}

bool TBounceOptions::IsDeliveryWarning(QStringView subject) const
{
    // These phrases are fixed here and not part of a list, so this test works without LoadLists
    // and the list files do not affect it.
    return subject.contains(u"Delivery has been delayed", Qt::CaseInsensitive) ||
           subject.contains(u"Warning: could not send message", Qt::CaseInsensitive);
}

void TBounceOptions::ReadKeys(const IniFile& settings)
{
    const TBounceOptions defaults;
    FailedMail = IniReadBool(settings, "Settings", "FailedMail", defaults.FailedMail);
    RemoveOutofOffice = IniReadBool(settings, "Settings", "RemoveOutofOffice", defaults.RemoveOutofOffice);
    BounceMax = IniReadInt(settings, "Settings", "BounceMax", defaults.BounceMax);
    ResetBounceMonths = IniReadInt(settings, "Settings", "ResetBounceMonths", defaults.ResetBounceMonths);
    BounceDays = IniReadInt(settings, "Settings", "BounceDays", defaults.BounceDays);
    ProcessUnknownUndeliverableMessages =
        IniReadBool(settings, "MessageChecking", "ProcessUnknownUndeliverableMessages",
                    defaults.ProcessUnknownUndeliverableMessages);
    HardBounceRatio = IniReadInt(settings, "Settings", "HardBounceRatio", defaults.HardBounceRatio);
}

void TBounceOptions::WriteKeys(IniFile& settings) const
{
    IniWriteBool(settings, "Settings", "FailedMail", FailedMail);
    IniWriteBool(settings, "Settings", "RemoveOutofOffice", RemoveOutofOffice);
    IniWriteInt(settings, "Settings", "BounceMax", BounceMax);
    IniWriteInt(settings, "Settings", "ResetBounceMonths", ResetBounceMonths);
    IniWriteInt(settings, "Settings", "BounceDays", BounceDays);
    IniWriteBool(settings, "MessageChecking", "ProcessUnknownUndeliverableMessages",
                 ProcessUnknownUndeliverableMessages);
    IniWriteInt(settings, "Settings", "HardBounceRatio", HardBounceRatio);
}

void TBounceOptions::LoadLists()
{
    // The type of the third argument picks the overload: a QString names a shipped file, while a
    // WordList would be taken as the built-in entries.
    LoadWordList(OutOfOfficeWords, "OutOfOffice.txt", QString("OutOfOffice.ddt"));
    LoadWordList(FailureWords, "Failed.txt", QString("Undeliverable.ddt"));
}

void TBounceOptions::SaveLists() const
{
    SaveListToSettingsFile(OutOfOfficeWords.Entries(), "OutOfOffice.txt");
    SaveListToSettingsFile(FailureWords.Entries(), "Failed.txt");
}

// Web forms

void TWebFormProcessing::ReadKeys(const IniFile& settings)
{
    const TWebFormProcessing defaults;
    ProcessWebForms = IniReadBool(settings, "Settings", "ProcessWebForms", defaults.ProcessWebForms);
    WebFormSubjectsPartialMatching = IniReadBool(settings, "MessageChecking", "WebFormSubjectsPartialMatching",
                                                 defaults.WebFormSubjectsPartialMatching);
    WebFormProcessingSchema =
        settings.ReadString("MessageChecking", "WebFormProcessingSchema", defaults.WebFormProcessingSchema);
}

void TWebFormProcessing::WriteKeys(IniFile& settings) const
{
    IniWriteBool(settings, "Settings", "ProcessWebForms", ProcessWebForms);
    IniWriteBool(settings, "MessageChecking", "WebFormSubjectsPartialMatching", WebFormSubjectsPartialMatching);
    settings.WriteString("MessageChecking", "WebFormProcessingSchema", WebFormProcessingSchema);
}

void TWebFormProcessing::LoadLists(const IniFile& settings)
{
    // A missing file empties WebFormSubjects, so the initial default is gone at this point. An
    // unreadable one leaves the list alone, and the older subject is then added only if it is not
    // there yet.
    if (!LoadListFromSettingsFile(WebFormSubjects, "WebFormSubjects.ddt")) {
        // Older settings kept a single subject.
        const QString older = settings.ReadString("Settings", "WebFormSubject", kDefaultSubject);
        if (!older.trimmed().isEmpty() && !WebFormSubjects.contains(older, Qt::CaseInsensitive))
            WebFormSubjects.append(older);
    }
    // The list is empty here when the file exists without entries, or when it is missing and the
    // older subject is blank. After loading there is thus at least one subject.
    if (WebFormSubjects.isEmpty())
        WebFormSubjects.append(kDefaultSubject);
}

void TWebFormProcessing::SaveLists() const
{
    // Once this file exists and can be read, LoadLists no longer looks at the older single
    // subject.
    SaveListToSettingsFile(WebFormSubjects, "WebFormSubjects.ddt");
}
