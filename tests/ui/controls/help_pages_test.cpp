#include "tests/support/program_test.h"
#include "ui/controls/help_viewer.h"

#include <QDir>
#include <QTextBlock>
#include <QTextBrowser>

namespace {

/// The colour of the first main heading of the page shown, which the shared stylesheet sets.
QColor HeadingColour(const QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (block.blockFormat().headingLevel() == 1)
            return block.charFormat().foreground().color();
    return {};
}

}  // namespace

using ShippedHelpTest = ProgramTest;

// The pages that the build ships are drawn by the help window with their title and the shared stylesheet, which
// the window must find beside them.
TEST_F(ShippedHelpTest, EveryPageOpensWithItsTitleAndTheSharedStylesheet)
{
    const QStringList pages = QDir(HelpFolder()).entryList({"*.htm"}, QDir::Files);
    ASSERT_TRUE(pages.contains(kHelpContentsPage)) << HelpFolder().toStdString();
    HelpViewer viewer(nullptr, HelpFolder());
    viewer.show();
    for (const QString& page : pages) {
        SCOPED_TRACE(page.toStdString());
        ASSERT_TRUE(viewer.ShowTopic(page));
        EXPECT_FALSE(viewer.Browser()->documentTitle().isEmpty());
        EXPECT_EQ(HeadingColour(*viewer.Browser()->document()), QColor("#1d4f8c"));
    }
    ASSERT_TRUE(viewer.ShowTopic("index11.htm#Default_Field_Values"));
    EXPECT_EQ(viewer.CurrentTopic(), "index11.htm#Default_Field_Values");
}
