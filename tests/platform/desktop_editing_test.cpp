/*
 * Writes association lists and desktop entries, then checks the argument list built from them.
 */
#include "platform/desktop_editing.h"
#include "tests/support/program_test.h"

using DesktopEditingTest = ProgramTest;

TEST_F(DesktopEditingTest, TheDesktopsTextEditorGetsTheFileInPlaceOfItsFieldCodes)
{
    // The default applications go before the added ones, and missing.desktop is skipped because it
    // has no entry file.
    WriteFile(".config/mimeapps.list", "[Added Associations]\ntext/plain=other.desktop;\n\n"
                                       "[Default Applications]\ntext/html=browser.desktop\n"
                                       "text/plain=missing.desktop;writer.desktop;\n");
    WriteFile(".local/share/applications/writer.desktop",
              "[Desktop Entry]\nName=Writer\nExec=writer --new-window \"%F\" %i --title=100%%\nType=Application\n");
    const QString file = Path("My Letters/~HTMLMessage.html");
    // The path stays one argument despite its space, %i disappears and %% becomes a single percent
    // sign.
    EXPECT_EQ(DesktopEditorCommand(file), (QStringList{"writer", "--new-window", file, "--title=100%"}));

    // An Exec line without a field code takes the file last.
    WriteFile(".local/share/applications/writer.desktop", "[Desktop Entry]\nExec=writer\n");
    EXPECT_EQ(DesktopEditorCommand(file), (QStringList{"writer", file}));
}
