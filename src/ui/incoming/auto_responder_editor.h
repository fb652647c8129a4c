#pragma once

#include <QString>

class QWidget;

/// Creates, clones or edits one auto-responder rule in its section of RespondingRules.ddt: an existing rule when
/// isNew is false; a copy of sourceSection (with copies of its message file and schedule) when it is given; else a
/// new rule from the defaults. True when the rule was saved.
bool EditAutoResponderRule(QWidget* owner, const QString& section, bool isNew, const QString& sourceSection = {});
