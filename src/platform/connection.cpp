/*
 * Judges the connection from the flags of the local network interfaces alone, so a true result
 * does not say that a distant host can be reached.
 */
#include "platform/connection.h"

#include <QNetworkInterface>

bool IsConnectedToInternet()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    return std::any_of(interfaces.begin(), interfaces.end(), [](const QNetworkInterface& interface) {
        const auto flags = interface.flags();
        return !flags.testFlag(QNetworkInterface::IsLoopBack) && flags.testFlag(QNetworkInterface::IsUp) &&
               flags.testFlag(QNetworkInterface::IsRunning);
    });
}
