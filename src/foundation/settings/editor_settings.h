#pragma once

#include "foundation/ini_file.h"

#include <QColor>
#include <QString>

// The settings of the message editor and of the pictures and clip art that messages carry.

struct TMessageEditorSettings {
    QString StationeryFolder;  ///< See GetStationeryFolder.
    bool OneClickSending = true;
    bool ShowPreviewBeforeSending = false;
    bool CheckSpellingBeforeSending = false;
    bool UseLiveSpellChecking = false;
    bool UseLiveAutoCorrect = true;
    bool RightToLeftMode = false;  ///< The editors read from right to left.
    bool Important = false;        ///< The editor's Important action; never stored.
    QString StationeryFile;
    QColor DefaultTextureColor = QColor(52, 133, 222);

    /// The folder of stationery files: the chosen one, else the one the system shares, else the program's own.
    /// Empty when the default folder can be neither found nor made.
    QString GetStationeryFolder() const;

    void Load(const IniFile& ini);
    /// Writes the effective stationery folder.
    void Save(IniFile& ini) const;
};

struct TImageSettings {
    static constexpr const char* kDefaultImageFormats = "*.jpg;*.jpeg;*.gif;*.png;";

    QString ImageFormatsOfHTML = kDefaultImageFormats;  ///< Masks of pictures that HTML messages carry unchanged.
    int JPEGQuality = 90;
    QString TemporaryImagesFolder;  ///< May hold "%SETTINGS%", the settings folder.
    bool ResizeLargeImages = false;
    bool ConvertUnsupportedImages = true;
    bool CopyAllImages = false;

    QString GetImageFormatsOfHTML() const;
    int GetJPEGQuality() const { return JPEGQuality > 9 ? JPEGQuality : 90; }
    /// The folder for pictures that messages need converted, with "/". An empty setting first becomes the folder
    /// "Images" in the settings folder; a folder that can be neither found nor made gives the temporary folder.
    QString GetTemporaryImagesFolder();

    void Load(const IniFile& ini);
    /// Writes the effective formats and quality.
    void Save(IniFile& ini) const;
};

struct TClipArtSettings {
    QString ClipArtFolder;
    QString DefaultClipArtFilename;
    int ClipArtDlgWidth = 0;
    int ClipArtDlgHeight = 0;
    bool ClipArtDlgShowAll = false;

    /// The chosen folder while it exists, else the clip art shipped with the program.
    QString GetClipArtFolder() const;

    void Load(const IniFile& ini);
    void Save(IniFile& ini) const;
};
