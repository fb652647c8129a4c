#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>

/// What a GET brought back: the body when the server answered with success, else the reason.
struct HttpReply {
    bool Ok = false;
    int Status = 0;  ///< The HTTP status; 0 when no answer came.
    QByteArray Body;
    QString Error;  ///< Written for the user; empty when Ok.
};

/// Fetches an address of the web (http or https only) and waits for it with events let through. The time-out is how
/// long the server may keep us waiting for the connection or for the next part of the answer. Redirects are followed
/// unless they lead from https to http.
HttpReply HttpGet(const QUrl& url, std::chrono::milliseconds timeout);
