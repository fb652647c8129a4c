/*
 * Runs web form submissions, from a file and from lines in memory, through the test commands and
 * checks the membership and messages that result. Each prompts.Expect names the message for the
 * call after it.
 */
#include "incoming/command_scripts.h"
#include "tests/exchange/import_fixture.h"

namespace {

class WebFormTestFileTest : public ImportTest {};

TEST_F(WebFormTestFileTest, ASavedSubmissionIsProcessedAndTheOutcomeShown)
{
    const QString file = WriteFile("signup.formtxt", "E-mail: ann@example.org\r\nGroup: News\r\nCity: Lyon\r\n");
    prompts.Expect("Your web form message was successfully processed");
    EXPECT_TRUE(ProcessWebFormTestFile(file));
    EXPECT_EQ(Memberships("ann@example.org", news), 1);
    EXPECT_TRUE(Confirmations().isEmpty()) << "the test of a form asks for no confirmation";

    prompts.Expect("Your web form message was not processed!");
    EXPECT_FALSE(ProcessWebFormTestLines({"Nothing: here"}, false, false));
    // Nothing is expected here: the last argument keeps the message back.
    EXPECT_FALSE(ProcessWebFormTestLines({"Nothing: here"}, false, false, true)) << "quietly";

    prompts.Expect("An error was encountered importing your file: ");
    EXPECT_FALSE(ProcessWebFormTestFile(Path("missing.formtxt")));
}

}  // namespace
