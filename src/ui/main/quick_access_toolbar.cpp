/*
 * Fills the ribbon's quick access bar from a fixed table and shows a control when its entry is
 * chosen and its command is visible. The choice lives in the setting EnabledQuickButtons as a text
 * of 0 and 1, read through ParseShownFlags and written through ShownFlagsText, so short or empty
 * texts are handled in one place. Build makes the controls once, and later changes only switch
 * their visibility. A click in the customise menu flips one character, stores the text and updates
 * the bar.
 */
#include "ui/main/quick_access_toolbar.h"

#include "app/program_settings.h"
#include "platform/program_state.h"
#include "ui/controls/icons.h"
#include "ui/controls/menu_helpers.h"
#include "ui/controls/ribbon.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/main_window.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

// Check Now, Find Member, Options and Close to Tray.
constexpr char kBuiltInFlags[] = "100000010000100001";

}  // namespace

const std::array<QuickAccessToolbar::TQuickButton, QuickAccessToolbar::kEntryCount>& QuickAccessToolbar::Entries()
{
    // The order is part of the stored format: position i here is character i of the setting, the
    // index into m_controls and the menu item's Tag. Moving or inserting a row would give saved
    // choices to other commands, and kQuickFindEntry must stay the index of edtQuickFind, 8.
    static const std::array<TQuickButton, kEntryCount> entries{{
        {"qbtCheckForNew", "actCheckForNew", "Check Now"},
        {"qbtNewEmail", "actNewEmail", "New Email"},
        {"qbtNewSMS", "actNewSMS", "New SMS"},
        {"qbtAddAddresses", "actAddAddresses", "Add Addresses"},
        {"qbtAddFromOutlook", "actAddFromOutlook", "Add from Outlook"},
        {"qbtSyncWithOutlook", "actSyncWithOutlook", "Sync with Outlook"},
        {"qbtNewMember", "actNewMember", "New Member"},
        {"qbtFindMember", "actFindMember", "Find Member"},
        {"edtQuickFind", "actQuickFind", "Quick Find"},
        {"qbtAlphaSelect", "actQuickAlphaSelector", "Quick Alpha Selector"},
        {"qbtNewGroup", "actNewGroup", "New Group"},
        {"qbtEditGroups", "actGroupList", "Edit Groups"},
        {"qbtOptions", "actOptions", "Options"},
        {"qbtPrint", "actPrintHeader", "Print"},
        {"qbtImport", "actImportHeader", "Import"},
        {"qbtExport", "actExportHeader", "Export"},
        {"qbtBackup", "actBackup", "Backup"},
        {"qbtCloseToTray", "actCloseToTray", "Close to Tray"},
    }};
    return entries;
}

std::array<bool, QuickAccessToolbar::kEntryCount> QuickAccessToolbar::ParseShownFlags(const QString& stored)
{
    const QString text = stored.isEmpty() ? QString(kBuiltInFlags) : stored;
    std::array<bool, kEntryCount> flags{};
    // Anything but '1' counts as off, and characters past the 18th are ignored: "101" shows
    // entries 0 and 2 and leaves 3 to 17 hidden.
    for (int i = 0; i < kEntryCount; ++i)
        flags[i] = i < text.size() && text[i] == '1';
    return flags;
}

QString QuickAccessToolbar::ShownFlagsText(const std::array<bool, kEntryCount>& flags)
{
    QString text;
    for (const bool shown : flags)
        text += shown ? '1' : '0';
    return text;
}

QuickAccessToolbar::QuickAccessToolbar(MainWindow& window) : m_window(window) {}
QuickAccessToolbar::~QuickAccessToolbar() = default;

void QuickAccessToolbar::Build()
{
    Ribbon& ribbon = m_window.RibbonBar();
    QToolBar* bar = ribbon.QuickAccessBar();
    bar->setObjectName("tmsQuickToolBar");
    ActionCatalogue& actions = m_window.Actions();
    for (int i = 0; i < kEntryCount; ++i) {
        const TQuickButton& entry = Entries()[i];
        QAction* action = actions.Action(entry.Action);
        if (i == kQuickFindEntry) {
            m_quickFind = new QLineEdit(bar);
            m_quickFind->setObjectName(entry.Control);
            m_quickFind->setPlaceholderText("Quick Find");
            m_quickFind->setToolTip("Find a member by address or name");
            m_quickFind->setClearButtonEnabled(true);
            m_quickFind->setMaximumWidth(m_quickFind->fontMetrics().averageCharWidth() * 24);
            QAction* find = m_quickFind->addAction(PictureIcon(35), QLineEdit::TrailingPosition);
            find->setToolTip(action->text());
            // Return and the picture share this handler, which does nothing for blank text or a
            // disabled command. The action is captured by value because the handler outlives this
            // pass of the loop.
            const auto run = [this, action] {
                if (!m_quickFind->text().trimmed().isEmpty() && action->isEnabled())
                    action->trigger();
            };
            QObject::connect(m_quickFind, &QLineEdit::returnPressed, m_quickFind, run);
            QObject::connect(find, &QAction::triggered, m_quickFind, run);
            // The toolbar's own QAction for the widget is kept, since visibility in a QToolBar is
            // switched through that action and not through the widget.
            m_controls[i] = bar->addWidget(m_quickFind);
        } else {
            // A button of its own, so that the entry's choice and the command's visibility decide together.
            auto* button = new QToolButton(bar);
            button->setObjectName(entry.Control);
            button->setDefaultAction(action);
            button->setAutoRaise(true);
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
            // A command without a picture would give an empty button, so its text is shown
            // instead; this is decided once, in Build.
            if (action->icon().isNull())
                button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            m_controls[i] = bar->addWidget(button);
        }
    }
    QMenu* customize = ribbon.QuickAccessMenu();
    customize->setObjectName("popQuickToolbar");
    QObject::connect(customize, &QMenu::aboutToShow, customize, [this, customize] { FillCustomizeMenu(*customize); });
    UpdateQuickButtons();
}

QWidget* QuickAccessToolbar::Control(int entry) const
{
    if (entry < 0 || entry >= kEntryCount || !m_controls[entry])
        return nullptr;
    return m_window.RibbonBar().QuickAccessBar()->widgetForAction(m_controls[entry]);
}

bool QuickAccessToolbar::ControlShown(int entry) const
{
    return entry >= 0 && entry < kEntryCount && m_controls[entry] && m_controls[entry]->isVisible();
}

QString QuickAccessToolbar::QuickFindText() const
{
    return m_quickFind ? m_quickFind->text().trimmed() : QString();
}

void QuickAccessToolbar::UpdateQuickButtons()
{
    const auto flags = ParseShownFlags(Instance<TProgramSettings>().EnabledQuickButtons);
    for (int i = 0; i < kEntryCount; ++i) {
        if (!m_controls[i])
            continue;
        const QAction* action = m_window.Actions().Action(Entries()[i].Action);
        // Both conditions are read afresh, so a chosen entry whose command was hidden comes back
        // when the command is visible again and this runs.
        m_controls[i]->setVisible(flags[i] && action->isVisible());
    }
}

void QuickAccessToolbar::SetQuickButtonFlags(const QString& flags)
{
    // Parsing and rewriting brings the text to 18 characters: "1" is saved as a 1 and seventeen
    // zeros, and an empty text as the built-in choice. Switching everything off saves eighteen
    // zeros, which is not empty and so does not bring the built-in choice back.
    Instance<TProgramSettings>().EnabledQuickButtons = ShownFlagsText(ParseShownFlags(flags));
    UpdateQuickButtons();
}

QString QuickAccessToolbar::GetQuickButtonFlags() const
{
    return ShownFlagsText(ParseShownFlags(Instance<TProgramSettings>().EnabledQuickButtons));
}

void QuickAccessToolbar::FillCustomizeMenu(QMenu& menu)
{
    ClearPopupMenu(menu);
    const auto flags = ParseShownFlags(Instance<TProgramSettings>().EnabledQuickButtons);
    // Entries whose command this set-up never offers are not offered here either.
    const std::array<const char*, 4> offeredOnlyWhenVisible{"actNewSMS", "actAddFromOutlook", "actSyncWithOutlook",
                                                            "actCloseToTray"};
    for (int i = 0; i < kEntryCount; ++i) {
        const TQuickButton& entry = Entries()[i];
        // The string_view makes find compare characters; two plain char pointers would compare
        // addresses.
        if (std::find(offeredOnlyWhenVisible.begin(), offeredOnlyWhenVisible.end(), std::string_view(entry.Action)) !=
                offeredOnlyWhenVisible.end() &&
            !m_window.Actions().Action(entry.Action)->isVisible())
            continue;
        QAction* item =
            AddMenuItemEx(&menu, {.Caption = entry.Caption,
                                  .OnClick = [this](QAction* clicked) { FlipEntry(clicked->data().toInt()); },
                                  .Tag = i,
                                  .Checked = flags[i]});
        item->setCheckable(true);
        item->setChecked(flags[i]);
    }
}

void QuickAccessToolbar::FlipEntry(int entry)
{
    QString flags = GetQuickButtonFlags();
    // GetQuickButtonFlags gives 18 characters even for a short setting, so entries 0 to 17 are in
    // range. Flipping entry 1 of the built-in choice turns 100000010000100001 into
    // 110000010000100001.
    flags[entry] = flags[entry] == '1' ? '0' : '1';
    SetQuickButtonFlags(flags);
    m_window.Actions().UpdateToolbarButtons();
}
