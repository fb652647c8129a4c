/*
 * Checks how rows of the send log and the error table become messages for viewing, and what is
 * deleted with them. Each test appends rows through the fixture's helpers, lets the code under
 * test read the row the table stands on, and compares the resulting fields. Position matters
 * throughout: both reading and deleting act on the current row, so the tests move the table before
 * they call.
 */
#include "compose/viewed_messages.h"
#include "database/tables/processing_error_table.h"
#include "database/tables/send_log_table.h"
#include "members/processing_error_log.h"
#include "tests/support/list_test.h"

#include <QFile>

namespace {

class ViewedMessagesTest : public ListTest {
protected:
    // An empty address leaves both sender fields empty, and an empty subject leaves the body
    // empty. So two empty strings make a row with nothing to show.
    void AddSentMessage(const QString& subject, const QString& senderEmail, const QString& logFile = {},
                        const QString& groups = {})
    {
        Table& log = dm.tblSendLog;
        log.Append();
        log.Set(SendLog::Date, kTestTime);
        log.Set(SendLog::Recipients, "Members");
        log.Set(SendLog::RecipientString, groups);
        log.Set(SendLog::RecipientCount, 12345);
        log.Set(SendLog::SenderEmail, senderEmail);
        log.Set(SendLog::SenderName, senderEmail.isEmpty() ? QString() : "News Team");
        log.Set(SendLog::Subject, subject);
        log.Set(SendLog::Body, subject.isEmpty() ? QString() : "<p>Hello</p>");
        log.Set(SendLog::HTMLFormat, true);
        log.Set(SendLog::SendLogFile, logFile);
        log.Set(SendLog::ExtraInt, 1);
        log.Post();
    }

    // The message is spread over general columns: the subject in Group, the body in Details, and
    // the files in CustomFields, joined by CRLF.
    void AddError(int action, const QString& subject, const QString& body, const QStringList& files)
    {
        Table& errors = dm.tblErrors;
        errors.Append();
        errors.Set(ProcessingError::Date, kTestTime);
        errors.Set(ProcessingError::Action, action);
        errors.Set(ProcessingError::Email, "stranger@example.net");
        errors.Set(ProcessingError::FullName, "A Stranger");
        errors.Set(ProcessingError::Group, subject);
        errors.Set(ProcessingError::Details, body);
        errors.Set(ProcessingError::CustomFields, files.join("\r\n"));
        errors.Post();
    }
};

}  // namespace

TEST_F(ViewedMessagesTest, ASentMessageShowsItsGroupsSenderAndTheLogThatMovedWithTheList)
{
    // The log was written where the list lay before it moved.
    const QString moved = WriteFile("list/SendLogs/Mail_Sent_1.txt", "Sending started\n");
    // The stored path is not where the log lies. It is found by its file name in the list's own
    // SendLogs folder, and the message returns that path.
    AddSentMessage("Spring offers", "news@example.org", "/elsewhere/SendLogs/Mail_Sent_1.txt", "News, Offers");
    const std::optional<ViewedMessage> message = CurrentSentMessage(dm.tblSendLog);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->Recipients, "Members (News, Offers)");
    EXPECT_EQ(message->Sender, "News Team <news@example.org>");
    EXPECT_EQ(message->RecipientCount, 12345);
    EXPECT_EQ(message->SendLogFile, moved);
    EXPECT_EQ(message->Title, "View Message");
    EXPECT_TRUE(message->IsHTML);
    EXPECT_FALSE(message->Stranger);

    AddSentMessage("No sender", "");
    EXPECT_EQ(CurrentSentMessage(dm.tblSendLog)->Sender, "Administrator");
    EXPECT_EQ(CurrentSentMessage(dm.tblSendLog)->Recipients, "Members");
    AddSentMessage("", "");
    EXPECT_FALSE(CurrentSentMessage(dm.tblSendLog)) << "a row without subject, body and sender";

    // Goes back to the row that has a log. The delete removes the log at the place where it was
    // found, and two of the three rows remain.
    dm.tblSendLog.First();
    DeleteCurrentViewedMessage(ViewedMessageSource::SentMessages, dm.tblSendLog);
    EXPECT_FALSE(QFile::exists(moved));
    EXPECT_EQ(dm.tblSendLog.RecordCount(), 2);
}

TEST_F(ViewedMessagesTest, AnUnknownMessageShowsItsInlinePicturesFromItsOwnFilesOnly)
{
    const QString picture = WriteFile("~qvn1/logo one.png", "png");
    const QString other = WriteFile("~qvn1/photo.jpg", "jpg");
    const QString attachment = WriteFile("~qvn1/report.pdf", "pdf");
    AddError(1, "A failed subscribe", "", {});
    // An entry "CID//id///path" ties a content id to a file; a bare path is an attachment.
    // "logo@1" is also the beginning of "logo@10", so replacing it as plain text would give the
    // second picture the first one's file with a 0 behind it. The capitals in "CID:" must not
    // prevent a match.
    AddError(kUnprocessedMessageAction, "Hello there",
             "<html><body><img src=\"CID:logo@1\"><img src=\"cid:logo@10\"><script>x()</script></body></html>",
             {"CID//logo@1///" + picture, "CID//logo@10///" + other, attachment});

    dm.tblErrors.First();
    EXPECT_FALSE(CurrentUnknownMessage(dm.tblErrors)) << "a processing error of another kind";
    dm.tblErrors.Next();
    const std::optional<ViewedMessage> message = CurrentUnknownMessage(dm.tblErrors);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->Title, "View Unknown Message");
    EXPECT_EQ(message->Recipients, "Administrator (Message retrieved from POP Server)");
    EXPECT_EQ(message->Sender, "A Stranger <stranger@example.net>");
    EXPECT_EQ(message->Subject, "Hello there");
    EXPECT_FALSE(message->ShowCount);
    EXPECT_TRUE(message->IsHTML);
    EXPECT_TRUE(message->Stranger);
    EXPECT_TRUE(message->Body.contains("src=\"" + QUrl::fromLocalFile(picture).toString() + "\""));
    EXPECT_TRUE(message->Body.contains("src=\"" + QUrl::fromLocalFile(other).toString() + "\""));
    // The paths come without their id prefix and in the order of the entries, the attachment
    // included.
    EXPECT_EQ(message->AllowedFiles, QStringList({picture, other, attachment}));

    // Takes the three files along with the row; the processing error of the other kind stays.
    DeleteCurrentViewedMessage(ViewedMessageSource::UnknownMessages, dm.tblErrors);
    for (const QString& file : {picture, other, attachment})
        EXPECT_FALSE(QFile::exists(file)) << file;
    EXPECT_EQ(dm.tblErrors.RecordCount(), 1);
}
