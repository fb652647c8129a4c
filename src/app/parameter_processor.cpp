#include "app/parameter_processor.h"

#include "app/outlook_hand_over.h"
#include "app/parameter_services.h"
#include "app/program_settings.h"
#include "database/database_info.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/file_masks.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "platform/command_line.h"
#include "platform/program_state.h"

#include <QFileInfo>

namespace {

constexpr char16_t kImportSwitch[] = u"/IMPORT:";
constexpr char16_t kDatabaseSwitch[] = u"/DB:";
constexpr char16_t kTraySwitch[] = u"/TRAY";

constexpr char kWebFormTestMasks[] = "*.formtxt";
constexpr char kMemberListMasks[] = "*.csv;*.xls;*.xlsx;*.xlsm;*.xlsb;*.xltx;*.xltm;*.mdb;*.odt;*.adt;*.vtscript";

/// Lists of masks are written with ";" or ",".
bool MatchesMaskList(const QString& fileName, QString masks)
{
    const QStringList list = SplitFileMasks(masks.replace(',', ';'));
    return MatchesFileMasks(QFileInfo(fileName).fileName(), list);
}

/// The switches that the first parameter chooses, and what each asks for.
struct FirstParameterSwitch {
    const char16_t* Switch;
    void (*Run)(ParameterServices& services, const StartParameters& parameters);
};

const FirstParameterSwitch kFirstParameterSwitches[] = {
    {u"/C", [](ParameterServices& s, const StartParameters&) { s.CheckForNewEntries(); }},
    {u"/X", [](ParameterServices& s, const StartParameters&) { s.OutlookSynchronisationWizard(); }},
    {u"/F", [](ParameterServices& s, const StartParameters& p) { s.ForwardOutlookMessage(p.P2); }},
    {u"/S", [](ParameterServices& s, const StartParameters& p) { s.ProcessOutlookSelection(p.P2); }},
    {u"/A", [](ParameterServices& s, const StartParameters& p) { s.AddOutlookSelection(p.P2, 1); }},
    {u"/B", [](ParameterServices& s, const StartParameters& p) { s.AddOutlookSelection(p.P2, 0); }},
};

bool RunFirstParameterSwitch(const StartParameters& parameters)
{
    for (const FirstParameterSwitch& entry : kFirstParameterSwitches) {
        if (SameSwitchText(parameters.P1, entry.Switch)) {
            entry.Run(Instance<ParameterServices>(), parameters);
            return true;
        }
    }
    return false;
}

/// A web-form test file holds one submission; the web-form processing reads it line by line.
void OpenWebFormTestFile(const QString& fileName)
{
    try {
        Instance<ParameterServices>().ProcessWebFormTestFile(fileName);
    } catch (const EAbort&) {
    } catch (const EError& error) {
        ShowError("An error was encountered importing your file: " + error.Message());
    }
}

}  // namespace

StartParameters StartParameters::FromList(const QStringList& parameters)
{
    return {.P1 = parameters.value(0), .P2 = parameters.value(1), .P3 = parameters.value(2)};
}

bool StartParameters::Has(QStringView switchText) const
{
    return SameSwitchText(P1, switchText) || SameSwitchText(P2, switchText) || SameSwitchText(P3, switchText);
}

bool GetParamValue(QStringView switchText, const StartParameters& parameters, bool isFolder, QString& value)
{
    value.clear();
    for (const QString* parameter : {&parameters.P1, &parameters.P2, &parameters.P3}) {
        const QString trimmed = parameter->trimmed();
        if (trimmed.size() >= switchText.size() &&
            SameSwitchText(QStringView(trimmed).first(switchText.size()), switchText)) {
            value = trimmed.sliced(switchText.size());
            break;
        }
    }
    if (value.trimmed().isEmpty())
        return false;
    if (isFolder) {
        if (DatabaseExistsInFolder(value))
            return true;
        ShowError(Format("A database could not be located in the folder, %s", value));
        return false;
    }
    if (QFileInfo(value).isFile())
        return true;
    ShowError(Format("The specified file could not be located: %s", value));
    return false;
}

void ProcessParams(const StartParameters& parameters)
{
    ParameterServices& services = Instance<ParameterServices>();
    if (QString file; GetParamValue(kImportSwitch, parameters, false, file)) {
        services.ImportMailingListFile({.File = file, .PromptImmediately = true, .Silent = false});
        return;
    }
    if (RunFirstParameterSwitch(parameters))
        return;
    if (Instance<TProgramSettings>().CloseToTray && !services.TrayIconVisible() && parameters.Has(kTraySwitch)) {
        services.GoToTray();
        return;
    }
    // A parameter of either switch is a setting or a file that is missing, never a file to open.
    if (!parameters.P1.contains(kDatabaseSwitch, Qt::CaseInsensitive) &&
        !parameters.P1.contains(kImportSwitch, Qt::CaseInsensitive))
        OpenFileByExtension(parameters.P1);
}

void OpenFileByExtension(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    ParameterServices& services = Instance<ParameterServices>();
    if (MatchesMaskList(fileName, kWebFormTestMasks))
        OpenWebFormTestFile(fileName);
    else if (MatchesMaskList(fileName, kMemberListMasks))
        services.ImportMailingListFile({.File = fileName, .PromptImmediately = false, .Silent = false});
    else if (IsHandedOverMessageFile(fileName))
        services.OpenHandedOverMessage(fileName);
    else if (MatchesMaskList(fileName, services.GetOpenMessageFileMask()))
        services.PromptToSendMessage(fileName);
}

void OpenDroppedFiles(const QStringList& fileNames)
{
    AddToDebugLog("WMDropFiles", "FileCount: %d", fileNames.size());
    if (fileNames.isEmpty())
        return;
    AddToDebugLog("WMDropFiles", "File: %s", fileNames.first());
    OpenFileByExtension(fileNames.first());
}
