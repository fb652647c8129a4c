#include "incoming/outlook_connection_error.h"

#include "foundation/prompts.h"
#include "incoming/retrieval_accounts.h"
#include "incoming/retrieval_host.h"
#include "platform/program_state.h"

namespace {

bool Holds(const QString& text, const char* first, const char* second)
{
    return text.contains(QLatin1String(first), Qt::CaseInsensitive) &&
           text.contains(QLatin1String(second), Qt::CaseInsensitive);
}

}  // namespace

void ShowOutlookConnectionError(RetrievalHost& host, const QString& text)
{
    TRetrievalAccounts& accounts = Instance<TRetrievalAccounts>();
    if (!accounts.OutlookShowConnectionErrors)
        return;
    if (Holds(text, "CLASS", "REGISTERED") || Holds(text, "CLASS", "INVALID") || Holds(text, "KLASS", "PROGID")) {
        if (Confirm("An error was encountered connecting to Outlook (" + text + ").  \r\n\r\n" +
                        "Either Outlook is not installed on this computer (Outlook Express is different from "
                        "Outlook) or the classes that Quorvane uses for the connection are not registered correctly "
                        "with Windows.\r\n\r\nDo you want Quorvane to correct this error now?",
                    MessageType::Error))
            host.RegisterComponents();
        return;
    }
    QString message;
    if (Holds(text, "PROCEDURE CALL", "FAILED"))
        message = "An error was encountered connecting to Outlook.  Try restarting Outlook.";
    else if (Holds(text, "RPC SERVER", "UNAVAILABLE"))
        message = "A temporary error was encountered connecting to Outlook.  Restart Outlook and try again";
    else
        message = "An error was encountered connecting to Outlook: " + text;
    bool dontShowAgain = false;
    MessageDlgWithCheckBox({.Text = message,
                            .Type = MessageType::Error,
                            .Buttons = {Answer::Ok},
                            .Caption = "Outlook Connection Error",
                            .CheckCaption = "Don't show this message again"},
                           dontShowAgain);
    if (dontShowAgain)
        accounts.OutlookShowConnectionErrors = false;
}
