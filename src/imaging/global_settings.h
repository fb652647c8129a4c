#pragma once

#include <QString>

#include <cstdint>

// The image library's one settings object. Its fields hold for every picture made after they are changed.

/// The library's settings, with their values at creation.
struct TPVPictavoGlobalSettings {
    /// The size in bytes above which a picture's rows go to a temporary file; -1 lets the machine's physical memory
    /// decide.
    std::int64_t BitmapMemoryLimit = -1;
    /// A picture whose memory cannot be had goes to a temporary file.
    bool UseFileWhenOutOfMemory = true;
    /// A picture may be kept in several memory blocks when one block cannot be had.
    bool AllowSplitMemory = true;
    /// The folder of the library's temporary files, ending in "/"; empty for the system's temporary folder.
    QString TemporaryFolder;
    /// The percentages of red, green and blue in a grey level; they sum to 100.
    int GreyWeightRed = 21;
    int GreyWeightGreen = 71;
    int GreyWeightBlue = 8;

    // Smooth drawing.
    /// The painter's anti-aliased drawing may be used.
    bool UseGdiPlus = true;
    /// The users counted by GdiPlusStartupRef and not yet released by GdiPlusShutdownRef.
    int GdiPlusUsers = 0;
    /// The smooth drawing is started: from the first GdiPlusStartupRef while UseGdiPlus is set to the last release.
    bool GdiPlusStarted = false;
};

/// The settings object, made with its defaults on the first call.
TPVPictavoGlobalSettings& GetGlobalSettings();
/// Frees the settings object: the next GetGlobalSettings makes a new one.
void FreeGlobalSettings();
