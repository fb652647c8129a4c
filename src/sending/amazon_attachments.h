#pragma once

#include <QString>

/// Whether Amazon SES takes a file of this type as an attachment: it refuses programs, scripts and a few other
/// types by their extension. With explain a refused file is explained to the user.
bool IsAmazonSesAttachmentAllowed(const QString& fileName, bool explain);

/// Whether the method sends through Amazon SES, by its interface or by its SMTP servers.
bool SendsThroughAmazon(int sendingMethod);
