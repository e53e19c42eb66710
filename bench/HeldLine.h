#pragma once

#include <QString>

// Holds the program end of kt70sim's pseudo-terminal open without reading from it, so that the
// simulator's line counts as connected between runs, as a module on a wire always listens. Without it,
// kt70sim looks for a program opening its port only every 10 ms while none has it open
// (SimServer::kIdleRecheck), and a request written right after the open waits up to that long before
// the simulator's pacing starts: a wait no real line has, charged to whichever program sends first.
class HeldLine {
public:
    explicit HeldLine(const QString& device);
    ~HeldLine();
    HeldLine(const HeldLine&) = delete;
    HeldLine& operator=(const HeldLine&) = delete;

    bool isHeld() const { return m_fd >= 0; }
    // Ends the exclusive mode (TIOCEXCL) a program left on the line. A port's last close clears it; the
    // held line keeps that close from happening, so without this only root could open the port again.
    void clearExclusive() const;

private:
    int m_fd = -1;
};
