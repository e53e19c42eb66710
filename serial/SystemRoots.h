#pragma once

#include <QString>

// Where the system's device, sysfs and process trees are; tests point these at a tree of their own.
struct SystemRoots {
    QString dev = QStringLiteral("/dev");
    QString sys = QStringLiteral("/sys");
    QString proc = QStringLiteral("/proc");

    bool real() const { return dev == QLatin1String("/dev") && sys == QLatin1String("/sys"); }
};
