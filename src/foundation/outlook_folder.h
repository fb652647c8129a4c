#pragma once

#include <QString>

/// A folder of the desktop mail program, as accounts, tasks and settings name it and store it on one line.
/// The default folder (no path, no entry ID) means the caller's own default: the Inbox for a retrieval account.
struct TOutlookFolder {
    int Kind = -1;    ///< The picture of the folder's kind; -1 when unknown.
    QString Path;     ///< The folder names from the store down, joined by "//"; or "Inbox" or "Outlook Contacts".
    QString EntryID;  ///< Empty when none is recorded.
};

inline const QString kInboxFolderName = QStringLiteral("Inbox");
inline const QString kContactsFolderName = QStringLiteral("Outlook Contacts");

/// The folder of that path, with no entry ID and no kind.
TOutlookFolder InitOutlookFolder(const QString& name);
/// Makes it the default folder.
void ClearOutlookFolder(TOutlookFolder& folder);
bool IsDefaultOutlookFolder(const TOutlookFolder& folder);
bool IsOutlookFolderSpecified(const TOutlookFolder& folder);
/// The named default Inbox (case-sensitive).
bool IsInboxFolder(const TOutlookFolder& folder);
/// The named default Contacts folder (case-sensitive).
bool IsContactsDefaultFolder(const TOutlookFolder& folder);
/// Both are the named Inbox; or, when a has an entry ID, the same entry ID; else the same path (case-sensitive).
bool SameOutlookFolder(const TOutlookFolder& a, const TOutlookFolder& b);
/// Kind when it is known; else 8 for the Inbox, 2 for a path holding "Contacts", 11 for any other.
int GetOutlookFolderKind(const TOutlookFolder& folder);
/// The path written with "/", or the entry ID when there is no path.
QString GetOutlookFolderDisplayName(const TOutlookFolder& folder);
/// Empty for the default folder, else "OL:" entry ID "~" kind "~" path.
QString OutlookFolderToString(const TOutlookFolder& folder);
/// Reads the stored form and the older ones: a bare name, a path with "/" or "\" as shown, and a path followed by
/// "(EID: id)".
/// Blanks and line breaks at either end do not count; "Inbox" and "Outlook Contacts" are the named folders only in
/// exactly that case.
TOutlookFolder ParseOutlookFolderString(const QString& text);
/// The same, as the settings readers call it.
inline TOutlookFolder StringToOutlookFolder(const QString& text)
{
    return ParseOutlookFolderString(text);
}
