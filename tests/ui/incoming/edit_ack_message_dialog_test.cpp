#include "app/program_settings.h"
#include "compose/message_files.h"
#include "foundation/settings_folder.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "sending/sending_profiles.h"
#include "tests/support/list_test.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/ribbon.h"
#include "ui/editor/attachments_frame.h"
#include "ui/editor/editor_frame.h"
#include "ui/editor/html_control.h"
#include "ui/incoming/edit_ack_message_dialog.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QUrl>

namespace {

QByteArray SolidPng(QColor colour)
{
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

bool ShowsColour(const QImage& image, QColor colour)
{
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

class EditAckMessageTest : public ListTest {
protected:
    EditAckMessageTest()
    {
        Provide<AutomatedMessageEditor, AutomatedMessageWindows>();
        Provide<MemberPostReviewer, MemberPostWindows>();
    }

    QString Screenshot(const QString& name) const
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        return (folder.isEmpty() ? Path() : folder + '/') + name;
    }

    static TdlgEditAckMessage& Window(WindowDriver& driver)
    {
        return dynamic_cast<TdlgEditAckMessage&>(driver.Window());
    }

    /// Until the editor shows the text and has nothing left to load.
    static void WaitUntilLoaded(WindowDriver& driver, const QString& text = {})
    {
        TfraEditor& editor = Window(driver).Editor();
        driver.WaitFor(
            [&] {
                if (!editor.HTMLMode)
                    return true;
                return editor.IsDocumentReady() && editor.HTMLEditor().BodyText().contains(text);
            },
            "the message to load");
    }

    bool& readFieldsFromDatabase = Instance<TProgramSettings>().AlwaysReadPersonalizationFieldsFromDB;
};

}  // namespace

TEST_F(EditAckMessageTest, AGroupWithoutItsOwnMessageStartsFromTheTemplateWhichThenHoldsTheSavedMessage)
{
    const QString templateFile = GetSettingsFolder() + "Template_Welcome.qvn";
    ASSERT_TRUE(
        SaveQVNMessageFile(templateFile, "Welcome to the list", "<p>Hello %FirstName%, welcome.</p>", "Hello", true));
    const QString groupFile = GetSettingsFolder() + "GroupMessages/Welcome_7.qvn";
    const ExpectedDialog window([&](WindowDriver& driver) {
        WaitUntilLoaded(driver, "welcome.");
        EXPECT_EQ(driver.Find<QLineEdit>("edtSubject").text(), "Welcome to the list");
        EXPECT_TRUE(Window(driver).Editor().GetMessageBody(false, false).contains("welcome."));
        EXPECT_EQ(driver.Window().windowTitle(), "Quorvane");
        Window(driver).Editor().HTMLEditor().Snapshot();  // once the engine has painted
        driver.SaveScreenshot(Screenshot("edit_automated_message.png"));
        for (const char* name : {"grpSave", "grpClipboard", "grpFont", "grpProofing", "grpFile"}) {
            const auto* group = dynamic_cast<const RibbonGroup*>(&driver.Find(name));
            ASSERT_NE(group, nullptr) << name;
            EXPECT_FALSE(group->IsCollapsed()) << name << " fits whole at the window's first size";
        }
        driver.Type("edtSubject", "Welcome, %FirstName%");
        WaitUntilLoaded(driver, "welcome.");
        driver.Trigger("actOK");
    });
    EXPECT_TRUE(Instance<AutomatedMessageEditor>().EditAutomatedMessage({.Caption = "Edit Welcome Message",
                                                                         .Heading = "The message new members get",
                                                                         .MessageFile = groupFile,
                                                                         .TemplateFile = templateFile,
                                                                         .GroupField = true,
                                                                         .HelpTopic = "index20.htm"}));
    ASSERT_TRUE(QFile::exists(groupFile));
    EXPECT_EQ(LoadQVNMessageFileSubject(groupFile), "Welcome, %FirstName%");
    EXPECT_EQ(ReadFile(templateFile), ReadFile(groupFile));
}

TEST_F(EditAckMessageTest, AFieldTokenSwitchesReadingFieldsFromTheListOn)
{
    const struct {
        const char* subject;
        const char* body;
        bool switchedOn;
    } cases[] = {
        {"News for %Field:Company%", "Hello", true},
        {"News", "Dear %FIELD:Title% %LastName%", true},
        {"News", "Dear %field:title%", false},
    };
    for (const auto& [subject, body, switchedOn] : cases) {
        readFieldsFromDatabase = false;
        const QString file = GetSettingsFolder() + "Birthday.qvn";
        QFile::remove(file);
        const ExpectedDialog window([&](WindowDriver& driver) {
            WaitUntilLoaded(driver);
            driver.Trigger("actOK");
        });
        EXPECT_TRUE(PromptToEditMessage({.Edit = {.Caption = "Edit Birthday Greeting", .MessageFile = file},
                                         .InitialSubject = subject,
                                         .InitialBody = body,
                                         .InitialBodyIsHTML = false}))
            << body;
        EXPECT_EQ(readFieldsFromDatabase, switchedOn) << subject << " " << body;
    }
}

TEST_F(EditAckMessageTest, InsertFieldOpensThePickerAndItsArrowTheFields)
{
    const QString file = GetSettingsFolder() + "Birthday.qvn";
    const ExpectedDialog window([&](WindowDriver& driver) {
        WaitUntilLoaded(driver, "Hello");
        auto* ribbon = driver.Window().findChild<Ribbon*>();
        ASSERT_NE(ribbon, nullptr);
        for (RibbonPage* page : ribbon->Pages())
            if (page->objectName() == "pgInsert")
                ribbon->SetCurrentPage(page);
        TfraEditor& editor = Window(driver).Editor();
        editor.HTMLEditor().setFocus();
        editor.HTMLEditor().MoveCaretToEnd();
        {
            const ExpectedDialog picker([](WindowDriver& dialog) {
                EXPECT_EQ(dialog.Window().windowTitle(), "Insert Personalization Field");
                dialog.Cancel();
            });
            driver.Click("btnPersonalize");
        }
        driver.ChooseFromArrow("btnPersonalize", "First Name (%FirstName%)");
        EXPECT_TRUE(driver.WaitFor(
            [&] { return editor.HTMLEditor().WaitForMirror() && editor.GetHTMLSource().contains("%FirstName%"); },
            "the field of the menu"));
        driver.Trigger("actOK");
    });
    EXPECT_TRUE(PromptToEditMessage({.Edit = {.Caption = "Edit Birthday Greeting", .MessageFile = file},
                                     .InitialSubject = "News",
                                     .InitialBody = "<p>Hello</p>",
                                     .InitialBodyIsHTML = true}));
}

TEST_F(EditAckMessageTest, AnEmptySubjectAsksAndNoKeepsTheWindowAndItsText)
{
    const QString file = GetSettingsFolder() + "Subscribe.qvn";
    prompts.Expect("You have not specified a subject or body", Answer::No);
    prompts.Expect("Do you want to save your changes?", Answer::No);
    const ExpectedDialog window([&](WindowDriver& driver) {
        WaitUntilLoaded(driver);
        TdlgEditAckMessage& dialog = Window(driver);
        dialog.Editor().SetModified(true);
        driver.Trigger("actOK");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.Editor().GetMessageBody(false, false).contains("Thanks for joining"));
        driver.Cancel();
    });
    EXPECT_FALSE(PromptToEditMessage({.Edit = {.Caption = "Edit Subscribe Acknowledgement", .MessageFile = file},
                                      .InitialBody = "Thanks for joining",
                                      .InitialBodyIsHTML = false}));
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(EditAckMessageTest, AMembersPostComesBackEditedWithoutScriptsOrOtherLocalFiles)
{
    const QString own = WriteFile("~qvn_post/own.png", SolidPng(QColor(0, 200, 0)));
    const QString attachment = WriteFile("~qvn_post/agenda.pdf", "%PDF-1.4");
    const QString secret = WriteFile("private/secret.png", SolidPng(QColor(220, 0, 0)));
    MemberPostReview review{.Heading = "Forward this post from ann@example.org to the group News?",
                            .Subject = "Meeting on Friday",
                            .PlainBody = {"See you on Friday"},
                            .HtmlBody = {"<html><body onload=\"document.body.setAttribute('data-ran','onload')\">",
                                         "<p id=\"text\">See you on Friday</p>",
                                         "<img src=\"" + QUrl::fromLocalFile(own).toString() + "\">",
                                         "<img src=\"" + QUrl::fromLocalFile(secret).toString() + "\">",
                                         "<script>document.getElementById('text').textContent = 'script ran';</script>",
                                         "</body></html>"},
                            .IsHTML = true,
                            .Attachments = {"CID//own@part///" + own, attachment}};
    const ExpectedDialog window([&](WindowDriver& driver) {
        WaitUntilLoaded(driver, "See you on Friday");
        TdlgEditAckMessage& dialog = Window(driver);
        HtmlControl& control = dialog.Editor().HTMLEditor();
        driver.WaitFor([&] { return ShowsColour(control.Snapshot(), QColor(0, 200, 0)); }, "the post's picture");
        WaitUntilLoaded(driver, "See you on Friday");
        EXPECT_FALSE(ShowsColour(control.Snapshot(), QColor(220, 0, 0))) << "a local file that the post names";
        EXPECT_FALSE(control.BodyText().contains("script ran"));
        EXPECT_FALSE(control.Source().contains("data-ran=\"onload\""));
        EXPECT_EQ(driver.Window().windowTitle(), "Quorvane");
        EXPECT_FALSE(driver.Has("grpPersonalize") && driver.Find("grpPersonalize").isVisible());
        // The list sits right at the foot of the editor, with no empty strip below it.
        const QWidget& list = driver.Find<QWidget>("Attachments");
        const QWidget& splitter = driver.Find<QWidget>("splAttach");
        EXPECT_TRUE(list.isVisible());
        EXPECT_EQ(list.geometry().bottom(), splitter.height() - 1) << list.height() << " " << splitter.height();
        driver.SaveScreenshot(Screenshot("confirm_member_post.png"));
        driver.Type("edtSubject", "Meeting moved to Saturday");
        WaitUntilLoaded(driver, "See you on Friday");
        driver.Trigger("actOK");
    });
    ASSERT_TRUE(ConfirmForwardMembersMessage(review));
    EXPECT_EQ(review.Subject, "Meeting moved to Saturday");
    EXPECT_TRUE(review.IsHTML);
    EXPECT_TRUE(review.HtmlBody.join("\n").contains("See you on Friday"));
    EXPECT_EQ(review.PlainBody.join("\n").trimmed(), "See you on Friday");
    for (const QString& entry : review.Attachments)
        EXPECT_FALSE(entry.contains("secret.png")) << entry;
    EXPECT_TRUE(review.Attachments.contains(attachment));
}

TEST_F(EditAckMessageTest, APlainPostLeftPlainComesBackWithoutHtml)
{
    MemberPostReview review{.Heading = "Forward?",
                            .Subject = "Plain post",
                            .PlainBody = {"Line one", "Line two"},
                            .HtmlBody = {"<p>Line one</p>"},
                            .IsHTML = false};
    const ExpectedDialog window([&](WindowDriver& driver) {
        WaitUntilLoaded(driver);
        driver.Trigger("actOK");
    });
    ASSERT_TRUE(ConfirmForwardMembersMessage(review));
    EXPECT_FALSE(review.IsHTML);
    EXPECT_TRUE(review.HtmlBody.isEmpty());
    EXPECT_EQ(review.PlainBody, QStringList({"Line one", "Line two"}));
}

TEST_F(EditAckMessageTest, ThroughAmazonTheAttachmentsRefuseTheTypesThatItRefuses)
{
    const QString accounts = WriteFile("Accounts.ini", "[Settings]\nSendingProfileCount=1\nAutomatedSendingProfile=77\n"
                                                       "[Sending_Profile_1]\nID=77\nSendingMethod=6\n"
                                                       "EmailAddress=list@example.org\n");
    ASSERT_TRUE(Instance<TSendingProfiles>().LoadFromIni(accounts));
    const QString program = WriteFile("files/setup.exe", "MZ");
    const QString document = WriteFile("files/agenda.pdf", "%PDF-1.4");
    prompts.Expect("Amazon SES refuses files of the type \".exe\"");
    TdlgEditAckMessage window({.Caption = "Edit Message", .Features = 253, .FieldSet = 3});
    TfraAttachment& attachments = window.Editor().Attachments();
    attachments.AddAttachment(program);
    attachments.AddAttachment(document);
    EXPECT_EQ(attachments.GetAttachments(), QStringList({document}));
    EXPECT_EQ(attachments.DefaultFolder(), "-") << "the remembered folder of other messages is not used";
}
