#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// How logic tells and asks the user. The program answers with real dialogs, a test with scripted answers.
//
// A run that nobody watches never waits for an answer. A run is unattended when it was started with "/AUTOCLOSE" (a
// scheduler's run) or on a screen that no person can see (Qt's offscreen or minimal platform); the program decides
// that once at start-up (RunAudience). There the program's side of this interface shows nothing: the text of every
// prompt and choice goes to the debug log and to the error log (ErrorLogFileName, written whether the debug log is on
// or not), and the prompt is answered as UnattendedAnswer says, so that the run goes on and ends by itself. A choice
// of a file, a folder or a text is cancelled. A watched run shows its dialogs as always.
//
// The few windows that wait for a person without passing through here (the sending-error window, the processing
// summary, the review of a member's post, the set-up wizard, the choice of the list's folder, the update check's
// reply) ask RunIsUnattended themselves and log through LogUnseenPrompt, answering as their own defaults do for a
// program without windows. The error log is a file of its own rather than the list's processing errors: those rows
// belong to a member's request and can be reprocessed, and many of these messages come while no list is open.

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
    /// The answer of a run that nobody watches, for the rare question whose first button is the one that keeps
    /// things as they are; None leaves it to UnattendedAnswer.
    Answer Unattended = Answer::None;
};

struct PromptReply {
    Answer Button = Answer::None;
    bool Checked = false;
};

/// What closing a message without pressing a button means: the most cautious of its buttons.
Answer CautiousAnswer(const QList<Answer>& buttons);

/// How a run that nobody watches answers a prompt: with the prompt's own unattended answer when it has one; else with
/// its default (the first button when none is set) when that changes nothing (No, Cancel, Abort, No to All, or the
/// only button there is); else, where the default would act, with the cautious answer.
Answer UnattendedAnswer(const Prompt& prompt);

/// Whether a person can see this run's windows: Instance<RunAudience>(). The program sets it at start-up; until then,
/// and in a test, the run counts as watched.
struct RunAudience {
    bool Unattended = false;
};
bool RunIsUnattended();

/// Keeps what a run that nobody watches did not show, and how it was answered, in the debug log and the error log.
void LogUnseenPrompt(const QString& text, const QString& answer);
/// The text of a button, for the logs: "Yes", "No", "OK" ...
QString AnswerText(Answer answer);

struct FileChoice {
    QString Title;
    QString Filter;         ///< Pairs of a label and its masks: "Text files|*.txt;*.csv|All files|*.*".
    QString InitialPath;    ///< A file, or a folder that ends in "/".
    QString SuggestedName;  ///< Only for saving.
    /// Only for saving: receives the number of the filter chosen, from 1; 0 when the side that asks cannot tell.
    int* ChosenFilter = nullptr;
};

/// A choice of pictures, in the image library's open-picture dialog: picture types only, with a preview.
struct PictureChoice {
    QString Title;
    QString InitialFolder;  ///< Where the dialog starts; empty leaves it to the dialog.
    QString FileName;       ///< A name the dialog starts with; may be empty.
    bool Multiple = false;  ///< Several files may be chosen at once.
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
/// choice (LogUnseenPrompt), answers a prompt as UnattendedAnswer says and cancels a choice.
class Prompts {
public:
    virtual ~Prompts() = default;

    virtual PromptReply Show(const Prompt& prompt);
    /// The choices give an empty text when they are cancelled.
    virtual QString ChooseFileToOpen(const FileChoice& choice);
    /// Several existing files at once; this default offers the choice of one.
    virtual QStringList ChooseFilesToOpen(const FileChoice& choice);
    virtual QString ChooseFileToSave(const FileChoice& choice);
    /// Existing pictures, one unless the choice allows several; none when cancelled.
    virtual QStringList ChoosePicturesToOpen(const PictureChoice& choice);
    virtual QString ChooseFolder(const FolderChoice& choice);
    virtual std::optional<QString> EnterText(const TextChoice& choice);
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
/// The chosen pictures; none when the choice is cancelled.
QStringList PromptForOpenPictures(const PictureChoice& choice);
QString PromptForFolder(const FolderChoice& choice, const QString& fallback = {});

/// Asks for one line of text; nothing when that is cancelled.
std::optional<QString> PromptForText(const TextChoice& choice);

void Beep();
