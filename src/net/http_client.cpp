#include "net/http_client.h"

#include "foundation/format.h"
#include "platform/events.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

HttpReply HttpGet(const QUrl& url, std::chrono::milliseconds timeout)
{
    HttpReply result;
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        result.Error = Format("The address \"%s\" is not a web address.", url.toDisplayString());
        return result;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(int(timeout.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    const std::unique_ptr<QNetworkReply> reply(manager.get(request));
    bool finished = false;
    QObject::connect(reply.get(), &QNetworkReply::finished, reply.get(), [&finished] { finished = true; });
    // The transfer time-out ends a server that says nothing; this ends one that never stops talking.
    if (!WaitUntil([&finished] { return finished; }, timeout * 20)) {
        reply->abort();
        result.Error = "The server did not finish its answer in time.";
        return result;
    }
    result.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        result.Error = reply->error() == QNetworkReply::OperationCanceledError
                           ? QStringLiteral("The server did not answer in time.")
                           : reply->errorString();
        return result;
    }
    result.Body = reply->readAll();
    result.Ok = true;
    return result;
}
