/*
 * Exercises the attachment list as the message windows use it: adding, removing, drawing and
 * opening entries. Host places the frame in a window and counts its two callbacks, so the tests
 * can tell a real change from a call that did nothing. File dialogs and messages are answered from
 * the prompts queue, and a recording opener stands in for the desktop. Keys go to the focused
 * list, so the tests give it the focus before pressing any.
 */
#include "app/program_settings.h"
#include "foundation/inline_picture_marker.h"
#include "platform/desktop.h"
#include "tests/ui/support/window_test.h"
#include "ui/editor/attachments_frame.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Keeps the paths and reports success without starting a program, so the test can see which files
// would have opened.
class RecordingOpener : public DesktopOpener {
public:
    QStringList Opened;
    bool Open(const QUrl& url) override
    {
        Opened.append(url.toLocalFile());
        return true;
    }
};

/// A host window with the frame under a text, as the message windows place it.
struct Host {
    QWidget Window;
    // Created without a parent; adding it to the layout makes Window its parent, and Window then
    // deletes it.
    TfraAttachment* Frame = new TfraAttachment;
    int Changes = 0;
    int VisibleChanges = 0;

    explicit Host(bool readOnly = false, TfraAttachment::AddCheck check = {})
    {
        auto* layout = new QVBoxLayout(&Window);
        layout->addWidget(new QLabel("The message"), 1);
        layout->addWidget(Frame);
        Window.resize(420, 200);
        Frame->Initialize(readOnly, true, std::move(check), [this](TfraAttachment&) { ++Changes; });
        // Set after Initialize, so a change of visibility during the set-up is not counted.
        Frame->OnVisibleChange = [this](TfraAttachment&) { ++VisibleChanges; };
    }
};

}  // namespace

class AttachmentsFrameTest : public ProgramTest {
protected:
    QString Screenshot(const QString& name) const
    {
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name;
    }
};

TEST_F(AttachmentsFrameTest, AddsEachEntryOnceUnlessTheHostRefusesIt)
{
    const QString report = WriteFile("docs/report.pdf", "12345");
    const QString notes = WriteFile("docs/notes.txt", "x");
    const QString refused = WriteFile("docs/program.exe", "x");
    // Plays the host's part by refusing programs; the frame asks it through the accept flag.
    Host host(false, [](TfraAttachment&, const QString& entry, bool& accept) { accept = !entry.endsWith(".exe"); });
    WindowDriver window(host.Window);

    // Of these four calls one adds something. The repeated file, the empty name and the refused
    // program leave both the list and the change count alone.
    host.Frame->AddAttachment(report);
    host.Frame->AddAttachment(report);
    host.Frame->AddAttachment("");
    host.Frame->AddAttachment(refused);
    EXPECT_EQ(host.Frame->GetAttachments(), QStringList{report});
    EXPECT_EQ(host.Changes, 1);

    // The file dialog starts in the folder remembered from the last choice and adds only what is new.
    Instance<TProgramSettings>().DefaultAttachmentFolder = Path("gone");
    // Several chosen files come as one text with a line break between them. The first is already
    // listed and the last is refused, so just the notes are added and the count goes from 1 to 2.
    prompts.ExpectChoice("Attach File", report + '\n' + notes + '\n' + refused);
    window.Click("btnAttach");
    EXPECT_EQ(host.Frame->GetAttachments(), QStringList({report, notes}));
    EXPECT_EQ(Instance<TProgramSettings>().DefaultAttachmentFolder, Path("docs"));
    EXPECT_EQ(host.Changes, 2);
    // Cancelled, because this second dialog is opened just to see where it starts: in the folder
    // of the files chosen before.
    prompts.ExpectChoice("Attach File", std::nullopt);
    window.Click("btnAttach");
    EXPECT_EQ(prompts.OpenedIn, Path("docs") + '/');
    // A folder of the frame's own comes first; one that does not exist leaves the start to the dialog.
    host.Frame->SetDefaultFolder("-");
    prompts.ExpectChoice("Attach File", std::nullopt);
    window.Click("btnAttach");
    EXPECT_EQ(prompts.OpenedIn, QString());
    host.Frame->SetDefaultFolder({});

    // The placeholder is kept as typed, and no file of that name has to exist.
    prompts.ExpectChoice("Specify Personalized Attachment", Path("invoices/%MemberID%.pdf"));
    host.Frame->AddPersonalizedAttachment();
    EXPECT_EQ(host.Frame->GetAttachments().last(), Path("invoices/%MemberID%.pdf"));
    // The frame has grown with its entries, so the picture waits until the layout has fitted it
    // inside the window again.
    window.WaitFor([&] { return host.Frame->geometry().bottom() < host.Window.height(); }, "the frame laid out");
    SaveScreenshot(host.Window, Screenshot("attachments_frame.png"));
}

TEST_F(AttachmentsFrameTest, AutoHideFollowsTheEntriesAndTellsTheHost)
{
    const QString a = WriteFile("a.txt", "a"), b = WriteFile("b.txt", "b");
    Host host;
    WindowDriver window(host.Window);
    EXPECT_FALSE(host.Frame->isVisible());

    host.Frame->LoadFromList({a, b}, false);
    EXPECT_TRUE(host.Frame->isVisible());
    // Loading two entries shows the frame once, so one call is expected and not one per entry.
    EXPECT_EQ(host.VisibleChanges, 1);
    const int twoRows = host.Frame->height();

    auto& list = window.Find<QListWidget>("lbxAttachments");
    list.setFocus();
    // With no entry selected, Delete beeps and removes nothing.
    window.Press(Qt::Key_Delete);
    EXPECT_EQ(prompts.Beeps, 1) << "Delete with nothing selected";
    list.setCurrentRow(0);
    window.Press(Qt::Key_Delete);
    EXPECT_EQ(host.Frame->GetAttachments(), QStringList{b});
    EXPECT_LT(host.Frame->height(), twoRows);
    EXPECT_TRUE(list.item(0)->isSelected()) << "the entry now at the index stays selected";

    // Needs no new selection, since the remaining entry took over the selected index.
    window.Press(Qt::Key_Delete);
    EXPECT_TRUE(host.Frame->GetAttachments().isEmpty());
    EXPECT_FALSE(host.Frame->isVisible());
    EXPECT_EQ(host.VisibleChanges, 2);
    // One change for the load and one for each of the two deletions that removed an entry.
    EXPECT_EQ(host.Changes, 3);
}

TEST_F(AttachmentsFrameTest, DrawsFilesByNameAndSizeAndMissingOnesAsWritten)
{
    const QString picture = WriteFile("pictures/logo.png", QByteArray(2048, 'x'));
    const QString file = WriteFile("price list.txt", "12345");
    const QString personalized = Path("invoices/%MemberID%.pdf");
    const QString missing = Path("gone.pdf");
    using P = AttachmentLook::Picture;
    // Each row gives an entry and how it must be drawn. Sizes are rounded to a unit, so 5 bytes
    // stay "5 bytes" and 2048 become "2 KB". An entry with a placeholder is not taken for a
    // missing file, although no such file exists.
    const struct {
        QString entry;
        QString text;
        P kind;
        bool boldItalic;
    } cases[] = {
        {file, "price list.txt (5 bytes)", P::File, false},
        {MakeCidMarker(picture, true, u"logo01"), "logo.png (2 KB)", P::Inline, false},
        {personalized, personalized, P::Personalized, false},
        {missing, missing, P::Missing, true},
    };
    for (const auto& c : cases) {
        const AttachmentLook look = DescribeAttachment(c.entry);
        EXPECT_EQ(look.Text, c.text) << c.entry.toStdString();
        EXPECT_EQ(look.Kind, c.kind) << c.entry.toStdString();
        EXPECT_EQ(look.BoldItalic, c.boldItalic) << c.entry.toStdString();
    }

    // Read-only: the label takes the place of the button, and the list takes on the window's
    // button colour.
    Host host(true);
    host.Frame->LoadFromList({file, MakeCidMarker(picture, true, u"logo01"), personalized, missing}, false);
    WindowDriver window(host.Window);
    EXPECT_TRUE(window.Find<QLabel>("lblAttachments").isVisible());
    EXPECT_FALSE(window.Find<QPushButton>("btnAttach").isVisible());
    const auto& list = window.Find<QListWidget>("lbxAttachments");
    EXPECT_EQ(list.palette().color(QPalette::Base), host.Window.palette().color(QPalette::Button));
    SaveScreenshot(host.Window, Screenshot("attachments_frame_read_only.png"));

    // A stored field loads the same way, here without its inline pictures.
    host.Frame->LoadFromField(file + "\r\n" + MakeCidMarker(picture, true, u"logo01") + "\r\n", true);
    // The flag leaves out the inline picture, and the line break at the end of the field adds no
    // empty entry.
    EXPECT_EQ(host.Frame->GetAttachments(), QStringList{file});
}

TEST_F(AttachmentsFrameTest, OpensTheFilesThatAreThereAndReportsTheOthers)
{
    auto& desktop = Provide<DesktopOpener, RecordingOpener>();
    const QString kept = WriteFile("kept.txt", "x");
    const QString deleted = WriteFile("deleted.txt", "x");
    Host host;
    host.Frame->LoadFromList({kept, deleted}, false);
    // Removed after loading, so the entry is still listed when it is opened.
    QFile::remove(deleted);
    WindowDriver window(host.Window);
    auto& list = window.Find<QListWidget>("lbxAttachments");

    // With several entries selected, the missing one is named and the others still open.
    prompts.Expect("The following file is no longer available:\n\n" + deleted);
    list.selectAll();
    list.setFocus();
    window.Press(Qt::Key_Return);
    EXPECT_EQ(desktop.Opened, QStringList{kept});

    // A single missing entry gets a shorter message without its name, and nothing more is opened.
    prompts.Expect("The selected file is no longer available.");
    list.clearSelection();
    list.item(1)->setSelected(true);
    window.Press(Qt::Key_Return);
    EXPECT_EQ(desktop.Opened.size(), 1);
}
