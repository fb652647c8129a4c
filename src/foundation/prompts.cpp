/*
 * Routes each message, question and choice to the one Prompts instance, and supplies the answers
 * for a run that nobody watches. The free functions build a Prompt or pass a choice on; a derived
 * Prompts shows real dialogs, while the defaults here log what was not shown and answer without
 * waiting. UnattendedAnswer decides for prompts, falling back on CautiousAnswer, and choices come
 * back as cancelled.
 */
#include "foundation/prompts.h"

#include "foundation/debug_log.h"
#include "foundation/debug_logger.h"
#include "platform/program_state.h"

#include <algorithm>

namespace {

void Tell(const QString& text, MessageType type)
{
    // With Ok as the single button, an unattended run answers Ok and the result can be ignored.
    MessageDialog({.Text = text, .Type = type, .Buttons = {Answer::Ok}});
}

QString ChosenOr(const QString& chosen, const QString& fallback)
{
    // An empty path means a cancelled choice, which is why a fallback can stand in for it.
    return chosen.isEmpty() ? fallback : chosen;
}

}  // namespace

Answer CautiousAnswer(const QList<Answer>& buttons)
{
    // The order is the rule: Yes, No and Cancel together give Cancel, Yes and No give No. Ok comes
    // last because it may act.
    for (const Answer answer : {Answer::Cancel, Answer::No, Answer::Abort, Answer::NoToAll, Answer::Ok})
        if (buttons.contains(answer))
            return answer;
    // Reached when none of those is offered, as with Retry and Ignore; the caller may then receive
    // an answer that was not among its buttons.
    return Answer::Cancel;
}

Answer UnattendedAnswer(const Prompt& prompt)
{
    // Comes first so that a prompt can overrule the rules below, even with an answer that acts.
    if (prompt.Unattended != Answer::None)
        return prompt.Unattended;
    // A prompt without buttons counts as one with Ok.
    const Answer first = prompt.Buttons.value(0, Answer::Ok);
    const Answer byDefault = prompt.Default != Answer::None ? prompt.Default : first;
    // The answers that leave everything as it was; a message with one button offers nothing else.
    constexpr Answer kStill[] = {Answer::No, Answer::Cancel, Answer::Abort, Answer::NoToAll};
    if (std::ranges::find(kStill, byDefault) != std::end(kStill) || prompt.Buttons.size() <= 1)
        return byDefault;
    // Yes and No without a default arrive here, as Yes would act, and give No. Ok and Cancel give
    // Cancel. With No as the default, the line above has already returned it.
    return CautiousAnswer(prompt.Buttons);
}

bool RunIsUnattended()
{
    return Instance<RunAudience>().Unattended;
}

QString AnswerText(Answer answer)
{
    switch (answer) {
    case Answer::None: return "None";
    case Answer::Ok: return "OK";
    case Answer::Cancel: return "Cancel";
    case Answer::Abort: return "Abort";
    case Answer::Retry: return "Retry";
    case Answer::Ignore: return "Ignore";
    case Answer::Yes: return "Yes";
    case Answer::No: return "No";
    case Answer::All: return "All";
    case Answer::NoToAll: return "No to All";
    case Answer::YesToAll: return "Yes to All";
    }
    // For a value outside the enumeration; the switch has no default branch, so a new answer needs
    // its own case.
    return "None";
}

void LogUnseenPrompt(const QString& text, const QString& answer)
{
    AddToDebugLog("Prompts", "Not shown: %s", text);
    AddToDebugLog("Prompts", "Answered: %s", answer);
    // Text and answer share one line here, so that each entry in the error log can be read by
    // itself.
    WriteErrorLogLine(Format("Not shown, answered %s: %s", answer, text));
}

PromptReply Prompts::Show(const Prompt& prompt)
{
    const Answer answer = UnattendedAnswer(prompt);
    LogUnseenPrompt(prompt.Caption.isEmpty() ? prompt.Text : prompt.Caption + ": " + prompt.Text, AnswerText(answer));
    // Checked stays false, so an unattended run never turns a message off for the future.
    return {.Button = answer};
}

QString Prompts::ChooseFileToOpen(const FileChoice& choice)
{
    LogUnseenPrompt(choice.Title, "Cancel");
    return {};
}

QString Prompts::ChooseFileToSave(const FileChoice& choice)
{
    LogUnseenPrompt(choice.Title, "Cancel");
    return {};
}

QStringList Prompts::ChoosePicturesToOpen(const PictureChoice& choice)
{
    LogUnseenPrompt(choice.Title, "Cancel");
    return {};
}

QString Prompts::ChooseFolder(const FolderChoice& choice)
{
    LogUnseenPrompt(choice.Heading.isEmpty() ? choice.Caption : choice.Caption + ": " + choice.Heading, "Cancel");
    return {};
}

std::optional<QString> Prompts::EnterText(const TextChoice& choice)
{
    LogUnseenPrompt(choice.Caption + ": " + choice.Label, "Cancel");
    // Nothing, rather than an empty text, because a user may confirm an empty box.
    return std::nullopt;
}

void ShowInformation(const QString& text)
{
    Tell(text, MessageType::Information);
}

void ShowWarning(const QString& text)
{
    Tell(text, MessageType::Warning);
}

void ShowError(const QString& text)
{
    Tell(text, MessageType::Error);
}

bool Confirm(const QString& text, MessageType type)
{
    // Relies on the Yes and No that Prompt has by default. Closing the dialog or any other answer
    // counts as a refusal.
    return MessageDialog({.Text = text, .Type = type}) == Answer::Yes;
}

Answer MessageDialog(const Prompt& prompt)
{
    return Instance<Prompts>().Show(prompt).Button;
}

Answer MessageDlgWithCheckBox(Prompt prompt, bool& dontShowAgain)
{
    // Returns before Show, so neither a dialog nor a log entry appears, and the prompt's
    // Unattended answer is not consulted. Without a default or any buttons the result is None.
    if (dontShowAgain)
        return prompt.Default == Answer::None ? prompt.Buttons.value(0) : prompt.Default;

    if (prompt.CheckCaption.isEmpty())
        prompt.CheckCaption = "Don't show this message again";
    const PromptReply reply = Instance<Prompts>().Show(prompt);
    // Overwrites the caller's flag on each showing; keeping it for the next run is the caller's
    // task.
    dontShowAgain = reply.Checked;
    return reply.Button;
}

QString PromptForOpenFile(const FileChoice& choice, const QString& fallback)
{
    return ChosenOr(Instance<Prompts>().ChooseFileToOpen(choice), fallback);
}

QStringList Prompts::ChooseFilesToOpen(const FileChoice& choice)
{
    // Calls the virtual single choice, so a derived class that overrides just that one also serves
    // this call.
    const QString file = ChooseFileToOpen(choice);
    return file.isEmpty() ? QStringList() : QStringList{file};
}

QStringList PromptForOpenFiles(const FileChoice& choice)
{
    return Instance<Prompts>().ChooseFilesToOpen(choice);
}

QString PromptForSaveFile(const FileChoice& choice, const QString& fallback)
{
    return ChosenOr(Instance<Prompts>().ChooseFileToSave(choice), fallback);
}

QStringList PromptForOpenPictures(const PictureChoice& choice)
{
    return Instance<Prompts>().ChoosePicturesToOpen(choice);
}

QString PromptForFolder(const FolderChoice& choice, const QString& fallback)
{
    return ChosenOr(Instance<Prompts>().ChooseFolder(choice), fallback);
}

std::optional<QString> PromptForText(const TextChoice& choice)
{
    // Has no fallback parameter: the caller can tell a cancel from an empty text by itself.
    return Instance<Prompts>().EnterText(choice);
}

void Beep()
{
    Instance<Prompts>().Beep();
}
