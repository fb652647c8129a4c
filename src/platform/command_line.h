#pragma once

#include <QStringList>

// The program's parameters, without the program's own name. A parameter that names a file or folder is made
// absolute when the parameters are set, so that a later change of the working folder does not change its meaning.
//
// Switches and absolute paths both begin with "/": only a switch of the table in command_line.cpp is a switch, and
// every other parameter is a path, but for the one after a switch of the mail program's toolbar ("/F", "/S", "/A",
// "/B"). That one is an item's EntryID or the path of a list file, and only a file that exists is made absolute.

const QStringList& CommandLineParameters();
/// Sets the parameters, as main() does with its arguments and a test with its own.
void SetCommandLineParameters(const QStringList& parameters);

/// Equal after upper-casing the letters a to z, as switches are compared.
bool SameSwitchText(QStringView a, QStringView b);
/// The parameter is one of the program's switches, such as "/DEBUG" or "/DB:folder".
bool IsKnownSwitch(QStringView parameter);
