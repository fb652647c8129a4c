#pragma once

#include "incoming/web_form_html.h"

#include <QString>
#include <QStringList>

// The web-form wizard remembers its last choices in "WebFormWiz.ddt" of the settings folder, written whenever it
// closes. The order of the other fields is not kept: they come back in their standard order, with the check marks
// and display texts that the user gave them.

inline constexpr char kWebFormWizardFile[] = "WebFormWiz.ddt";

/// The fields beyond address, name and group: the schema's Company to Language (ticked up to Mobile), then, when
/// the schema forms custom fields, every custom field of the list, unticked.
QList<THTMLFormField> DefaultWebFormOtherFields(const QStringList& labels, bool withCustomFields);

/// The choices of a first start: the list's default group, the current schema's fields, the sender of the
/// automated messages as destination and the first subject that marks a web-form submission.
WebFormWizardSettings DefaultWebFormWizardSettings();

/// Reads the file over the settings given, which stand for what is missing; a missing file leaves them as they are.
/// False, with the reason, when the file cannot be read.
bool LoadWebFormWizardSettings(const QString& fileName, WebFormWizardSettings& settings, QString& error);
/// Replaces the file whole. False, with the reason, when it cannot be written.
bool SaveWebFormWizardSettings(const QString& fileName, const WebFormWizardSettings& settings, QString& error);
