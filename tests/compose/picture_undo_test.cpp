// The memory of changed pictures: the reset list's chains, and which replaced files may go.
#include "compose/picture_names.h"
#include "compose/picture_undo.h"
#include "foundation/settings/editor_settings.h"
#include "platform/program_state.h"
#include "tests/support/program_test.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class PictureUndoTest : public ProgramTest {
protected:
    PictureUndoTest()
    {
        Instance<TImageSettings>().TemporaryImagesFolder = Path("Images");
        // The working files are written here, and the folder is created up front.
        QDir().mkpath(Path("Images"));
    }
    // The content is no real picture; these tests only care about names and about whether a file
    // exists.
    QString Working(const QString& name) { return WriteFile("Images/" + name, "picture"); }
};

TEST_F(PictureUndoTest, TheResetListKeepsTheFirstSourceOfAChain)
{
    const QString user = WriteFile("holiday.jpg", "picture");
    TImageReset reset;
    reset.Add(user, user);
    EXPECT_TRUE(reset.Sources.isEmpty()) << "a picture shown as it is has nothing to go back to";
    reset.Add(user, "/w/1.jpg");
    // Each step starts from the current name of the one before, so the chain stays one entry: only
    // its current name moves, from 1.jpg to 2.jpg and back, while the source remains the user's
    // file.
    reset.Add("/w/1.jpg", "/w/2.jpg");
    reset.Add("/w/2.jpg", "/w/1.jpg");  // an undo
    EXPECT_EQ(reset.Sources, QStringList{user});
    EXPECT_EQ(reset.Currents, QStringList{"/w/1.jpg"});
    EXPECT_TRUE(reset.CanReset("/w/1.jpg"));
    EXPECT_FALSE(reset.CanReset("/w/2.jpg"));
    // A source already listed gets its current name replaced instead of a second entry.
    reset.Add(user, "/w/3.jpg");  // the same source brought in again
    EXPECT_EQ(reset.Currents, QStringList{"/w/3.jpg"});
    reset.Add("/w/3.jpg", user);
    EXPECT_FALSE(reset.CanReset(user)) << "back at the source itself";

    reset.Add(user, "/w/4.jpg");
    // From here the source is gone. Lookup with false still returns its name, while Lookup with
    // true looks for the file, returns nothing and drops the entry, so the order of the two calls
    // matters.
    ASSERT_TRUE(QFile::remove(user));
    EXPECT_EQ(reset.Lookup("/w/4.jpg", false), user);
    EXPECT_EQ(reset.Lookup("/w/4.jpg", true), "") << "a source that is gone resets to nothing";
    EXPECT_TRUE(reset.Sources.isEmpty());
}

TEST_F(PictureUndoTest, AReplacedFileGoesOnlyWhenItIsOursAndNothingNamesIt)
{
    TImageReset reset;
    PictureWorkingFiles files;
    const QString made = Working("made.jpg");
    const QString pasted = Working("pasted.jpg");
    const QString shown = Working("shown.jpg");
    const QString kept = Working("kept.jpg");
    const QString outside = WriteFile("outside.jpg", "picture");
    // Pasted is left out on purpose: it lies in the right folder but was never registered, so
    // Discard has to leave it.
    for (const QString& path : {made, shown, kept, outside})
        files.Made(path);
    // Makes pasted the source that shown can be reset to.
    reset.Add(pasted, shown);
    const QStringList document = {shown};

    EXPECT_FALSE(files.Discard(pasted, document, reset)) << "not made by the commands";
    EXPECT_FALSE(files.Discard(shown, document, reset)) << "the document shows it";
    EXPECT_FALSE(files.Discard(outside, document, reset)) << "outside the temporary picture folder";
    EXPECT_TRUE(files.Discard(made, document, reset));
    // Until this call kept stands exactly as made did, which was just deleted; Kept alone makes
    // the difference.
    files.Kept();
    EXPECT_FALSE(files.Discard(kept, document, reset)) << "a saved message may name it";
    for (const QString& path : {pasted, shown, kept, outside})
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_FALSE(QFileInfo::exists(made));

    TImageUndo undo;
    // Only one step is remembered. The first Push has nothing to hand back, the second hands back
    // pasted, and Clear hands back shown, so the caller gets each older file once and can decide
    // whether to discard it.
    EXPECT_EQ(undo.Push(pasted, shown), "");
    EXPECT_EQ(undo.Push(shown, made), pasted) << "the older file of the step replaced is handed back";
    EXPECT_TRUE(undo.CanUndo());
    EXPECT_EQ(undo.Clear(), shown);
    EXPECT_FALSE(undo.CanUndo());
}

}  // namespace
