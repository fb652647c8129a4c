#include "foundation/settings/editor_settings.h"

#include "foundation/files.h"
#include "foundation/settings/setting_keys.h"
#include "foundation/settings/stationery_folders.h"
#include "foundation/settings_folder.h"
#include "foundation/text.h"
#include "platform/folders.h"
#include "platform/program_state.h"

namespace {

/// The folder with "/" when it exists or can be made, else empty.
QString FoundOrMade(const QString& folder)
{
    if (folder.isEmpty() || !(FolderExists(folder) || ForceFolder(folder)))
        return {};
    return AddSlash(folder);
}

}  // namespace

// TMessageEditorSettings

namespace {

using ME = TMessageEditorSettings;
const SettingKey<ME> kEditorKeys[] = {
    {"Settings", "StationeryFolder", &ME::StationeryFolder},
    {"Sending", "OneClickSending", &ME::OneClickSending},
    {"Settings", "ShowPreviewBeforeSending", &ME::ShowPreviewBeforeSending},
    {"Sending", "CheckSpellingBeforeSending", &ME::CheckSpellingBeforeSending},
    {"Defaults", "UseLiveSpellChecking", &ME::UseLiveSpellChecking},
    {"Defaults", "UseLiveAutoCorrect", &ME::UseLiveAutoCorrect},
    {"Sending", "RightToLeftMode", &ME::RightToLeftMode},
    {"Settings", "StationeryFile", &ME::StationeryFile},
    {"Defaults", "DefaultTextureColor", &ME::DefaultTextureColor},
};

}  // namespace

QString TMessageEditorSettings::GetStationeryFolder() const
{
    if (!StationeryFolder.isEmpty())
        return StationeryFolder;
    const QString shared = SharedStationeryFolder();
    return FoundOrMade(shared.isEmpty() ? OwnStationeryFolder() : shared);
}

void TMessageEditorSettings::Load(const IniFile& ini)
{
    LoadKeys<ME>(ini, *this, kEditorKeys, ME{});
}

void TMessageEditorSettings::Save(IniFile& ini) const
{
    ME saved = *this;
    saved.StationeryFolder = GetStationeryFolder();
    SaveKeys<ME>(ini, saved, kEditorKeys);
}

// TImageSettings

namespace {

using IM = TImageSettings;
const SettingKey<IM> kImageKeys[] = {
    {"Images", "ImageFormatsOfHTML", &IM::ImageFormatsOfHTML},
    {"Images", "JPEGQuality", &IM::JPEGQuality},
    {"Images", "TemporaryImagesFolder", &IM::TemporaryImagesFolder},
    {"Images", "ResizeLargeImages", &IM::ResizeLargeImages},
    {"Images", "ConvertUnsupportedImages", &IM::ConvertUnsupportedImages},
    {"Images", "CopyAllImages", &IM::CopyAllImages},
};

}  // namespace

QString TImageSettings::GetImageFormatsOfHTML() const
{
    const QString formats = ImageFormatsOfHTML.trimmed();
    return formats.size() < 3 ? QString(kDefaultImageFormats) : formats;
}

QString TImageSettings::GetTemporaryImagesFolder()
{
    if (TemporaryImagesFolder.isEmpty())
        TemporaryImagesFolder = "%SETTINGS%/Images";
    const QString folder = ReplaceAllText(TemporaryImagesFolder, u"%SETTINGS%", RemoveSlash(GetSettingsFolder()));
    const QString usable = FoundOrMade(folder);
    return usable.isEmpty() ? AddSlash(TempFolder()) : usable;
}

void TImageSettings::Load(const IniFile& ini)
{
    LoadKeys<IM>(ini, *this, kImageKeys, IM{});
}

void TImageSettings::Save(IniFile& ini) const
{
    IM saved = *this;
    saved.ImageFormatsOfHTML = GetImageFormatsOfHTML();
    saved.JPEGQuality = GetJPEGQuality();
    SaveKeys<IM>(ini, saved, kImageKeys);
}

// TClipArtSettings

namespace {

using CA = TClipArtSettings;
const SettingKey<CA> kClipArtKeys[] = {
    {"Images", "ClipArtFolder", &CA::ClipArtFolder},
    {"Images", "DefaultClipArtFilename", &CA::DefaultClipArtFilename},
    {"Images", "ClipArtDlgWidth", &CA::ClipArtDlgWidth},
    {"Images", "ClipArtDlgHeight", &CA::ClipArtDlgHeight},
    {"Images", "ClipArtDlgShowAll", &CA::ClipArtDlgShowAll},
};

}  // namespace

QString TClipArtSettings::GetClipArtFolder() const
{
    if (!ClipArtFolder.isEmpty() && FolderExists(ClipArtFolder))
        return ClipArtFolder;
    return SharedDataFolder() + "ClipArt/";
}

void TClipArtSettings::Load(const IniFile& ini)
{
    LoadKeys<CA>(ini, *this, kClipArtKeys, CA{});
}

void TClipArtSettings::Save(IniFile& ini) const
{
    SaveKeys<CA>(ini, *this, kClipArtKeys);
}
