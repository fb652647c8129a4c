#pragma once

#include <QIcon>
#include <QString>

#include <optional>
#include <vector>

class QWidget;

// What passes between the toolbar add-in and the mail program that loads it.
//
// The add-in is one shared library. The mail program (the host) loads it, hands it an AddInHost and receives an
// AddInModule, whose handlers it calls as things happen in its windows. The host draws the add-in's command bars and
// ribbon groups from the tables that the module gives it, sends each click back to the module, and shows or hides a
// bar or group when the module tells it to. The add-in in turn asks the host for its main window (the explorer) and
// the items selected there, and for the window in front that shows one item (the inspector), whose message it can
// save as HTML.
//
// Everything happens on the host's GUI thread, in one QApplication that both share: the add-in's own windows (the
// options dialog, its message boxes) are Qt widgets of that application. No exception crosses this interface in
// either direction; each side reports its failures by its results as given below.
//
// Loading, in this order:
//   1. the host opens the library with QLibrary and resolves kCreateSymbol and kDestroySymbol (both CreateFunction
//      and DestroyFunction below);
//   2. create(kHostInterfaceVersion, host): a module, or null when the library speaks another version of this
//      interface, in which case the host unloads the library and goes on without it;
//   3. module->AddInInitialize(), then, once the host's start-up is complete, module->AddInStartupComplete();
//   4. the events of AddInModule while the host runs;
//   5. at the end, while the host's windows still exist: module->AddInFinalize(), destroy(module), and the library
//      is unloaded. The host outlives the module and keeps the AddInHost valid until destroy has returned.
//
// Registration. The add-in is loaded only while it is registered. Registering writes a desktop entry for the host
// (kDesktopEntryName in the user's applications folder, $XDG_DATA_HOME/applications/) whose kDesktopEntryLibraryKey
// names the library, and then the registry values "OutlookToolbarRegistered" = "True" and
// "OutlookToolbarVersion"; unregistering first writes "OutlookToolbarRegistered" = "False" and then removes the
// entry. Without the entry the host loads no add-in; with it, the library that the entry names. The library exports
// both steps (kRegisterSymbol, kUnregisterSymbol). Whoever registers runs the host
// program as "addin-host /s LIBRARY" or "addin-host /s /u LIBRARY": the host then loads LIBRARY, calls the one
// export, shows no window, and exits with 0 when the export succeeded and 1 otherwise (also when the library cannot
// be loaded or lacks the export). The add-in itself does this when the user turns both of its bars off, and finds
// the host program in the library's own folder, as kHostProgramName.

namespace AddInHostInterface {

/// Raised whenever a type or a call of this header changes.
inline constexpr int kHostInterfaceVersion = 1;

inline constexpr char kCreateSymbol[] = "quorvane_addin_create";
inline constexpr char kDestroySymbol[] = "quorvane_addin_destroy";
inline constexpr char kRegisterSymbol[] = "quorvane_addin_register_server";
inline constexpr char kUnregisterSymbol[] = "quorvane_addin_unregister_server";

/// The host program, in the same folder as the library.
inline constexpr char kHostProgramName[] = "addin-host";
/// The file name of the host's desktop entry, and its key that names the library to load.
inline constexpr char kDesktopEntryName[] = "quorvane-addin-host.desktop";
inline constexpr char kDesktopEntryLibraryKey[] = "X-Quorvane-AddIn";

// Item classes (an item's Class).
inline constexpr int kContactItemClass = 40;
inline constexpr int kMailItemClass = 43;
inline constexpr int kDistributionListItemClass = 69;

// A folder's default item type (Explorer::CurrentFolderDefaultItemType). The host may give others, such as 1 for a
// calendar; the add-in treats every other value alike.
inline constexpr int kMailFolder = 0;
inline constexpr int kContactsFolder = 2;
inline constexpr int kDistributionListFolder = 7;
/// No explorer, or a folder that cannot be asked.
inline constexpr int kNoFolder = -99;

/// Inspector::EditorType of a window whose item is shown as a document that SaveAs can write. Other windows (a
/// contact's, say) give any other number.
inline constexpr int kDocumentEditor = 4;
/// The file format of SaveAs: HTML of the message body alone, without the form around it.
inline constexpr int kFilteredHtmlFormat = 10;

/// One item of a folder, as the host's store identifies it.
struct Item {
    /// Identifies the item in the host's store, and resolves to it in the main program. Empty for an item that was
    /// never saved.
    QString EntryID;
    /// kMailItemClass, kContactItemClass, kDistributionListItemClass, or another class.
    int Class = 0;
};

/// The host's main window: a folder tree and the items of the folder shown.
class Explorer {
public:
    virtual ~Explorer() = default;
    /// The number of items selected now.
    virtual int SelectionCount() = 0;
    /// The selected item at an index from 1, read anew at each call; none when the index is no longer selected.
    virtual std::optional<Item> SelectionItem(int index) = 0;
    /// The default item type of the folder shown (kMailFolder, kContactsFolder, ...); kNoFolder when none.
    virtual int CurrentFolderDefaultItemType() = 0;
    /// The top-level window, which owns the add-in's windows while no other one does.
    virtual QWidget* Window() = 0;
};

/// A window that shows one item.
class Inspector {
public:
    virtual ~Inspector() = default;
    /// The item shown.
    virtual Item CurrentItem() = 0;
    virtual int EditorType() = 0;
    /// Writes the item shown to the file in the given format (kFilteredHtmlFormat: the message's HTML body, as UTF-8).
    /// The add-in has made the file already, empty and readable by the user alone: SaveAs replaces its content and
    /// leaves its permissions alone. False with the reason in *error when it cannot; only a window of
    /// kDocumentEditor is asked.
    virtual bool SaveAs(const QString& fileName, int fileFormat, QString* error) = 0;
    virtual QWidget* Window() = 0;
};

/// A command bar that the host draws in its windows: the explorer bar in the main window, the inspector bar in every
/// inspector. The user can hide and show a bar by hand in the host (a menu of the host's own), and Visible then
/// tells what the user chose: the add-in reads it to follow the user.
class CommandBar {
public:
    virtual ~CommandBar() = default;
    /// Whether the bar is shown now: false while the user or the add-in has hidden it, and also while the host hides
    /// it in a folder or window of none of the bar's ItemTypes.
    virtual bool Visible() = 0;
    /// Shows or hides the bar; a bar that is shown stays hidden in folders and windows of none of its ItemTypes.
    virtual void SetVisible(bool visible) = 0;
    /// Explorer bar only: true draws the bar in the main window beside the ribbon; false leaves the main window to
    /// the ribbon groups of ExplorerRibbon and ContactsExplorerRibbon. The add-in sets it once, in AddInInitialize.
    virtual void SetUseForRibbon(bool useForRibbon) = 0;
};

/// The add-in's group on one of the host's ribbon tabs.
class RibbonGroup {
public:
    virtual ~RibbonGroup() = default;
    virtual bool Visible() = 0;
    virtual void SetVisible(bool visible) = 0;
};

/// The four ribbon tabs that the add-in puts a group on.
enum class RibbonTabKind { EmailInspector, ContactInspector, Explorer, ContactsExplorer };

/// The mail program that loads the add-in.
class AddInHost {
public:
    virtual ~AddInHost() = default;
    /// The host's version text, such as "16.0.4266.1001"; empty when it has none.
    virtual QString Version() = 0;
    /// The main window, or null when the host shows none.
    virtual Explorer* ActiveExplorer() = 0;
    /// The inspector in front, or null when none is open.
    virtual Inspector* ActiveInspector() = 0;
    /// The bars and groups drawn from the module's tables; never null once AddInInitialize is called. The inspector
    /// bar stands for the bar of every inspector: hiding it hides it in all of them.
    virtual CommandBar* ExplorerCommandBar() = 0;
    virtual CommandBar* InspectorCommandBar() = 0;
    virtual RibbonGroup* Group(RibbonTabKind tab) = 0;
};

// The tables from which the host draws the add-in's bars and groups. They are the module's and stay valid while it
// lives.

/// Flags of the item types that a bar, a button or a window shows.
enum ItemTypeFlag : unsigned { MailItemTypes = 1, ContactItemTypes = 2, DistributionListItemTypes = 4 };

enum class ButtonStyle {
    Default,        ///< the host's own choice: the caption alone on a text bar
    IconAndCaption  ///< the picture and the caption
};

enum class ItemTypeAction {
    Default,  ///< the button stays as it is in every folder and window
    Enable    ///< enabled only while the folder shown (explorer) or the item shown (inspector) has one of its types
};

struct CommandBarButton {
    QString Caption;
    /// The action code that a click passes to the module.
    int Tag = 0;
    bool BeginGroup = false;
    ButtonStyle Style = ButtonStyle::Default;
    /// ItemTypeFlag of folders and of windows in which the button is shown.
    unsigned FolderItemTypes = 0;
    unsigned WindowItemTypes = 0;
    ItemTypeAction Action = ItemTypeAction::Default;
    QString Tooltip;
    /// A fixed identity of the button, unique among all buttons.
    QString OfficeTag;
    /// Removed with the module: the host keeps nothing of the button after AddInFinalize.
    bool Temporary = true;
    /// 16×16.
    QIcon Picture;
};

struct CommandBarTable {
    QString CommandBarName;
    /// The bar is shown only in folders (explorer) or windows (inspector) of these ItemTypeFlag.
    unsigned ItemTypes = 0;
    std::vector<CommandBarButton> Buttons;
};

/// Flags of the host windows that a ribbon tab takes part in.
enum RibbonKindFlag : unsigned {
    MailReadRibbon = 1,      ///< the window of a received message
    ContactRibbon = 2,       ///< the window of a contact
    ExplorerRibbon = 4,      ///< the main window
    Explorer2010Ribbon = 8,  ///< the main window of hosts with version 14 or later
};

enum class RibbonControlKind { Button, Separator, DialogBoxLauncher };

struct RibbonControl {
    RibbonControlKind Kind = RibbonControlKind::Button;
    /// Empty for separators and dialog box launchers.
    QString Caption;
    /// 0 when the control has none; the module does not read it (RibbonClick goes by Id).
    int Tag = 0;
    QString Id;
    QString ScreenTip;
    bool Enabled = true;
    /// 32×32, shown large; buttons only.
    QIcon Picture;
};

struct RibbonTabTable {
    RibbonTabKind Kind = RibbonTabKind::Explorer;
    QString Caption;
    QString Id;
    /// The host's own tab that the group goes on.
    QString IdMso;
    /// RibbonKindFlag.
    unsigned Ribbons = 0;
    unsigned Ribbons2010 = 0;
    QString GroupId;
    QString GroupCaption;
    /// Where the group goes among the host tab's own groups; empty for the end.
    QString InsertAfterIdMso;
    QString InsertBeforeIdMso;
    std::vector<RibbonControl> Controls;
};

/// The add-in as the host sees it. The host calls each handler when the event happens; none of them throws.
class AddInModule {
public:
    virtual ~AddInModule() = default;

    /// The add-in's name as the host lists it.
    virtual QString AddInName() const = 0;
    virtual const CommandBarTable& ExplorerCommandBarTable() const = 0;
    virtual const CommandBarTable& InspectorCommandBarTable() const = 0;
    /// The four tabs, in the order EmailInspector, ContactInspector, Explorer, ContactsExplorer.
    virtual const std::vector<RibbonTabTable>& RibbonTabs() const = 0;

    /// The add-in loads: it reads its settings and shows or hides the bars and groups. The host has drawn them by
    /// then, visible.
    virtual void AddInInitialize() = 0;
    /// The host's start-up is complete.
    virtual void AddInStartupComplete() = 0;
    /// The add-in unloads: it writes its settings back.
    virtual void AddInFinalize() = 0;

    /// A main window was opened.
    virtual void NewExplorer() = 0;
    virtual void ExplorerActivate() = 0;
    /// Before the main window shows another folder, and after it does.
    virtual void ExplorerBeforeFolderSwitch() = 0;
    virtual void ExplorerFolderSwitch() = 0;
    virtual void ExplorerSelectionChange() = 0;
    /// Before the main window closes.
    virtual void ExplorerClose() = 0;
    /// An inspector came to the front (it is ActiveInspector now).
    virtual void InspectorActivate() = 0;
    /// Before an inspector closes.
    virtual void InspectorClose() = 0;

    /// A button of the explorer or the inspector bar was clicked: its Tag.
    virtual void ExplorerButtonClick(int tag) = 0;
    virtual void InspectorButtonClick(int tag) = 0;
    /// A control of a ribbon group was clicked: its tab and its Id.
    virtual void RibbonClick(RibbonTabKind tab, const QString& controlId) = 0;
};

extern "C" {
/// A new module that talks to the host, or null when hostInterfaceVersion is not the library's.
using CreateFunction = AddInModule* (*)(int hostInterfaceVersion, AddInHost* host);
using DestroyFunction = void (*)(AddInModule* module);
/// Register: hostProgram is the host program's full path (UTF-8), which the desktop entry starts. 0 on success.
using RegisterFunction = int (*)(const char* hostProgram);
/// Unregister: 0 on success; a registration that is not there counts as success.
using UnregisterFunction = int (*)();
}

}  // namespace AddInHostInterface
