#include "ctl/StopRequest.h"

#include "device/ExclusiveUse.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_unanswered = 0;
struct sigaction g_before[2];
constexpr int kSignals[] = {SIGINT, SIGTERM};

extern "C" void onStopSignal(int signal)
{
    // A second request while the first waits means the command is stuck (a write that blocks): it
    // ends now, the port released, as the signal's default would end it.
    if (g_unanswered) {
        ExclusiveUse::releaseAll();
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    g_unanswered = 1;
    const char byte = 1;
    // Nothing else is safe in a signal handler; a full pipe already holds a request.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
}

} // namespace

StopRequest::StopRequest(QObject* parent) : QObject(parent)
{
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    g_unanswered = 0;
    for (int i = 0; i < 2; ++i)
        ::sigaction(kSignals[i], &action, &g_before[i]);
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopRequest::onReadable);
}

StopRequest::~StopRequest()
{
    if (!m_notifier)
        return;
    for (int i = 0; i < 2; ++i)
        ::sigaction(kSignals[i], &g_before[i], nullptr);
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void StopRequest::onReadable()
{
    char bytes[16];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    emit requested();
    g_unanswered = 0;
}
