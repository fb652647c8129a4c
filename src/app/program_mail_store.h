#pragma once

#include <memory>

class MailProgram;
class MailProgramHost;

// The program's one desktop mail store (mailstore/mail_program/mail_program.h), built where the program starts from
// its mail program's settings record and the MailProgramHost that answers for it, and handed from here to the hosts
// of the layers and to the windows, which pass it on by reference to what reads the store.

/// Builds the program's store over its settings with that host, which it keeps as long: once, at start, where the
/// host is made (ConnectWindows). A test builds it with a host of its own.
MailProgram& BuildProgramMailStore(std::unique_ptr<MailProgramHost> host);
/// The store built at start. Raises std::logic_error when none was built: the program's start is incomplete.
MailProgram& ProgramMailStore();
/// The store built at start; null when none was (the close of a program whose start ended early).
MailProgram* FindProgramMailStore();
