/*
 * Answers prompts from a script that the test fills beforehand. The Expect methods and Allow
 * append lines; the prompt methods pass their text to Take, which records it in Shown and gives
 * back the first line whose words it contains. A line that does not repeat is used up by its
 * prompt, and one left over at destruction fails the test.
 */
#include "tests/support/scripted_prompts.h"

#include "tests/support/printers.h"

#include <gtest/gtest.h>

ScriptedPrompts::~ScriptedPrompts()
{
    for (const Line& line : m_script)
        if (!line.Repeats)
            ADD_FAILURE() << "This prompt never came: " << line.Words;
}

void ScriptedPrompts::Expect(const QString& words, Answer answer)
{
    m_script.append({.Words = words, .Reply = {answer}});
}

void ScriptedPrompts::ExpectAndTick(const QString& words, Answer answer)
{
    m_script.append({.Words = words, .Reply = {answer, true}});
}

void ScriptedPrompts::ExpectChoice(const QString& words, const std::optional<QString>& reply)
{
    // No reply stands for a cancelled dialog: EnterText passes it on as it is, the file and folder
    // choosers turn it into an empty result.
    m_script.append({.Words = words, .Choice = reply});
}

void ScriptedPrompts::Allow(const QString& words, Answer answer)
{
    m_script.append({.Words = words, .Reply = {answer}, .Repeats = true});
}

PromptReply ScriptedPrompts::Show(const Prompt& prompt)
{
    const PromptReply reply = Take(prompt.Text).Reply;
    // A reply without a button leaves the choice to CautiousAnswer, among the buttons that this
    // prompt offers.
    if (reply.Button == Answer::None)
        return {CautiousAnswer(prompt.Buttons)};
    EXPECT_TRUE(prompt.Buttons.contains(reply.Button)) << "The scripted answer is no button of: " << prompt.Text;
    return reply;
}

QString ScriptedPrompts::ChooseFileToOpen(const FileChoice& choice)
{
    OpenedIn = choice.InitialPath;
    return Take(choice.Title).Choice.value_or(QString());
}

QStringList ScriptedPrompts::ChooseFilesToOpen(const FileChoice& choice)
{
    OpenedIn = choice.InitialPath;
    // One scripted reply holds several files, one a line: "a.txt\nb.txt" gives two. Skipping empty
    // parts makes a cancelled choice an empty list instead of one empty name.
    return Take(choice.Title).Choice.value_or(QString()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList ScriptedPrompts::ChoosePicturesToOpen(const PictureChoice& choice)
{
    QString start = choice.InitialFolder;
    // An empty folder gets no slash, which would turn the bare file name into a path from the
    // root.
    if (!start.isEmpty() && !start.endsWith(u'/'))
        start += u'/';
    OpenedIn = start + choice.FileName;
    const QStringList files = Take(choice.Title).Choice.value_or(QString()).split(u'\n', Qt::SkipEmptyParts);
    return choice.Multiple ? files : files.mid(0, 1);
}

QString ScriptedPrompts::ChooseFileToSave(const FileChoice& choice)
{
    if (choice.ChosenFilter)
        *choice.ChosenFilter = ChosenFilter;
    return Take(choice.Title).Choice.value_or(QString());
}

QString ScriptedPrompts::ChooseFolder(const FolderChoice& choice)
{
    return Take(choice.Caption).Choice.value_or(QString());
}

std::optional<QString> ScriptedPrompts::EnterText(const TextChoice& choice)
{
    return Take(choice.Caption + ": " + choice.Label).Choice;
}

ScriptedPrompts::Line ScriptedPrompts::Take(const QString& text)
{
    Shown.append(text);
    // The script's order decides between lines that both match: an Allow placed before a narrower
    // Expect takes its prompt, and the Expect is then reported as never come.
    for (qsizetype i = 0; i < m_script.size(); ++i)
        if (text.contains(m_script[i].Words))
            return m_script[i].Repeats ? m_script[i] : m_script.takeAt(i);
    ADD_FAILURE() << "Unexpected prompt: " << text;
    return {};
}
