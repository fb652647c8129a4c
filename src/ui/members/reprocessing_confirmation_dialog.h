#pragma once

#include <QString>

class QWidget;

/// "Confirm Reprocessing", asked before failed or removed addresses are processed again: the heading, and the
/// acknowledgement and confirmation options for the group and the action (1 subscribe, -1 removal, 5 modify). OK
/// stores the enabled options as the manual-entry settings and gives true.
bool ConfirmReprocessing(QWidget* owner, const QString& groupText, int actionType, const QString& heading);
