/*
 * Checks which command line the add-in module hands to the main program for a click, given a faked
 * selection or message window. Each test sets up FakeHost, clicks through a button tag or a ribbon
 * control id, and reads the recorded start instead of running anything. Expected prompts are
 * announced before the click that raises them. Starts add up within a test, so they are cleared
 * before each further click whose arguments are read.
 */
#include "addin/addin_controls.h"
#include "addin/toolbar_addin_module.h"
#include "addin/toolbar_values.h"
#include "tests/addin/fake_host.h"
#include "tests/support/program_test.h"

#include <QFileInfo>

using namespace AddInHostInterface;

namespace {

// The click methods take plain integers, so the enumeration values are converted once here.
constexpr int kAddToGroup = static_cast<int>(AddInAction::AddToGroup);
constexpr int kForward = static_cast<int>(AddInAction::ForwardToGroup);
constexpr int kSend = static_cast<int>(AddInAction::SendToSelection);
constexpr int kOpenMessage = static_cast<int>(AddInAction::OpenMessage);

Item Mail(const char* entryID)
{
    return {entryID, kMailItemClass};
}

Item Contact(const char* entryID)
{
    return {entryID, kContactItemClass};
}

// The members are built in the order of their declaration: the recorder is in place and the host
// exists before the module, which is constructed with that host.
class AddInCommands : public ProgramTest {
protected:
    AddInCommands()
    {
        program = WriteFile("bin/quorapp", "#!/bin/sh\n");
        // Written before AddInInitialize, so the module finds the program's path when it sets
        // itself up.
        ToolbarRegWrite(ToolbarValues::kExePath, program);
        module.AddInInitialize();
    }

    /// The arguments of the one start there was.
    QStringList Arguments() const
    {
        // An EXPECT does not stop the test, so the empty case is caught on the next line before
        // first() could read from an empty list.
        EXPECT_EQ(starts.Starts.size(), 1);
        return starts.Starts.isEmpty() ? QStringList() : starts.Starts.first().Arguments;
    }

    QString program;
    RecordedStarts& starts = Provide<ProgramStarter, RecordedStarts>();
    FakeHost host;
    ToolbarAddInModule module{host};
};

}  // namespace

TEST_F(AddInCommands, TheLastItemDecidesBetweenMessagesAndContacts)
{
    const struct {
        QList<Item> selection;
        QString command;
    } cases[] = {
        {{Contact("C1")}, "/B"},
        {{Mail("M1")}, "/A"},
        {{Mail("M1"), Contact("C1")}, "/B"},
        {{Contact("C1"), Mail("M1")}, "/A"},
        // An item that is passed over still decides.
        {{Mail("M1"), Contact("")}, "/B"},
    };
    for (const auto& [selection, command] : cases) {
        starts.Starts.clear();
        host.MainWindow.Selection = selection;
        module.ExplorerButtonClick(kAddToGroup);
        // ASSERT rather than EXPECT, because the next line reads the first argument by index.
        ASSERT_EQ(Arguments().size(), 2);
        EXPECT_EQ(Arguments()[0], command) << selection.size();
    }
}

TEST_F(AddInCommands, OneEntryIDGoesBareAndSeveralGoInAListFile)
{
    host.MainWindow.Selection = {Contact("Cabc")};
    module.ExplorerButtonClick(kAddToGroup);
    EXPECT_EQ(Arguments(), (QStringList{"/B", "Cabc"}));

    starts.Starts.clear();
    host.MainWindow.Selection = {Mail("M1a"), Mail("0000-1111"), Mail("M2b"), Mail("M3c")};
    // This ribbon control leads to the same command as the add-to-group button, so both ways in
    // are covered. Of the four items three remain, which is why a file name follows the switch.
    module.RibbonClick(RibbonTabKind::Explorer, "adxRibbonButton4D8203348744487182E88C99FD6651C3");
    const QStringList arguments = Arguments();
    ASSERT_EQ(arguments.size(), 2);
    EXPECT_EQ(arguments[0], "/A");
    EXPECT_EQ(QFileInfo(arguments[1]).fileName(), "~EIDTEMP.eid");
    // The digits-only EntryID is left out.
    EXPECT_EQ(ReadFile(arguments[1]), "M1a\r\nM2b\r\nM3c\r\n");
}

TEST_F(AddInCommands, ForwardingTakesTheFirstAcceptableEntryID)
{
    // The empty and the digits-only EntryID are passed over, M3 is taken, and M4 and M5 are
    // ignored.
    host.MainWindow.Selection = {Mail(""), Mail("12345"), Mail("M3"), Mail("M4"), Mail("M5")};
    module.ExplorerButtonClick(kForward);
    EXPECT_EQ(Arguments(), (QStringList{"/F", "M3"}));

    starts.Starts.clear();
    host.MainWindow.Selection = {Mail("M1"), Mail("M2")};
    module.ExplorerButtonClick(kSend);
    EXPECT_EQ(Arguments().value(0), "/S");
}

TEST_F(AddInCommands, ASelectionWithoutAcceptableEntryIDsStartsNothing)
{
    // Neither entry qualifies: one is empty, the other has digits and punctuation only.
    host.MainWindow.Selection = {Mail(""), Contact("0-1.2:3")};
    prompts.Expect("No valid EntryIDs");
    module.ExplorerButtonClick(kAddToGroup);

    host.MainWindow.Selection.clear();
    prompts.Expect("No e-mail is selected");
    module.ExplorerButtonClick(kSend);

    // Without error messages, one text says it all.
    ToolbarRegWrite(ToolbarValues::kShowErrors, "False");
    // A second module, initialized after the setting was written, so that it starts with error
    // messages off.
    ToolbarAddInModule quiet(host);
    quiet.AddInInitialize();
    prompts.Expect("You have not made a valid selection.");
    quiet.ExplorerButtonClick(kForward);
    prompts.Expect("You have not made a valid selection.");
    // Even an unknown code gives the general text here; with messages on it is reported as an
    // unknown action.
    quiet.ExplorerButtonClick(999);
    EXPECT_TRUE(starts.Starts.isEmpty());
}

TEST_F(AddInCommands, CommandsWithoutItemsAndUnknownCodes)
{
    const struct {
        // The selection stays empty throughout, which shows that these three commands need no item
        // and pass the bare switch.
        int tag;
        const char* command;
    } cases[] = {{110, "/M"}, {150, "/C"}, {170, "/X"}};
    for (const auto& [tag, command] : cases) {
        starts.Starts.clear();
        module.ExplorerButtonClick(tag);
        EXPECT_EQ(Arguments(), QStringList{command}) << tag;
    }
    starts.Starts.clear();
    prompts.Expect("Unknown action");
    module.ExplorerButtonClick(999);
    EXPECT_TRUE(starts.Starts.isEmpty());
}

TEST_F(AddInCommands, AMessageWindowGivesItsOwnItem)
{
    // Nothing is selected in the main window, so the EntryID can only come from the message
    // window.
    host.OpenInspector("M42", kMailItemClass);
    module.RibbonClick(RibbonTabKind::EmailInspector, "adxRibbonButton14D851B6B6B2470285D62260DE48852F");
    EXPECT_EQ(Arguments(), (QStringList{"/A", "M42"}));

    starts.Starts.clear();
    host.OpenInspector("C7", kContactItemClass);
    module.InspectorButtonClick(kAddToGroup);
    EXPECT_EQ(Arguments(), (QStringList{"/B", "C7"}));

    // An item that was never saved has no EntryID.
    starts.Starts.clear();
    host.OpenInspector("");
    prompts.Expect("This message cannot be accessed.  You will need to save it before proceeding.");
    module.RibbonClick(RibbonTabKind::EmailInspector, "adxRibbonButton3D428C05A4814D5EABA2B1CE23980B9F");
    EXPECT_TRUE(starts.Starts.isEmpty());
}

TEST_F(AddInCommands, OpenMessageHandsOverTheSavedHtml)
{
    // An empty EntryID is no obstacle here, since the command passes a saved file instead of an
    // id.
    host.OpenInspector("");
    module.RibbonClick(RibbonTabKind::EmailInspector, "adxRibbonButton60E47CA091E5410FAC6D0F7D79C4258F");
    const QStringList arguments = Arguments();
    ASSERT_EQ(arguments.size(), 1);
    EXPECT_EQ(QFileInfo(arguments[0]).fileName(), "~Outlook.html");
    // Comparing the whole lists proves two things at once: there was one save, and its path is the
    // one handed over.
    EXPECT_EQ(host.Front.SavedTo, arguments);
    EXPECT_EQ(ReadFile(arguments[0]), host.Front.Html);
    // The mask keeps the owner, group and other bits and drops Qt's bits for the current user.
    // What remains, 0x6000, is read and write for the owner, so group and others have no access.
    EXPECT_EQ(QFile::permissions(arguments[0]).toInt() & 0x7077, 0x6000);
}

TEST_F(AddInCommands, OpenMessageWithoutASavableMessageStartsNothing)
{
    // No message window is open yet, so the first refusal comes from the missing window.
    prompts.Expect("You have not selected a valid message.");
    module.InspectorButtonClick(kOpenMessage);

    host.OpenInspector("C1", kContactItemClass);
    // With another editor type the command stops before saving, as the empty SavedTo shows below.
    host.Front.Editor = 1;
    prompts.Expect("You have not selected a valid message.");
    module.InspectorButtonClick(kOpenMessage);
    EXPECT_TRUE(host.Front.SavedTo.isEmpty());

    host.Front.Editor = kDocumentEditor;
    host.Front.SaveError = "The disk is full";
    prompts.Expect("You have not selected a valid message.");
    module.InspectorButtonClick(kOpenMessage);
    // The fake notes the file name before it fails, so the path is known and its removal can be
    // checked.
    ASSERT_EQ(host.Front.SavedTo.size(), 1);
    // The empty file was never handed over, so it is gone again.
    EXPECT_FALSE(QFile::exists(host.Front.SavedTo[0]));
    EXPECT_TRUE(starts.Starts.isEmpty());
}
