#pragma once

#include <QString>
#include <QStringList>

// The words that name the members shown in the main window, which the message and sending windows use as a caption
// of their recipients.

/// What the main window shows: its display mode and, for the group modes, the checked groups and whether their
/// members are shown or hidden; for a search, the lines of its results list.
struct DisplayedMembers {
    int DisplayMode = 0;
    /// "Hide Members of Groups" is chosen: the selection is everybody outside the checked groups.
    bool HideGroupMembers = false;
    QStringList CheckedGroupNames;
    QStringList SearchSummary;
};

/// How long the description is: a few words, a sentence, or a sentence that names the groups or the search.
enum class SelectionDescriptionKind { Short = 0, Long = 1, LongWithNames = 2 };
/// The letter case of the description's own words; group names and the search summary keep theirs.
enum class SelectionDescriptionCase { AsIs = 0, Capitalised = 1, LowerCase = 2 };

QString GetSelectionDescription(const DisplayedMembers& selection, SelectionDescriptionKind kind,
                                SelectionDescriptionCase textCase);
