#pragma once

#include "foundation/ini_file.h"

#include <QSet>
#include <QString>

// The program's settings load and save: Settings.ini, the option lists beside it, Accounts.ini and the registry
// values, into and out of the settings records and option objects that every layer reads. Settings are loaded once
// at start-up (and again after another list with its own settings was opened) and saved at exit, after the options
// and before another list is opened.

/// Where the settings stand in this run; Instance<SettingsState>().
struct SettingsState {
    /// A load ran, so a save has something to write.
    bool SettingsLoaded = false;
    /// The settings in memory are meant for a new settings folder: the next load is skipped and the next save
    /// writes them there.
    bool OwnSettingsChanged = false;
    /// The load is over, with its questions.
    bool StartupDisplayDone = false;
    /// The set-up wizard is to run once the main window shows.
    bool SetUpWizardPending = false;
    /// Files of the settings folder that exist but were not read by the last load, because reading failed or an
    /// error cut the load short. The save copies each aside before it first overwrites it, so that defaults never
    /// replace settings that were only unreadable for a while.
    QSet<QString> UnreadFiles;
};

class SettingsAlone;

/// What the layers above the settings provide at a load and a save (ConnectSettingsParts). Until then SettingsAlone
/// stands for a program whose retrieval accounts and main window are not there.
class SettingsParts {
public:
    using Standby = SettingsAlone;

    virtual ~SettingsParts() = default;
    /// Reads the retrieval accounts; false when the file holds none. Raises EError when it cannot be read.
    virtual bool LoadRetrievalAccounts(const QString& accountsFile) = 0;
    /// Makes the retrieval accounts of the older keys of the settings file.
    virtual void LoadOlderRetrievalAccounts(const IniFile& settings, const QString& accountsFile) = 0;
    /// Raises EError when the file cannot be written.
    virtual void SaveRetrievalAccounts(const QString& accountsFile) = 0;
    /// Copies the main window's current layout (display mode, panel sizes, visible panels, search controls) into
    /// the program settings, just before they are written.
    virtual void CollectWindowState() = 0;
    /// Shows or hides what depends on the loaded settings (the pending double opt-in mode, the tray).
    virtual void ApplyLoadedSettings() = 0;
};

/// The settings without the retrieval accounts and the main window: no accounts are read or written, and no window's
/// state is kept.
class SettingsAlone : public SettingsParts {
public:
    bool LoadRetrievalAccounts(const QString& /*accountsFile*/) override { return false; }
    void LoadOlderRetrievalAccounts(const IniFile& /*settings*/, const QString& /*accountsFile*/) override {}
    void SaveRetrievalAccounts(const QString& /*accountsFile*/) override {}
    void CollectWindowState() override {}
    void ApplyLoadedSettings() override {}
};

struct SettingsLoadResult {
    /// The display mode to start in: the saved one, "0" when none was saved, "1" for the set-up wizard.
    QString CurrentMode;
    /// The load ran; false when it was skipped because the settings in memory are meant for a new folder.
    bool Loaded = false;
};

/// With checkFirstRun, a start without chosen e-mail software or without any sending profile asks for the set-up
/// wizard. Failures are shown and the load goes on; what could not be read keeps its previous value.
SettingsLoadResult LoadAllSettings(bool checkFirstRun);
/// True on success, and when nothing was written because the settings were never loaded.
bool SaveAllSettings();

/// The option list files of the settings folder, in the order of loading.
QStringList OptionListFiles();
