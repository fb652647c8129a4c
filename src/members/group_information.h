#pragma once

#include <QString>

/// Marks a group's cached display information for reading again from the list.
void InvalidateGroupDisplayInfo(const QString& groupName);
