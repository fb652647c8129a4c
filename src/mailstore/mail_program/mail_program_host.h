#pragma once

#include <QList>
#include <QString>

class OutlookExplorer;
class OutlookFolderObject;

// What the store's stand-in for the mail program asks of the program that runs it: the messaging profile to log on
// with, the one question about directory addresses, and the windows that show a search.

/// The program as the mail program's stand-in reaches it upward; the program's answers are ProgramMailHost's
/// (ui/exchange/program_mail_host.h), which the program's MailProgram (mail_program.h) keeps from its start.
class MailProgramHost {
public:
    virtual ~MailProgramHost() = default;

    /// The messaging profile of the settings; empty logs on with the profile in use.
    virtual QString ProfileName() = 0;
    /// Unscrambled. It goes to the log-on and nowhere else.
    virtual QString ProfilePassword() = 0;
    /// Asks once whether directory addresses are to be turned into SMTP addresses (RetrieveExchangeAddresses of the
    /// mail program's settings), and stores the answer there.
    virtual void AskRetrieveExchangeAddresses() = 0;
    /// The window in front; null when none is.
    virtual OutlookExplorer* ActiveExplorer() = 0;
    /// Every window, in the order in which they were opened.
    virtual QList<OutlookExplorer*> Explorers() = 0;
    /// A new window on the folder, in that display mode; null when the program has no windows.
    virtual OutlookExplorer* AddExplorer(const OutlookFolderObject& folder, int displayMode) = 0;
};
