#pragma once

#include "foundation/ini_file.h"
#include "foundation/settings/request_settings.h"

#include <QString>

#include <memory>
#include <optional>

/// What the automated messages keep for the run: the HTML template and the result texts, read at their first use,
/// the last text looked up in each language, and whether the user accepted the warning before the delayed messages.
struct AutomatedMessageState {
    /// Where the program's own Localize.txt and Template.html lie; empty for the shipped files.
    QString ShippedFolder;
    QString ShippedFile(const char* name) const;
    std::optional<QString> TemplateText;
    std::unique_ptr<IniFile> Localize;
    bool LocalizeFailureShown = false;
    TAckStringCache LanguageCache;
    TAckStringCache EnglishCache;
    bool AdvancedOptionAccepted = false;
};
