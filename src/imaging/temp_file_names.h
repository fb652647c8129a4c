#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// Names of temporary files that park data outside memory (the streams of document objects, for one). A name is
// claimed by creating the file, exclusively and readable by its owner only, so that no other process can take the
// name, or plant a file or link under it, between the choice and the first write; a name already taken is drawn
// again. The caller opens the file it is given and removes it when done.

struct TPVPictavoGlobalSettings;

/// Draws numbers from 0 to 2147483646.
using TempNameSource = std::function<uint32_t()>;

/// folder + prefix + "-" + eight upper-case hexadecimal digits + ".tmp", created empty with mode 0600. The folder
/// ends with "/". Empty when the file cannot be created for another reason than a taken name (a missing folder, no
/// right to write there), or when a thousand names in a row are taken.
QString MakeTempFileName(const QString& prefix, const QString& folder, const TempNameSource& numbers = {});

/// MakeTempFileName with the prefix "pvtemp" in the library's temporary folder when the settings (those of the
/// picture the file is for) name one, else in the system's.
QString NewTempFileName(const TPVPictavoGlobalSettings& settings);
/// The same with the current context's settings, for a file of no picture.
QString NewTempFileName();
