#pragma once

#include "device/PortSettings.h"

#include <QString>

class Line;

// Whoever holds the open port and lends it to a window that polls on its own: the main window in the
// tool, a fake line in tests. While the line is lent the lender neither reads nor sends on it, so that
// there is never a second master on the line.
//
// A borrower may close the line and open it again at other settings (a batch follows a module to its
// new rate, parity and station); it need not put them back: giveBack() returns the line to the lender
// as it was lent.
class LineLender {
public:
    virtual ~LineLender() = default;

    // The line, open at settings(), with the lender's own use of it paused; null, with the reason,
    // when there is none.
    virtual Line* borrow(QString* why) = 0;
    // The lender takes its line back, at the settings it lent it with, and resumes its own use.
    virtual void giveBack() = 0;
    // The same from a borrower that goes away while a reply may still come for it: the lender's own
    // next request waits for the line to settle, as after a miss of its own, so that the late reply is
    // not taken for its answer.
    virtual void giveBackWhileOwed() { giveBack(); }
    // After the line was lost (unplugged): tries to open the same port again; true when it works.
    virtual bool reconnect() = 0;
    // The port, its line settings and the station polled.
    virtual PortSettings settings() const = 0;
};
