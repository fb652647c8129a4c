#include "net/http_client.h"

#include "foundation/format.h"
#include "net/mail_network.h"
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

namespace {

QString StatusError(int status, const QNetworkReply& reply)
{
    const QString phrase = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    return phrase.isEmpty() ? Format("The server answered with the HTTP status %d.", status)
                            : Format("The server answered with the HTTP status %d (%s).", status, phrase);
}

}  // namespace

HttpReply HttpPost(const HttpPostRequest& post)
{
    HttpReply result;
    const QString scheme = post.Url.scheme().toLower();
    if (!post.Url.isValid() || post.Url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        result.Error = Format("The address \"%s\" is not a web address.", post.Url.toDisplayString());
        return result;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(post.Url);
    request.setTransferTimeout(int(post.Timeout.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, post.ContentType);
    for (const auto& [name, value] : post.Headers)
        request.setRawHeader(name, value);
    if (scheme == u"https")
        request.setSslConfiguration(MailTlsConfiguration());
    const std::unique_ptr<QNetworkReply> reply(manager.post(request, post.Body));
    bool finished = false;
    QObject::connect(reply.get(), &QNetworkReply::finished, reply.get(), [&finished] { finished = true; });
    if (!WaitUntil([&finished] { return finished; }, post.Timeout * 20)) {
        reply->abort();
        result.Error = "The server did not finish its answer in time.";
        return result;
    }
    result.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.Body = reply->readAll();
    if (result.Status != 0 && (result.Status < 200 || result.Status > 299)) {
        result.Error = StatusError(result.Status, *reply);
        return result;
    }
    if (reply->error() != QNetworkReply::NoError) {
        result.Error = reply->error() == QNetworkReply::OperationCanceledError
                           ? QStringLiteral("The server did not answer in time.")
                           : reply->errorString();
        return result;
    }
    result.Ok = true;
    return result;
}
