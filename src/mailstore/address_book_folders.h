#pragma once

#include <QString>

// Where the older mail programs keep their address sources, as their own settings in the per-user registry name
// them. On this system those values are there only when the user or an import put them there; without them the
// caller asks the user for the folder.

/// The folder of the message store files: the store root of the mail program's key, else that of the default
/// identity; environment variables written "%NAME%" are expanded. Empty when neither is set.
QString DbxStoreFolder();

/// The data folder of the nickname files: the "DataFolder" of the settings file beside the program that the
/// registry names as the mail program's command line. Empty when the registry names none or the file sets none.
QString EudoraDataFolder();

/// The text with each "%NAME%" replaced by that environment variable; an unknown one is left as it stands. At most
/// 1024 characters are kept, as the store root is read no longer.
QString ExpandEnvironmentText(const QString& text);
