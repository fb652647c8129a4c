#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <utility>

/// What a request brought back: the body when the server answered with success, else the reason.
struct HttpReply {
    bool Ok = false;
    int Status = 0;   ///< The HTTP status; 0 when no answer came.
    QByteArray Body;  ///< Also kept when the server answered with an error status.
    QString Error;    ///< Written for the user; empty when Ok.
};

/// Fetches an address of the web (http or https only) and waits for it with events let through. The time-out is how
/// long the server may keep us waiting for the connection or for the next part of the answer. Redirects are followed
/// unless they lead from https to http.
HttpReply HttpGet(const QUrl& url, std::chrono::milliseconds timeout);

/// A form or other body posted to a service.
struct HttpPostRequest {
    QUrl Url;
    QByteArray Body;
    QByteArray ContentType = "application/x-www-form-urlencoded";
    /// Further headers, name and value, sent as they are (a signature over them stays true).
    QList<std::pair<QByteArray, QByteArray>> Headers;
    std::chrono::milliseconds Timeout{60000};
};

/// Posts and waits, with events let through. An https address is reached only over TLS 1.2 or later, with the
/// server's certificate and host name verified as the mail clients verify them (net/mail_network.h); an http address
/// is posted in plain text, as the user wrote it. Redirects are not followed: a signed request must reach only the
/// host that it was signed for. Any status outside 200 to 299 is a failure, whose Error names the status.
HttpReply HttpPost(const HttpPostRequest& request);
