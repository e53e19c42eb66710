#pragma once

// SIGINT, SIGTERM and SIGHUP as a file descriptor that becomes readable when one arrives, so that the
// serving loop can end in an orderly way (and remove its link) from its own poll.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};
