#pragma once

#include <QStringList>

// The program's parameters, without the program's own name. A parameter that names a file or folder is made
// absolute when the parameters are set, so that a later change of the working folder does not change its meaning.

const QStringList& CommandLineParameters();
/// Sets the parameters, as main() does with its arguments and a test with its own.
void SetCommandLineParameters(const QStringList& parameters);
