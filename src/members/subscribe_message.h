#pragma once

#include "foundation/smtp_address.h"

#include <QString>

// The message with which a member asked to join a group, kept with the membership when the settings ask for it.

/// The member with the address has a membership in the group that keeps its message. False for an empty address, a
/// negative group, an unknown member or a missing membership.
bool HasSubscribeMessage(const TSmtpAddress& address, int groupId);
/// Opens the kept message with the program that the desktop has for its kind; says so when there is none.
void ShowSubscribeMessage(const TSmtpAddress& address, int groupId);
void ShowSubscribeMessageForGroupName(const TSmtpAddress& address, const QString& groupName);
