#include "platform/termination_signals.h"

#include "platform/program_state.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <memory>

namespace {

// The write end of the pipe that the signal handler uses. A signal handler can reach nothing but a plain value, so
// this is the one value that lives outside the program's state; it is set and cleared with the watch.
volatile sig_atomic_t gSignalWriteFd = -1;

extern "C" void OnTerminationSignal(int signalNumber)
{
    const int fd = gSignalWriteFd;
    if (fd < 0)
        return;
    const char byte = static_cast<char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
}

/// The pipe from the signal handler to the event loop.
class TerminationWatch {
public:
    ~TerminationWatch() { Stop(); }

    void Start(std::function<void()> handler)
    {
        Stop();
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_fds) != 0)
            return;
        m_handler = std::move(handler);
        m_notifier = std::make_unique<QSocketNotifier>(m_fds[1], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { Deliver(); });
        gSignalWriteFd = m_fds[0];
        struct sigaction action = {};
        action.sa_handler = OnTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);
    }

private:
    void Stop()
    {
        if (m_fds[0] < 0)
            return;
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGINT, SIG_DFL);
        gSignalWriteFd = -1;
        m_notifier.reset();
        ::close(m_fds[0]);
        ::close(m_fds[1]);
        m_fds[0] = m_fds[1] = -1;
    }

    void Deliver()
    {
        char buffer[16];
        while (::read(m_fds[1], buffer, sizeof buffer) > 0) {
        }
        if (m_running || !m_handler)
            return;
        m_running = true;
        m_handler();
        m_running = false;
    }

    int m_fds[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_handler;
    bool m_running = false;
};

}  // namespace

void WatchTerminationSignals(std::function<void()> handler)
{
    Instance<TerminationWatch>().Start(std::move(handler));
}
