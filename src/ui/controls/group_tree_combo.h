#pragma once

class TVtjvCheckTreeViewComboBox;

/// Sets a group picker up from the list's group tree: the groups nested under their parents, root lines when some
/// group has a parent, twelve lines in the drop-down, check boxes as asked, and the group names for completion.
/// With withAllGroups, "All Groups" stands first, as the root of the tree and among the names.
void InitGroupTreeCombo(TVtjvCheckTreeViewComboBox& picker, bool withAllGroups, bool checkboxes);
