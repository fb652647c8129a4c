#include "foundation/prompts.h"

#include "foundation/debug_log.h"
#include "platform/program_state.h"

namespace {

void Tell(const QString& text, MessageType type)
{
    MessageDialog({.Text = text, .Type = type, .Buttons = {Answer::Ok}});
}

QString ChosenOr(const QString& chosen, const QString& fallback)
{
    return chosen.isEmpty() ? fallback : chosen;
}

}  // namespace

Answer CautiousAnswer(const QList<Answer>& buttons)
{
    for (const Answer answer : {Answer::Cancel, Answer::No, Answer::Abort, Answer::NoToAll, Answer::Ok})
        if (buttons.contains(answer))
            return answer;
    return Answer::Cancel;
}

PromptReply Prompts::Show(const Prompt& prompt)
{
    AddToDebugLog("Prompts", "Not shown: %s", prompt.Text);
    return {.Button = CautiousAnswer(prompt.Buttons)};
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
    return MessageDialog({.Text = text, .Type = type}) == Answer::Yes;
}

Answer MessageDialog(const Prompt& prompt)
{
    return Instance<Prompts>().Show(prompt).Button;
}

Answer MessageDlgWithCheckBox(Prompt prompt, bool& dontShowAgain)
{
    if (dontShowAgain)
        return prompt.Default == Answer::None ? prompt.Buttons.value(0) : prompt.Default;

    if (prompt.CheckCaption.isEmpty())
        prompt.CheckCaption = "Don't show this message again";
    const PromptReply reply = Instance<Prompts>().Show(prompt);
    dontShowAgain = reply.Checked;
    return reply.Button;
}

QString PromptForOpenFile(const FileChoice& choice, const QString& fallback)
{
    return ChosenOr(Instance<Prompts>().ChooseFileToOpen(choice), fallback);
}

QStringList Prompts::ChooseFilesToOpen(const FileChoice& choice)
{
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

QString PromptForFolder(const FolderChoice& choice, const QString& fallback)
{
    return ChosenOr(Instance<Prompts>().ChooseFolder(choice), fallback);
}

std::optional<QString> PromptForText(const TextChoice& choice)
{
    return Instance<Prompts>().EnterText(choice);
}

void Beep()
{
    Instance<Prompts>().Beep();
}
