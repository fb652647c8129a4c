/*
 * Checks how a folder combo box is filled, read back and reset, from a recent list file and from
 * none. The first test fills one box several times in a row, so each step starts from the entries
 * that the step before left. The second saves pictures of the box and its open list.
 */
#include "mailstore/recent_folder_list.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/icons.h"
#include "ui/exchange/outlook_folder_combo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

namespace {

class OutlookFolderComboTest : public ProgramTest {
protected:
    OutlookFolderComboTest()
    {
        SetUpIconTheme(QApplication::palette());
        auto* layout = new QFormLayout(&window);
        layout->addRow("&Folder:", &combo);
    }

    QString Screenshot(const QString& name) const
    {
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name;
    }

    // Declared before the combo box, which the layout makes its child: members are destroyed in
    // reverse order, so the box leaves its parent before the window deletes its children.
    QWidget window;
    QComboBox combo;
};

TEST_F(OutlookFolderComboTest, ShowsTheRecentListWithTheFolderOnTopAndOtherFolderLast)
{
    QStringList lines;
    for (int i = 1; i <= 14; ++i) {
        lines << QString("OL:FS/Folder%1~11~Lists//Folder%1").arg(i);
        if (i == 7)
            lines << kOtherFolderEntry;
    }
    const QString file = RecentFolderListFile(false);
    ASSERT_TRUE(WriteRecentFolderFile(file, lines));
    // Club goes on top, followed by Folder1 to Folder10; Folder11 to Folder14 are dropped, and the
    // entry written after Folder7 moves to index 11.
    FillOutlookFolderCombo(&combo, ParseOutlookFolderString("OL:FS/Lists/Club~11~Lists//Club"), file, true);

    ASSERT_EQ(combo.count(), 12);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.currentText(), "Lists/Club") << "shown by its display name";
    EXPECT_EQ(GetOutlookFolderFromCombo(&combo).EntryID, "FS/Lists/Club");
    EXPECT_EQ(combo.itemText(10), "Lists/Folder10");
    EXPECT_EQ(combo.itemText(11), kOtherFolderEntry);
    EXPECT_TRUE(combo.itemIcon(11).isNull());
    EXPECT_FALSE(combo.itemIcon(0).isNull());

    // Without a file the combo's own entries are kept; the default folder is the Inbox when asked for.
    FillOutlookFolderCombo(&combo, {}, "", true);
    EXPECT_EQ(OutlookFolderComboEntries(&combo).first(), "OL:~8~Inbox");
    // Club and ten folders were there before, so one of those eleven drops out.
    EXPECT_EQ(combo.count(), 12) << "ten kept, the Inbox on top, Other Folder last";
    FillContactFolderCombo(&combo, {}, RecentFolderListFile(true), false);
    EXPECT_EQ(combo.currentIndex(), -1) << "no folder chosen";

    ResetOutlookFolderCombo(&combo);
    EXPECT_EQ(OutlookFolderComboEntries(&combo), QStringList({"Inbox"}));
    EXPECT_TRUE(IsInboxFolder(GetOutlookFolderFromCombo(&combo)));
}

TEST_F(OutlookFolderComboTest, LooksRightAtBothScales)
{
    FillContactFolderCombo(&combo, {}, "", true);
    FillOutlookFolderCombo(&combo, InitOutlookFolder("Personal Folders//Lists//Club"), "", true);
    window.resize(420, window.sizeHint().height());
    window.show();
    combo.showPopup();
    EXPECT_TRUE(SaveScreenshot(window, Screenshot("outlook_folder_combo.png")));
    // The open list is a top-level window of its own, so it needs a second picture.
    EXPECT_TRUE(SaveScreenshot(*combo.view()->window(), Screenshot("outlook_folder_combo_list.png")));
}

}  // namespace
