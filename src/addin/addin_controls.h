#pragma once

#include "addin/addin_host.h"

#include <optional>

// The add-in's command bars and ribbon groups: every caption, tag, identity and tip that the host draws. The host
// keeps the identities of the controls between runs, so they never change.

/// The name under which the host lists the add-in, also the name of both command bars.
inline constexpr char kAddInName[] = "Quorvane, Mailing List Management Software";

/// The commands, by the codes that the buttons carry in their Tag.
enum class AddInAction {
    ShowProgram = 110,
    AddToGroup = 120,
    SendToSelection = 130,
    ForwardToGroup = 140,
    CheckForNew = 150,
    Options = 160,
    SyncContacts = 170,
    OpenMessage = 180,
};

AddInHostInterface::CommandBarTable ExplorerCommandBar();
AddInHostInterface::CommandBarTable InspectorCommandBar();
/// The four tabs in the order EmailInspector, ContactInspector, Explorer, ContactsExplorer.
std::vector<AddInHostInterface::RibbonTabTable> RibbonTabs();

/// What a click does: the action code and whether it came from the main window.
struct ClickAction {
    int Action = 0;
    bool FromExplorer = false;
};
/// The action of a ribbon control of a tab; none for a control that does nothing when clicked (a separator) or that
/// the tab does not have.
std::optional<ClickAction> RibbonClickAction(AddInHostInterface::RibbonTabKind tab, const QString& controlId);
