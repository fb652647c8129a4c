#include "incoming/command_scripts.h"

#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/hourglass.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/request_settings.h"
#include "foundation/text.h"
#include "incoming/email_commands.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "requests/web_forms.h"

namespace {

constexpr char kTag[] = "ImportVtScriptFile";

/// Scripts longer than this show their progress.
constexpr qsizetype kQuietScriptLines = 30;

QStringList LoadTextLines(const QString& fileName)
{
    QString text = LoadFileText(fileName);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    QStringList lines = text.split('\n');
    // A final line break ends the last line; it does not open an empty one, which would end the script.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

/// Recognises the remote-administration words for the length of a script, and puts the setting back however the
/// script ends.
class RemoteAdminSwitch {
public:
    RemoteAdminSwitch() : m_saved(Instance<TRemoteAdminCommands>().AllowRemoteAdminCommands)
    {
        Instance<TRemoteAdminCommands>().AllowRemoteAdminCommands = true;
    }
    ~RemoteAdminSwitch() { Instance<TRemoteAdminCommands>().AllowRemoteAdminCommands = m_saved; }
    Q_DISABLE_COPY_MOVE(RemoteAdminSwitch)

private:
    bool m_saved;
};

/// Runs the lines; false when the script stopped early at an empty line or a cancel, which shows no completion.
bool RunLines(const QStringList& lines, bool showMessages, bool withProgress, int& count, bool& stopped)
{
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString& line = lines.at(index);
        try {
            if (line.trimmed().isEmpty())
                return false;
            if (withProgress && ProgressDue())
                UpdateProgress({.Caption = "Processing Command Script",
                                .Message = "Processing: " + line,
                                .Position = index,
                                .Total = lines.size()});
            if (ProcessingCancelled())
                return false;
            // A script is the administrator's own: its lines run trusted, with no sender to answer.
            if (ProcessCommandLine(line, {}, true, Now()))
                ++count;
        } catch (const std::exception& error) {
            SetProgressError();
            AddToDebugLog(kTag, "Error: %s", error);
            if (!showMessages)
                continue;
            const Answer answer = MessageDialog(
                {.Text = Format("An error was encountered processing line %s: %s.\r\n\r\nDo you want to continue?",
                                FormatThousands(index), ErrorText(error)),
                 .Type = MessageType::Warning,
                 .Buttons = {Answer::Yes, Answer::No}});
            if (answer != Answer::Yes) {
                stopped = true;
                break;
            }
        }
    }
    return true;
}

}  // namespace

bool IsVtScriptFile(const QString& fileName)
{
    return fileName.endsWith(".vtscript", Qt::CaseInsensitive);
}

int ImportVtScriptFromFile(const QString& fileName, bool showMessages)
{
    QStringList lines;
    try {
        lines = LoadTextLines(fileName);
    } catch (const std::exception& error) {
        ShowError("An error was encountered importing your file: " + ErrorText(error));
        return -1;
    }
    return ImportVtScriptFile(lines, showMessages);
}

int ImportVtScriptFile(const QStringList& lines, bool showMessages)
{
    AddToDebugLog(kTag, "Start, entry count: %d", lines.size());
    const RemoteAdminSwitch remoteAdmin;
    SetProcessingCancelled(false);
    const auto hourglass = ShowHourglass();
    const bool withProgress = lines.size() > kQuietScriptLines;
    int count = 0;
    bool stopped = false;
    try {
        const bool completed = RunLines(lines, showMessages, withProgress, count, stopped);
        if (withProgress)
            HideProgress();
        if (!completed)
            return count;
        if (showMessages)
            ShowInformation(Format("Processing of %s commands were completed successfully.", FormatThousands(count)));
    } catch (const std::exception& error) {
        if (withProgress)
            HideProgress();
        if (showMessages)
            ShowError("An error was encountered importing your file: " + ErrorText(error));
        stopped = true;
    }
    const int result = stopped ? -1 : count;
    AddToDebugLog(kTag, "End, result: %d", result);
    return result;
}

bool ProcessWebFormTestFile(const QString& fileName)
{
    QStringList lines;
    try {
        lines = LoadTextLines(fileName);
    } catch (const std::exception& error) {
        ShowError("An error was encountered importing your file: " + ErrorText(error));
        return false;
    }
    return ProcessWebFormTestLines(lines, false, false);
}

bool ProcessWebFormTestLines(const QStringList& lines, bool sendAcknowledgement, bool doubleOptIn, bool quiet)
{
    const bool processed = ProcessWebFormMessage({.SchemaName = "Default Schema",
                                                  .Body = lines,
                                                  .MessageDate = Now(),
                                                  .SendAcknowledgements = sendAcknowledgement,
                                                  .DoubleOptIn = doubleOptIn});
    const QString text =
        processed ? "Your web form message was successfully processed" : "Your web form message was not processed!";
    if (quiet)
        AddToDebugLog("ProcessWebFormTestLines", text);
    else if (processed)
        ShowInformation(text);
    else
        ShowWarning(text);
    return processed;
}
