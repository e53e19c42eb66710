#pragma once

#include <QMap>
#include <QString>
#include <vector>

// What a subscriber saw of each module's numbered readings: numbers seen, repeats, numbers that came
// after a higher one (out of order), and, against the number the publisher says it made, the ones
// that never came.
class SequenceChecker {
public:
    struct Module {
        qint64 received = 0; // messages, repeats included
        qint64 distinct = 0; // numbers seen at least once
        qint64 highest = 0;
        qint64 duplicates = 0; // a number seen before
        qint64 late = 0;       // a new number below the highest seen so far
        std::vector<bool> seen;
        qint64 missing(qint64 published) const { return published - distinct; }
    };

    void add(const QString& module, qint64 seq);
    const QMap<QString, Module>& modules() const { return m_modules; }
    Module module(const QString& id) const { return m_modules.value(id); }
    qint64 received() const { return m_received; }

private:
    QMap<QString, Module> m_modules;
    qint64 m_received = 0;
};
