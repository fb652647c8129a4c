#pragma once

#include <QString>

/// The reason for the last failure of a routine that reports failure by its result alone, such as creating a group
/// for an incoming request. Callers that answer remote commands or show summaries read it.
QString& LastErrorText();
