#pragma once

#include <QString>

// What saving an automated message does besides writing its file.

/// Whether the message names a member field by "%Field:" (as written, or all in capitals). Such a token is filled
/// only from the member's row in the list, so the messages must read their fields from there.
bool UsesMemberFieldTokens(const QString& subject, const QString& body);

/// Puts a copy of the saved message in place of the template, from which a group without a message of its own
/// starts next time. False when the copy could not be made.
bool CopyMessageToTemplate(const QString& messageFile, const QString& templateFile);
