/*
 * Checks what becomes of prompts that nobody can see: which answer is assumed for them, and what
 * the error log keeps of them. The first test asks UnattendedAnswer directly; the second sends
 * each kind of prompt through the ordinary calls and reads the log afterwards.
 */
#include "foundation/debug_logger.h"
#include "foundation/prompts.h"
#include "tests/support/program_test.h"

#include <QFile>
#include <QRegularExpression>

namespace {

TEST(UnattendedAnswer, IsTheDefaultUnlessTheDefaultWouldAct)
{
    // A row sets just the members it needs. An explicit default of OK or Retry is still not taken
    // where the prompt offers a way out, so these rows expect Cancel and Abort. The last row shows
    // that Unattended overrides this choice.
    const struct {
        const char* what;
        Prompt prompt;
        Answer expected;
    } cases[] = {
        {"a message", {.Buttons = {Answer::Ok}}, Answer::Ok},
        {"a question", {.Buttons = {Answer::Yes, Answer::No}}, Answer::No},
        {"a question that defaults to No", {.Buttons = {Answer::Yes, Answer::No}, .Default = Answer::No}, Answer::No},
        {"No before Cancel", {.Buttons = {Answer::Yes, Answer::No, Answer::Cancel}, .Default = Answer::No}, Answer::No},
        {"OK that acts", {.Buttons = {Answer::Ok, Answer::Cancel}}, Answer::Cancel},
        {"OK chosen as the default", {.Buttons = {Answer::Ok, Answer::Cancel}, .Default = Answer::Ok}, Answer::Cancel},
        {"retry", {.Buttons = {Answer::Abort, Answer::Retry, Answer::Ignore}, .Default = Answer::Retry}, Answer::Abort},
        {"a question whose Yes keeps things",
         {.Buttons = {Answer::Yes, Answer::No}, .Unattended = Answer::Yes},
         Answer::Yes},
    };
    for (const auto& [what, prompt, expected] : cases)
        EXPECT_EQ(UnattendedAnswer(prompt), expected) << what;
}

class UnseenPromptsTest : public ProgramTest {
protected:
    // Puts the plain Prompts class itself in place, so that the calls below take the path for
    // prompts that are not shown.
    UnseenPromptsTest() { Provide<Prompts, Prompts>(); }

    static QStringList ErrorLogLines()
    {
        QFile file(ErrorLogFileName());
        // A log that cannot be opened counts as empty, and the test then fails on the number of
        // lines.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
};

TEST_F(UnseenPromptsTest, EachGoesToTheErrorLogOnOneDatedLineWithItsAnswer)
{
    // The text covers two rules of the log: the two line breaks become two spaces, which keeps the
    // entry on one line, and the word after "Password:" is masked.
    EXPECT_EQ(MessageDialog({.Text = "The server refused the log-on.\r\n\r\nPassword:secret was not accepted.",
                             .Buttons = {Answer::Ok}}),
              Answer::Ok);
    EXPECT_FALSE(Confirm("Do you want to switch to sending via your email software instead?"));
    // Unanswered, a folder prompt returns the folder passed in, while a text prompt returns no
    // value; both are logged as "Cancel".
    EXPECT_EQ(PromptForFolder({.Caption = "Create/Open Mailing List Database"}, "kept"), "kept");
    EXPECT_EQ(PromptForText({.Caption = "Sender Address", .Label = "Specify the sender:"}), std::nullopt);

    const QStringList lines = ErrorLogLines();
    // Must stop the test on failure, because the lines are accessed by index below.
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    const QRegularExpression dated(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d Not shown, answered )");
    for (const QString& line : lines)
        EXPECT_TRUE(dated.match(line).hasMatch()) << line.toStdString();
    EXPECT_TRUE(lines[0].endsWith("OK: The server refused the log-on.  Password:******** was not accepted."))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith("No: Do you want to switch to sending via your email software instead?"));
    EXPECT_TRUE(lines[2].endsWith("Cancel: Create/Open Mailing List Database"));
    EXPECT_TRUE(lines[3].endsWith("Cancel: Sender Address: Specify the sender:"));
}

}  // namespace
