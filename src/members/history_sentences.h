#pragma once

#include "foundation/smtp_address.h"

#include <QString>

/// The sentence that shows a history row. With includeAddress the sentence names the row's address where it has room
/// for one; without it, on the page of the one member, it says "Member" instead. Empty for an unknown code.
QString GetHistoryDescription(const TSmtpAddress& address, int code, const QString& detail, bool includeAddress,
                              int detailId);
