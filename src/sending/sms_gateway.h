#pragma once

#include "sending/sms_address.h"

#include <QString>
#include <QStringList>

// The SMS gateway: one settings object that says where and how texts are posted, its file (the gateway files of the
// program's SMSHosts folder, and the user's SmsHost.ddt), the numbers' normal form, the count of a text's characters
// and the post itself. The program's gateway is Instance<TSmsHostSettings>(), loaded and saved with its settings.
//
// The post parameters hold the user's log-on at the gateway (a password or key as a literal value, or in the URL's
// query or path), and the debug and send logs travel: they are mailed to support and forwarded. So no log shows a
// literal value, a line without "=", the query or the path: only the parameters' names, their placeholders and the
// gateway's host (MaskedPostParameters, MaskedPostUrl).
//
// The post goes through HttpPost: an https gateway is reached over TLS 1.2 or later and verified, whatever the
// program's SSL setting for mail servers says; an http address is posted as the user wrote it.

class TSmsHostSettings {
public:
    int RecipientsPerPost = 1;  ///< 1: one post for each recipient.
    QString PostURL;            ///< "http://" or "https://".
    QString SignUpURL;
    QStringList PostParameters;  ///< One form field a line: name, "=", a value or a placeholder.
    QString CountryPrefix;       ///< The chosen entry of CountryCallingCodes.ddt, such as "United Kingdom (+44)".
    bool IncludePlusPrefix = false;
    int MaxLength = 160;
    QString Sender;  ///< The reply number, sent in place of "%Sender%".

    void Clear() { *this = TSmsHostSettings(); }
    /// "Default SMS Account", or "Default SMS Account (sender)".
    QString GetAccountName() const;
    /// The code after the entry's first "+", or "1".
    QString GetCountryCallingCode() const;

    /// Reads a gateway file of version 100 to 400; false (with the defaults) when it cannot be read.
    bool LoadFromFile(const QString& fileName);
    /// Writes the version-400 form.
    bool SaveToFile(const QString& fileName) const;
    /// The same from and to the lines of such a file. A version-400 file without its "---" line is refused with an
    /// error box that names the file (none when no name is given).
    bool LoadFromLines(const QStringList& lines, const QString& fileName = {});
    QStringList ToLines() const;
};

/// Asks for a recipient in the box "Specify Phone Number", filled with the current one's display text. True when the
/// user gave a text that is not empty, which is then parsed into result.
bool AskPhoneNumber(const QString& prompt, const TSmsAddress& current, TSmsAddress& result);

/// The number as the gateway gets it: national numbers with the country code in front, "00" numbers without it.
QString NormalizePhoneNumber(const QString& number, const QString& countryCode, bool includePlus);
/// A form value: the UTF-8 bytes percent-encoded where the form needs it.
QString SmsUrlEncode(const QString& text);
/// The characters a text costs: line feeds nothing, CR and the GSM escape characters two, the rest one.
int GetSmsLength(const QString& text);

/// The results of a post.
enum class SmsPostResult { Accepted = 6, Failed = 3, Refused = 7 };

struct SmsPost {
    QString Url;
    QStringList Parameters;  ///< The gateway's template.
    QString Sender;
    QString Text;
    QString Recipients;  ///< Normal numbers joined by ",".
};
/// Posts one text; the response is the gateway's answer or the error. Never raises. A status outside 200 to 299 is
/// Failed, as is a post that did not reach the gateway; an answer that holds an error word is Refused.
SmsPostResult PostSMSToURL(const SmsPost& post, QString& response);
/// The gateway's answer to a post that reached it: Accepted, or Refused with the error text in response.
SmsPostResult ReadSmsGatewayAnswer(const QByteArray& body, QString& response);

/// The parameter lines as a log may show them: each name with its placeholder, a literal value masked.
QStringList MaskedPostParameters(const QStringList& parameters);
/// The post URL as a log may show it: without its query and log-on.
QString MaskedPostUrl(const QString& url);
