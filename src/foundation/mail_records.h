#pragma once

#include "foundation/ini_file.h"

#include <QString>

/// One message's texts and flags.
struct TVtMessage {
    QString Subject;
    QString Body;  ///< HTML when HTML is set.
    QString PlainTextBody;
    bool HTML = false;
    QString CharSet;
    bool Urgent = false;

    /// The plain body of an HTML message, else the body.
    QString GetPlainText() const;
};

/// The message as given, except that a plain-text message without a plain body gets its body as that:
/// MakeVtMessage({.Subject = "News", .Body = html, .HTML = true}).
TVtMessage MakeVtMessage(TVtMessage message);
TVtMessage MakePlainVtMessage(const QString& subject, const QString& body, const QString& charSet = {},
                              bool urgent = false);

/// A POP3 server. In a settings file each field is a key of the caller's section, after the caller's prefix. The
/// password is kept only scrambled, under the key PasswordX.
struct TPopSettings {
    QString Host;
    QString Username;
    QString Password;
    bool UseSSL = false;
    int Port = 110;

    void Clear() { *this = TPopSettings(); }
    /// Host (with its case), port, user name, password and SSL are the same.
    static bool Equals(const TPopSettings& a, const TPopSettings& b);
    /// There is a server to talk to.
    bool IsSet() const { return !Host.isEmpty() && Port > 0; }

    /// False, with the defaults loaded, when the section names no server under the prefix at all.
    bool Load(const IniFile& ini, const QString& section, const QString& prefix);
    void Save(IniFile& ini, const QString& section, const QString& prefix) const;
};

TPopSettings MakePopSettings(const QString& host, const QString& username, const QString& password, bool useSSL = false,
                             int port = 110);
TPopSettings DefaultPopSettings();

/// How the SMTP server learns who we are. Stored as a number.
enum class SmtpAuthentication : quint8 { None = 0, SmtpLogon = 1, PopBeforeSmtp = 2 };

/// An SMTP server, with the POP3 server that a POP-before-SMTP logon goes through.
struct TSmtpSettings {
    QString Host;
    SmtpAuthentication Authentication = SmtpAuthentication::None;
    QString Username;
    QString Password;
    bool UseSSL = false;
    int Port = 25;
    /// Seconds. A settings file without the key gives 120.
    int TimeOut = 60;
    int ThreadCount = 1;  ///< Connections at a time.
    TPopSettings AuthPOP;

    void Clear() { *this = TSmtpSettings(); }
    /// Also takes over the keys of files that knew a single server in the section Servers.
    void Load(const IniFile& ini, const QString& section, const QString& prefix);
    /// The server's keys, then AuthPOP's under the prefix + "AuthPOP_".
    void Save(IniFile& ini, const QString& section, const QString& prefix) const;
};

/// The fields of MakeSmtpSettings: Authenticate asks for an SMTP logon.
struct SmtpServerFields {
    QString Host;
    bool Authenticate = false;
    QString Username;
    QString Password;
    bool UseSSL = false;
    int Port = 25;
    int TimeOut = 60;
    int ThreadCount = 1;
};
/// A server without a POP3 server for the logon.
TSmtpSettings MakeSmtpSettings(const SmtpServerFields& fields);
/// A server whose authentication is given as such (fields.Authenticate does not count), with its POP3 server.
TSmtpSettings MakeSmtpSettingsWithPop(const SmtpServerFields& fields, SmtpAuthentication authentication,
                                      const TPopSettings& authPop);

/// How a sending profile sends. Stored as a number.
enum class SendingMethod : quint8 {
    DefaultEmailSoftware = 1,
    Sms = 2,
    Outlook = 3,
    Smtp = 4,
    BuiltInSmtpServer = 5,  ///< Delivers straight to each recipient's mail server.
    AmazonSes = 6,
    AmazonSmtp = 7,
    TestSender = 8
};

/// The name that the user sees for a method; otherText for a number that is no method.
QString SendingMethodName(int method, const QString& otherText);
