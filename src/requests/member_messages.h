#pragma once

#include "members/member_messages.h"
#include "platform/date_time.h"

#include <QString>

// The messages that the member routines ask for, as the automated messages send them: the acknowledgement texts, an
// address change's acknowledgement, a message from a file of the settings folder, and a member's welcome message.

/// The acknowledgement text of a key for an address (and the other text of the key, such as a new address),
/// localized or in English.
QString MemberAckText(const QString& key, const QString& address, const QString& other, bool english);
void SendAddressUpdateAcknowledgement(const AddressUpdateAcknowledgement& acknowledgement);
void SendMemberAcknowledgement(const AutomatedAcknowledgement& acknowledgement);
/// The welcome message of a membership made elsewhere than in request processing, such as an import or a group
/// command: the member's details come from the list. Nothing is sent for a member that cannot be found.
void WelcomeMember(const QString& groupName, int memberId, DateTime date);
