#pragma once

#include <QList>
#include <QSslConfiguration>
#include <QString>

/// Where mail goes on the network. The program runs with the defaults; a test points them at its own servers on the
/// loopback. One for the program: Instance<MailNetwork>().
struct MailNetwork {
    /// The DNS server asked for mail exchangers and addresses; empty asks the machine's own servers.
    QString DnsServer;
    quint16 DnsPort = 53;
    /// The port on which a recipient's mail exchangers are reached.
    quint16 DirectDeliveryPort = 25;
    /// The ports on which a server that is to be reached securely is greeted in plain text and then asked for
    /// STARTTLS. On every other port such a server speaks TLS from the start.
    QList<quint16> StartTlsPorts{25, 587};
    /// The same for a mailbox server, which is asked for STLS.
    QList<quint16> StlsPorts{110};
};

/// Whether a secure connection to this port starts in plain text and must then turn to TLS.
bool UsesStartTls(quint16 port);
/// Whether a secure connection to a mailbox server on this port starts in plain text and must then turn to TLS.
bool UsesStls(quint16 port);

/// What a secure mail connection accepts: TLS 1.2 or later, a certificate that the system's store (and the file
/// named by SSL_CERT_FILE, where set) vouches for, and the host name it was asked for.
QSslConfiguration MailTlsConfiguration();
