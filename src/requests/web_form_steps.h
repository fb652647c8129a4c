#pragma once

#include "foundation/member_address.h"
#include "foundation/smtp_address.h"
#include "requests/web_forms.h"

#include <QString>
#include <QStringList>

// The replies that a web-form submission may ask for, handed to the automated messages.

void SendWebFormGroupInformation(const TSmtpAddress& address, const QString& groups);
void SendWebFormSubscriptionInformation(const TSmtpAddress& address, const QString& groups);

struct WebFormResponse {
    const WebFormMessage& Message;
    TSmtpAddress Recipient;
    QString Groups;
    QStringList CustomFields;
    QString Language;
    TQVNAddress Details;
};
/// Sends the response file and schedules its follow-ups; whether the response was queued.
bool SendWebFormResponse(const WebFormResponse& response);
