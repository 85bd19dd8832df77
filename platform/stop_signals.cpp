/*
 * Carries a signal from its handler to the event loop through a pipe: OnSignal writes the signal
 * number as one byte, and Deliver emits StopRequested for each byte it reads. The pipe is global
 * because a handler is given no object.
 */
#include "platform/stop_signals.h"

#include <QSocketNotifier>

#include <array>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr std::array Handled{SIGTERM, SIGINT, SIGHUP};
int wakeFds[2] = {-1, -1};

// Only what is safe in a signal handler: one byte into a pipe the event loop watches.
void OnSignal(int signal)
{
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(wakeFds[1], &byte, 1);
}
}  // namespace

StopSignals::StopSignals(QObject* parent)
    : QObject(parent)
{
    // A second object finds the pipe taken and gets no notifier, so its destructor leaves the
    // first one's pipe and handlers alone.
    if (wakeFds[0] >= 0 || ::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier = new QSocketNotifier(qintptr(wakeFds[0]), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &StopSignals::Deliver);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : Handled)
        ::sigaction(s, &action, nullptr);
}

StopSignals::~StopSignals()
{
    if (!notifier)
        return;
    // The handlers go before the pipe is closed, or a late signal could write to a descriptor that
    // is closed or reused.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s : Handled)
        ::sigaction(s, &action, nullptr);
    delete notifier;
    ::close(wakeFds[0]);
    ::close(wakeFds[1]);
    wakeFds[0] = wakeFds[1] = -1;
}

void StopSignals::Deliver()
{
    unsigned char byte = 0;
    // The read end does not block, so the loop ends once the pipe is empty.
    while (::read(wakeFds[0], &byte, 1) == 1)
        Q_EMIT StopRequested(byte);
}
