/*
 * Waits by spinning a local QEventLoop, so Qt timers and signals keep being delivered meanwhile.
 */
#include "bench/EventLoop.h"

#include <QEventLoop>
#include <QTimer>

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

bool runUntil(const std::function<bool()>& done, int timeoutMs)
{
    QEventLoop loop;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    check.start(1);
    if (!done())
        loop.exec();
    // Asked again, since the timeout also ends the loop and leaves the condition open.
    return done();
}
