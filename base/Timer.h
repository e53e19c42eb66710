#pragma once

#include <QObject>

// A timer that an owner can lend to other objects: any number of subscribers connect to Tick and
// are called in the order they connected. It repeats while enabled, like a window timer.
// Enabling an enabled timer changes nothing; changing the interval of an enabled timer restarts
// its count, so a full interval runs from that moment.
class Timer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setEnabled(bool on) = 0;
    virtual bool isEnabled() const = 0;
    virtual void setInterval(int ms) = 0;
    virtual int interval() const = 0;

signals:
    void Tick();
};
