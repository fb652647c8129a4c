#include "exchange/address_files.h"

#include "exchange/exchange_host.h"
#include "exchange/import_session.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/file_names.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/ini_file.h"
#include "foundation/ini_values.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings_folder.h"
#include "foundation/string_lists.h"
#include "foundation/text.h"
#include "foundation/text_patterns.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "requests/web_forms.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace {

constexpr char kSection[] = "RetrieveFromFolders";

/// The masks of the filter's kind at the index, such as "*.htm;*.html"; every file for an index out of range.
QString FilterMasks(int index)
{
    const QStringList parts = QString::fromLatin1(kScanFolderFilter).split(u'|');
    const qsizetype at = qsizetype(index) * 2 + 1;
    return index >= 0 && at < parts.size() ? parts[at] : QStringLiteral("*.*");
}

bool ScanOneFile(const QString& fileName, QHash<QString, QString>& found, int& webFormMessages)
{
    QStringList lines;
    if (!LoadListFromFile(lines, fileName))
        return false;
    if (IsWebFormTestFile(fileName)) {
        // As a test of the submission: the administrator reads files, so nobody is asked to confirm or thanked.
        if (ProcessWebFormMessage({.SchemaName = QStringLiteral("Default Schema"),
                                   .Body = lines,
                                   .MessageDate = Now(),
                                   .SendAcknowledgements = false,
                                   .DoubleOptIn = false}))
            ++webFormMessages;
        return true;
    }
    QStringList addresses;
    ExtractEmailAddressesFromText(lines.join(u'\n'), addresses, true);
    // The same address in another spelling of its letters is the same address; the first spelling met stays.
    for (const QString& address : std::as_const(addresses)) {
        const QString key = address.toUpper();
        if (!found.contains(key))
            found.insert(key, address);
    }
    return true;
}

}  // namespace

void RetrieveFromFoldersSettings::Load()
{
    try {
        const IniFile ini(GetSettingsIniFileName());
        FileText = ini.ReadString(kSection, "FileText", FileText);
        FolderText = ini.ReadString(kSection, "FolderText", FolderText);
        FolderMask = IniReadInt(ini, kSection, "FolderMask", FolderMask);
        LoadFromFile = IniReadBool(ini, kSection, "LoadFromFile", LoadFromFile);
    } catch (const std::exception& error) {
        AddToDebugLog("RetrieveFromFoldersSettings", "Error: %s", ErrorText(error));
    }
}

void RetrieveFromFoldersSettings::Save() const
{
    try {
        IniFile ini(GetSettingsIniFileName());
        ini.WriteString(kSection, "FileText", FileText);
        ini.WriteString(kSection, "FolderText", FolderText);
        IniWriteInt(ini, kSection, "FolderMask", FolderMask);
        IniWriteBool(ini, kSection, "LoadFromFile", LoadFromFile);
        ini.UpdateFile();
    } catch (const std::exception& error) {
        AddToDebugLog("RetrieveFromFoldersSettings", "Error: %s", ErrorText(error));
    }
}

QStringList ListScanFiles(const QString& folder, int filterIndex)
{
    QStringList files;
    ListFiles(files, folder, {.ExtList = FilterMasks(filterIndex), .FullPaths = true});
    return files;
}

AddressScanResult ScanFilesForAddresses(const AddressScan& scan)
{
    AddressScanResult result;
    QHash<QString, QString> found;
    for (qsizetype i = 0; i < scan.Files.size(); ++i) {
        const QString& fileName = scan.Files[i];
        if (scan.FolderMode &&
            !UpdateProgress({.Caption = QStringLiteral("Processing Files"),
                             .Message = Format("Extracting addresses from file: %s", QFileInfo(fileName).fileName()),
                             .Position = i,
                             .Total = scan.Files.size(),
                             .AnimationID = 1009})) {
            result.Stopped = true;
            break;
        }
        bool done = false;
        try {
            done = ScanOneFile(fileName, found, result.WebFormMessages);
        } catch (const std::exception& error) {
            AddToDebugLog("ScanFilesForAddresses", "Error: %s", ErrorText(error));
        }
        if (done)
            continue;
        SetProgressError();
        if (!Confirm(Format("An error was encountered processing the file, %s. Do you want to continue processing?",
                            fileName),
                     MessageType::Error)) {
            result.Stopped = true;
            break;
        }
    }
    // Sorting the keys once costs less than keeping a sorted list while collecting.
    QStringList keys = found.keys();
    std::sort(keys.begin(), keys.end());
    result.Addresses.reserve(keys.size());
    for (const QString& key : std::as_const(keys))
        result.Addresses.append(found.value(key));
    return result;
}

bool RetrieveAddressesFromChoice(ExchangeHost& host, const RetrieveFromFoldersSettings& choice)
{
    SetProcessingCancelled(false);
    const bool folderMode = !choice.LoadFromFile;
    const QStringList files =
        folderMode ? ListScanFiles(choice.FolderText, choice.FolderMask) : QStringList{choice.FileText};
    if (files.isEmpty()) {
        ShowWarning(Format("No files of the specified type could be found in the folder, %s.", choice.FolderText));
        return false;
    }
    const ProgressScope progress;
    const AddressScanResult found = ScanFilesForAddresses({.Files = files, .FolderMode = folderMode});
    if (found.Stopped)
        return true;
    if (!found.Addresses.isEmpty()) {
        HideProgress();
        host.ProcessAddresses(
            QStringLiteral("Process Addresses (Step 2 of 2)"),
            Format("%s addresses were retrieved from your file", FormatThousands(found.Addresses.size())),
            found.Addresses);
    } else if (found.WebFormMessages == 0) {
        HideProgress();
        if (folderMode)
            ShowInformation(Format("No e-mail addresses were found in files of the folder,  %s.", choice.FolderText));
        else
            ShowInformation(Format("No e-mail addresses were found in the specified file, %s.", choice.FileText));
    } else {
        HideProgress();
        ShowInformation(
            Format("%s web form messages were processed successfully", FormatThousands(found.WebFormMessages)));
    }
    return true;
}
