#include "net/mail_network.h"

#include "platform/program_state.h"

#include <QSslCertificate>

namespace {
/// Reading the system's store takes a while, so it is read once.
struct TrustedAuthorities {
    QList<QSslCertificate> Certificates = Load();

    static QList<QSslCertificate> Load()
    {
        QList<QSslCertificate> certificates = QSslConfiguration::systemCaCertificates();
        const QString extra = qEnvironmentVariable("SSL_CERT_FILE");
        if (!extra.isEmpty())
            certificates += QSslCertificate::fromPath(extra, QSsl::Pem);
        return certificates;
    }
};
}  // namespace

bool UsesStartTls(quint16 port)
{
    return Instance<MailNetwork>().StartTlsPorts.contains(port);
}

bool UsesStls(quint16 port)
{
    return Instance<MailNetwork>().StlsPorts.contains(port);
}

QSslConfiguration MailTlsConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    configuration.setCaCertificates(Instance<TrustedAuthorities>().Certificates);
    return configuration;
}
