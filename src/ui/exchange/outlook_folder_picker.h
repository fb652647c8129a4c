#pragma once

#include "foundation/outlook_folder.h"

#include <QString>

class QWidget;

/// "Select Outlook Folder": a tree of the desktop store's folders, loaded as it is opened. On OK the folder is the
/// one chosen (the default folder when none is selected) and the result is true.
bool ShowOutlookFolderPicker(QWidget* owner, const QString& heading, TOutlookFolder& folder, bool contactsRequired,
                             bool allowInbox);
/// The same for a message folder.
bool PromptForOutlookFolder(QWidget* owner, const QString& heading, TOutlookFolder& folder);
