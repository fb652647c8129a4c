#pragma once

#include <QString>

class Table;

/// Writes the message that a member subscribed with to a file of its own in the temporary folder, named "Message",
/// the moment it was stored and its extension. The message is that of the current row of the processing errors when
/// table is that cursor, else that of the current membership row. Path is empty when there is no message or it could
/// not be written; with showError a failure to write is shown.
void SaveSubscribeMessageToFile(const Table& table, bool showError, QString& path);
