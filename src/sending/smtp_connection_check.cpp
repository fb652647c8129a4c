#include "sending/smtp_connection_check.h"

#include "foundation/format.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "net/smtp_client.h"
#include "net/socket_errors.h"
#include "platform/events.h"
#include "sending/smtp_delivery.h"

#include <QPointer>

#include <chrono>

namespace {

using Outcome = SmtpConnectionCheck::Outcome;

/// What a failed request says, in words that point at the setting to change.
SmtpConnectionCheck Explain(const SmtpServer& server, SmtpRequest request, int code, const QString& text)
{
    const QString host = server.Host;
    if (code == kSocketHostNotFound || code == kSocketNoData)
        return {Outcome::NameNotFound,
                Format("The server name \"%s\" could not be found.  Check the name of your SMTP server.", host)};
    if (code == kSocketConnectionRefused)
        return {Outcome::Refused, Format("The server %s refused the connection on port %d.  Check the port and "
                                         "whether the server needs SSL.",
                                         host, int(server.Port))};
    if (code == kSocketTimedOut)
        return {Outcome::NoAnswer,
                Format("The server %s did not answer within %d seconds.", host,
                       int(std::chrono::duration_cast<std::chrono::seconds>(server.Timeout).count()))};
    if (request == SmtpRequest::Connect && code == kSocketConnectionAborted && server.UseSsl)
        return {Outcome::Certificate, Format("A secure connection to %s could not be made: %s", host, text.trimmed())};
    if (request == SmtpRequest::Auth)
        return {Outcome::LogOn,
                Format("The server %s did not accept your user name and password: %s", host, text.trimmed())};
    return {Outcome::Other, Format("The connection to %s failed: %s", host, text.trimmed())};
}

}  // namespace

SmtpConnectionCheck CheckSmtpConnection(const TSmtpSettings& settings, const std::function<bool()>& keepGoing)
{
    SmtpClient client;
    client.Server = SmtpServerOf(settings);
    bool finished = false;
    SmtpRequest failedRequest = SmtpRequest::None;
    int failedCode = 0;
    QObject::connect(&client, &SmtpClient::RequestDone, [&](SmtpRequest request, int error) {
        if (error != 0 && failedRequest == SmtpRequest::None) {
            failedRequest = request;
            failedCode = error;
            finished = true;
        }
        if (request == SmtpRequest::Quit)
            finished = true;
    });
    client.Connect();
    client.Ehlo();
    if (client.Server.Auth != SmtpAuthType::None)
        client.Auth();
    client.Quit();

    // Every step may take the whole time-out, after which the client fails it itself.
    const auto limit = client.Server.Timeout * 6;
    const auto step = std::chrono::milliseconds(100);
    std::chrono::milliseconds waited(0);
    while (!finished) {
        if (keepGoing && !keepGoing()) {
            client.Abort();
            return {Outcome::Cancelled, {}};
        }
        if (waited > limit) {
            client.Abort();
            return Explain(client.Server, SmtpRequest::None, kSocketTimedOut, {});
        }
        WaitUntil([&] { return finished; }, step);
        waited += step;
    }
    if (failedRequest != SmtpRequest::None)
        return Explain(client.Server, failedRequest, failedCode, client.LastErrorText());
    return {Outcome::Passed, {}};
}

bool CheckSmtpConnectionWithProgress(const TSmtpSettings& settings)
{
    const QString host = SmtpServerOf(settings).Host;
    SmtpConnectionCheck check;
    {
        const ProgressScope progress;
        const ProgressStep shown{.Caption = "Testing your SMTP server", .Message = Format("Connecting to %s...", host)};
        check = CheckSmtpConnection(settings, [&] { return UpdateProgress(shown); });
    }
    if (check.Result == Outcome::Cancelled || check.Passed())
        return check.Passed();
    MessageDialog({.Text = "Your test message could not be sent.\r\n\r\n" + check.Problem,
                   .Type = MessageType::Error,
                   .Buttons = {Answer::Ok}});
    return false;
}
