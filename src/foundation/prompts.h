#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// How logic tells and asks the user. The program answers with real dialogs, a test with scripted answers.

enum class MessageType { Warning, Error, Information, Confirmation };

/// The buttons of a message, and the results of dialogs.
enum class Answer {
    None = 0,
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
    All = 8,
    NoToAll = 9,
    YesToAll = 10
};

struct Prompt {
    QString Text;  ///< Plain text, never markup.
    MessageType Type = MessageType::Confirmation;
    QList<Answer> Buttons = {Answer::Yes, Answer::No};
    Answer Default = Answer::None;  ///< The button that Enter presses; None means the first.
    QString Caption;                ///< Empty gives the usual title of the type.
    QString CheckCaption;           ///< When not empty, a check box with this text stands below the message.
};

struct PromptReply {
    Answer Button = Answer::None;
    bool Checked = false;
};

/// What closing a message without pressing a button means: the most cautious of its buttons.
Answer CautiousAnswer(const QList<Answer>& buttons);

struct FileChoice {
    QString Title;
    QString Filter;         ///< Pairs of a label and its masks: "Text files|*.txt;*.csv|All files|*.*".
    QString InitialPath;    ///< A file, or a folder that ends in "/".
    QString SuggestedName;  ///< Only for saving.
    /// Only for saving: receives the number of the filter chosen, from 1; 0 when the side that asks cannot tell.
    int* ChosenFilter = nullptr;
};

struct FolderChoice {
    QString Caption;
    QString Heading;  ///< A line or two that the dialog shows above the folders; may be empty.
    QString InitialFolder;
    bool NewFolderButton = true;
};

struct TextChoice {
    QString Caption;
    QString Label;
    QString Text;  ///< What the box holds at first.
};

/// The side that shows the prompts. This default stands for a program that nobody watches: it logs each prompt and
/// gives the cautious answer.
class Prompts {
public:
    virtual ~Prompts() = default;

    virtual PromptReply Show(const Prompt& prompt);
    /// The choices give an empty text when they are cancelled.
    virtual QString ChooseFileToOpen(const FileChoice&) { return {}; }
    /// Several existing files at once; this default offers the choice of one.
    virtual QStringList ChooseFilesToOpen(const FileChoice& choice);
    virtual QString ChooseFileToSave(const FileChoice&) { return {}; }
    virtual QString ChooseFolder(const FolderChoice&) { return {}; }
    virtual std::optional<QString> EnterText(const TextChoice&) { return std::nullopt; }
    virtual void Beep() {}
};

void ShowInformation(const QString& text);
void ShowWarning(const QString& text);
void ShowError(const QString& text);

/// A question with Yes and No; true for Yes.
bool Confirm(const QString& text, MessageType type = MessageType::Confirmation);

Answer MessageDialog(const Prompt& prompt);

/// A message that the user can turn off for the future. Once dontShowAgain is set, nothing is shown and the prompt's
/// default is the answer.
Answer MessageDlgWithCheckBox(Prompt prompt, bool& dontShowAgain);

/// These give the chosen path, or the fallback when the choice is cancelled.
QString PromptForOpenFile(const FileChoice& choice, const QString& fallback = {});
/// The chosen files; none when the choice is cancelled.
QStringList PromptForOpenFiles(const FileChoice& choice);
QString PromptForSaveFile(const FileChoice& choice, const QString& fallback = {});
QString PromptForFolder(const FolderChoice& choice, const QString& fallback = {});

/// Asks for one line of text; nothing when that is cancelled.
std::optional<QString> PromptForText(const TextChoice& choice);

void Beep();
