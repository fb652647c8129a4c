/*
 * Writes message files, reads them back through the loaders and looks at the raw ini keys in
 * between. The tests start from one sample message or from a few hand-written ini lines, so a
 * change of the layout shows up even when saving and loading still agree with each other. The
 * dates in the files follow the fixture's clock, which a test moves by hand.
 */
#include "compose/message_files.h"
#include "foundation/errors.h"
#include "foundation/ini_file.h"
#include "foundation/settings/sending_settings.h"
#include "tests/support/program_test.h"

namespace {

class MessageFilesTest : public ProgramTest {
protected:
    MessageFileContent Sample() const
    {
        // 60 lines of 64 or 65 characters plus "last" make 3894 characters: enough for several
        // chunks, with quotes, commas and line breaks that an ini value could easily lose.
        QString body;
        for (int line = 0; line < 60; ++line)
            body += QString("Line %1, with \"quotes\", commas and blanks: %2\r\n").arg(line).arg(QString(20, u'x'));
        body += "last";
        return {.Message = {.Subject = "News", .Body = body, .PlainTextBody = "\r\nplain", .HTML = true},
                .Sender = MakeSmtpAddress("list@example.org", "The List"),
                .Profile = 30,
                .CurrentYearText = "this year",
                .DateFormat = "mmmm d, yyyy",
                .Header = "X-One: 1\r\nX-Two: 2",
                .EmbeddedImages = QStringList{"/pics/My Photo.jpg"},
                .Attachments = QStringList{"/files/%MemberID%.pdf"},
                .ToRecipients = QStringList{"ann@example.org", "bob@example.org"}};
    }
};

TEST_F(MessageFilesTest, AMessageReadsBackUnchanged)
{
    const QString file = Path("news.qvn");
    const MessageFileContent saved = Sample();
    ASSERT_GT(saved.Message.Body.size(), 3000);
    ASSERT_TRUE(SaveQVNMessageFile(file, saved));

    IniFile ini(file);
    // Chunks of 1000 characters, each between "~", then the end sign.
    EXPECT_EQ(ini.ReadString("General", "Body").size(), 1002);
    // The first chunk has the plain key Body, so the numbers start at Body_2. The loop stops at
    // the first value without a leading "~", which has to be the end sign.
    int chunks = 1;
    while (ini.ReadString("General", QString("Body_%1").arg(chunks + 1)).startsWith(u'~'))
        ++chunks;
    EXPECT_GE(chunks, 4);
    EXPECT_EQ(ini.ReadString("General", QString("Body_%1").arg(chunks + 1)), "E~N~D");
    EXPECT_EQ(ini.ReadString("General", "QVNFileVersion"), "1121");

    // A list is loaded if its optional holds a value beforehand, even an empty one; EmbeddedImages
    // stays unset here.
    MessageFileContent read{.Attachments = QStringList(), .ToRecipients = QStringList()};
    ASSERT_TRUE(LoadQVNMessageFile(file, read));
    EXPECT_EQ(read.Message.Body, saved.Message.Body);
    EXPECT_EQ(read.Message.PlainTextBody, saved.Message.PlainTextBody);
    EXPECT_EQ(read.Message.Subject, "News");
    EXPECT_TRUE(read.Message.HTML);
    EXPECT_EQ(read.Header, saved.Header);
    EXPECT_EQ(read.Sender.GetDisplayText(), "The List <list@example.org>");
    EXPECT_EQ(read.Profile, 30);
    EXPECT_EQ(read.DateFormat, "mmmm d, yyyy");
    EXPECT_EQ(read.CurrentYearText, "this year");
    EXPECT_EQ(*read.Attachments, *saved.Attachments);
    EXPECT_EQ(*read.ToRecipients, *saved.ToRecipients);
    EXPECT_FALSE(read.EmbeddedImages) << "A list that was not asked for is not read";
}

TEST_F(MessageFilesTest, SavingAgainKeepsTheFirstDateAndCountsTheSaves)
{
    const QString file = Path("news.qvn");
    ASSERT_TRUE(SaveQVNMessageFile(file, Sample()));
    const QString created = IniFile(file).ReadString("MetaData", "CreateDate");
    // More than a whole day, so the edit date differs even when the time of day is disregarded.
    clock.Advance(std::chrono::hours(26));
    MessageFileContent changed = Sample();
    changed.Attachments.reset();
    ASSERT_TRUE(SaveQVNMessageFile(file, changed));

    const IniFile ini(file);
    EXPECT_EQ(ini.ReadString("MetaData", "CreateDate"), created);
    EXPECT_NE(ini.ReadString("MetaData", "EditDate"), created);
    EXPECT_EQ(ini.ReadString("MetaData", "EditCount"), "2");
    // The first save wrote one attachment; a save without the list has to clear that entry.
    EXPECT_TRUE(ini.ReadSection("Attachments").isEmpty());
}

TEST_F(MessageFilesTest, MissingOldAndInactiveFiles)
{
    MessageFileContent content;
    EXPECT_FALSE(LoadQVNMessageFile(Path("none.qvn"), content));
    EXPECT_EQ(LoadQVNMessageFileSubject(Path("none.qvn")), "");
    EXPECT_THROW(LoadQVNMessageFileOrRaise(Path("none.qvn")), EError);

    Instance<TPersonalizationSettings>().PersonalizationCustomDateFormat = "d mmmm";
    // Without QVNFileVersion the date format comes from the setting. Active=False matters once the
    // third argument is true.
    const QString old = WriteFile("old.qvn", "[General]\nSubject=Old\nActive=False\n");
    ASSERT_TRUE(LoadQVNMessageFile(old, content));
    EXPECT_EQ(content.DateFormat, "d mmmm");
    EXPECT_FALSE(LoadQVNMessageFile(old, content, true));

    // With the version but no stored format the result is empty, replacing the "d mmmm" still in
    // content. A missing Active key counts as active.
    const QString current = WriteFile("new.qvn", "[General]\nSubject=New\nQVNFileVersion=1121\n");
    ASSERT_TRUE(LoadQVNMessageFile(current, content, true));
    EXPECT_EQ(content.DateFormat, "");
}

TEST_F(MessageFilesTest, MessagesToSendGetTheirPicturesAsContentIds)
{
    const QString file = Path("pics.qvn");
    MessageFileContent content = Sample();
    content.Message.Body = "<img src=\"/pics/My Photo.jpg\">";
    ASSERT_TRUE(SaveQVNMessageFile(file, content));

    MessageToSend out;
    ASSERT_TRUE(LoadQVNMessageFileEx(file, out, true, true));
    EXPECT_EQ(out.Message.Body, "<img src=\"cid:My_Photo.jpg\">");
    // Body and attachment entry must name the same content id, with the blank turned into an
    // underscore. The last of the four slashes belongs to the path.
    EXPECT_EQ(out.Attachments, QStringList({"/files/%MemberID%.pdf", "CID//My_Photo.jpg////pics/My Photo.jpg"}));
}

TEST_F(MessageFilesTest, HtmlFilesAndTheSavePrompt)
{
    TVtMessage message;
    ASSERT_TRUE(LoadHtmlFileAsMessage(WriteFile("page.html", "<html><title>Spring</title></html>"), message));
    EXPECT_EQ(message.Subject, "Spring");
    EXPECT_EQ(message.PlainTextBody, "This message must be viewed with HTML compatible email software");

    // Case is ignored, and just the last extension counts.
    EXPECT_TRUE(IsQVNMessageFile("a/b.VTMSG"));
    EXPECT_FALSE(IsQVNMessageFile("a/b.qvn.txt"));

    prompts.ExpectChoice("Save Message to File", Path("letter"));
    EXPECT_EQ(PromptForMessageFileName(true), Path("letter.qvn"));
}

}  // namespace
