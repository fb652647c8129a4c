/*
 * Drives the sending profiles dialog through its own buttons and list, and compares what it shows
 * with what the profiles ini file holds. Each test starts from three stored profiles and puts its
 * script in an ExpectedDialog before it calls PromptToEditSendingProfiles, since that call runs
 * the dialog and returns when the script has closed it. Names reads the file and Shown reads the
 * list box, so a test can tell a change that is still pending from one that is saved.
 */
#include "platform/program_state.h"
#include "sending/all_sending_profiles.h"
#include "sending/sending_profiles.h"
#include "tests/ui/support/window_test.h"
#include "ui/options/sending_profile_editor.h"
#include "ui/options/sending_profiles_dialog.h"

#include <QListWidget>

#include <gtest/gtest.h>

namespace {

class SendingProfilesDialogTest : public ProgramTest {
protected:
    SendingProfilesDialogTest()
    {
        Provide<SendingProfileEditor, SendingProfileWindows>();
        TAllSendingProfilesList list;
        // The tests rely on this order: rows 0, 1 and 2 are Alpha, Bravo and Charlie.
        for (const char* name : {"Alpha", "Bravo", "Charlie"})
            list.Add(Profile(name));
        EXPECT_TRUE(list.SaveToIni(Instance<TSendingProfiles>().GetProfilesIniFilename()));
    }

    static TSendingProfile Profile(const QString& name)
    {
        TSendingProfile profile;
        profile.NewID();
        profile.ProfileName = name;
        profile.SendingMethod = MethodNumber(SendingMethod::TestSender);
        profile.Sender = MakeSmtpAddress(name.toLower() + "@example.org");
        return profile;
    }

    // Reads the file afresh on each call, in file order, so changes that the dialog still holds
    // back do not appear here.
    static QStringList Names()
    {
        QStringList names;
        LoadProfilesFromIni(Instance<TSendingProfiles>().GetProfilesIniFilename(), -1,
                            [&](const TSendingProfile& profile) { names.append(profile.GetProfileName()); });
        return names;
    }

    static QStringList Shown(WindowDriver& box)
    {
        QStringList names;
        const auto& list = box.Find<QListWidget>("lbxSendingProfiles");
        for (int row = 0; row < list.count(); ++row)
            names.append(list.item(row)->text());
        return names;
    }

    static void SelectRow(WindowDriver& box, int row)
    {
        box.Find<QListWidget>("lbxSendingProfiles").setCurrentRow(row);
    }
};

// Traces one list through the dialog: promoting row 2 gives Alpha, Charlie, Bravo; deleting row 0
// leaves Charlie, Bravo; adding appends Delta. The add writes all three changes together.
TEST_F(SendingProfilesDialogTest, AddingSavesAtOnceWithTheRemovalsAndMovesBeforeItDespiteCancel)
{
    const ExpectedDialog dialog([this](WindowDriver& box) {
        EXPECT_EQ(Shown(box), QStringList({"Alpha", "Bravo", "Charlie"}));
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        if (!folder.isEmpty()) {
            EXPECT_TRUE(box.SaveScreenshot(folder + "/sending_profiles.png"));
        }
        SelectRow(box, 2);
        box.Click("btnPromoteProfile");
        EXPECT_EQ(Shown(box), QStringList({"Alpha", "Charlie", "Bravo"}));
        EXPECT_EQ(box.Find<QListWidget>("lbxSendingProfiles").currentRow(), 1) << "the moved profile stays selected";
        SelectRow(box, 0);
        // The expected question must be set up before the key press, because it is asked and
        // answered while the key is handled.
        prompts.Expect("Are you sure you want to delete the profile, \"Alpha\"?", Answer::Yes);
        box.PressOn("lbxSendingProfiles", Qt::Key_Delete);
        EXPECT_EQ(Names(), QStringList({"Alpha", "Bravo", "Charlie"})) << "nothing is written yet";
        {
            // The editor runs inside the click.
            const ExpectedDialog editorDialog([](WindowDriver& editor) {
                editor.Click("rbMAPI");
                editor.Click("btnNext");
                editor.Type("edtProfileName", "Delta");
                editor.Type("edtFromAddress", "delta@example.org");
                editor.Click("btnFinish");
            });
            box.Click("btnAddProfile");
        }
        // Two profiles were left after the removal, so three rows mean that Delta has joined the
        // list.
        EXPECT_EQ(Shown(box).size(), 3);
        box.Cancel();
    });
    // False reports the Cancel, although the file has already changed by then.
    EXPECT_FALSE(PromptToEditSendingProfiles());
    EXPECT_EQ(Names(), QStringList({"Charlie", "Bravo", "Delta"}));
}

TEST_F(SendingProfilesDialogTest, AnEditIsSavedAtOnceDespiteCancel)
{
    const ExpectedDialog dialog([](WindowDriver& box) {
        SelectRow(box, 1);
        {
            const ExpectedDialog editorDialog([](WindowDriver& editor) {
                editor.Type("edtProfileName", "Bravo two");
                editor.Accept();
            });
            box.Click("btnEditSendingProfile");
        }
        EXPECT_EQ(Shown(box), QStringList({"Alpha", "Bravo two", "Charlie"}));
        box.Cancel();
    });
    EXPECT_FALSE(PromptToEditSendingProfiles());
    EXPECT_EQ(Names(), QStringList({"Alpha", "Bravo two", "Charlie"}));
}

TEST_F(SendingProfilesDialogTest, RemovingTheLastItemSelectsTheNewLastAndTheOnlyProfileCannotGo)
{
    const ExpectedDialog dialog([this](WindowDriver& box) {
        // Gives only the start of the question, without a profile name, so the one line answers
        // for both Charlie and Bravo.
        prompts.Allow("Are you sure you want to delete the profile", Answer::Yes);
        SelectRow(box, 2);
        box.Click("btnRemoveProfile");
        // Row 1 is now the last one and stays selected, so the next click removes Bravo without
        // another SelectRow.
        EXPECT_EQ(box.Find<QListWidget>("lbxSendingProfiles").currentRow(), 1);
        EXPECT_FALSE(box.Find<QWidget>("btnDemoteProfile").isEnabled());
        box.Click("btnRemoveProfile");
        EXPECT_EQ(Shown(box), QStringList{"Alpha"});
        prompts.Expect("You cannot delete the default sending profile.");
        box.Click("btnRemoveProfile");
        EXPECT_EQ(Shown(box), QStringList{"Alpha"});
        box.Accept();
    });
    EXPECT_TRUE(PromptToEditSendingProfiles());
    EXPECT_EQ(Names(), QStringList{"Alpha"}) << "OK writes the list";
}

}  // namespace
