#pragma once

#include <QString>

/// The reason that the last failed member or group routine gives, for callers that report failures by their result,
/// such as the answers to remote commands.
struct DataModuleError {
    QString Text;
};

QString& LastErrorText();
