/*
 * Checks helpers that build menus from single items, runs of captions and recent files. Each entry
 * carries a number in its data(), which the handler or the test reads back.
 */
#include "tests/ui/support/window_test.h"
#include "ui/controls/menu_helpers.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

namespace {

QStringList Captions(const QMenu& menu)
{
    QStringList captions;
    for (const QAction* action : menu.actions())
        captions.append(action->isSeparator() ? "-" : action->text());
    return captions;
}

}  // namespace

TEST_F(ProgramTest, MenuItemsTakeTheirCaptionAsHint)
{
    QMenu menu;
    int clicked = 0;
    // The -1 gives no icon, and 7 travels through data() to the handler.
    QAction* item = AddMenuItem(&menu, "Open", -1, 7, "", [&](QAction* action) { clicked = action->data().toInt(); });
    EXPECT_EQ(item->toolTip(), "Open");
    EXPECT_TRUE(item->icon().isNull());
    item->trigger();
    EXPECT_EQ(clicked, 7);

    AddMenuSeparator(&menu);
    // The menu is not emptied, so the captions follow what is already there.
    FillPopupMenu(menu, {"One", "Two"}, -1, false, {});
    EXPECT_EQ(Captions(menu), QStringList({"Open", "-", "One", "Two"}));
    EXPECT_EQ(menu.actions().last()->data().toInt(), -1);
}

TEST_F(ProgramTest, AnotherParentIsNotSupported)
{
    prompts.Expect("control is not supported");
    QLabel label;
    // A label does not take the item, so the caller has to own and free it.
    std::unique_ptr<QAction> item(AddMenuItem(&label, "Open", -1, 0, "", {}));
    EXPECT_EQ(item->parent(), nullptr);
    EXPECT_TRUE(label.actions().isEmpty());
}

TEST_F(ProgramTest, RecentFilesListOnlyWhatExists)
{
    const QString kept = WriteFile("lists/news.htm", "x");
    const QString other = WriteFile("lists/notes.txt", "x");
    const QString gone = Path("lists/gone.htm");
    QWidget window;
    QMenu menu;
    AddMenuItem(&menu, "Earlier", -1, 0, "", {});
    // gone.htm is left out because it does not exist and notes.txt because of its extension, which
    // leaves one file after the separator.
    FillRecentFilesMenu(window, menu,
                        {.Files = {gone, kept, other}, .Tag = 3, .Extensions = "*.htm;*.html", .ClearFirst = false});
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_TRUE(menu.actions()[1]->isSeparator());
    const QAction* entry = menu.actions()[2];
    EXPECT_TRUE(entry->text().startsWith("news.htm\t"));
    EXPECT_EQ(entry->toolTip(), kept);
    EXPECT_EQ(entry->data().toInt(), 3);

    // With no extensions given notes.txt is listed, and the menu is emptied first, so no separator
    // is needed.
    FillRecentFilesMenu(window, menu, {.Files = {other, gone}});
    EXPECT_EQ(Captions(menu).size(), 1);
}
