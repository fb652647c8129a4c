#pragma once

#include "foundation/prompts.h"

#include <functional>

/// Answers prompts from a script. A prompt that was not expected fails the test, and so does an expected one that
/// never came. Each expectation is used once, by the first prompt whose text, title or caption holds its words.
class ScriptedPrompts : public Prompts {
public:
    ~ScriptedPrompts() override;

    void Expect(const QString& words, Answer answer = Answer::Ok);
    /// The same, with the prompt's check box ticked.
    void ExpectAndTick(const QString& words, Answer answer = Answer::Ok);
    /// A choice of a file or a folder, or a line of text. No reply cancels it.
    void ExpectChoice(const QString& words, const std::optional<QString>& reply);
    /// Any number of such prompts, also none.
    void Allow(const QString& words, Answer answer = Answer::Ok);

    QStringList Shown;  ///< The full texts, in order.
    /// The filter that a choice of a file to save reports as chosen, from 1; 0 reports none.
    int ChosenFilter = 0;
    /// The folder that the last choice of files or pictures to open started in.
    QString OpenedIn;
    int Beeps = 0;

    PromptReply Show(const Prompt& prompt) override;
    QString ChooseFileToOpen(const FileChoice& choice) override;
    /// The reply holds the files one a line.
    QStringList ChooseFilesToOpen(const FileChoice& choice) override;
    QString ChooseFileToSave(const FileChoice& choice) override;
    /// Answered as a choice of files to open: the reply holds the pictures one a line, and OpenedIn takes the folder
    /// it started in (with a trailing "/") and the preset name.
    QStringList ChoosePicturesToOpen(const PictureChoice& choice) override;
    QString ChooseFolder(const FolderChoice& choice) override;
    std::optional<QString> EnterText(const TextChoice& choice) override;
    void Beep() override { ++Beeps; }

private:
    struct Line {
        QString Words;
        PromptReply Reply;
        std::optional<QString> Choice;
        bool Repeats = false;
    };
    Line Take(const QString& text);

    QList<Line> m_script;
};
