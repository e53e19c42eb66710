#include "device/ExclusiveUse.h"

#include <atomic>
#include <csignal>
#include <sys/ioctl.h>

namespace {

// A process holds one or two lines; a fixed table keeps the signal handler free of allocation.
constexpr int kSlots = 16;
std::atomic<int> g_taken[kSlots] = {};

void clearFlag(int fd)
{
    ::ioctl(fd, TIOCNXCL);
}

extern "C" void onEndingSignal(int signal)
{
    ExclusiveUse::releaseAll();
    // The action is back to the default (SA_RESETHAND) and the signal not blocked (SA_NODEFER).
    ::raise(signal);
}

constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGPIPE,
                                  SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL};

} // namespace

namespace ExclusiveUse {

bool take(int fd)
{
    if (::ioctl(fd, TIOCEXCL) != 0)
        return false;
    for (std::atomic<int>& slot : g_taken) {
        int free = 0;
        if (slot.compare_exchange_strong(free, fd + 1))
            return true;
    }
    return true; // held without a slot: still cleared at close
}

void release(int fd)
{
    clearFlag(fd);
    for (std::atomic<int>& slot : g_taken) {
        int held = fd + 1;
        if (slot.compare_exchange_strong(held, 0))
            return;
    }
}

void releaseAll()
{
    for (std::atomic<int>& slot : g_taken) {
        const int held = slot.exchange(0);
        if (held > 0)
            clearFlag(held - 1);
    }
}

void releaseOnEndingSignals()
{
    for (const int signal : kEndingSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
            (current.sa_flags & SA_SIGINFO))
            continue;
        struct sigaction action {};
        action.sa_handler = onEndingSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace ExclusiveUse
