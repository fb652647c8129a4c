#pragma once

#include <QString>

/// Whether Amazon SES takes a file of this type as an attachment. The service once took only a short list of types;
/// today it takes every type but programs, scripts and a few others, known by their extension, and this follows the
/// service as it is. With explain a refused file is explained to the user.
bool IsSesAttachmentType(const QString& fileName, bool explain);

/// Whether the method sends through Amazon SES, by its interface or by its SMTP servers.
bool SendsThroughAmazon(int sendingMethod);
