/*
 * Builds the tables from which the host draws the add-in's two command bars and four ribbon
 * groups, and turns a ribbon click back into an action code. The ribbon side rests on two constant
 * tables: one lists the controls of each tab, the other gives each handler its action. RibbonTabs
 * reads both to fill in the controls and their pictures, and RibbonClickAction reads the same rows
 * for a click, so what is drawn and what is done cannot drift apart. Bar buttons skip that path,
 * since they carry their action code in their Tag. Nothing is cached: each call builds its table
 * anew and looks its pictures up again.
 */
#include "addin/addin_controls.h"

#include <QFile>
#include <QStandardPaths>

#include <array>

using namespace AddInHostInterface;

namespace {

// The handlers of the ribbon controls. A ribbon control's click goes to its handler, which gives a fixed action; the
// control's own tag does not count. The main window's two tabs share their handlers.
enum class RibbonHandler {
    // For controls that do nothing when clicked, here the separators. It has no row in
    // kHandlerActions, and that is how ActionOf comes to return no action for it.
    None,
    // The last number in the Explorer names is the control's position among its tab's rows in
    // kRibbonControls: 0, 1, 3, 5, 6 and 7, with separators at 2 and 4. The code does not rely on
    // this; the rows name their handlers outright.
    ExplorerRibbonBarControls0Controls0Click,
    ExplorerRibbonBarControls0Controls1Click,
    ExplorerRibbonBarControls0Controls3Click,
    ExplorerRibbonBarControls0Controls5Click,
    ExplorerRibbonBarControls0Controls6Click,
    ExplorerRibbonBarControls0Controls7Click,
    EmailInspectorRibbonBarControls0Controls2Click,
    ForwardToGroupButtonClick,
    AddToGroupButtonClick,
    OptionsButtonClick,
};

// Ties a handler to what its click does. Several handlers may share an action: ForwardToGroup,
// AddToGroup and Options each have one row for the main window and one for the item windows.
struct HandlerAction {
    RibbonHandler Handler;
    AddInAction Action;
    // Tells apart two handlers with the same action. RibbonClickAction passes it on, so the
    // receiver of the click knows which kind of window it came from.
    bool FromExplorer;
};

// The array's size is deduced from the rows, so a new handler needs just one more row here. A
// handler without a row gives a control that is drawn but has no picture and no action.
constexpr std::array kHandlerActions{
    HandlerAction{RibbonHandler::ExplorerRibbonBarControls0Controls0Click, AddInAction::CheckForNew, true},
    HandlerAction{RibbonHandler::ExplorerRibbonBarControls0Controls1Click, AddInAction::SyncContacts, true},
    HandlerAction{RibbonHandler::ExplorerRibbonBarControls0Controls3Click, AddInAction::ForwardToGroup, true},
    HandlerAction{RibbonHandler::ExplorerRibbonBarControls0Controls5Click, AddInAction::AddToGroup, true},
    HandlerAction{RibbonHandler::ExplorerRibbonBarControls0Controls6Click, AddInAction::SendToSelection, true},
    HandlerAction{RibbonHandler::ExplorerRibbonBarControls0Controls7Click, AddInAction::Options, true},
    HandlerAction{RibbonHandler::EmailInspectorRibbonBarControls0Controls2Click, AddInAction::OpenMessage, false},
    HandlerAction{RibbonHandler::ForwardToGroupButtonClick, AddInAction::ForwardToGroup, false},
    HandlerAction{RibbonHandler::AddToGroupButtonClick, AddInAction::AddToGroup, false},
    HandlerAction{RibbonHandler::OptionsButtonClick, AddInAction::Options, false},
};

// Short names for the host's item type flags. They are separate bits and are joined with |, so
// kAll is 1 | 2 | 4 = 7.
constexpr unsigned kMail = MailItemTypes;
constexpr unsigned kContact = ContactItemTypes;
constexpr unsigned kList = DistributionListItemTypes;
constexpr unsigned kAll = kMail | kContact | kList;

// Texts that several controls share.
constexpr char kShowTip[] = "Display Quorvane, Mailing List Management Software";
constexpr char kCheckTip[] = "Open Quorvane to check for new mailing list messages in Outlook";
constexpr char kSyncTip[] = "Synchronize Outlook Contacts with your mailing list members";
constexpr char kForwardTip[] = "Forward the selected message to your mailing list";
constexpr char kAddTip[] = "Add/Remove the contacts found in the selected items to/from a group in Quorvane";
constexpr char kSendTip[] = "Create a message in QVN and send it to the contacts in the selected messages";
constexpr char kOptionsTip[] = "Quorvane Outlook toolbar options";

// The pictures: the program's own for the button that shows it, the desktop's icon theme for the others.
QIcon ThemePicture(const QString& name, int size)
{
    // The current icon theme comes first, so the buttons match the desktop. The size plays no part
    // here, because a theme icon picks its own size when it is drawn; it matters just for the
    // search below.
    QIcon icon = QIcon::fromTheme(name);
    if (!icon.isNull())
        return icon;
    // A host that sets no icon theme still finds the pictures of the one that the main program uses. They are
    // drawings, so one of another size does as well.
    for (const int folderSize : {size, 32, 24, 22, 16}) {
        // The folders are the inner loop, so the wanted size in any folder wins over another size.
        // For "configure" at 16 the first tries are actions/16, apps/16 and places/16, and then
        // actions/32.
        for (const char* folder : {"actions", "apps", "places"}) {
            const QString path =
                QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                       QString("icons/breeze/%1/%2/%3.svg").arg(folder).arg(folderSize).arg(name));
            // locate gives an empty path when no data folder has the file, and the search goes on.
            if (!path.isEmpty())
                return QIcon(path);
        }
    }
    // A null icon means that no picture was found. The control is still put in its table, with its
    // caption and tip.
    return {};
}

// Picks the picture by action, so a bar button and a ribbon button for the same action show the
// same symbol. The size reaches ThemePicture alone; the program's own drawing comes from the Qt
// resources and is the same for every size.
QIcon ActionPicture(AddInAction action, int size)
{
    // There is no default case, so a compiler that checks switches over enums can point out a new
    // action that has no picture yet.
    switch (action) {
    case AddInAction::ShowProgram: return QIcon(":/addin/quorvane.svg");
    case AddInAction::AddToGroup: return ThemePicture("list-add-user", size);
    case AddInAction::SendToSelection: return ThemePicture("mail-send", size);
    case AddInAction::ForwardToGroup: return ThemePicture("mail-forward", size);
    case AddInAction::CheckForNew: return ThemePicture("mail-receive", size);
    case AddInAction::Options: return ThemePicture("configure", size);
    case AddInAction::SyncContacts: return ThemePicture("view-refresh", size);
    case AddInAction::OpenMessage: return ThemePicture("document-open", size);
    }
    return {};
}

// Makes one bar button. The tag does double duty: its number is what a click hands back, and it
// also chooses the picture. The two masks are easy to swap unnoticed, as both are plain unsigned:
// folders come first, windows second.
CommandBarButton Button(const char* caption, AddInAction tag, bool beginGroup, ButtonStyle style, unsigned folderTypes,
                        unsigned windowTypes, ItemTypeAction action, const char* tooltip, const char* officeTag)
{
    // Designated initializers must follow the order in which CommandBarButton declares its
    // members, so moving a member there means moving it here.
    return {.Caption = caption,
            .Tag = static_cast<int>(tag),
            .BeginGroup = beginGroup,
            .Style = style,
            .FolderItemTypes = folderTypes,
            .WindowItemTypes = windowTypes,
            .Action = action,
            .Tooltip = tooltip,
            .OfficeTag = officeTag,
            .Temporary = true,
            .Picture = ActionPicture(tag, 16)};
}

// One control of one ribbon tab. Rows of the same tab are drawn in the order in which they stand
// in kRibbonControls, so moving a row moves the control.
struct RibbonControlRow {
    RibbonTabKind Tab;
    RibbonControlKind Kind;
    const char* Caption;
    // Handed to the host as it is and not used to find the action. "Open Message" has 0 here, yet
    // its click gives OpenMessage, 180, through its handler.
    int Tag;
    // Unique within a tab but not across tabs: the launchers of the mail window and the contact
    // window have the same Id. A lookup therefore needs the tab as well.
    const char* Id;
    const char* ScreenTip;
    RibbonHandler Handler;
    // Rows that leave this out are enabled. The one that sets it to false is "Forward to Group" on
    // the main window's contacts tab.
    bool Enabled = true;
};

constexpr auto kButton = RibbonControlKind::Button;
constexpr auto kSeparator = RibbonControlKind::Separator;
constexpr auto kLauncher = RibbonControlKind::DialogBoxLauncher;
constexpr auto kMailRead = RibbonTabKind::EmailInspector;
constexpr auto kContactWindow = RibbonTabKind::ContactInspector;
constexpr auto kMainMail = RibbonTabKind::Explorer;
constexpr auto kMainContacts = RibbonTabKind::ContactsExplorer;
using H = RibbonHandler;

// In the order of their groups.
const RibbonControlRow kRibbonControls[] = {
    {kMailRead, kButton, "Open Message", 0, "adxRibbonButton60E47CA091E5410FAC6D0F7D79C4258F",
     "Open the current message in Quorvane's message editor for delivery to your mailing list",
     H::EmailInspectorRibbonBarControls0Controls2Click},
    {kMailRead, kButton, "Forward to Group", 140, "adxRibbonButton3D428C05A4814D5EABA2B1CE23980B9F", kForwardTip,
     H::ForwardToGroupButtonClick},
    {kMailRead, kSeparator, "", 0, "adxRibbonSeparatorFD2757A95AE541A5A8CCEAE37FE605D8", "", H::None},
    {kMailRead, kButton, "Add Sender to Group", 0, "adxRibbonButton14D851B6B6B2470285D62260DE48852F", kAddTip,
     H::AddToGroupButtonClick},
    {kMailRead, kLauncher, "", 160, "adxRibbonDialogBoxLauncherAE8AE7FB4745442993FE097CBC08A731", kOptionsTip,
     H::OptionsButtonClick},

    {kContactWindow, kButton, "Add Contact to Group", 120, "adxRibbonButton25A0E1E4EA814A80A0F1A65A70E8267E",
     "Add/Remove the selected contacts to/from a group in Quorvane", H::AddToGroupButtonClick},
    {kContactWindow, kLauncher, "", 160, "adxRibbonDialogBoxLauncherAE8AE7FB4745442993FE097CBC08A731", kOptionsTip,
     H::OptionsButtonClick},

    {kMainMail, kButton, "Check Messages", 0, "adxRibbonButton5BE394A761CD4D2CBA43751CFFCA9578", kCheckTip,
     H::ExplorerRibbonBarControls0Controls0Click},
    {kMainMail, kButton, "Sync Contacts", 0, "adxRibbonButtonC59DA36065D34D1D968DC8FFD7422896", kSyncTip,
     H::ExplorerRibbonBarControls0Controls1Click},
    {kMainMail, kSeparator, "", 0, "adxRibbonSeparatorFA180B2CF3F94603B3AF41CF4FA43856", "", H::None},
    {kMainMail, kButton, "Forward to Group", 0, "adxRibbonButtonECC42920C5CD44CB9615D1977248147B", kForwardTip,
     H::ExplorerRibbonBarControls0Controls3Click},
    {kMainMail, kSeparator, "", 0, "adxRibbonSeparator4B91BD96102A4E3AAF2349E9392946C1", "", H::None},
    {kMainMail, kButton, "Add to Group", 0, "adxRibbonButton4D8203348744487182E88C99FD6651C3", kAddTip,
     H::ExplorerRibbonBarControls0Controls5Click},
    {kMainMail, kButton, "Send to Selection", 0, "adxRibbonButton867417661B904C9593AC8B9ADDD8479E", kSendTip,
     H::ExplorerRibbonBarControls0Controls6Click},
    {kMainMail, kLauncher, "", 0, "adxRibbonDialogBoxLauncher13426FD45DBB4B55A44FF3093BC04879", kOptionsTip,
     H::ExplorerRibbonBarControls0Controls7Click},

    {kMainContacts, kButton, "Check Messages", 0, "adxRibbonButton986EC60FBAF24FA6A9D715F6D6E379FB", kCheckTip,
     H::ExplorerRibbonBarControls0Controls0Click},
    {kMainContacts, kButton, "Sync Contacts", 0, "adxRibbonButtonD5BD3828BEA94F4EB0DC7FA30D6DD99D", kSyncTip,
     H::ExplorerRibbonBarControls0Controls1Click},
    {kMainContacts, kSeparator, "", 0, "adxRibbonSeparatorAFCEDDA04CBE49E183570FF55A7CA7E1", "", H::None},
    {kMainContacts, kButton, "Forward to Group", 0, "adxRibbonButtonEE197498632F43BB9F1F6BD4EDE20CD4", kForwardTip,
     H::ExplorerRibbonBarControls0Controls3Click, false},
    {kMainContacts, kSeparator, "", 0, "adxRibbonSeparator4FB5B46EA43D4733994656F8F449AEEC", "", H::None},
    {kMainContacts, kButton, "Add to Group", 0, "adxRibbonButtonF7B258A2E6C84BF79145C5464170CC2F", kAddTip,
     H::ExplorerRibbonBarControls0Controls5Click},
    {kMainContacts, kButton, "Send to Selection", 0, "adxRibbonButtonDFBBB46FF2824122AAAB7304FB821A71", kSendTip,
     H::ExplorerRibbonBarControls0Controls6Click},
    {kMainContacts, kLauncher, "", 0, "adxRibbonDialogBoxLauncher80F1C2417AF64805B56AF8DC9A97741B", kOptionsTip,
     H::ExplorerRibbonBarControls0Controls7Click},
};

// Linear search, with the first matching row winning. It returns nullopt for a handler without a
// row, which both callers must check before they use the action.
std::optional<HandlerAction> ActionOf(RibbonHandler handler)
{
    for (const HandlerAction& row : kHandlerActions) {
        if (row.Handler == handler)
            return row;
    }
    return std::nullopt;
}

// Builds one tab's table from its fixed identities and the rows of kRibbonControls that name this
// kind. The two insert positions default to empty, which puts the group at the end of the host's
// tab.
RibbonTabTable Tab(RibbonTabKind kind, const char* caption, const char* id, const char* idMso, unsigned ribbons,
                   unsigned ribbons2010, const char* groupId, const char* insertAfter = "",
                   const char* insertBefore = "")
{
    RibbonTabTable tab{.Kind = kind,
                       .Caption = caption,
                       .Id = id,
                       .IdMso = idMso,
                       .Ribbons = ribbons,
                       .Ribbons2010 = ribbons2010,
                       .GroupId = groupId,
                       .GroupCaption = "Quorvane",
                       .InsertAfterIdMso = insertAfter,
                       .InsertBeforeIdMso = insertBefore,
                       .Controls = {}};
    for (const RibbonControlRow& row : kRibbonControls) {
        // The rows of all tabs lie in one array; those of other tabs are passed over, and the
        // order of the rest is kept.
        if (row.Tab != kind)
            continue;
        QIcon picture;
        // The test is on the kind and not on whether there is an action: a dialog box launcher has
        // one (Options) but must go without a picture, as the host expects pictures for buttons
        // alone.
        if (row.Kind == kButton) {
            if (const auto action = ActionOf(row.Handler))
                picture = ActionPicture(action->Action, 32);
        }
        tab.Controls.push_back({.Kind = row.Kind,
                                .Caption = row.Caption,
                                .Tag = row.Tag,
                                .Id = row.Id,
                                .ScreenTip = row.ScreenTip,
                                .Enabled = row.Enabled,
                                .Picture = picture});
    }
    return tab;
}

}  // namespace

// The main window's bar. Here the first mask of each button, the folder types, decides in which
// folders it is shown: "Sync Contacts" has kMail and so belongs to mail folders, while "Add to
// Group" has kAll. Buttons with enable are also greyed out by the host when the types do not
// match; those with keep are left alone.
CommandBarTable ExplorerCommandBar()
{
    using A = AddInAction;
    constexpr auto both = ButtonStyle::IconAndCaption;
    constexpr auto plain = ButtonStyle::Default;
    constexpr auto keep = ItemTypeAction::Default;
    constexpr auto enable = ItemTypeAction::Enable;
    return {.CommandBarName = kAddInName,
            .ItemTypes = kAll,
            .Buttons = {
                Button("Quorvane", A::ShowProgram, false, both, kAll, kAll, keep, kShowTip,
                       "{AF60D8F8-4577-446F-B5D1-C8A1A2FB4941}"),
                Button("Check for New", A::CheckForNew, false, both, kAll, kMail, keep, kCheckTip,
                       "{ED84541F-26C3-4C26-8DA2-82591BE62B48}"),
                Button("Sync Contacts", A::SyncContacts, false, both, kMail, kMail, keep, kSyncTip,
                       "{31E9DE91-3B5A-4DBD-9CDF-42A28479EE9C}"),
                Button("Forward to Group", A::ForwardToGroup, true, both, kMail, kMail, enable, kForwardTip,
                       "{DD6D4CC0-27A8-41C8-AEFC-7256FB09011A}"),
                Button("Add to Group", A::AddToGroup, true, both, kAll, kMail, enable, kAddTip,
                       "{6143B9E0-F755-431F-9822-88BD22EDD3AA}"),
                Button("Send to Selection", A::SendToSelection, false, both, kAll, kMail, enable, kSendTip,
                       "{CFCDAE5A-82F2-41D8-ACC6-88359CF178D8}"),
                Button("Options", A::Options, true, plain, kMail, kMail, keep, kOptionsTip,
                       "{7A5332C4-84E4-4739-A694-BDFFA062C2D7}"),
            }};
}

// The bar of the item windows, where the second mask counts. It repeats some of the main window's
// buttons with the same action codes but with identities of their own, since an OfficeTag must be
// unique among all buttons. Its "Add to Group" takes kAll windows and keep, so it stays usable in
// a contact's window too.
CommandBarTable InspectorCommandBar()
{
    using A = AddInAction;
    constexpr auto both = ButtonStyle::IconAndCaption;
    constexpr auto plain = ButtonStyle::Default;
    constexpr auto keep = ItemTypeAction::Default;
    constexpr auto enable = ItemTypeAction::Enable;
    // Both bars have the same name, so the name does not tell one from the other.
    return {.CommandBarName = kAddInName,
            .ItemTypes = kAll,
            .Buttons = {
                Button("Quorvane", A::ShowProgram, false, both, kMail, kAll, keep, kShowTip,
                       "{538658EA-9D3C-4130-A11D-9D4E12E5BF3A}"),
                Button("Forward to Group", A::ForwardToGroup, true, both, kMail, kMail, enable, kForwardTip,
                       "{00727023-7BFC-4D57-B4D3-9366E7C39831}"),
                Button("Add to Group", A::AddToGroup, true, both, kMail, kAll, keep, kAddTip,
                       "{73D169B5-2EAB-4A18-9E00-2C467B3FCCC6}"),
                Button("Options", A::Options, true, plain, kMail, kAll, keep, kOptionsTip,
                       "{EEE7FC27-58B4-496C-9584-63CCDAC2D02A}"),
            }};
}

// The order of the tabs is part of the interface. The two item window tabs pass 0 for the 2010
// flags, while both main window tabs give a flag for each generation of host.
std::vector<RibbonTabTable> RibbonTabs()
{
    return {
        Tab(kMailRead, "Quorvane", "adxRibbonTab7C4D4A5A06084976B02CBFC0E7633635", "TabReadMessage", MailReadRibbon, 0,
            "adxRibbonGroupA0DF64B476214C56805E553F68B720ED"),
        Tab(kContactWindow, "Quorvane", "adxRibbonTab85B59305C84C4FB9B5DE1A2A70F35576", "TabContact", ContactRibbon, 0,
            "adxRibbonGroupAD43D00A347743C0B3F334692F2B5BA8"),
        Tab(kMainMail, "Quorvane", "adxRibbonTab9964B6C234964EAB908D3B6B7956FF87", "TabMail", ExplorerRibbon,
            Explorer2010Ribbon, "adxRibbonGroup5B153F38DFA54AC3AF8657D4334A2481", "GroupContactFind",
            "GroupSendReceiveImapPop"),
        Tab(kMainContacts, "Quorvane Contacts", "adxRibbonTab177F6DB50809490EB20A8D68F2050563", "TabContacts",
            ExplorerRibbon, Explorer2010Ribbon, "adxRibbonGroupA4A3B91D0F8F4437840B03CD4C4818A2", "GroupFind"),
    };
}

// Finds the clicked control's row and returns its handler's action. A click on "Add Sender to
// Group" in the mail window has Tag 0, but its row names AddToGroupButtonClick, so the result is
// {120, false}; "Add to Group" in the main window gives {120, true}.
std::optional<ClickAction> RibbonClickAction(RibbonTabKind tab, const QString& controlId)
{
    for (const RibbonControlRow& row : kRibbonControls) {
        // The Id must match exactly, including case, and the tab must match too because of the Id
        // that two launchers share.
        if (row.Tab != tab || controlId != QLatin1String(row.Id))
            continue;
        if (const auto action = ActionOf(row.Handler))
            return ClickAction{static_cast<int>(action->Action), action->FromExplorer};
        // The control was found but has no action, as with a separator. No later row of this tab
        // has the same Id, so the search can stop.
        return std::nullopt;
    }
    // The tab has no control with this Id. The caller gets the same answer as for a separator and
    // cannot tell the two apart.
    return std::nullopt;
}
