/*
 * Carries SIGTERM and SIGINT into the Qt event loop through a socket pair: the handler writes a
 * byte to one end, and a notifier on the other runs the quit callback.
 */
#include "app/termination_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};

// Only writes one byte: the one thing a signal handler may safely do here.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
}

} // namespace

void quitOnTerminationSignals(std::function<void()> quit)
{
    if (g_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [quit = std::move(quit)] {
        char byte = 0;
        // Left unread, the byte would keep the socket readable and the notifier firing.
        [[maybe_unused]] const ssize_t got = ::read(g_pipe[1], &byte, 1);
        if (quit)
            quit();
        else
            QCoreApplication::quit();
    });
    // Installed last, once the pair and its notifier exist.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
