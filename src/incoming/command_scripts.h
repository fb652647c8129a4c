#pragma once

#include <QString>
#include <QStringList>

// Command scripts: text files of one e-mail command a line, run as the administrator's own commands. Remote
// administration words are recognised for the length of a script whatever the setting says, and the setting is put
// back however the run ends. Also the test of a saved web-form submission.

/// The name ends in ".vtscript", in any case.
bool IsVtScriptFile(const QString& fileName);

/// Loads the file's lines and runs them; -1 when the file cannot be read.
int ImportVtScriptFromFile(const QString& fileName, bool showMessages);

/// Runs the lines as commands until the first empty line: the number of lines carried out, or -1 when the user
/// stopped after an error.
int ImportVtScriptFile(const QStringList& lines, bool showMessages);

/// Runs a saved web-form submission, without acknowledgement and double opt-in.
bool ProcessWebFormTestFile(const QString& fileName);

/// Runs the lines as the body of one web-form submission of the default schema. quiet only logs the outcome.
bool ProcessWebFormTestLines(const QStringList& lines, bool sendAcknowledgement, bool doubleOptIn, bool quiet = false);
